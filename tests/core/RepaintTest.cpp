// The full repaint on a real drawing window of 400 x 300 pixels at view scale
// 1 (drawing origin at pixel (200, 150), 25/7 pixels a unit): what it records
// in esDisplayed, the colours of other pages, trapped and traced elements,
// curve point labels, chains, and the drawing and erasing hooked into the
// element store, undo and redo, and the resize path.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "core/view/ViewMapping.h"

#include <memory>
#include <set>
#include <string>

namespace korvo {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kRed = 0xFFFF0000u;     // pen 1
constexpr QRgb kBack = 0xFF808040u;    // other pages (0x408080)
constexpr QRgb kTrap = 0xFF00C000u;    // 0x00C000
constexpr QRgb kSeek = 0xFF0000C0u;    // 0xC00000
constexpr QRgb kHit = 0xFFC000C0u;     // 0xC000C0

class RepaintTest : public test::PaintWindowTest {
 protected:
  void SetUp() override {
    PaintWindowTest::SetUp();
    ShowGrid = false;
    CurrentLineType = 0;
    CurrentLineWidth = 0;
    Palette[pcBackPage] = 0x408080;
    Palette[pcTrap] = 0x00C000;
    Palette[pcSeek] = 0xC00000;
    Palette[pcHit] = 0xC000C0;
    w = test::NewPaintWindow();
    w->PageUsed[1] = w->PageShown[1] = 1;
    // The paper outline and title frame are not what these tests look at.
    savedLayers = RepaintLayer;
    RepaintLayer = RepaintLayers{};
  }
  void TearDown() override {
    w.reset();
    RepaintLayer = savedLayers;
    BackColorDown = false;
    DimShowChecked = TextShowChecked = true;
    CurvePointCount = 0;
    for (int i : {pcBackPage, pcTrap, pcSeek, pcHit}) Palette[i] = 0;
    PaintWindowTest::TearDown();
  }

  QImage Repaint() {
    RepaintDrawing(w.get(), false);
    w->DrawCanvas->End();
    return w->BackBuffer.copy();
  }
  // Appends on a page other than the current one.
  template <typename F>
  std::int32_t OnPage(int page, F append) {
    const std::int32_t current = w->CurrentPage;
    w->CurrentPage = page;
    const std::int32_t i = append();
    w->CurrentPage = current;
    return i;
  }
  // The colours of the set pixels.
  static std::set<QRgb> Colours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != kWhite) colours.insert(image.pixel(x, y));
    return colours;
  }
  bool Displayed(std::int32_t i) const { return (w->ElementStates[i] & esDisplayed) != 0; }

  RepaintLayers savedLayers;
};

TEST_F(RepaintTest, DisplayedFollowsWhatWasDrawn) {
  struct Case {
    const char* what;
    std::int32_t index;
    bool before, after;
  };
  TChildForm* f = w.get();
  const std::int32_t inside = AppendLine(f, false, 0, 0, 10, 0);
  const std::int32_t left = AppendLine(f, false, -100, 0, -90, 5);
  const std::int32_t deleted = AppendLine(f, false, 0, 5, 10, 5);
  const std::int32_t excluded = AppendLine(f, false, 0, 10, 10, 10);
  const std::int32_t other = OnPage(1, [&] { return AppendLine(f, false, 0, 15, 10, 15); });
  const std::int32_t hidden = OnPage(2, [&] { return AppendLine(f, false, 0, 20, 10, 20); });
  const std::int32_t otherLeft = OnPage(1, [&] { return AppendLine(f, false, -100, 0, -90, 5); });
  w->ElementStates[deleted] |= esDeleted;
  w->ExcludedElement = excluded;
  const Case cases[] = {
      {"inside", inside, false, true},     {"left of the window", left, true, false},
      {"deleted", deleted, true, true},    {"excluded", excluded, true, true},
      {"other page", other, false, true},  {"hidden page", hidden, true, true},
      {"other page, left", otherLeft, true, false},
  };
  for (const Case& c : cases) {
    w->ElementStates[c.index] = (w->ElementStates[c.index] & ~esDisplayed) | (c.before ? std::uint32_t(esDisplayed) : 0u);
  }
  const QImage image = Repaint();
  for (const Case& c : cases) EXPECT_EQ(Displayed(c.index), c.after) << c.what;
  EXPECT_EQ(image.pixel(210, 150), kRed);
  EXPECT_EQ(image.pixel(210, 150 - 54), kBack);  // y = 15
  EXPECT_EQ(image.pixel(210, 150 - 18), kWhite);  // deleted
  EXPECT_EQ(image.pixel(210, 150 - 36), kWhite);  // excluded
  EXPECT_EQ(image.pixel(210, 150 - 71), kWhite);  // hidden page
}

