// Picking and snapping: the pick radius, what each kind is picked by, the
// candidate cycle with real clicks, the nearest candidates of a crowded click,
// snap points, intersection snaps, segment clipping and feedback shapes.

#include "InputFixture.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/view/Repaint.h"

#include <cmath>

namespace korvo {
namespace {

using test::EventsAfterStart;
using test::received;

// Fixture for the picking tests; its Curve helper writes a curve element straight into the
// window's element tables instead of going through an Append call.
class PickingTest : public test::InputFixture {
 public:
  // Fills one ElementData with the points in order (stored as floats), then writes header, record
  // and state at index ElementCount and increments the count. For example, Curve({{0, 0}, {100,
  // 0}}) on an empty store returns 0 and leaves ElementCount at 1.
  std::int32_t Curve(const std::vector<std::pair<float, float>>& points) {
    ElementData d{};
    for (std::size_t i = 0; i < points.size(); ++i) d.SetCurvePoint(int(i), points[i].first, points[i].second);
    std::int32_t index = window->ElementCount;
    ElementHeader h{};
    h.SetKind(ekCurve);
    h.SetCount(int(points.size()));
    window->ElementHeaders[index] = h;
    window->ElementRecords[index] = d;
    // Set by hand, as the dimension and note cases below also add esDisplayed to elements they
    // append with false.
    window->ElementStates[index] = esDisplayed;
    // The index was read before this increment, so the new element sits at the old count.
    ++window->ElementCount;
    return index;
  }
};

// The pick radius falls as ViewScale rises: 4.48 at scale 1 and 2.24 at scale 2, so radius times
// scale stays 4.48.
TEST_F(PickingTest, RadiusIsSixteenPixels) {
  window->ViewScale = 1.0;
  EXPECT_NEAR(PickRadius(window.get()), 4.48, 1e-12);
  window->ViewScale = 2.0;
  EXPECT_NEAR(PickRadius(window.get()), 2.24, 1e-12);
}

// Each case empties the store, adds one element, sets the filter and picks at (x, y). A hit sets
// PickedElement to that element's index and does not beep; a miss leaves PickedElement at -1 and
// beeps once.
TEST_F(PickingTest, WhatEachKindIsPickedBy) {
  // Every kind bit. The "without its bit" cases clear one bit to show that the filter alone
  // rejects a click that would otherwise hit.
  const std::int32_t all = pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse | pfCurve | pfHatch |
                           pfDimension | pfAnnotation;
  struct Case {
    const char* name;
    std::function<std::int32_t(PickingTest*)> add;
    double x, y;
    std::int32_t filter;
    bool picked;
  };
  // The point cases bracket the 4.48 radius: 4 away hits and 4.6 misses. A circle is hit 3 outside
  // its rim but not at its centre, while the ellipse is the reverse. A curve is hit near one of
  // its points, but not at (50, 0) between them.
  const Case cases[] = {
      {"point 4 away", [](PickingTest* t) { return AppendPoint(t->window.get(), true, 0, 0); }, 4, 0, all, true},
      {"point 4.6 away", [](PickingTest* t) { return AppendPoint(t->window.get(), true, 0, 0); }, 4.6, 0, all, false},
      {"point without its bit", [](PickingTest* t) { return AppendPoint(t->window.get(), true, 0, 0); }, 1, 0,
       all & ~pfPoint, false},
      {"line by its segment", [](PickingTest* t) { return AppendLine(t->window.get(), true, -50, 0, 50, 0); }, 30, 3, all, true},
      {"line beyond its end", [](PickingTest* t) { return AppendLine(t->window.get(), true, -50, 0, 50, 0); }, 56, 0, all, false},
      {"circle by its rim", [](PickingTest* t) { return AppendCircle(t->window.get(), true, 0, 0, 40); }, 0, 43, all, true},
      {"circle not by its centre", [](PickingTest* t) { return AppendCircle(t->window.get(), true, 0, 0, 40); }, 0, 0, all, false},
      {"arc on its sweep", [](PickingTest* t) { return AppendArc(t->window.get(), true, 0, 0, 40, 0, kPi / 2); }, 28, 29, all, true},
      {"arc off its sweep", [](PickingTest* t) { return AppendArc(t->window.get(), true, 0, 0, 40, 0, kPi / 2); }, -28, -29, all, false},
      {"ellipse by its centre", [](PickingTest* t) { return AppendEllipse(t->window.get(), true, {0, 0, 0, 60, 30, 0, kTwoPi}); }, 2, 2, all, true},
      {"ellipse not by its rim", [](PickingTest* t) { return AppendEllipse(t->window.get(), true, {0, 0, 0, 60, 30, 0, kTwoPi}); }, 60, 0, all, false},
      {"curve by a point", [](PickingTest* t) { return t->Curve({{0, 0}, {100, 0}}); }, 99, 1, all, true},
      {"curve not between its points", [](PickingTest* t) { return t->Curve({{0, 0}, {100, 0}}); }, 50, 0, all, false},
      {"curve without its bit", [](PickingTest* t) { return t->Curve({{0, 0}, {100, 0}}); }, 99, 1, all & ~pfCurve, false},
      {"dimension by its text position",
       [](PickingTest* t) {
         // Floats 0 and 1 are set to (10, 10), and the click at (12, 12), about 2.83 away, picks
         // the dimension.
         ElementData d{};
         d.SetFloat(0, 10);
         d.SetFloat(1, 10);
         std::int32_t i = AppendDimension(t->window.get(), false, ekDimLinear, d);
         t->window->ElementStates[i] |= esDisplayed;
         return i;
       },
       12, 12, all, true},
      {"annotation without its bit",
       [](PickingTest* t) {
         ElementData d{};
         std::int32_t i = AppendNote(t->window.get(), false, ekNote, d);
         t->window->ElementStates[i] |= esDisplayed;
         return i;
       },
       0, 0, all & ~pfAnnotation, false},
  };
  for (const Case& c : cases) {
    // Resetting the count reuses index 0 in every case, so an earlier case's element never
    // competes.
    window->ElementCount = 0;
    std::int32_t index = c.add(this);
    ASSERT_GE(index, 0) << c.name;
    window->PickFilter = c.filter;
    window->PickedElement = -1;
    // The beep count is compared as a difference because it keeps growing across cases.
    int beeps = dialog_seam::BeepCount();
    bool picked = PickElement(window.get(), c.x, c.y);
    EXPECT_EQ(picked, c.picked) << c.name;
    EXPECT_EQ(window->PickedElement, c.picked ? index : -1) << c.name;
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.picked ? 0 : 1) << c.name;
  }
}

// Two points at the origin, the second added while page 1 is current. With pfCurrentPage set, only
// the page-0 point can be picked. Once it is deleted nothing is found, dropping the bit finds the
// page-1 point, and either ExcludedElement or hiding page 1 removes it again.
TEST_F(PickingTest, PagesStatesAndTheExcludedElement) {
  std::int32_t here = AppendPoint(window.get(), true, 0, 0);
  window->CurrentPage = 1;
  // Page 1 is marked used and shown before the second point is added on it.
  window->PageUsed[1] = window->PageShown[1] = 1;
  std::int32_t there = AppendPoint(window.get(), true, 0, 0);
  window->CurrentPage = 0;
  window->PickFilter = pfPoint | pfCurrentPage;
  EXPECT_TRUE(PickElement(window.get(), 4, 0));
  EXPECT_EQ(window->PickedElement, here);
  window->ElementStates[here] |= esDeleted;
  EXPECT_FALSE(PickElement(window.get(), 4, 0)) << "the point of another page is not offered";
  window->PickFilter = pfPoint;
  EXPECT_TRUE(PickElement(window.get(), 4, 0));
  EXPECT_EQ(window->PickedElement, there);
  window->ExcludedElement = there;
  EXPECT_FALSE(PickElement(window.get(), 4, 0));
  window->ExcludedElement = -1;
  window->PageShown[1] = 0;
  EXPECT_FALSE(PickElement(window.get(), 4, 0));
}

TEST_F(PickingTest, CandidatesCycleWithRealClicks) {
  std::int32_t a = AppendLine(window.get(), true, -100, 0, 100, 0);
  std::int32_t b = AppendLine(window.get(), true, -100, 2, 100, 2);
  StartRecorder(ifRightClick, pfLine);
  const QPoint click = Pixel(50, 1.5);  // nearer to b
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, click);
  EXPECT_TRUE(EventsAfterStart().empty());
  ASSERT_EQ(window->CandidateMode, 1);
  EXPECT_EQ(window->LastCandidate, 1);
  EXPECT_EQ(window->Candidates[0], b);
  EXPECT_EQ(window->Candidates[1], a);
  EXPECT_EQ(window->cursor().shape(), Qt::WhatsThisCursor);

