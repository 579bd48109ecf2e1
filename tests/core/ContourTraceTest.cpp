// Contour tracing in a shown drawing window: the chain from a picked line or
// arc, its direction, the branch prompt with real clicks and Esc, and what
// never joins (elements out of view, on another page).

#include "common/DrawingWindowFixture.h"
#include "core/Child.h"
#include "core/geometry/ContourSegment.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/input/ContourTrace.h"
#include "core/model/ElementStore.h"
#include "platform/Dialogs.h"

#include <QTest>
#include <cmath>
#include <vector>

namespace korvo {
namespace {

std::vector<int> events;

void TraceRecorder(TChildForm* window, int event) {
  if (CommandStep == 0) {
    SetPickFilter(window, pfLine | pfArc);
    CommandStep = 1;
    return;
  }
  events.push_back(event);
}

constexpr std::int32_t kCode = 1793;

class ContourTraceTest : public test::DrawingWindowFixture {
 public:
  void SetUp() override {
    DrawingWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    InstallContourTracer();
    RegisterCommand(kCode, TraceRecorder);
    ShowArea();
    events.clear();
    ResetCommand(window, kCode);
  }
  void TearDown() override {
    ContourTrace = ContourTraceHooks{};
    ContourTraceState = 0;
    RegisterCommand(kCode, nullptr);
    DrawingWindowFixture::TearDown();
  }

  std::int32_t Line(double x1, double y1, double x2, double y2) { return AppendLine(window, true, x1, y1, x2, y2); }

  // Seeks from element i approached at (x, y) and runs the trace.
  int Trace(std::int32_t i, double x, double y) {
    const int r = SeekContour(window, i, x, y, false);
    if (r != 0) RunContourTrace(window);
    return r;
  }

