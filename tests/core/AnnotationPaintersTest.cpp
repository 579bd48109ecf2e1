// Annotation painters: leader underline sides, balloon text placement (and a
// balloon without text), arrows' visibility by their tail, the paper outline,
// and the axis mark on a real window.

#include "core/view/AnnotationPainters.h"

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/view/DimensionPainters.h"
#include "core/model/ElementStore.h"
#include "core/view/Pens.h"
#include "core/view/RecordingCanvas.h"
#include "core/Settings.h"
#include "core/model/TitleFrame.h"
#include "core/view/TitleFrameLayout.h"
#include "core/view/ViewMapping.h"

#include <cmath>
#include <initializer_list>
#include <memory>

namespace korvo {
namespace {

class AnnotationPaintersTest : public test::RecordingWindowTest {
 protected:
  ElementData Record(std::initializer_list<double> floats, int textSlot = -1, const char* text = nullptr) {
    ElementData r{};
    int slot = 0;
    for (double v : floats) r.SetFloat(slot++, static_cast<float>(v));
    if (textSlot >= 0) r.SetInt(textSlot, text ? AddPoolText(w.get(), text) : -1);
    return r;
  }

  RecordingCanvas Lay(int kind, const ElementData& r, bool slant = false, bool* result = nullptr) {
    ElementHeader h{};
    h.SetKind(static_cast<std::uint8_t>(kind));
    h.SetSlant(slant);
    RecordingCanvas canvas(layout.DimScale);
    const bool visible = LayoutAnnotation(canvas, layout, w.get(), h, r);
    if (result) *result = visible;
    return canvas;
  }

  static void ExpectShape(const RecordedShape& s, RecordedShape::Kind kind, std::initializer_list<double> v) {
    EXPECT_EQ(s.kind, kind);
    int i = 0;
    for (double x : v) EXPECT_NEAR(s.v[i++], x, 1e-4) << "value " << i - 1 << " of kind " << kind;
  }