  // Keys are ignored; a right click offers the other, one more beeps and returns to the first.
  QTest::keyClicks(window.get(), "5");
  EXPECT_TRUE(dialog_seam::Shown().empty());
  // A right click advances CandidateIndex to 1; the next wraps it back to 0 and beeps once.
  QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, click);
  EXPECT_EQ(window->CandidateIndex, 1);
  int beeps = dialog_seam::BeepCount();
  QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, click);
  EXPECT_EQ(window->CandidateIndex, 0);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_TRUE(EventsAfterStart().empty());
  // A third right click moves back to index 1, so the following left click accepts a.
  QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, click);

  // The next left click accepts the offered one.
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, click);
  EXPECT_EQ(EventsAfterStart(), std::vector<int>{ceElement});
  EXPECT_EQ(window->PickedElement, a);
  EXPECT_EQ(window->CandidateMode, 0);
  EXPECT_NE(window->cursor().shape(), Qt::WhatsThisCursor);

  // Esc accepts without an event; a dispatched event ends the mode.
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, click);
  ASSERT_EQ(window->CandidateMode, 1);
  // Escape accepts the current candidate, b at index 0, without sending an event, so the event
  // count stays at 1.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(window->CandidateMode, 0);
  EXPECT_EQ(window->PickedElement, b);
  EXPECT_EQ(EventsAfterStart().size(), 1u);
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, click);
  ASSERT_EQ(window->CandidateMode, 1);
  // Dispatching any command, here ceValue, ends candidate mode.
  DispatchCommand(window.get(), ceValue);
  EXPECT_EQ(window->CandidateMode, 0);
}

