/*
 * Appends stamped elements to a drawing window's store and texts to its pool, and reports how much
 * room each has left. Each Append function first refuses when the store is full, which warns once.
 * Where a kind has a least size it checks the geometry, then builds an ElementData record and
 * hands it to Store. Store stamps the header from the window's page and the Current attributes,
 * resets the state bits and draws the element when asked. Curves do not go through Store, because
 * they fill several consecutive slots at once.
 */
#include "core/model/ElementStore.h"

#include "core/model/Drawing.h"
#include "core/geometry/Geometry.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <algorithm>

namespace korvo {

std::int32_t CurrentLineType = 0;
std::int32_t CurrentPen = -1;
std::int32_t CurrentLineWidth = 0;

namespace {

// The automatic pen of a kind's family, used while CurrentPen is -1.
int AutoPen(std::int32_t kind) {
  // Symbol is tested before the family tests, so a symbol gets AutoPenSymbol whichever family it
  // may also belong to.
  if (kind == ekSymbol) return AutoPenSymbol;
  if (IsFigureKind(kind)) return AutoPenLine;
  if (IsDimensionKind(kind)) return AutoPenDim;
  return AutoPenText;
}

// Builds the header every new element gets. The line type is set only for figure kinds and kept to
// three bits. The pen is the current one, or the family's automatic pen, kept to four bits. Slant
// is set only for non-figure kinds while text slant is on, and thick only for the five kinds
// below; curves set their own thick bit afterwards.
ElementHeader StampHeader(const TDrawing* window, std::int32_t kind) {
  ElementHeader h{};
  h.SetKind(std::uint8_t(kind));
  h.SetPage(std::uint8_t(window->CurrentPage));
  bool figure = IsFigureKind(kind);
  h.SetLineType(figure ? (CurrentLineType & 7) : 0);
  h.SetPen((CurrentPen == -1 ? AutoPen(kind) : CurrentPen) & 15);
  h.SetSlant(!figure && TextSlantState != 0);
  bool thickKind = kind == ekLine || kind == ekCircle || kind == ekArc || kind == ekSymbol ||
                   kind == ekEllipse;
  h.SetThick(thickKind && CurrentLineWidth != 0);
  return h;
}

// Stores a stamped element at ElementCount and returns its index.
std::int32_t Store(TDrawing* window, bool draw, std::int32_t kind, const ElementData& record) {
  // Precondition: the caller has already checked StoreFull, since the slot at ElementCount is
  // written without a bound check.
  std::int32_t index = window->ElementCount;
  window->ElementHeaders[index] = StampHeader(window, kind);
  window->ElementRecords[index] = record;
  ElementState& state = window->ElementStates[index];
  // The record copy does not touch the state slot, so the deleted, trapped and displayed bits are
  // cleared here before the element is counted.
  state &= ~(esDeleted | esTrapped | esDisplayed);
  if (IsFigureKind(kind)) state &= 0x07;  // contour marks, esMarked and bits 6-7 cleared
  ++window->ElementCount;
  if (draw) {
    // Displayed is set only when ShowNewElement reports the element shown. With draw false the bit
    // stays clear until a later RedrawElement.
    if (window->ShowNewElement(index, window->ElementHeaders[index].Pen())) state |= esDisplayed;
    window->ViewChanged();
  }
  return index;
}

// True means the append must stop; the warning is given here, so each caller shows it once.
bool RefuseWhenFull(TDrawing* window) {
  if (!StoreFull(window)) return false;
  WarnCapacity(window);
  return true;
}

}  // namespace

bool StoreFull(const TDrawing* window) {
  // With a capacity of 5000, 1000 slots allocated and 10 spare, the limit is 990 and the store is
  // full from the 990th element on.
  std::int32_t limit = std::min(ElementCapacity, window->ElementSlots - kSpareSlots);
  return window->ElementCount >= limit;
}

std::int32_t StoreRoom(const TDrawing* window) {
  // Same limit as StoreFull, clamped at zero, so a count already past the limit gives 0 rather
  // than a negative room.
  return std::max(0, std::min(ElementCapacity, window->ElementSlots - kSpareSlots) - window->ElementCount);
}

std::int32_t PoolRoom(const TDrawing* window) {
  // The extra 1 matches AddPoolText, which refuses once PoolTextCount reaches limit - 1.
  return std::max(0, std::min(TextPoolCapacity, window->PoolSlots - kSpareSlots) - 1 - window->PoolTextCount);
}

void RedrawElement(TDrawing* window, std::int32_t index) {
  // The displayed bit follows what ShowElement reports, so an element it does not show loses the
  // bit.
  if (window->ShowElement(index, window->ElementHeaders[index].Pen()))
    window->ElementStates[index] |= esDisplayed;
  else
    window->ElementStates[index] &= ~esDisplayed;
}

void WarnCapacity(TDrawing*) {
  Beep();
  MessageBox(QString::fromUtf8("データ量が設定値を超えました"), QStringLiteral("_SystemMessage"),
             MsgIcon::Warning, MsgButtons::Ok);
}

std::int32_t AppendPoint(TDrawing* window, bool draw, double x, double y) {
  if (RefuseWhenFull(window)) return -1;
  ElementData d{};
  d.SetDouble(0, x);
  d.SetDouble(1, y);
  return Store(window, draw, ekPoint, d);
}

bool LineKept(double x1, double y1, double x2, double y2) {
  // A line whose ends lie closer than kLeastStoredSize makes AppendLine return -1, without a
  // warning.
  return PointDistance(x1, y1, x2, y2) >= kLeastStoredSize;
}

bool ArcKept(double r, double start, double end) {
  // Angles are not wrapped here: start 5.5 and end 0.5 is refused, and the caller must pass the
  // end as 0.5 + 2π. A span of exactly one turn is kept.
  return r >= kLeastStoredSize && start < end && end - start <= kTwoPi;
}

std::int32_t AppendLine(TDrawing* window, bool draw, double x1, double y1, double x2, double y2) {
  if (RefuseWhenFull(window)) return -1;
  // The capacity check comes first, so a full store warns even for a line too short to keep.
  if (!LineKept(x1, y1, x2, y2)) return -1;
  ElementData d{};
  d.SetDouble(0, x1);
  d.SetDouble(1, y1);
  d.SetDouble(2, x2);
  d.SetDouble(3, y2);
  return Store(window, draw, ekLine, d);
}

std::int32_t AppendCircle(TDrawing* window, bool draw, double cx, double cy, double r) {
  if (RefuseWhenFull(window)) return -1;
  if (r < kLeastStoredSize) return -1;
  ElementData d{};
  d.SetDouble(0, cx);
  d.SetDouble(1, cy);
  d.SetDouble(2, r);
  // A circle is stored with arc angles from 0 to one full turn in slots 3 and 4. Code reading it
  // as an arc sees a complete circle; CircleOf reads only the first three slots.
  d.SetDouble(3, 0.0);
  d.SetDouble(4, kTwoPi);
  return Store(window, draw, ekCircle, d);
}

std::int32_t AppendArc(TDrawing* window, bool draw, double cx, double cy, double r, double start,
                       double end) {
  if (RefuseWhenFull(window)) return -1;
  if (!ArcKept(r, start, end)) return -1;
  // The check above runs on the angles as passed; only the stored values are normalized.
  NormalizeArcAngles(start, end);
  ElementData d{};
  d.SetDouble(0, cx);
  d.SetDouble(1, cy);
  d.SetDouble(2, r);
  d.SetDouble(3, start);
  d.SetDouble(4, end);
  return Store(window, draw, ekArc, d);
}

std::int32_t AppendSymbol(TDrawing* window, bool draw, const std::string& name, double x, double y,
                          double angle, double scale) {
  if (RefuseWhenFull(window)) return -1;
  ElementData d{};
  d.SetDouble(0, x);
  d.SetDouble(1, y);
  d.SetDouble(2, angle);
  d.SetDouble(3, scale);
  // When AddPoolText refuses (empty name or full pool), the symbol is still stored with -1, which
  // GetPoolText reads as the empty text.
  d.SetInt(kSymbolNameSlot, AddPoolText(window, name));
  return Store(window, draw, ekSymbol, d);
}

std::int32_t AppendEllipse(TDrawing* window, bool draw, const EllipseValues& values) {
  if (RefuseWhenFull(window)) return -1;
  ElementData d{};
  for (int i = 0; i < 7; ++i) d.SetDouble(i, values[std::size_t(i)]);
  return Store(window, draw, ekEllipse, d);
}

std::int32_t AppendCurve(TDrawing* window, bool draw, const float* x, const float* y, int n) {
  // The point count is checked before capacity, so a bad n returns -1 with no warning.
  if (n < 1 || n > kMaxCurvePoints) return -1;
  // Rounds up: with eight points to a record, n = 20 gives 3 records holding 8, 8 and 4 points.
  const std::int32_t records = (n + kCurvePointsPerRecord - 1) / kCurvePointsPerRecord;
  // The whole chain is checked against StoreRoom before any slot is written, so a curve is never
  // stored in part.
  if (StoreRoom(window) < records) {
    WarnCapacity(window);
    return -1;
  }
  const std::int32_t first = window->ElementCount;
  ElementHeader h = StampHeader(window, ekCurve);
  // Curves take only bit 0 of the width, whatever StampHeader set.
  h.SetThick((CurrentLineWidth & 1) != 0);
  for (std::int32_t s = 0; s < records; ++s) {
    const int from = int(s) * kCurvePointsPerRecord;
    const int count = std::min(kCurvePointsPerRecord, n - from);
    ElementData d{};
    for (int k = 0; k < count; ++k) d.SetCurvePoint(k, x[from + k], y[from + k]);
    h.SetCount(count);
    // Only the last record has its continuation bit clear, which is where ChainEnd stops.
    h.SetContinuation(s + 1 < records ? 1 : 0);
    window->ElementHeaders[first + s] = h;
    window->ElementRecords[first + s] = d;
    ElementState& state = window->ElementStates[first + s];
    // Bits 0-2 are kept, deleted and trapped are cleared, and displayed is set whether or not draw
    // is given.
    state = (state & 0x07 & ~(esDeleted | esTrapped)) | esDisplayed;
  }
  window->ElementCount += records;
  if (draw) {
    window->ShowNewElement(first, h.Pen());
    window->ViewChanged();
  }
  return first;
}

std::int32_t AppendDimension(TDrawing* window, bool draw, std::int32_t kind, const ElementData& record) {
  if (RefuseWhenFull(window)) return -1;
  return Store(window, draw, kind, record);
}

std::int32_t AppendNote(TDrawing* window, bool draw, std::int32_t kind, const ElementData& record) {
  if (RefuseWhenFull(window)) return -1;
  return Store(window, draw, kind, record);
}

std::int32_t AddPoolText(TDrawing* window, const std::string& text) {
  std::int32_t limit = std::min(TextPoolCapacity, window->PoolSlots - kSpareSlots);
  // Full is tested before empty, so an empty text offered to a full pool also beeps.
  if (window->PoolTextCount >= limit - 1) {
    Beep();
    return -1;
  }
  if (text.empty()) return -1;
  std::int32_t index = window->PoolTextCount;
  std::string& stored = window->PoolTexts[index];
  // CutSjis cuts longer texts at kMaxStoredText bytes without splitting a double-byte character.
  stored = text.size() > kMaxStoredText ? CutSjis(text, kMaxStoredText) : text;
  // The drawing file ends a text at its NUL: the screen's blank is what every
  // file keeps.
  std::replace(stored.begin(), stored.end(), '\0', ' ');
  ++window->PoolTextCount;
  return index;
}

const std::string& GetPoolText(const TDrawing* window, std::int32_t index) {
  // A function-local static, so the returned reference stays valid after the call.
  static const std::string empty;
  if (index < 0 || index >= window->PoolTextCount) return empty;
  return window->PoolTexts[index];
}

std::int32_t ChainEnd(const TDrawing* window, std::int32_t index) {
  while (index + 1 < window->ElementCount && window->ElementHeaders[index].Continues()) ++index;
  return index;
}

}  // namespace korvo