  // Dimension scale 2: pitch 6.4, text shift 2.
  DimLayout layout{5, 1, 8, 6, 2, 2, 6.4, 2, 8};
};

TEST_F(AnnotationPaintersTest, LeaderNoteUnderlineRunsAwayFromTheTip) {
  struct Case {
    double tipX;
    double underlineEnd, textX;
  };
  const Case cases[] = {
      {-10, 19.2, 0},  // tip to the left: underline and text to the right
      {0, 19.2, 0},    // tip straight below counts as left
      {10, -19.2, -19.2},
  };
  for (const Case& c : cases) {
    bool visible = false;
    const RecordingCanvas canvas = Lay(ekLeaderNote, Record({0, 0, c.tipX, -5}, 4, "ABC"), true, &visible);
    EXPECT_TRUE(visible);
    ASSERT_EQ(canvas.shapes.size(), 5u);  // arrow (3), underline, text
    ExpectShape(canvas.shapes[2], RecordedShape::Segment, {0, 0, c.tipX, -5});
    ExpectShape(canvas.shapes[3], RecordedShape::Segment, {0, 0, c.underlineEnd, 0});
    ExpectShape(canvas.shapes[4], RecordedShape::Text, {c.textX, 2, 0, 6.4});
    EXPECT_TRUE(canvas.shapes[4].slant);
  }
}

TEST_F(AnnotationPaintersTest, BalloonTextFillsEightTenthsOfTheDiameter) {
  // Radius 5, two characters: a row 8 wide of cells 4 high at any scale.
  const RecordingCanvas c = Lay(ekBalloon, Record({0, 0, 20, 0, 5}, 5, "12"));
  ASSERT_EQ(c.shapes.size(), 6u);
  ExpectShape(c.shapes[0], RecordedShape::Segment, {20, 0, 15, 1});  // the head at the tip
  ExpectShape(c.shapes[2], RecordedShape::Segment, {5, 0, 20, 0});   // shaft from the circle
  ExpectShape(c.shapes[3], RecordedShape::RefMark, {0, 0});
  ExpectShape(c.shapes[4], RecordedShape::Text, {-4, -2, 0, 4});
  ExpectShape(c.shapes[5], RecordedShape::Circle, {0, 0, 5});

  // Without a text: circle, arrow and mark, no row.
  bool visible = false;
  const RecordingCanvas empty = Lay(ekBalloon, Record({0, 0, 20, 0, 5}, 5, nullptr), false, &visible);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(empty.Of(RecordedShape::Text).empty());
  EXPECT_EQ(empty.Of(RecordedShape::Circle).size(), 1u);
  EXPECT_EQ(empty.Of(RecordedShape::Segment).size(), 3u);
}

TEST_F(AnnotationPaintersTest, NotesAndArrows) {
  const RecordingCanvas note = Lay(ekNote, Record({1, 2, 0.5, 3.5}, 4, "N"), true);
  ASSERT_EQ(note.shapes.size(), 2u);
  ExpectShape(note.shapes[0], RecordedShape::RefMark, {1, 2});
  ExpectShape(note.shapes[1], RecordedShape::Text, {1, 2, 0.5, 7});

  const RecordingCanvas bent = Lay(ekArrow2, Record({0, 0, 10, 10, 0, 10}));
  ASSERT_EQ(bent.shapes.size(), 4u);
  ExpectShape(bent.shapes[2], RecordedShape::Segment, {0, 10, 10, 10});
  ExpectShape(bent.shapes[3], RecordedShape::Segment, {0, 0, 0, 10});
  const RecordingCanvas twice = Lay(ekArrow3, Record({0, 0, 10, 10, 5, 10, 5, 0}));
  ASSERT_EQ(twice.shapes.size(), 5u);
  ExpectShape(twice.shapes[3], RecordedShape::Segment, {5, 10, 5, 0});
  ExpectShape(twice.shapes[4], RecordedShape::Segment, {0, 0, 5, 0});
}

TEST_F(AnnotationPaintersTest, OnScreenArrowsCountAsShownByTheirTail) {
  Palette[pcScreen] = 0xFFFFFF;
  w->resize(400, 300);
  w->FormResize();
  w->ClearBackBuffer();
  ScaleDimSizes(w.get(), 1.0);
  SelectPen(w.get(), ltSolid, 0, 0);
  // Tail far outside, tip at the centre: drawn (clipped) but not shown.
  EXPECT_FALSE(PaintArrow(w.get(), Record({-500, 0, 0, 0})));
  w->DrawCanvas->End();
  EXPECT_NE(w->BackBuffer.pixel(195, 150), 0xFFFFFFFFu);
  EXPECT_TRUE(PaintArrow(w.get(), Record({0, 0, -500, 0})));
  // A balloon counts by its circle.
  EXPECT_TRUE(PaintBalloon(w.get(), false, Record({0, 0, 30, 0, 5}, 5, "1")));

  // The axis mark: green up, blue to the right; erasing restores the screen.
  w->ClearBackBuffer();
  Palette[2] = 0x00FF00;
  Palette[3] = 0xFF0000;
  w->LocalOriginX = 0;
  w->LocalOriginY = 0;
  PaintAxisMark(w.get(), false);
  w->DrawCanvas->End();
  EXPECT_EQ(ToTColor(w->BackBuffer.pixel(200, 140)), 0x00FF00u);
  EXPECT_EQ(ToTColor(w->BackBuffer.pixel(210, 150)), 0xFF0000u);
  PaintAxisMark(w.get(), true);
  w->DrawCanvas->End();
  EXPECT_EQ(ToTColor(w->BackBuffer.pixel(200, 140)), 0xFFFFFFu);
  EXPECT_EQ(ToTColor(w->BackBuffer.pixel(210, 150)), 0xFFFFFFu);
  Palette[pcScreen] = 0;
}

TEST_F(AnnotationPaintersTest, PaperOutlineByPaperOrientationAndScale) {
  struct Case {
    std::uint8_t paper, orientation;
    double drawScale;
    bool drawn;
    double x2, y2;
  };
  const Case cases[] = {
      {paA3, orPortrait, 2, true, 158.5, 230},  // 297 / 2 wide, 420 / 2 high, from (10, 20)
      {paA4, orLandscape, 1, true, 307, 230},
      {7, orLandscape, 1, false, 0, 0},  // no paper of that number: no outline
  };
  for (const Case& c : cases) {
    PageRecord page{};
    page.Paper = c.paper;
    page.Orientation = c.orientation;
    page.OriginX = 10;
    page.OriginY = 20;
    page.DrawScale = c.drawScale;
    page.DimScale = 1;
    RecordingCanvas canvas;
    LayoutTitleFrame(canvas, page, 1, nullptr);
    const auto rects = canvas.Of(RecordedShape::Rectangle);
    ASSERT_EQ(rects.size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    ExpectShape(rects[0], RecordedShape::Rectangle, {10, 20, c.x2, c.y2});
    ExpectShape(canvas.shapes[0], RecordedShape::Pen, {ltDotted, 0});
  }
}

}  // namespace
}  // namespace korvo