// The 300 points run from x 4.0 down in steps of 0.013 to 0.113, all inside the 4.48 radius, plus
// two twins 0.05 away. There are more points than kCandidateCapacity, so PickElement returns false
// and keeps only the nearest, sorted by distance; the tied twins keep store order.
TEST_F(PickingTest, ACrowdedClickKeepsTheNearestCandidates) {
  // 300 points within the pick radius, the farthest first in store order, and two at the same distance.
  for (int i = 0; i < 300; ++i) AppendPoint(window.get(), true, 4.0 - i * 0.013, 0);
  std::int32_t twinA = AppendPoint(window.get(), true, 0, 0.05);
  std::int32_t twinB = AppendPoint(window.get(), true, 0, -0.05);
  window->PickFilter = pfPoint;
  EXPECT_FALSE(PickElement(window.get(), 0, 0));
  ASSERT_EQ(window->LastCandidate, kCandidateCapacity - 1);
  EXPECT_EQ(window->Candidates[0], twinA) << "equal distances keep store order";
  EXPECT_EQ(window->Candidates[1], twinB);
  double previous = 0.0;
  for (int i = 0; i < kCandidateCapacity; ++i) {
    const ElementData& d = window->ElementRecords[window->Candidates[i]];
    // Doubles 0 and 1 of each kept record are its coordinates, and the loop checks that their
    // distances from the origin never decrease.
    double distance = std::hypot(d.Double(0), d.Double(1));
    EXPECT_GE(distance, previous) << i;
    previous = distance;
  }
  // Every point left out is at least as far as the farthest kept.
  int outside = 0;
  for (int i = 0; i < 300; ++i)
    if (std::fabs(4.0 - i * 0.013) > previous + 1e-12) ++outside;
  // Of the 302 points, exactly those strictly farther than the farthest kept one are left out, so
  // the count plus the capacity makes 302.
  EXPECT_EQ(outside, 302 - kCandidateCapacity);
  EndCandidates(window.get());
}

