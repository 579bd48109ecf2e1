#pragma once
// What a DXF or DWG import passed over, told once at its end: the kinds by the
// names the file gives them and how many of each. A file that gave no element
// at all gets no window but a message saying so.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QString;

namespace korvo {

namespace cadkit {
struct CadDocument;
struct CadLayerRename;
}
struct HatchClip;

// Entities an import could not take, by the file's type name ("HATCH").
using ImportLeftOut = std::map<std::string, std::int64_t>;

// The kind of the block references an import leaves out: one inside the
// block it references (at any depth), or one nested deeper than imports go.
inline constexpr char kSelfInsertKind[] = "INSERT";

// Texts longer than a drawing keeps (kMaxStoredText bytes), which the
// import cuts there: told apart from what was left out, by their count.
inline constexpr char kCutTextKind[] = "(cut text)";

// What came in otherwise than the file has it, told apart by their counts
// as cut texts are: fills (solid hatches, SOLID and TRACE) that come in as
// their outlines, characters outside the code page that came in as "・",
// and the underline, overline and strike-through lines of multi-line texts,
// which notes do not draw.
inline constexpr char kOutlineFillKind[] = "(fill outline)";
inline constexpr char kDotCharacterKind[] = "(dot character)";
inline constexpr char kTextStrokeKind[] = "(text stroke)";

// Hatches whose pattern alone needs more pieces than the store has room for,
// which come in as their boundaries: their count, and the pieces their
// patterns need, summed.
inline constexpr char kOverStoreHatchKind[] = "(hatch over store)";
inline constexpr char kOverStorePiecesKind[] = "(hatch over store pieces)";

// Splines of a degree past what the program evaluates (kMostNurbsDegree),
// which are left out, told apart by their count as cut texts are.
inline constexpr char kSplineDegreeKind[] = "(spline degree)";

// Figures a placement leaves beyond what the store's records hold (a
// coordinate, size or angle that is no finite number, or a note's or a
// curve's past a float's range), which are left out, told apart by their
// count as cut texts are. Figures a placement collapses to nothing are no
// such figures: they are dropped as a line of no length is.
inline constexpr char kBeyondRecordKind[] = "(beyond record)";

// Counts a hatch whose pattern its clip refused: left out, or over the store with the pieces it needs.
void CountRefusedPattern(const HatchClip& clip, ImportLeftOut& leftOut);

// Counts a text the drawing keeps only in part.
void CountCutText(const std::string& text, ImportLeftOut* leftOut);

// Notes that landed without their text, which the drawing's full text pool
// refused (a window's import keeps such a note, as a command does), told
// apart by their count as cut texts are.
inline constexpr char kTextlessNoteKind[] = "(note without text)";

// Counts what a note that landed in a drawing tells of its text, as each copy
// lands: with its pool index (-1: the full pool refused it, the note has
// none) the text cut to what the drawing keeps and its dots, the characters
// read "・" (CadDetail::dots).
void CountNoteText(const std::string& text, std::int32_t index, int dots, ImportLeftOut* leftOut);

// Counts what reading the document's texts lost (CadDocument::textStrokes).
void CountTextLosses(const cadkit::CadDocument& doc, ImportLeftOut& leftOut);

// The notice's text, or empty when nothing was left out or cut.
QString LeftOutText(const ImportLeftOut& leftOut);

// A notice (no beep) of what was left out or cut; nothing when nothing was.
void SayLeftOut(const ImportLeftOut& leftOut);

// The end of an import that gave elements: for a damaged file one warning
// saying so, with what was left out; otherwise the notice of SayLeftOut.
void SayImported(const QString& path, bool damaged, const ImportLeftOut& leftOut);

// The warning (with a beep) for an import stopped, with room left in the
// store, because the work of the file's figures that lands nothing (block
// references expanded, patterns clipped) passed what its bytes pay for:
// kWorkBound (UTF-8).
inline constexpr char kWorkBound[] = "図形が多すぎるため、途中までを読み込みました。";
void SayWorkBound();

// The warning for a file that gave no element, with what it held that the
// import could not take.
void SayNothingImported(const QString& path, const ImportLeftOut& leftOut);

// The lines telling each layer a reading renamed, the file's name and the
// new one (cadkit::CadDocument::layerRenames); empty for none. Standard error
// is told every one; a box shows the first kShownRenames and counts the
// rest, each name cut to kShownNameLength characters with "…", so that it
// fits the screen.
inline constexpr int kShownRenames = 20;
inline constexpr int kShownNameLength = 60;
QString LayerRenamesText(const std::vector<cadkit::CadLayerRename>& renames, bool inBox = false);

// SayLeftOut and SayImported for an import whose layers went to pages, with
// the layers it renamed told in the notice too.
void SayLeftOut(const ImportLeftOut& leftOut, const std::vector<cadkit::CadLayerRename>& renames);
void SayImported(const QString& path, bool damaged, const ImportLeftOut& leftOut,
                 const std::vector<cadkit::CadLayerRename>& renames);

}  // namespace korvo
