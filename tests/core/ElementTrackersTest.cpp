// Element trackers: a dragged dimension text or annotation is drawn whole at
// each move in NOT-XOR and the screen comes back exactly when the band is
// erased; the stored element never changes; a plain note has no tip band.

#include "core/input/ElementTrackers.h"

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/view/AnnotationPainters.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/Pens.h"
#include "core/input/RubberBand.h"
#include "core/Settings.h"

#include <QImage>
#include <memory>

namespace korvo {
namespace {

class ElementTrackersTest : public test::ProgramFolderTest {
 protected:
  // A white screen and a green XOR colour make any drawn band show as changed pixels; the
  // annotation painters are installed so dimensions and notes can be drawn.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 20;
    TextPoolCapacity = 30;
    Scale = 1.0;
    Palette[pcScreen] = 0xFFFFFF;
    Palette[pcXor] = 0x00FF00;
    InstallAnnotationPainters();
    w = test::NewPaintWindow();
    w->ClearBackBuffer();
    ScaleDimSizes(w.get(), 1.0);
  }
  // The palette entries are global, so they are set back to zero for later tests.
  void TearDown() override {
    w.reset();
    Palette[pcScreen] = 0;
    Palette[pcXor] = 0;
    ProgramFolderTest::TearDown();
  }

  QImage Screen() {
    // Ending the canvas flushes pending painting to the back buffer before it is copied.
    w->DrawCanvas->End();
    return w->BackBuffer.copy();
  }
  // Counts the pixels that differ between two images of the same size.
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }

  std::unique_ptr<TChildForm> w;
};

TEST_F(ElementTrackersTest, DraggedDimensionIsDrawnWholeAndErasedExactly) {
  ElementData r{};
  // Float slots 0-7 hold the dimension's geometry; slot 10 takes the pool index of the text "30"
  // and slots 11 and 12 hold -1 for no text.
  const float v[] = {5, 10, 0, 0, 30, 0, 0, 1};
  for (int i = 0; i < 8; ++i) r.SetFloat(i, v[i]);
  r.SetInt(10, AddPoolText(w.get(), "30"));
  r.SetInt(11, -1);
  r.SetInt(12, -1);
  // Appended as displayed, so the element is already on screen in the reference image.
  const std::int32_t index = AppendDimension(w.get(), true, ekDimLinear, r);
  const QImage drawn = Screen();
  const ElementData stored = w->ElementRecords[index];

  TrackDimension(w.get(), rfStart | rfDraw, 5, 10, index);
  EXPECT_EQ(w->RubberBandMode, rbDimension);
  const QImage first = Screen();
  EXPECT_GT(Differing(drawn, first), 100);  // extension lines, line, arrows and text
  for (double y : {15.0, 22.5, -8.0}) {
    // Each move erases the previous band and draws a new one, so the screen never matches the
    // reference while dragging.
    TrackRubberBand(w.get(), rfErase | rfDraw, 5, y);
    EXPECT_GT(Differing(drawn, Screen()), 100);
  }
  // Erasing draws the last band again in NOT-XOR, which cancels it, so every pixel returns to the
  // reference.
  EraseRubberBand(w.get());
  EXPECT_EQ(Differing(drawn, Screen()), 0);
  EXPECT_EQ(w->RubberBandMode, rbNone);
  EXPECT_EQ(w->ElementRecords[index], stored);
}

TEST_F(ElementTrackersTest, ArrowTipBandMovesTheTipAndANoteHasNone) {
  ElementData leader{};
  // Float slots 0-3 hold two points and slot 4 the text index; the same record is reused for the
  // plain note.
  leader.SetFloat(0, 0);
  leader.SetFloat(1, 0);
  leader.SetFloat(2, -20);
  leader.SetFloat(3, -20);
  leader.SetInt(4, AddPoolText(w.get(), "AB"));
  const std::int32_t i = AppendNote(w.get(), false, ekLeaderNote, leader);
  ElementData note = leader;
  const std::int32_t plain = AppendNote(w.get(), false, ekNote, note);
  const QImage clean = Screen();

  TrackArrowHead(w.get(), rfStart | rfDraw, 20, -20, i);
  EXPECT_EQ(w->RubberBandMode, rbArrowHead);
  const QImage tip = Screen();
  EXPECT_GT(Differing(clean, tip), 50);
  // rfErase alone removes the tip band without drawing a new one.
  TrackArrowHead(w.get(), rfErase, 0, 0);
  EXPECT_EQ(Differing(clean, Screen()), 0);

  TrackArrowHead(w.get(), rfStart | rfDraw, 20, -20, plain);
  // A plain note starts no tip band, so nothing is drawn.
  EXPECT_EQ(Differing(clean, Screen()), 0);

  // The note band moves the text position with it.
  TrackNote(w.get(), rfStart | rfDraw, 30, 30, i);
  EXPECT_GT(Differing(clean, Screen()), 50);
  EraseRubberBand(w.get());
  EXPECT_EQ(Differing(clean, Screen()), 0);
  // Neither band changed the stored leader note.
  EXPECT_EQ(w->ElementRecords[i], leader);
}

}  // namespace
}  // namespace korvo