  int Marked(ElementState mark) const {
    int n = 0;
    for (std::int32_t i = 0; i < window->ElementCount; ++i)
      if (window->ElementStates[i] & mark) ++n;
    return n;
  }
};

void ExpectLine(const ContourSegment& s, double x1, double y1, double x2, double y2) {
  EXPECT_EQ(s.kind, csLine);
  EXPECT_NEAR(s.d1, x1, 1e-9);
  EXPECT_NEAR(s.d2, y1, 1e-9);
  EXPECT_NEAR(s.d3, x2, 1e-9);
  EXPECT_NEAR(s.d4, y2, 1e-9);
}

TEST_F(ContourTraceTest, RectangleRunsWithThePickOnItsLeft) {
  // Stored in mixed directions: the tracer turns each to the direction of travel.
  const std::int32_t bottom = Line(0, 0, 40, 0);
  Line(40, 20, 40, 0);
  Line(40, 20, 0, 20);
  Line(0, 0, 0, 20);

  ASSERT_EQ(Trace(bottom, 20, 1), 1);  // from inside: counter-clockwise
  EXPECT_EQ(events, std::vector<int>{ceContourDone});
  EXPECT_EQ(ContourTraceResult, 2);
  EXPECT_EQ(ContourTraceState, 0);
  ASSERT_EQ(ContourSegments.size(), 4u);
  ExpectLine(ContourSegments[0], 0, 0, 40, 0);
  ExpectLine(ContourSegments[1], 40, 0, 40, 20);
  ExpectLine(ContourSegments[2], 40, 20, 0, 20);
  ExpectLine(ContourSegments[3], 0, 20, 0, 0);
  EXPECT_EQ(ContourSegments[1].element, 1);
  EXPECT_EQ(Marked(esContourMask), 0) << "the marks go when the trace ends";

  ASSERT_EQ(Trace(bottom, 20, -1), 1);  // from outside: clockwise
  EXPECT_EQ(ContourTraceResult, 2);
  ASSERT_EQ(ContourSegments.size(), 4u);
  ExpectLine(ContourSegments[0], 40, 0, 0, 0);
  ExpectLine(ContourSegments[1], 0, 0, 0, 20);
}

TEST_F(ContourTraceTest, ChainEndsOpenAtAGapOrFreeEnd) {
  // The second line touches within the scan's 0.0005 but not the 0.0001 of a join.
  const std::int32_t first = Line(0, 0, 10, 0);
  Line(10.0002, 0.0001, 20, 5);
  Line(-10, 0, 0, 0);  // before the start of travel: never part of it
  ASSERT_EQ(Trace(first, 5, 1), 1);
  EXPECT_EQ(ContourTraceResult, 1);
  ASSERT_EQ(ContourSegments.size(), 1u);
  ExpectLine(ContourSegments[0], 0, 0, 10, 0);
}

TEST_F(ContourTraceTest, ArcsTakeTheirDirectionFromTheSideOfThePick) {
  const std::int32_t arc = AppendArc(window, true, 0, 0, 10, 0, kPi / 2);
  Line(0, 10, -20, 10);
  ASSERT_EQ(Trace(arc, 5, 5), 1);  // inside the circle: counter-clockwise, on to the line
  ASSERT_EQ(ContourSegments.size(), 2u);
  EXPECT_EQ(ContourSegments[0].kind, csArcCcw);
  ExpectLine(ContourSegments[1], 0, 10, -20, 10);
  ASSERT_EQ(Trace(arc, 20, 20), 1);  // outside: clockwise, away from the line
  ASSERT_EQ(ContourSegments.size(), 1u);
  EXPECT_EQ(ContourSegments[0].kind, csArcCw);

  // Picked exactly on its circle: refused with the message, no trace.
  events.clear();
  EXPECT_EQ(SeekContour(window, arc, 10, 0, false), 0);
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("アプローチ点が円弧の円周上にあるので、変更して下さい。"));
  EXPECT_EQ(ContourTraceState, 0);
}

TEST_F(ContourTraceTest, BranchesWaitForTheNearerClick) {
  const std::int32_t start = Line(-20, 0, 0, 0);
  Line(0, 0, 20, 0);
  const std::int32_t up = Line(0, 20, 0, 0);
  ASSERT_EQ(Trace(start, -10, 1), 1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(ContourTraceState, 3);
  EXPECT_EQ(Marked(esContourBranch), 2);
  EXPECT_EQ(StatusPanelText(spPrompt), "進行要素を選択して下さい <中止=ESC>");

  // A real click near the upward branch takes it.
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, Pixel(1, 12));
  EXPECT_EQ(events, std::vector<int>{ceContourDone});
  EXPECT_EQ(ContourTraceResult, 1);
  ASSERT_EQ(ContourSegments.size(), 2u);
  EXPECT_EQ(ContourSegments[1].element, up);
  ExpectLine(ContourSegments[1], 0, 0, 0, 20);

  // A click as near to both takes the first in element order.
  ASSERT_EQ(Trace(start, -10, 1), 1);
  CursorX = 10;
  CursorY = 10;
  ASSERT_EQ(TraceContour(window), 1);
  ExpectLine(ContourSegments[1], 0, 0, 20, 0);
}

TEST_F(ContourTraceTest, OnlyEightBranchesAndEscCancels) {
  const std::int32_t start = Line(-20, 0, 0, 0);
  for (int k = 0; k < 9; ++k) {
    const double a = -kPi / 2 + k * kPi / 9;
    Line(0, 0, 20 * std::cos(a), 20 * std::sin(a));
  }
  ContourTraceResult = 7;
  ASSERT_EQ(Trace(start, -10, 1), 1);
  ASSERT_EQ(ContourTraceState, 3);
  EXPECT_EQ(Marked(esContourBranch), 8);
  EXPECT_FALSE(window->ElementStates[start + 9] & esContourBranch) << "the ninth in element order is left out";

  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_EQ(events, std::vector<int>{ceContourCancel});
  EXPECT_EQ(ContourTraceState, 0);
  EXPECT_EQ(ContourTraceResult, 7);
  EXPECT_EQ(Marked(esContourMask), 0);
}

TEST_F(ContourTraceTest, WhatIsNotShownOrOnAnotherPageNeverJoins) {
  // The view is about 290 mm wide around the origin: the far side is not drawn.
  const std::int32_t bottom = Line(0, 0, 500, 0);
  Line(500, 0, 500, 20);
  Line(500, 20, 0, 20);
  Line(0, 20, 0, 0);
  ASSERT_FALSE(window->ElementStates[bottom + 1] & esDisplayed);
  ASSERT_EQ(Trace(bottom, 20, 1), 1);
  EXPECT_EQ(ContourTraceResult, 1);
  EXPECT_EQ(ContourSegments.size(), 1u);

  // The same square in view, one side on page 1.
  const std::int32_t b2 = Line(0, -50, 40, -50);
  const std::int32_t right = Line(40, -50, 40, -30);
  Line(40, -30, 0, -30);
  Line(0, -30, 0, -50);
  window->ElementHeaders[right].SetPage(1);
  ASSERT_EQ(Trace(b2, 20, -49), 1);
  EXPECT_EQ(ContourTraceResult, 1);
  EXPECT_EQ(ContourSegments.size(), 1u);
}

}  // namespace
}  // namespace korvo
