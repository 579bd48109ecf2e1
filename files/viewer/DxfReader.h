#pragma once
// The viewer's own DXF text reader (TCADPanel::ReadDXF) and its small maps.
// It reads the extents corner and the code page from HEADER, the layer table,
// BLOCKS and ENTITIES: points, lines, solids, polylines (bulges as arcs),
// splines, hatches, circles, arcs and texts, and inserts (arrays too) and dimensions as
// placed block parts. Texts end up as Shift-JIS bytes.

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

// Nesting of block inserts that the reader follows.
inline constexpr int kDxfInsertDepth = 16;
// Most columns, and most rows, of an insert's array that the reader places.
inline constexpr int kDxfArraySide = 1000;

// The error text of a read stopped because the file makes more than the
// viewer takes (nested inserts multiplying a small file); what was read stays.
// The same words as for a full drawing.
inline constexpr char kDxfTooMuch[] = "データ量が設定値を超えました";

}  // namespace korvo
