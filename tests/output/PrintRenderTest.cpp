// The print renderer on a recording canvas: scale and origin on every paper,
// the print offsets, widths and colours, clipping, circle steps, line types,
// stroke texts, symbols, which elements a sheet carries, and dimensions.

#include "PrintTestSupport.h"
#include "core/view/AnnotationPainters.h"
#include "core/view/DimensionPainters.h"
#include "core/model/ElementRecords.h"
#include "core/model/ElementStore.h"
#include "core/view/GeometrySink.h"
#include "core/view/Pens.h"
#include "core/view/RecordingCanvas.h"
#include "core/view/Repaint.h"
#include "core/view/ViewFit.h"
#include "core/Settings.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "output/PrintForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <set>

namespace korvo {
namespace {

using test::CanvasLine;

class PrintRenderTest : public test::PrintFixture {};

// A horizontal line 100 drawing units long at (10, 10) printed on every
// paper and orientation at several scales, with and without the offsets.
TEST_F(PrintRenderTest, PrintsToScaleFromTheLowerLeftCorner) {
  struct Case {
    int paper, orientation;
    double drawScale;
    int moveX, moveY;
  } cases[] = {
      {paA4, orLandscape, 1, 0, 0},  {paA4, orPortrait, 1, 0, 0},  {paA3, orLandscape, 1, 0, 0},
      {paA3, orPortrait, 0.5, 0, 0}, {paA4, orLandscape, 2, 0, 0}, {paA4, orLandscape, 1, 100, 0},
      {paA4, orLandscape, 1, 0, 100}, {paA0, orPortrait, 1, 0, 0},
  };
  AppendLine(w.get(), false, 10, 10, 110, 10);
  for (const Case& c : cases) {
    PageRecord& page = w->Pages[0];
    page.Paper = std::uint8_t(c.paper), page.Orientation = std::uint8_t(c.orientation);
    page.DrawScale = c.drawScale;
    PrnMoveX = c.moveX, PrnMoveY = c.moveY;
    double pw, ph;
    PrintPaperSize(page, pw, ph);
    canvas.lines.clear();
    ctx.CanvasUnit = 0.1;
    BindSheet(ctx, w.get(), 0, pw, ph, &canvas);
    PrintDrawPage(ctx);
    ASSERT_EQ(canvas.lines.size(), 1u) << c.paper;
    const CanvasLine& l = canvas.lines[0];
    // 100 units at DrawScale s are 100 s mm, in tenths of a millimetre, within 0.1 mm.
    EXPECT_NEAR(l.Length(), 1000 * c.drawScale, 1) << c.paper << " " << c.drawScale;
    EXPECT_NEAR(l.x1, 100 * c.drawScale + c.moveX, 1);
    EXPECT_NEAR(l.y1, ph - 100 * c.drawScale - c.moveY, 1);
    EXPECT_EQ(l.y1, l.y2);
  }
}

TEST_F(PrintRenderTest, WidthsAndColours) {
  PrnLineWidth = 1;
  CurrentPen = 7;
  AppendLine(w.get(), false, 10, 10, 20, 10);
  CurrentLineWidth = 1;
  CurrentPen = 3;
  AppendLine(w.get(), false, 10, 20, 20, 20);
  struct Case {
    bool colorPrint;
    TColor first, second;
  } cases[] = {{false, Palette[0], Palette[0]}, {true, Palette[0], Palette[3]}};
  for (const Case& c : cases) {
    ColorPrint = c.colorPrint;
    Render();
    ASSERT_EQ(canvas.lines.size(), 2u);
    EXPECT_EQ(canvas.lines[0].width, 2);
    EXPECT_EQ(canvas.lines[1].width, 4);
    EXPECT_EQ(canvas.lines[0].color, c.first) << c.colorPrint;
    EXPECT_EQ(canvas.lines[1].color, c.second) << c.colorPrint;
  }
}

TEST_F(PrintRenderTest, ClippingAndCircleSteps) {
  ctx.CanvasUnit = 0.1;
  BindSheet(ctx, w.get(), 0, 2970, 2100, &canvas);
  PrintPenSelect(ctx, ltSolid, 0, 0);
  EXPECT_EQ(PrintClipSegment(ctx, 1000, 1000, 1e7, 1000), 1);
  ASSERT_EQ(canvas.lines.size(), 1u);
  EXPECT_EQ(std::max(canvas.lines[0].x1, canvas.lines[0].x2), 2970);
  EXPECT_EQ(PrintClipSegment(ctx, -500, 100, -10, 1900), 0);
  EXPECT_EQ(canvas.lines.size(), 1u);

  struct Case {
    double r;
    std::size_t pieces;
  } circles[] = {{15, 36}, {16, 180}};
  for (const Case& c : circles) {
    canvas.lines.clear();
    PrintCanvasCircle(ctx, 1500, 1000, c.r);
    // The start point yields one line of no length.
    EXPECT_EQ(canvas.lines.size(), c.pieces + 1) << c.r;
  }
  // A circle far larger than the sheet passes only pieces cut to the paper.
  canvas.lines.clear();
  EXPECT_EQ(PrintCanvasCircle(ctx, 1500, 1e9, 1e9 - 1000), 1);
  for (const CanvasLine& l : canvas.lines) EXPECT_TRUE(l.x1 >= 0 && l.x2 <= 2970 && l.y1 >= 0 && l.y2 <= 2100);
}

// A circle far larger than the paper steps only through the few vertices
// whose chords may meet the paper; one whose chords pass around the paper,
// its centre on the paper or beside it, steps through none.
TEST_F(PrintRenderTest, FarCirclesStepOnlyTheChordsThatMeetThePaper) {
  BindSheet(ctx, w.get(), 0, 2970, 2100, &canvas);
  PrintPenSelect(ctx, ltSolid, 0, 0);
  struct Case {
    double cx, cy, r;
    bool ink;
  } cases[] = {{1500, 1e9, 1e9 - 1000, true},
               {-1e7, 1000, 1e7 + 1500, true},
               {1500, 1000, 1e9, false},
               {-3000, 1000, 1e9, false},
               {1500, 3000, 1e12, false}};
  for (const Case& c : cases) {
    ctx.PolylineVertices = 0;
    EXPECT_EQ(PrintCanvasCircle(ctx, c.cx, c.cy, c.r), c.ink ? 1 : 0) << c.cx << " " << c.r;
    if (c.ink) {
      EXPECT_TRUE(ctx.PolylineVertices > 0 && ctx.PolylineVertices <= 12) << c.r << ": " << ctx.PolylineVertices;
    } else {
      EXPECT_EQ(ctx.PolylineVertices, 0) << c.cx << " " << c.r;
    }
  }
}

TEST_F(PrintRenderTest, LineTypesDashInPhysicalLengths) {
  struct Case {
    int linetype;
    int firstDash, firstGap;
  } cases[] = {{ltDashed, 61, 30}, {ltDotted, 10, 20}, {ltChain, 81, 20}, {ltThick, 1000, 0}};
  for (const Case& c : cases) {
    w->ElementCount = 0;
    CurrentLineType = c.linetype;
    AppendLine(w.get(), false, 0, 100, 100, 100);
    Render();
    ASSERT_FALSE(canvas.lines.empty()) << c.linetype;
    EXPECT_EQ(canvas.lines[0].Length(), c.firstDash) << c.linetype;
    if (canvas.lines.size() > 1) {
      EXPECT_EQ(canvas.lines[1].x1 - canvas.lines[0].x2, c.firstGap) << c.linetype;
    }
  }
  // The thick line type prints solid in the thick width.
  EXPECT_EQ(canvas.lines.size(), 1u);
  EXPECT_EQ(canvas.lines[0].width, 2);
}

TEST_F(PrintRenderTest, StrokeTextsAdvanceByTheirHeightAndScaleWithThePage) {
  ctx.CanvasUnit = 0.1;
  BindSheet(ctx, w.get(), 0, 2970, 2100, &canvas);
  PrintPenSelect(ctx, ltSolid, 0, 0);
  PrintStrokeText(ctx, 10, 10, 0, 5, false, "AB");
  const std::vector<CanvasLine> half = canvas.lines;
  canvas.lines.clear();
  PrintStrokeText(ctx, 10, 10, 0, 5, false, "\x82\x60\x82\x61");  // full-width A B
  ASSERT_FALSE(half.empty());
  ASSERT_EQ(half.size(), canvas.lines.size());
  for (std::size_t i = 0; i < half.size(); ++i) EXPECT_EQ(half[i].x2, canvas.lines[i].x2);
  // Every stroke lies inside the two 5 mm cells from (10, 10).
  for (const CanvasLine& l : half) {
    EXPECT_GE(std::min(l.x1, l.x2), 100);
    EXPECT_LE(std::max(l.x1, l.x2), 201);
    EXPECT_LE(std::max(l.y1, l.y2), 2000);
    EXPECT_GE(std::min(l.y1, l.y2), 1949);
  }
  // The page's DimScale doubles the height.
  auto top = [&] {
    int y = 2000;
    for (const CanvasLine& l : canvas.lines) y = std::min({y, l.y1, l.y2});
    return 2000 - y;
  };
  canvas.lines.clear();
  PrintStrokeText(ctx, 10, 10, 0, 5, false, "A");
  const int single = top();
  w->Pages[0].DimScale = 2;
  canvas.lines.clear();
  PrintStrokeText(ctx, 10, 10, 0, 5, false, "A");
  EXPECT_NEAR(top(), 2 * single, 1);
  EXPECT_GT(single, 40);

  // The outline font: heights limited to 1-1000 canvas units.
  PrnTrueType = 1;
  for (double size : {0.003, 150.0, -6e39}) {
    canvas.texts.clear();
    PrintText(ctx, 10, 10, 0, size / 2, false, "A");
    ASSERT_EQ(canvas.texts.size(), 1u);
    EXPECT_EQ(canvas.texts[0].height, size < 1 ? 1 : 1000);
  }
  // Any number of turns, either way, comes as its direction; no number, as no text.
  const double pi = std::numbers::pi;
  for (const auto& [angle, degrees] : std::initializer_list<std::pair<double, double>>{
           {-pi / 2, 270}, {4 * pi + 0.5, 28.6}, {-6 * pi - 0.5, 331.3}, {1e20, -1}, {-1e300, -1}}) {
    canvas.texts.clear();
    PrintText(ctx, 10, 10, angle, 5, false, "A");
    ASSERT_EQ(canvas.texts.size(), 1u) << angle;
    EXPECT_GE(canvas.texts[0].angle, 0) << angle;
    EXPECT_LT(canvas.texts[0].angle, 360) << angle;
    if (degrees >= 0) {
      EXPECT_NEAR(canvas.texts[0].angle, degrees, 0.11) << angle;
    }
  }
  for (double angle : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    canvas.texts.clear();
    PrintText(ctx, 10, 10, angle, 5, false, "A");
    EXPECT_TRUE(canvas.texts.empty()) << angle;
  }
  PrnTrueType = 0;
}

TEST_F(PrintRenderTest, SymbolsFromTheirFilesOrTheirName) {
  SymbolPart line{spLine, 0, 0, {0, 0, 10, 0, 0}};
  SymbolPart circle{spCircle, 0, 0, {0, 0, 5, 0, 2 * std::numbers::pi}};
  WriteFile("SYMBOL/S.KVS", EncodeSymbolFile({line, circle}));
  WriteFile("SYMBOL/FOREIGN.KVS", "KVSYMBOL V2" + std::string(60, '\0'));
  AppendSymbol(w.get(), false, "S.KVS", 100, 100, std::numbers::pi / 2, 2);
  Render();
  ASSERT_GT(canvas.lines.size(), 2u);
  // The part line turned a quarter and doubled: from (100, 100) to (100, 120).
  EXPECT_EQ(canvas.lines[0].x1, 1000);
  EXPECT_EQ(canvas.lines[0].x2, 1000);
  EXPECT_EQ(std::abs(canvas.lines[0].y2 - canvas.lines[0].y1), 200);

  // A foreign file prints nothing; a missing one its name, 1.0 x DimScale high.
  w->ElementCount = 0;
  AppendSymbol(w.get(), false, "FOREIGN.KVS", 100, 100, 0, 1);
  Render();
  EXPECT_TRUE(canvas.lines.empty());
  w->ElementCount = 0;
  AppendSymbol(w.get(), false, "NONE.KVS", 100, 100, 0, 1);
  auto height = [&] {
    int top = 2100;
    for (const CanvasLine& l : canvas.lines) top = std::min({top, l.y1, l.y2});
    return 1100 - top;
  };
  Render();
  ASSERT_FALSE(canvas.lines.empty());
  const int single = height();
  EXPECT_GT(single, 7);
  EXPECT_LE(single, 10);
  w->Pages[0].DimScale = 3;
  Render();
  EXPECT_NEAR(height(), 3 * single, 1);
}

TEST_F(PrintRenderTest, WhichElementsASheetCarries) {
  AppendPoint(w.get(), false, 50, 50);
  CurrentLineType = ltConstruction;
  AppendLine(w.get(), false, 0, 50, 100, 50);
  CurrentLineType = ltSolid;
  const std::int32_t other = AppendLine(w.get(), false, 10, 10, 20, 10);
  w->ElementHeaders[other].SetPage(1);
  w->Pages[1] = w->Pages[0];
  w->Pages[1].OriginX = 1000;
  w->PageUsed[1] = w->PageShown[1] = 1;
  struct Case {
    bool allPages, pageShown;
    std::size_t lines;
  } cases[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
  for (const Case& c : cases) {
    w->PageShown[1] = c.pageShown;
    Render(c.allPages);
    ASSERT_EQ(canvas.lines.size(), c.lines) << c.allPages << c.pageShown;
    // Mapped with page 0's origin.
    if (c.lines) {
      EXPECT_EQ(canvas.lines[0].x1, 100);
    }
  }
}

ElementData LinearDimension(TChildForm* w, int upper, int lower) {
  ElementData r{};
  const float v[8] = {35, 60, 10, 50, 60, 50, 0, 1};
  for (int i = 0; i < 8; ++i) r.SetFloat(i, v[i]);
  r.SetInt(10, AddPoolText(w, "50"));
  r.SetInt(11, upper == -1 ? -1 : AddPoolText(w, "+0.1"));
  r.SetInt(12, lower == -1 ? -1 : AddPoolText(w, "-0.1"));
  return r;
}

TEST_F(PrintRenderTest, DimensionsUseTheSharedLayoutWithPrintParameters) {
  // Tolerances only when both are set.
  struct Case {
    int upper, lower;
    std::size_t texts;
  } cases[] = {{0, -1, 1}, {-1, 0, 1}, {0, 0, 3}};
  ElementHeader h{};
  h.SetKind(ekDimLinear);
  for (const Case& c : cases) {
    RecordingCanvas rec;
    LayoutDimension(rec, HardCopyDimLayout(w.get(), 1), w.get(), h, LinearDimension(w.get(), c.upper, c.lower));
    EXPECT_EQ(rec.Of(RecordedShape::Text).size(), c.texts) << c.upper << c.lower;
  }
  const DimLayout layout = HardCopyDimLayout(w.get(), 2.5);
  EXPECT_EQ(layout.DimScale, 2.5);
  EXPECT_EQ(layout.ArcRunOut, layout.OverLen);

  // On paper: the dimension line at y = 60 from x = 10 to x = 60, solid.
  AppendDimension(w.get(), false, ekDimLinear, LinearDimension(w.get(), -1, -1));
  Render();
  const bool found = std::any_of(canvas.lines.begin(), canvas.lines.end(), [](const CanvasLine& l) {
    return l.y1 == 1500 && l.y2 == 1500 && std::min(l.x1, l.x2) == 100 && std::max(l.x1, l.x2) == 600;
  });
  EXPECT_TRUE(found);
  // Hidden dimensions are left out.
  DimShowChecked = false;
  Render();
  EXPECT_TRUE(canvas.lines.empty());
}

// Ellipse arcs in 5 degree steps with a last step to the end; curves and
// hatching as whole chains, the walk going on after them.
TEST_F(PrintRenderTest, EllipsesCurvesAndHatching) {
  const double deg = std::numbers::pi / 180;
  AppendEllipse(w.get(), false, EllipseValues{100, 100, 0, 50, 20, 0, 12 * deg});
  Render();
  // The start point's line of no length, then 0 -> 5 and 5 -> 12 degrees.
  ASSERT_EQ(canvas.lines.size(), 3u);
  EXPECT_NEAR(canvas.lines[2].x2, 1000 + 500 * std::cos(12 * deg), 1);
  EXPECT_NEAR(canvas.lines[1].x2, 1000 + 500 * std::cos(5 * deg), 1);

  w->ElementCount = 0;
  auto chain = [&](int kind, int records, int count) {
    for (int k = 0; k < records; ++k) {
      ElementData d{};
      for (int i = 0; i < 16; ++i) d.SetFloat(i, float(10 + 10 * k + i));
      const std::int32_t at = AppendLine(w.get(), false, 0, 0, 1, 1);
      w->ElementRecords[at] = d;
      ElementHeader& h = w->ElementHeaders[at];
      h.SetKind(std::uint8_t(kind));
      h.SetCount(count);
      h.SetContinuation(k + 1 < records ? 1 : 0);
    }
  };
  chain(ekHatch, 2, 3);
  AppendLine(w.get(), false, 10, 150, 20, 150);
  Render();
  EXPECT_EQ(canvas.lines.size(), 2u * 3 + 1);
  w->ElementCount = 0;
  chain(ekCurve, 2, 2);  // four points: three spans of 20 chords
  Render();
  EXPECT_EQ(canvas.lines.size(), 3u * 20 + 1);
}

// The title frame file of a page: stored in paper millimetres, drawn at the
// page origin divided by its scale, in the title colour when printing in colour.
TEST_F(PrintRenderTest, TitleFrameFromItsFile) {
  std::string bytes = std::string("KVTITLE V4") + '\0';
  auto header = [&](int kind, int linetype) {
    bytes += char(kind), bytes += '\0', bytes += char(linetype), bytes += '\0';
  };
  auto doubles = [&](std::initializer_list<double> values) {
    for (double v : values) {
      std::uint8_t b[8];
      le::PutDouble(b, v);
      bytes.append(reinterpret_cast<const char*>(b), 8);
    }
  };
  header(ekLine, ltThick);
  doubles({10, 10, 110, 10});
  header(ekPoint, 0);  // a kind without a body
  header(ekCircle, ltSolid);
  doubles({50, 50, 10, 0, 0});
  WriteFile("TITLE/A4.WK4", bytes);
  w->Pages[0].TitleIndex = AddPoolText(w.get(), "A4.WK4");
  w->Pages[0].OriginX = 100, w->Pages[0].OriginY = 50;
  w->Pages[0].DrawScale = 2;
  Palette[pcTitle] = 0x123456;
  ColorPrint = true;
  Render();
  ASSERT_GT(canvas.lines.size(), 1u);
  // Paper millimetres land where they were saved, whatever the page's scale.
  const CanvasLine& l = canvas.lines[0];
  EXPECT_EQ(l.x1, 100);
  EXPECT_EQ(l.x2, 1100);
  EXPECT_EQ(l.y1, 2000);
  EXPECT_EQ(l.width, 2);  // the thick line type: solid and thick
  EXPECT_EQ(l.color, Palette[pcTitle]);
  int right = 0;
  for (std::size_t i = 1; i < canvas.lines.size(); ++i) right = std::max(right, canvas.lines[i].x2);
  EXPECT_NEAR(right, 600, 1);

  // The frame's notes print in the pen of their own record, as every other
  // record does: the thick line type solid and thick, the others as they are.
  const std::string figures = bytes;
  auto note = [&](int linetype, float x) {
    header(ekNote, linetype);
    for (float v : {x, 150.0f, 0.0f, 5.0f}) {
      std::uint8_t b[4];
      le::PutFloat(b, v);
      bytes.append(reinterpret_cast<const char*>(b), 4);
    }
    std::uint8_t index[4];
    le::PutInt32(index, 0);
    bytes.append(reinterpret_cast<const char*>(index), 4);
    bytes += char(2), bytes += 'A', bytes += '\0';
  };
  note(ltThick, 20);
  note(ltSolid, 60);
  WriteFile("TITLE/A4.WK4", bytes);
  ForgetTitleFrames();
  Render();
  std::set<int> thickNote, plainNote;
  for (const CanvasLine& line : canvas.lines) {
    if (line.y1 > 1300 || line.y2 > 1300) continue;  // the figures lie below the notes
    (line.x1 < 500 ? thickNote : plainNote).insert(line.width);
  }
  EXPECT_EQ(thickNote, std::set<int>{2});
  EXPECT_EQ(plainNote, std::set<int>{1});
  bytes = figures;

  // A foreign file prints no frame, the elements all the same.
  WriteFile("TITLE/A4.WK4", "KVTITLE V3" + bytes.substr(10));
  ForgetTitleFrames();
  AppendLine(w.get(), false, 100, 60, 110, 60);
  Render();
  ASSERT_EQ(canvas.lines.size(), 1u);
  EXPECT_EQ(canvas.lines[0].x1, 0);
}

// Angles of damaged files, so large that adding a step no longer changes
// them, or no numbers at all: the drawing, its symbol and its title frame
// repaint and print at once, and what is no number draws nothing.
TEST_F(PrintRenderTest, HugeAndBrokenAnglesRepaintAndPrintAtOnce) {
  const double huge = 1e16, hugeEllipse = 2e15, nan = std::nan("");
  std::string frame = std::string("KVTITLE V4") + '\0';
  frame += std::string("\x03\x00\x00\x80", 4);  // a thick arc
  for (double v : {150.0, 100.0, 80.0, huge, huge + 64}) {
    std::uint8_t b[8];
    le::PutDouble(b, v);
    frame.append(reinterpret_cast<const char*>(b), 8);
  }
  WriteFile("TITLE/HUGE.WK4", frame);
  w->Pages[0].TitleIndex = AddPoolText(w.get(), "HUGE.WK4");
  WriteFile("SYMBOL/HUGE.KVS", EncodeSymbolFile({SymbolPart{spArc, ltSolid, 1, {0, 0, 20, huge, huge + 64}, 0}}));
  CurrentLineWidth = 1;  // two-pixel pens draw arcs as polylines on screen
  AppendArc(w.get(), false, 150, 100, 60, huge, huge + 64);
  AppendArc(w.get(), false, 150, 100, 50, nan, 1);
  AppendSymbol(w.get(), false, "HUGE.KVS", 150, 100, 0.5, 1);
  AppendEllipse(w.get(), false, EllipseValues{150, 100, 0, 80, 40, hugeEllipse, hugeEllipse + 1});
  AppendEllipse(w.get(), false, EllipseValues{150, 100, 0, 70, 30, 0, nan});
  CurrentLineWidth = 0;

  w->FormResize();
  FitPaperView(w.get());
  RepaintDrawing(w.get(), false);
  PaintTitleFrame(w.get(), pcTitle);
  Render();
  EXPECT_FALSE(canvas.lines.empty());
  for (const CanvasLine& l : canvas.lines) EXPECT_LT(std::max(std::abs(l.x1), std::abs(l.x2)), 1 << 20);

  // Not a number: nothing of the element on screen or on paper.
  w->ElementCount = 0;
  w->Pages[0].TitleIndex = -1;
  AppendArc(w.get(), false, 150, 100, 50, nan, 1);
  AppendEllipse(w.get(), false, EllipseValues{150, 100, 0, 70, 30, 0, nan});
  w->ElementHeaders[1].SetPen(1);
  Render();
  EXPECT_TRUE(canvas.lines.empty());
}

}  // namespace
}  // namespace korvo
