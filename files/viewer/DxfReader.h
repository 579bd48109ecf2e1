#pragma once
// The viewer's small DXF maps: colours, line types and texts as the viewer
// takes them from the CAD-import walk (TCADPanel::ReadDXF, files/viewer/PanelSink.cpp).

#include <string>
#include <string_view>

namespace korvo {

// The viewer colour index of a DXF colour number.
int DxfColorIndex(int dxfColor);
// The viewer pen style of a DXF line-type name (0 solid ... 4 double chain).
int DxfLinetypeCode(std::string_view name);
// The DXF special codes of a Shift-JIS text: %%c, %%d, %%p, %%% and the
// "\U+XXXX" escapes (characters outside the code page become "・").
std::string ConvertDxfText(std::string_view text);

// The error text of a read stopped because the file makes more than the
// viewer takes (nested inserts multiplying a small file); what was read stays.
// The same words as for a full drawing.
inline constexpr char kDxfTooMuch[] = "データ量が設定値を超えました";

}  // namespace korvo
