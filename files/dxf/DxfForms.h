#pragma once
// What the two forms of the DXF export share, below both writers: the
// options that choose the form and what goes out, and the colour and line
// type names of a pen.

namespace korvo {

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
  bool HiddenPagesOff = false;  // a hidden page's layer turned off (negative colour)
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

}  // namespace korvo