TEST_F(RepaintTest, HiddenCurrentPageShowsOnlyTheOtherPages) {
  const std::int32_t own = AppendLine(w.get(), false, 0, 0, 10, 0);
  OnPage(1, [&] { return AppendLine(w.get(), false, 0, 10, 10, 10); });
  w->ElementStates[own] |= esDisplayed;
  w->PageShown[0] = 0;
  const QImage image = Repaint();
  EXPECT_EQ(Colours(image), std::set<QRgb>{kBack});
  EXPECT_TRUE(Displayed(own));  // not drawn, and keeps what it had
}

TEST_F(RepaintTest, OtherPagesInTheirOwnColoursExceptSymbols) {
  OnPage(1, [&] { return AppendLine(w.get(), false, -40, 30, 40, 30); });
  OnPage(1, [&] { return AppendSymbol(w.get(), false, "BOLT.KVS", 0, -10, 0, 4); });
  BackColorDown = false;
  EXPECT_EQ(Colours(Repaint()), std::set<QRgb>{kBack});
  BackColorDown = true;
  EXPECT_EQ(Colours(Repaint()), (std::set<QRgb>{kRed, kBack}));
  const QImage image = Repaint();
  EXPECT_EQ(image.pixel(200, 150 - 107), kRed);  // the line
  EXPECT_EQ(image.pixel(200 + 50, 150 + 36), kBack);  // the symbol's line at y = -10
}

TEST_F(RepaintTest, TrappedAndTracedElementsTakeTheirColours) {
  const std::int32_t symbol = AppendSymbol(w.get(), false, "BOLT.KVS", 0, 0, 0, 5);
  w->ElementStates[symbol] |= esTrapped;
  EXPECT_EQ(Colours(Repaint()), std::set<QRgb>{kTrap});

  // A dotted thick line on a traced contour is drawn solid in the seek colour.
  w->ElementStates[symbol] |= esDeleted;
  CurrentLineType = ltDotted;
  CurrentLineWidth = 1;
  const std::int32_t path = AppendLine(w.get(), false, -40, 0, 40, 0);
  const std::int32_t branch = AppendArc(w.get(), false, 0, 0, 30, 0.2, 1.2);
  CurrentLineType = 0;
  CurrentLineWidth = 0;
  w->ElementStates[path] |= esContourPath;
  w->ElementStates[branch] |= esContourBranch;
  const QImage image = Repaint();
  EXPECT_EQ(Colours(image), (std::set<QRgb>{kSeek, kHit}));
  for (int x = 200 - 140; x <= 200 + 140; ++x) EXPECT_EQ(image.pixel(x, 150), kSeek) << x;
  EXPECT_TRUE(image.pixel(200, 151) == kSeek || image.pixel(200, 149) == kSeek);  // two pixels wide
}

TEST_F(RepaintTest, MenuSwitchesHideDimensionsAndAnnotations) {
  ElementData d{};
  const std::int32_t dim = AppendDimension(w.get(), false, ekDimLinear, d);
  const std::int32_t note = AppendNote(w.get(), false, ekNote, d);
  const std::int32_t line = AppendLine(w.get(), false, 0, 0, 10, 0);
  for (std::int32_t i : {dim, note}) w->ElementStates[i] |= esDisplayed;
  // Without painters for their kinds shown elements keep their state.
  const AnnotationPainterFunction installed = AnnotationPainter;
  AnnotationPainter = nullptr;
  DimShowChecked = false;
  Repaint();
  EXPECT_FALSE(Displayed(dim));
  EXPECT_TRUE(Displayed(note));
  TextShowChecked = false;
  w->ElementStates[dim] |= esDisplayed;
  const QImage image = Repaint();
  EXPECT_FALSE(Displayed(dim));
  EXPECT_FALSE(Displayed(note));
  EXPECT_TRUE(Displayed(line));
  EXPECT_EQ(Colours(image), std::set<QRgb>{kRed});
  AnnotationPainter = installed;
}

TEST_F(RepaintTest, CurvePointsCarryTheirNumbers) {
  Palette[pcPointLabel] = 0xFF00FF;
  CurvePointCount = 3;
  const double points[3][2] = {{-30, 0}, {0, 20}, {30, 0}};
  for (int k = 0; k < 3; ++k) CurvePointX[k] = points[k][0], CurvePointY[k] = points[k][1];
  const QImage image = Repaint();
  EXPECT_EQ(Colours(image).count(0xFFFF00FFu), 1u);
  // Each label sits above its point.
  for (const auto& p : points) {
    double sx, sy;
    WorldToScreen(w.get(), p[0], p[1], sx, sy);
    int n = 0;
    for (int y = TruncPixel(sy) - 26; y < TruncPixel(sy); ++y)
      for (int x = TruncPixel(sx); x < TruncPixel(sx) + 10; ++x) n += image.pixel(x, y) == 0xFFFF00FFu;
    EXPECT_GT(n, 5) << p[0];
  }
}