// With PickedElement set and the cursor at (CursorX, CursorY), ElementSnapPoint replaces x, y with
// a point of that element. Ties go to one fixed end: with the cursor at x 5, both ends of the 0–10
// line are equally near and (10, 0) wins. For the half-circle arc with the cursor at (0, -1000),
// the start (10, 0) wins.
TEST_F(PickingTest, SnapPointsOfPickedElements) {
  struct Case {
    const char* name;
    std::function<std::int32_t(TChildForm*)> add;
    double cursorX, cursorY;
    bool shift;
    double x, y;
  };
  const Case cases[] = {
      {"line: nearer end", [](TChildForm* w) { return AppendLine(w, false, 0, 0, 10, 0); }, 2, 1, false, 0, 0},
      {"line: a tie gives the end", [](TChildForm* w) { return AppendLine(w, false, 0, 0, 10, 0); }, 5, 1, false, 10, 0},
      {"line: Shift gives the midpoint", [](TChildForm* w) { return AppendLine(w, false, 0, 0, 10, 4); }, 0, 0, true, 5, 2},
      {"arc: nearer end", [](TChildForm* w) { return AppendArc(w, false, 0, 0, 10, 0, kPi / 2); }, 1, 9, false, 0, 10},
      {"arc: a tie gives the start", [](TChildForm* w) { return AppendArc(w, false, 0, 0, 10, 0, kPi); }, 0, -1000, false, 10, 0},
      {"arc: Shift gives the centre", [](TChildForm* w) { return AppendArc(w, false, 3, 4, 10, 0, kPi / 2); }, 1, 9, true, 3, 4},
      {"circle: centre", [](TChildForm* w) { return AppendCircle(w, false, 7, 8, 3); }, 0, 0, false, 7, 8},
      {"point", [](TChildForm* w) { return AppendPoint(w, false, -2, 6); }, 0, 0, true, -2, 6},
      {"note: unchanged", [](TChildForm* w) { return AppendNote(w, false, ekNote, ElementData{}); }, 0, 0, false, 99, 99},
  };
  for (const Case& c : cases) {
    window->PickedElement = c.add(window.get());
    CursorX = c.cursorX;
    CursorY = c.cursorY;
    // The Shift state is read from the modifiers set here, not from a real key.
    SetKeyModifiersForTest(c.shift ? Qt::ShiftModifier : Qt::NoModifier);
    double x = 99, y = 99;
    ElementSnapPoint(window.get(), x, y);
    EXPECT_NEAR(x, c.x, 1e-9) << c.name;
    EXPECT_NEAR(y, c.y, 1e-9) << c.name;
  }
}

// SnapIntersection moves CursorX/Y to the crossing nearest (x, y), or beeps and leaves the cursor
// at -77. The circle at (0, 4.2) with radius 4 bottoms out at y 0.2, so it misses the x-axis line.
// The arc case meets its full circle at (-2, √96), outside the 0–90° sweep, and is still found. Of
// the crossings at ±√99 on y 1, the one nearer the click at 9.5 is +√99.
TEST_F(PickingTest, IntersectionSnaps) {
  struct Case {
    const char* name;
    std::function<void(TChildForm*)> add;
    double x, y;
    bool found;
    double ix, iy;
  };
  const Case cases[] = {
      {"two lines", [](TChildForm* w) { AppendLine(w, true, -50, 0, 50, 0); AppendLine(w, true, 2, -50, 2, 50); }, 1, 1, true, 2, 0},
      {"a circle that misses the line, and a second line crossing it",
       [](TChildForm* w) {
         AppendLine(w, true, -50, 0, 50, 0);
         AppendCircle(w, true, 0, 4.2, 4.0);
         AppendLine(w, true, 3, -50, 3, 50);
       },
       0.5, 0.1, true, 3, 0},
      {"a line meeting an arc's circle outside the sweep",
       [](TChildForm* w) {
         AppendArc(w, true, 0, 0, 10, 0, kPi / 2);
         AppendLine(w, true, -2, -50, -2, 50);
       },
       0, 9.9, true, -2, std::sqrt(96.0)},
      {"of two crossings the nearer",
       [](TChildForm* w) {
         AppendCircle(w, true, 0, 0, 10);
         AppendLine(w, true, -50, 1, 50, 1);
       },
       9.5, 1.5, true, std::sqrt(99.0), 1},
      {"nested circles do not meet",
       [](TChildForm* w) {
         AppendCircle(w, true, 0, 0, 10);
         AppendCircle(w, true, 1, 0, 7);
       },
       9, 0, false, 0, 0},
      {"one figure alone", [](TChildForm* w) { AppendLine(w, true, -50, 0, 50, 0); }, 0, 0, false, 0, 0},
      {"parallel lines", [](TChildForm* w) { AppendLine(w, true, -50, 0, 50, 0); AppendLine(w, true, -50, 1, 50, 1); }, 0, 0.5, false, 0, 0},
  };
  for (const Case& c : cases) {
    window->ElementCount = 0;
    c.add(window.get());
    CursorX = CursorY = -77;
    int beeps = dialog_seam::BeepCount();
    EXPECT_EQ(SnapIntersection(window.get(), c.x, c.y), c.found) << c.name;
    if (c.found) {
      EXPECT_NEAR(CursorX, c.ix, 1e-9) << c.name;
      EXPECT_NEAR(CursorY, c.iy, 1e-9) << c.name;
    } else {
      EXPECT_EQ(CursorX, -77) << c.name;
      EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1) << c.name;
    }
  }
  // The pick box stays for PickBoxOutcode.
  SnapIntersection(window.get(), 0, 0);
  EXPECT_EQ(PickBoxOutcode(window.get(), 0, 0), 0u);
  EXPECT_EQ(PickBoxOutcode(window.get(), -5, 5), std::uint32_t(ocXMin | ocYMax));
  EXPECT_EQ(PickBoxOutcode(window.get(), 5, -5), std::uint32_t(ocXMax | ocYMin));
}

