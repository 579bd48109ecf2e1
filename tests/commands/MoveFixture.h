#pragma once
// Elements of every shape the Move page handles, built straight into the
// store, and the point inputs of its steps.

#include "commands/DraftingFixture.h"
#include "core/model/ElementRecords.h"
#include "core/model/ElementStore.h"
#include "core/model/Trap.h"

#include <cstring>
#include <string>

namespace korvo::test {

class MoveTest : public DraftingTest {
 public:
  void SetUp() override {
    DraftingTest::SetUp();
    CopyOnMove = false;
  }
  void TearDown() override {
    CopyOnMove = false;
    DraftingTest::TearDown();
  }
  // A point step's input typed or clicked at (x, y).
  void At(double x, double y, int event = cePoint) {
    CursorX = x;
    CursorY = y;
    RouteEvent(window, event);
  }
  // A curve (or hatching) of the given records on a page, points (k, k) numbered along the chain.
  std::int32_t Chain(std::uint8_t kind, int records, int page = 0) {
    const std::int32_t first = window->ElementCount;
    const int perRecord = kind == ekCurve ? kCurvePointsPerRecord : kHatchSegmentsPerRecord;
    for (int r = 0; r < records; ++r) {
      const std::int32_t v = window->ElementCount++;
      ElementHeader h{};
      h.SetKind(kind);
      h.SetPage(std::uint8_t(page));
      h.SetPen(2);
      h.SetCount(perRecord);
      h.SetContinuation(r + 1 < records ? 1 : 0);
      ElementData d{};
      for (int j = 0; j < perRecord; ++j) {
        const float k = float(r * perRecord + j);
        if (kind == ekCurve)
          d.SetCurvePoint(j, k, k);
        else
          d.SetHatchSegment(j, k, 0, k, 1);
      }
      window->ElementHeaders[v] = h;
      window->ElementRecords[v] = d;
      window->ElementStates[v] = esDisplayed;
    }
    return first;
  }
  // A note with its text at (x, y), size 3.5.
  std::int32_t Note(double x, double y, const std::string& text) {
    ElementData d{};
    d.SetFloat(0, float(x));
    d.SetFloat(1, float(y));
    d.SetFloat(3, 3.5f);
    d.SetInt(4, AddPoolText(window, text));
    return AppendNote(window, true, ekNote, d);
  }
  void TrapAll() {
    for (std::int32_t i = 0; i < window->ElementCount; ++i) window->ElementStates[i] |= esTrapped;
  }
  bool Trapped(std::int32_t i) const { return window->ElementStates[i] & esTrapped; }
  const ElementData& Rec(std::int32_t i) const { return window->ElementRecords[i]; }
  bool Said(const char* text) const {
    for (const QString& m : Messages())
      if (m == QString::fromUtf8(text)) return true;
    return false;
  }
};

}  // namespace korvo::test
