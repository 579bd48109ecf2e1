#pragma once
// The element store and text pool of a drawing window. Elements are only ever
// appended: a deleted element keeps its slot with esDeleted set, so element
// indices stay valid for the life of the window (the undo journal, the pick
// candidates and the trap rely on that). Every creation goes through the
// Append functions, which stamp the element with the current page and drawing
// attributes and return its index, or -1 when nothing was added.

#include "core/model/ElementRecords.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvo {

class TDrawing;

// Current drawing attributes for new elements (tool bars and scripts set them).
extern std::int32_t CurrentLineType;   // Linetype 0-6
extern std::int32_t CurrentPen;        // 0-15, or -1 for the automatic pen of the kind
extern std::int32_t CurrentLineWidth;  // 0 normal, 1 thick

// The values of an ellipse record: centre x, centre y, rotation, semi-axis a,
// semi-axis b, start, end.
using EllipseValues = std::array<double, 7>;

// Lines shorter, and circles and arcs of a smaller radius, are not stored.
inline constexpr double kLeastStoredSize = 0.0001;

// Whether the store keeps a line between these ends, and an arc of this
// radius and these angles (start below end, at most one turn apart).
bool LineKept(double x1, double y1, double x2, double y2);
bool ArcKept(double r, double start, double end);

std::int32_t AppendPoint(TDrawing* window, bool draw, double x, double y);
std::int32_t AppendLine(TDrawing* window, bool draw, double x1, double y1, double x2, double y2);
std::int32_t AppendCircle(TDrawing* window, bool draw, double cx, double cy, double r);
std::int32_t AppendArc(TDrawing* window, bool draw, double cx, double cy, double r, double start,
                       double end);
// name: the symbol file name (Shift-JIS), added to the text pool.
std::int32_t AppendSymbol(TDrawing* window, bool draw, const std::string& name, double x, double y,
                          double angle, double scale);
std::int32_t AppendEllipse(TDrawing* window, bool draw, const EllipseValues& values);
// A curve through n points (1 to 200), eight to a slot in consecutive slots,
// each marked to continue but the last; thick when the current width is. The
// first slot's index, or -1 (after the capacity warning when the chain does
// not fit: then nothing is stored).
std::int32_t AppendCurve(TDrawing* window, bool draw, const float* x, const float* y, int n);
// kind 16-24; the record is copied unchanged, all sixteen slots.
std::int32_t AppendDimension(TDrawing* window, bool draw, std::int32_t kind, const ElementData& record);
// kind 32-37; the record is copied unchanged.
std::int32_t AppendNote(TDrawing* window, bool draw, std::int32_t kind, const ElementData& record);

// True when no further element fits (the limit is ElementCapacity, and never
// beyond the slots the window allocated).
bool StoreFull(const TDrawing* window);
// The elements that still fit, and the texts the pool still takes.
std::int32_t StoreRoom(const TDrawing* window);
std::int32_t PoolRoom(const TDrawing* window);
// Beep and "データ量が設定値を超えました".
void WarnCapacity(TDrawing* window);

// Adds a text (Shift-JIS) to the pool, cut to at most 254 bytes on a character
// boundary. Returns its index; -1 for an empty text, and -1 with a beep when
// the pool is full.
std::int32_t AddPoolText(TDrawing* window, const std::string& text);
// The text of a pool index; -1 (and any index not in use) gives the empty text.
const std::string& GetPoolText(const TDrawing* window, std::int32_t index);

// Draws an element back with its own pen; what it shows decides whether it can be picked.
void RedrawElement(TDrawing* window, std::int32_t index);

// The last index of the chain that starts at index (curves and hatching run
// over consecutive slots while the continuation bits are set).
std::int32_t ChainEnd(const TDrawing* window, std::int32_t index);

}  // namespace korvo