// A Ctrl left click at drawing point (1, 1), in intersection input mode, sends one ceIntersection
// event carrying the crossing point (2, 0).
TEST_F(PickingTest, CtrlClickSnapsThroughTheWindow) {
  AppendLine(window.get(), true, -50, 0, 50, 0);
  AppendLine(window.get(), true, 2, -50, 2, 50);
  StartRecorder(ifIntersection, pfLine);
  QTest::mouseClick(window.get(), Qt::LeftButton, Qt::ControlModifier, Pixel(1, 1));
  ASSERT_EQ(EventsAfterStart(), std::vector<int>{ceIntersection});
  EXPECT_NEAR(received.back().X, 2, 1e-9);
  EXPECT_NEAR(received.back().Y, 0, 1e-9);
}

// ClipSegment is true when any part of the segment lies in the rectangle, border included. (-2,
// 11)–(11, -2) lies on x + y = 9 and crosses near the corner. (9, 20)–(20, 9) lies on x + y = 29
// and misses. The single point (0, 10) is a corner, so it counts as inside.
TEST_F(PickingTest, ClipSegmentAgainstARectangle) {
  struct Case {
    double x1, y1, x2, y2;
    bool inside;
  };
  // Rectangle left 0, top 10, right 10, bottom 0.
  const Case cases[] = {
      {2, 2, 3, 3, true},     {-5, 5, 15, 5, true},  {5, -5, 5, 15, true},   {-5, -5, 15, 15, true},
      {-5, 5, 1, 20, false},  {-5, 9, 2, 16, false}, {11, 0, 20, 5, false},  {-1, 12, 12, -1, true},
      {-2, 11, 11, -2, true}, {9, 20, 20, 9, false}, {-5, 5, 5, 5, true},    {0, 10, 0, 10, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClipSegment(window.get(), 0, 10, 10, 0, c.x1, c.y1, c.x2, c.y2), c.inside)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

// Drawing the shapes twice restores the back buffer exactly, so each draw undoes the last.
// ResetCommand, called while they are drawn, erases them and sets the count to 0.
TEST_F(PickingTest, FeedbackShapesDrawAndEraseThemselves) {
  RepaintDrawing(window.get(), false);
  const QImage before = window->BackBuffer.copy();
  for (int i = 0; i < 9; ++i) AddFeedback(window.get(), 1 + i % 2, i * 5.0, 0, i * 5.0 + 3, 2);
  // Nine adds leave the count at kFeedbackCapacity; shape 7 holding 35 (7 × 5) shows that the
  // capacity is at least eight.
  EXPECT_EQ(window->FeedbackCount, kFeedbackCapacity);
  EXPECT_EQ(window->FeedbackShapes[7].Values[0], 35.0);
  DrawFeedback(window.get());
  EXPECT_NE(window->BackBuffer, before);
  DrawFeedback(window.get());
  EXPECT_EQ(window->BackBuffer, before);
  // A restart erases and forgets them.
  DrawFeedback(window.get());
  ResetCommand(window.get(), test::kRecorderCode);
  EXPECT_EQ(window->FeedbackCount, 0);
  EXPECT_EQ(window->BackBuffer, before);
}

}  // namespace
}  // namespace korvo
