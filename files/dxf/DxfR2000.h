#pragma once
// The AutoCAD 2000 form of the DXF export: elements kept whole. Ellipses as
// ELLIPSE, curves as the cubic B-spline they are, each symbol file one block
// placed by INSERT, title frames and hatchings blocks of their own,
// dimensions as DIMENSION with their measurement and their drawn strokes as
// the block, notes as TEXT, leaders, arrows and balloons as blocks.

#include <string>

namespace korvo {

class TChildForm;
struct DxfOptions;

// The whole file's text (CR LF line ends).
std::string DxfR2000FileText(TChildForm* form, const DxfOptions& options);

}  // namespace korvo
