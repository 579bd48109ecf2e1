#pragma once
// Texts of CAD files into the drawing's CP932: the one reading of multi-line
// texts (MTEXT) that every import shares, and their layout as one note a line.

#include "files/cadkit/CadKit.h"

#include "platform/Sjis.h"

#include <QString>
#include <QStringDecoder>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::cadkit {

// Resolves "\U+XXXX" escapes; with mtext the value is a multi-line text's
// and its formatting goes too (PlainMText, carets left as they are).
// Diameter signs are left alone: names keep theirs.
QString ResolveCadEscapes(QString text, bool mtext);

// The plain text of a multi-line text's value: paragraph and column breaks
// ("\P", "\N") and line feeds become '\n', "\~" and tabs a blank, "\\", "\{"
// and "\}" their character, "\U+XXXX" and "\M+nXXXX" (code page 932) their
// character, a stack ("\Sa^b;", "a/b", "a#b") "a/b"; font, height, width,
// colour, alignment, spacing and slant switches ("\f…;" and kin), underline,
// overline and strike toggles and the braces of groups go (strokes, when
// given, counts the toggles that turn a line on: a note draws none). With
// carets the value is a DXF file's, whose control characters come in caret
// notation ("^J", "^I"; "^ " a caret).
QString PlainMText(const QString& text, bool carets = false, int* strokes = nullptr);

// A text's contents in CP932 as ToShownSjis makes them (through sjis when
// given), its characters outside the code page "・", counted into dots.
std::string ShownText(const QString& text, int& dots, SjisConverter* sjis = nullptr);

// The diameter signs that code page 932 lacks (U+00D8 Ø, U+2300 ⌀) as the
// program's diameter sign φ, the character "%%c" stands for.
QString DiameterSigns(QString text);

// How a DXF file's strings are encoded, by its header's version and code
// page: UTF-8 from AC1021 on, or for the page "UTF8"; a page "ANSI_n" is that
// Windows code page (one no decoder knows reads as 1252); "ANSI_932",
// "DOS932", none or any other page keeps the bytes as CP932.
class DxfEncoding {
 public:
  DxfEncoding() = default;
  DxfEncoding(const std::string& acadVer, const std::string& codePage);
  // One string, converted on its own. The converter of a Windows code page
  // is kept for the next, and so is that of CP932 in sjis: a reader of many
  // strings opens one for all of them.
  QString Decode(std::string_view raw, SjisConverter& sjis);

 private:
  bool utf8_ = false;
  std::unique_ptr<QStringDecoder> page_;  // the Windows code page's decoder
};

// Decodes a DXF string by the file's version and code page (DxfEncoding).
QString DecodeDxfString(const std::string& raw, const std::string& acadVer, const std::string& codePage);

// One line of a multi-line text: its start in the text's own frame (x along
// the text's direction, y across it) from the attachment point.
struct MTextLine {
  std::string text;  // CP932
  double x = 0, y = 0;
};

// The lines of a multi-line text (CP932, '\n' between its lines), each a
// line pitch below the one before (5/3 of the height times the spacing
// factor, as multi-line texts are laid out), the block placed by its
// attachment point 1-9: its row gives the top, middle or bottom of the
// block, its column the left end, centre or right end of each line. A line
// is as wide as its characters times the height, since every character of a
// note takes a square cell.
std::vector<MTextLine> LayOutMText(const std::string& text, int attachment, double height, double lineSpacing);

// Where a note of one line starts and how it runs.
struct NotePlace {
  double x = 0, y = 0;  // the start of its base line
  double angle = 0;     // radians
  double height = 0;
};

// The note of a single-line text (TEXT, ATTRIB, ATTDEF; CP932) justified as
// the file says: horizontal (group 72) 0 left, 1 centre, 2 right, 3 aligned,
// 4 middle, 5 fit; vertical (73) 0 base line, 1 bottom, 2 middle, 3 top. Left
// on the base line starts at first; the others put the same point of the
// note's box (a square cell of the height a character, nothing below the base
// line) at second, the alignment point. Aligned and fit run from first to
// second: aligned as high as spans them, fit at its height but no higher than
// spans them, centred between them (a note has no width factor). Mirrored:
// the text's up lies on the right of its direction.
NotePlace JustifyText(const std::string& text, double height, double angle, int horizontal, int vertical,
                      const CadPoint& first, const CadPoint& second, bool mirrored);

// How a single-line text runs after its generation flags (group 71: 2
// backward, 4 upside down), which mirror it about its alignment point: a
// backward one runs the other way (turned half round, or an aligned or fit
// one from its second point to its first), an upside-down one hangs below its
// base line; either alone leaves its up on the right of its direction.
struct TextRun {
  double angle;  // radians
  CadPoint first, second;
  bool mirrored;
};
TextRun GeneratedRun(int generation, int horizontal, double angle, const CadPoint& first, const CadPoint& second);

// A text whose up lies on the right of its base line (seen from below, or
// mirrored by its insert) as the readable note over the same box, which reads
// left to right, or upwards where the base line stands upright, as drawings
// read: one along the base line turned over (starting a height across it), or
// one from the far end back, keeping the text's up.
NotePlace ReadableNote(const std::string& text, const NotePlace& mirrored);

// Places a single-line text (TEXT, ATTRIB, ATTDEF) by its insertion point and
// alignment point (NaN when the file gives none) in its own coordinate
// system, given by its extrusion direction, turned (radians) in it, with the
// file's justification and generation flags (GeneratedRun).
void SetSingleLineText(CadEntity& e, const CadPoint& normal, const CadPoint& first, const CadPoint& second,
                       double radians, int horizontal, int vertical, int generation);

}  // namespace korvo::cadkit