// A repaint reads each symbol file once for all its placements; a file
// registered again in between shows in the next repaint.
TEST_F(RepaintTest, SymbolFilesAreReadAgainForEveryRepaint) {
  for (int k = 0; k < 5; ++k) AppendSymbol(w.get(), false, "BOLT.KVS", -40 + 20 * k, 0, 0, 1);
  const QImage bolts = Repaint();
  EXPECT_EQ(Colours(bolts), std::set<QRgb>{kRed});
  WriteFile("SYMBOL/BOLT.KVS", std::string("KVSYMBOL V1\0", 12));  // now empty
  const QImage marks = Repaint();
  EXPECT_NE(marks, bolts);
  int set = 0;
  for (int y = 0; y < marks.height(); ++y)
    for (int x = 0; x < marks.width(); ++x) set += marks.pixel(x, y) != kWhite;
  EXPECT_EQ(set, 5 * 8);  // only the insertion squares
}

// A chain whose first slot is skipped is skipped whole: its other slots are
// not drawn as curves of their own.
TEST_F(RepaintTest, ChainsAreDrawnAndSkippedWhole) {
  ElementData a{}, b{};
  for (int k = 0; k < 8; ++k) a.SetCurvePoint(k, float(-40 + 5 * k), float(k % 2 * 5));
  for (int k = 0; k < 3; ++k) b.SetCurvePoint(k, float(5 + 10 * k), float(-10));
  const std::int32_t first = w->ElementCount;
  for (int s = 0; s < 2; ++s) {
    ElementHeader h{};
    h.SetKind(ekCurve);
    h.SetPen(1);
    h.SetCount(s == 0 ? 8 : 3);
    h.SetContinuation(s == 0 ? 1 : 0);
    w->ElementHeaders[w->ElementCount] = h;
    w->ElementRecords[w->ElementCount] = s == 0 ? a : b;
    w->ElementStates[w->ElementCount] = 0;
    ++w->ElementCount;
  }
  const QImage drawn = Repaint();
  EXPECT_TRUE(Displayed(first));
  EXPECT_FALSE(Displayed(first + 1));  // only the chain's first slot records it
  EXPECT_EQ(Colours(drawn), std::set<QRgb>{kRed});
  w->ExcludedElement = first;
  EXPECT_TRUE(Colours(Repaint()).empty());
  w->ExcludedElement = -1;
  w->ElementStates[first] |= esDeleted;
  w->ElementStates[first + 1] |= esDeleted;
  EXPECT_TRUE(Colours(Repaint()).empty());
}

// Appending with the draw flag draws at once; undo erases in the screen colour
// and redo draws again; a resize repaints the whole window.
TEST_F(RepaintTest, StoreUndoAndResizeDrawThroughThePainters) {
  ASSERT_TRUE(OpenUndoJournals());
  Repaint();
  const std::int32_t line = AppendLine(w.get(), true, -20, 0, 20, 0);
  const std::int32_t away = AppendLine(w.get(), true, -200, 0, -190, 0);
  EXPECT_TRUE(Displayed(line));
  EXPECT_FALSE(Displayed(away));
  w->DrawCanvas->End();
  EXPECT_EQ(w->BackBuffer.pixel(200, 150), kRed);
  ASSERT_TRUE(JournalElement(w.get(), uaAdded, line));
  CommitUndoStep(w.get());

  UndoStep(w.get());
  w->DrawCanvas->End();
  EXPECT_TRUE(Colours(w->BackBuffer).empty());
  EXPECT_TRUE(w->ElementStates[line] & esDeleted);
  w->ElementStates[line] &= ~esDisplayed;
  RedoStep(w.get());
  w->DrawCanvas->End();
  EXPECT_EQ(w->BackBuffer.pixel(200, 150), kRed);
  EXPECT_TRUE(Displayed(line));

  w->resize(600, 500);
  w->FormResize();
  w->DrawCanvas->End();
  EXPECT_EQ(w->BackBuffer.size(), QSize(600, 500));
  EXPECT_EQ(w->BackBuffer.pixel(300, 250), kRed);  // the new centre
  CloseUndoJournals();
}

}  // namespace
}  // namespace korvo
