#pragma once
// The DXF writer: the current page, or every used page, as an ASCII DXF file
// with one layer per page, in one of two forms. R12 explodes everything into
// POINT, LINE, CIRCLE, ARC and TEXT records: symbols, curves, hatching,
// ellipses, title frames, dimensions and annotations (these through the
// shared output geometry). AutoCAD 2000 keeps them whole: ELLIPSE, SPLINE,
// blocks placed by INSERT, DIMENSION with its measurement, TEXT and MTEXT.
// Texts keep their Shift-JIS bytes; the header names code page 932 so that
// other programs read them as such.

#include <string>

namespace korvo {

class TChildForm;

enum class DxfForm {
  R2000,  // AC1015, elements kept whole
  R12,    // AC1009, exploded
};

struct DxfOptions {
  bool Draw = true;          // figures
  bool Dim = true;           // dimensions
  bool Text = true;          // notes and annotations
  bool Title = true;         // title frames
  bool AllPages = false;     // every used page instead of the current one
  bool PageNameOut = false;  // layers named after the page names
  // The options dialog offers AutoCAD 2000 first; R12 stays the form of a
  // bare set of options, the one the earlier files had.
  DxfForm Form = DxfForm::R12;
};

// The DXF colour number of a pen in the R12 form.
int PenToAci(int pen);
// The same in the AutoCAD 2000 form, where the black pen is colour 7, which
// readers draw black on a light background and white on a dark one (8 is
// grey).
int PenToAciR2000(int pen);
// The DXF line type name of a line type code.
const char* LinetypeName(int linetype);

// The whole file's text in the options' form (CR LF line ends).
std::string DxfFileText(TChildForm* window, const DxfOptions& options);

// Writes the file as it is made, in blocks, to a temporary file that then
// replaces path, without asking; false when it could not be written, which
// was said.
bool SaveDxfFile(TChildForm* window, const std::string& path, const DxfOptions& options);

// Asks before replacing an existing file and writes it safely; false when
// nothing was written (No, or the file could not be written, which was said).
bool WriteDxfFile(TChildForm* window, const std::string& path, const DxfOptions& options);

}  // namespace korvo
