#pragma once
// The AutoCAD 2000 form of the DXF export: elements kept whole. Ellipses as
// ELLIPSE, curves as the cubic B-spline they are, each symbol file one block
// placed by INSERT, title frames and hatchings blocks of their own,
// dimensions as DIMENSION with their measurement and their drawn strokes as
// the block, notes as TEXT, leaders, arrows and balloons as blocks.

namespace korvo {

class DxfGroupWriter;
class TChildForm;
struct DxfOptions;

// The whole file into out (CR LF line ends).
void WriteDxfR2000(TChildForm* form, const DxfOptions& options, DxfGroupWriter& out);

}  // namespace korvo
