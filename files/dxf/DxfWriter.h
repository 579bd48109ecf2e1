#pragma once
// The DXF writer: the current page, or every used page, as an ASCII DXF file
// of POINT, LINE, CIRCLE, ARC and TEXT records, one layer per page. Symbols,
// curves, hatching, ellipses, title frames, dimensions and annotations are
// exploded; dimensions and annotations through the shared output geometry.
// Texts keep their Shift-JIS bytes; the header names code page 932 so that
// other programs read them as such.

#include <string>

namespace korvo {

class TChildForm;

struct DxfOptions {
  bool Draw = true;          // figures
  bool Dim = true;           // dimensions
  bool Text = true;          // notes and annotations
  bool Title = true;         // title frames
  bool AllPages = false;     // every used page instead of the current one
  bool PageNameOut = false;  // layers named after the page names
};

// The DXF colour number of a pen.
int PenToAci(int pen);
// The DXF line type name of a line type code.
const char* LinetypeName(int linetype);

// The whole file's text (CR LF line ends).
std::string DxfFileText(TChildForm* window, const DxfOptions& options);

// Asks before replacing an existing file and writes it safely; false when
// nothing was written (No, or the file could not be written, which was said).
bool WriteDxfFile(TChildForm* window, const std::string& path, const DxfOptions& options);

}  // namespace korvo
