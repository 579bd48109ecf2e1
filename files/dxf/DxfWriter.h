#pragma once
// The DXF writer: the current page, or every used page, as an ASCII DXF file
// with one layer per page, in one of two forms. R12 explodes everything into
// POINT, LINE, CIRCLE, ARC and TEXT records: symbols, curves, hatching,
// ellipses, title frames, dimensions and annotations (these through the
// shared output geometry). AutoCAD 2000 keeps them whole: ELLIPSE, SPLINE,
// blocks placed by INSERT, DIMENSION with its measurement, TEXT and MTEXT.
// Texts keep their Shift-JIS bytes; the header names code page 932 so that
// other programs read them as such.

#include "files/dxf/DxfForms.h"

#include <string>

namespace korvo {

class TChildForm;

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
