// Dimension painters: the layouts recorded in drawing units (linear
// dimensions with the text inside and outside, tolerances, angle dimensions
// with their extension rule and extension arcs, radius, datum and automatic
// dimensions), and on a real window the visibility stored by PaintDimension.

#include "core/view/DimensionPainters.h"

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/view/AnnotationPainters.h"
#include "core/Child.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/view/GeometrySink.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/view/RecordingCanvas.h"
#include "core/Settings.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace korvo {
namespace {

// One recorded shape as text, values to 4 decimals: "S x1 y1 x2 y2",
// "A cx cy r start end", "C cx cy r", "T x y angle height text", "M x y".
std::string Describe(const RecordedShape& s) {
  auto num = [](double v) {
    if (std::fabs(v) < 0.00005) v = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string t = buf;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
  };
  auto join = [&](const char* tag, int n) {
    std::string t = tag;
    for (int i = 0; i < n; ++i) t += " " + num(s.v[i]);
    return t;
  };
  switch (s.kind) {
    case RecordedShape::Segment: return join("S", 4);
    case RecordedShape::Arc: return join("A", 5);
    case RecordedShape::Circle: return join("C", 3);
    case RecordedShape::Text: return join("T", 4) + " " + s.text;
    case RecordedShape::RefMark: return join("M", 2);
    case RecordedShape::Rectangle: return join("R", 4);
    case RecordedShape::Pen: return join("P", 2);
    default: break;  // figure-only shapes: dimensions never make them
  }
  return "?";
}

std::vector<std::string> Describe(const RecordingCanvas& canvas, RecordedShape::Kind only) {
  std::vector<std::string> out;
  for (const RecordedShape& s : canvas.shapes)
    if (s.kind == only) out.push_back(Describe(s));
  return out;
}

std::vector<std::string> Describe(const RecordingCanvas& canvas) {
  std::vector<std::string> out;
  for (const RecordedShape& s : canvas.shapes) out.push_back(Describe(s));
  return out;
}

class DimensionPaintersTest : public test::RecordingWindowTest {
 protected:
  // A record from slot values (floats) with texts at the given slots.
  ElementData Record(std::initializer_list<double> floats,
                     std::initializer_list<std::pair<int, const char*>> texts = {}) {
    ElementData r{};
    int slot = 0;
    for (double v : floats) r.SetFloat(slot++, static_cast<float>(v));
    for (const auto& [s, text] : texts) r.SetInt(s, text ? AddPoolText(w.get(), text) : -1);
    return r;
  }

  RecordingCanvas Lay(int kind, const ElementData& r, int bits = 0, bool* result = nullptr) {
    ElementHeader h{};
    h.SetKind(static_cast<std::uint8_t>(kind));
    h.SetLineType(bits & 7);
    h.SetInside((bits & 0x40) != 0);
    RecordingCanvas canvas(layout.DimScale);
    const bool visible = LayoutDimension(canvas, layout, w.get(), h, r);
    if (result) *result = visible;
    return canvas;
  }

  // Arrowheads 2.5 long and 0.5 to each side, run-out 4, overshoot 3, gap 1,
  // text 1 above its line.
  DimLayout layout{2.5, 0.5, 4.0, 3.0, 1.0, 1.0, 3.2, 1.0, 4.0};
};

TEST_F(DimensionPaintersTest, LinearDimensionWithItsTextBetweenTheFeet) {
  const ElementData r = Record({10, 10, 0, 0, 30, 0, 0, 1}, {{10, "30"}, {11, nullptr}, {12, nullptr}});
  bool visible = false;
  const RecordingCanvas c = Lay(ekDimLinear, r, 0, &visible);
  EXPECT_TRUE(visible);
  const std::vector<std::string> expected = {
      "M 10 10",
      "S 0 1 0 13",  // extension lines: 1 off the object, 3 past the line
      "S 30 1 30 13",
      "S 0 10 30 10",  // the line between the feet, arrows pointing out
      "S 2.5 10.5 0 10",
      "S 0 10 2.5 9.5",
      "S 27.5 10.5 30 10",
      "S 30 10 27.5 9.5",
      "T 10 11 0 3.2 30",
  };
  EXPECT_EQ(Describe(c), expected);
}

TEST_F(DimensionPaintersTest, LinearDimensionWithItsTextOutsideRunsOutToTheText) {
  // Measured right to left, so the text is turned and the line reaches past
  // the text position by the text length; the arrows point in.
  const ElementData r = Record({40, 10, 30, 0, 0, 0, 0, 1}, {{10, "30"}, {11, nullptr}, {12, nullptr}});
  const std::vector<std::string> expected = {
      "S 46.4 10 -4 10",
      "S 32.5 9.5 30 10",
      "S 30 10 32.5 10.5",
      "S -2.5 9.5 0 10",
      "S 0 10 -2.5 10.5",
  };
  std::vector<std::string> lines = Describe(Lay(ekDimLinear, r), RecordedShape::Segment);
  lines.erase(lines.begin(), lines.begin() + 2);  // the extension lines
  EXPECT_EQ(lines, expected);

  // One measured point on the dimension line: a single extension line.
  const ElementData onLine = Record({5, 0, 0, 0, 30, -10, 0, 1}, {{10, "30"}, {11, nullptr}, {12, nullptr}});
  EXPECT_EQ(Describe(Lay(ekDimLinear, onLine), RecordedShape::Segment)[0], "S 30 -9 30 3");
}

TEST_F(DimensionPaintersTest, TolerancesFollowTheMainTextAndWidenTheLine) {
  struct Case {
    const char* upper;
    const char* lower;
    double lineStart;  // x where the turned dimension line starts
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      // 4 and 5 bytes: column 8 wide; lower 0.7 and upper 3.1 above the line.
      {"+0.1", "-0.05", 54.4, {"T 40 11 0 3.2 30", "T 46.4 10.7 0 1.6 -0.05", "T 46.4 13.1 0 1.6 +0.1"}},
      // Only the upper one: it is drawn, the lower stays empty.
      {"+0.1", nullptr, 52.8, {"T 40 11 0 3.2 30", "T 46.4 13.1 0 1.6 +0.1"}},
      {nullptr, nullptr, 46.4, {"T 40 11 0 3.2 30"}},
  };
  for (const Case& c : cases) {
    const ElementData r = Record({40, 10, 30, 0, 0, 0, 0, 1}, {{10, "30"}, {11, c.upper}, {12, c.lower}});
    const RecordingCanvas canvas = Lay(ekDimLinear, r);
    EXPECT_EQ(Describe(canvas, RecordedShape::Text), c.texts);
    EXPECT_NEAR(canvas.Of(RecordedShape::Segment)[2].v[0], c.lineStart, 1e-4);
  }
}

TEST_F(DimensionPaintersTest, AngleDimensionExtensionLinesAndArcs) {
  const double r = 10, q = r * std::sqrt(0.5);
  struct Case {
    double tx, ty, leg1, leg2;
    std::vector<std::string> extensions;
    std::vector<std::string> arcs;
  };
  const double over = std::atan(1.5 * 4 / r), half = std::atan(1 * 0.5 * 3.2 / r);
  auto arc = [](double start, double end) {
    RecordedShape s;
    s.kind = RecordedShape::Arc;
    s.v[2] = 10, s.v[3] = start, s.v[4] = end;
    return Describe(s);
  };
  const Case cases[] = {
      // Legs within 0.2 of the arc radius: no extension lines.
      {q, q, 10.15, 9.85, {}, {arc(0, kPi / 2)}},
      // A leg 0.3 short gets an extension line from 1 beyond its end to 3 past the arc.
      {q, q, 10, 9.7, {"S 0 10.7 0 13"}, {arc(0, kPi / 2)}},
      // A text below the start leg: two extension arcs, one past the far end by
      // atan(1.5 x run-out / r), one past the text by atan(half its length / r).
      {q, -q, 10, 10, {}, {arc(0, kPi / 2), arc(-kPi / 4 - half, 0), arc(kPi / 2, kPi / 2 + over)}},
  };
  for (const Case& c : cases) {
    const ElementData rec = Record({c.tx, c.ty, 0, 0, 0, kPi / 2, c.leg1, c.leg2}, {{10, "A"}});
    const RecordingCanvas canvas = Lay(ekDimAngle, rec);
    EXPECT_EQ(Describe(canvas, RecordedShape::Segment).size(), 4 + c.extensions.size());
    std::vector<std::string> ext = Describe(canvas, RecordedShape::Segment);
    ext.erase(ext.begin(), ext.begin() + 4);
    EXPECT_EQ(ext, c.extensions);
    EXPECT_EQ(Describe(canvas, RecordedShape::Arc), c.arcs);
  }
  // Inside: heads inside pointing out; text 1 outside the arc, centred, reading clockwise.
  {
    const RecordingCanvas in = Lay(ekDimAngle, Record({q, q, 0, 0, 0, kPi / 2, 10, 10}, {{10, "AB"}}));
    const std::vector<std::string> heads = {"S 10 0 9.5 2.5", "S 10 0 10.5 2.5", "S 0 10 2.5 10.5",
                                            "S 0 10 2.5 9.5"};
    EXPECT_EQ(Describe(in, RecordedShape::Segment), heads);
    const RecordedShape text = in.Of(RecordedShape::Text)[0];
    const double h = 2 * 1.6;  // half of two characters of 3.2
    EXPECT_NEAR(text.v[0], q + std::sqrt(0.5) - h * std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(text.v[1], q + std::sqrt(0.5) + h * std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(text.v[2], -kPi / 4, 1e-6);
  }
  // Outside: the heads outside pointing in; the text below the vertex sits 2 inside the arc.
  {
    const RecordingCanvas out = Lay(ekDimAngle, Record({q, -q, 0, 0, 0, kPi / 2, 10, 10}, {{10, "AB"}}));
    const std::vector<std::string> heads = {"S 10 0 10.5 -2.5", "S 10 0 9.5 -2.5", "S 0 10 -2.5 9.5",
                                            "S 0 10 -2.5 10.5"};
    EXPECT_EQ(Describe(out, RecordedShape::Segment), heads);
    const RecordedShape text = out.Of(RecordedShape::Text)[0];
    EXPECT_NEAR(text.v[2], kPi / 4, 1e-6);
    EXPECT_NEAR(text.v[0], q - 2 * std::sqrt(0.5) - 3.2 * std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(text.v[1], -q + 2 * std::sqrt(0.5) - 3.2 * std::sqrt(0.5), 1e-4);
  }
  // Tolerances of a 3-character text start one character (not 1.5) along from the arc point.
  {
    const RecordingCanvas tol =
        Lay(ekDimAngle, Record({0, 10, 0, 0, 0, kPi, 10, 10}, {{10, "90d"}, {11, "+1"}, {12, "-1"}}));
    const std::vector<std::string> texts = Describe(tol, RecordedShape::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "T 3.2 10.7 0 1.6 -1");
    EXPECT_EQ(texts[2], "T 3.2 13.1 0 1.6 +1");
  }
}

TEST_F(DimensionPaintersTest, RadiusDimensionInsideOutsideAndInverted) {
  struct Case {
    double tx, offset;
    int bits;
    std::vector<std::string> segments;
  };
  const Case cases[] = {
      // Text inside the circle: only an arrow from the centre to the arc.
      {3, 0, 0, {"S 10 0 7.5 0.5", "S 10 0 7.5 -0.5", "S 0 0 10 0"}},
      // From a leader start offset.
      {3, 2, 0, {"S 10 0 7.5 0.5", "S 10 0 7.5 -0.5", "S 2 0 10 0"}},
      // Text outside: the line to the arc, and an arrow from the text's far end.
      {20, 0, 0, {"S 0 0 10 0", "S 10 0 12.5 -0.5", "S 10 0 12.5 0.5", "S 29.6 0 10 0"}},
      // Inside bit: from the far end of the text through the centre to the far
      // side of the circle.
      {20, 0, 0x40, {"S -10 0 -7.5 -0.5", "S -10 0 -7.5 0.5", "S 29.6 0 -10 0"}},
  };
  for (const Case& c : cases) {
    const ElementData r = Record({c.tx, 0, 0, 0, 10, c.offset}, {{8, "R10"}});
    const RecordingCanvas canvas = Lay(ekDimRadius, r, c.bits);
    EXPECT_EQ(Describe(canvas, RecordedShape::Segment), c.segments) << c.tx << " " << c.bits;
    EXPECT_EQ(Describe(canvas, RecordedShape::Text)[0], "T " + std::to_string(int(c.tx)) + " 1 0 3.2 R10");
  }
}

TEST_F(DimensionPaintersTest, DatumToleranceColumnCountsCharactersLinearBytes) {
  // Lower tolerance of 4 characters in 5 bytes, upper of 3: a datum widens its
  // leader by 4 x 1.6, a diameter its line by 5 x 1.6.
  const std::string lower = U8ToSjis("＋0.1");
  const ElementData datum = Record({0, 20, 5, 0});
  ElementData dx = datum;
  dx.SetInt(9, AddPoolText(w.get(), "50"));
  dx.SetInt(10, AddPoolText(w.get(), "0.2"));
  dx.SetInt(11, AddPoolText(w.get(), lower));
  const RecordingCanvas x = Lay(ekDimDatumX, dx);
  const std::vector<std::string> expected = {
      "M 5 20", "S 5 1 5 32.8", "T 4 20 1.5708 3.2 50", "T 4.3 26.4 1.5708 1.6 " + lower, "T 1.9 26.4 1.5708 1.6 0.2"};
  EXPECT_EQ(Describe(x), expected);

  ElementData dy = dx;
  dy.SetFloat(0, 20);
  dy.SetFloat(1, 99);  // not read
  dy.SetFloat(2, 0);
  dy.SetFloat(3, 5);
  const std::vector<std::string> expectedY = {
      "M 20 5", "S 1 5 32.8 5", "T 20 6 0 3.2 50", "T 26.4 5.7 0 1.6 " + lower, "T 26.4 8.1 0 1.6 0.2"};
  EXPECT_EQ(Describe(Lay(ekDimDatumY, dy)), expectedY);

  // A diameter measures the column in bytes: its turned line reaches 2 x 3.2 +
  // 5 x 1.6 = 14.4 past the text position.
  ElementData dia = Record({20, 0, 0, 0, 10});
  dia.SetInt(8, AddPoolText(w.get(), "20"));
  dia.SetInt(9, AddPoolText(w.get(), "0.2"));
  dia.SetInt(10, AddPoolText(w.get(), lower));
  EXPECT_EQ(Describe(Lay(ekDimDiameter, dia), RecordedShape::Segment)[0], "S 34.4 0 -14 0");
}

// The exported files' layout: a leg differing from the radius by more than
// 0.1 gets an extension line from its very end, a datum's tolerance column
// counts bytes.
TEST_F(DimensionPaintersTest, ExportedFilesLayout) {
  const double sizes[7] = {2.5, 0.5, 4.0, 3.0, 1.0, 1.0, 3.2};
  std::copy(std::begin(sizes), std::end(sizes), w->ScaledDimSizes);
  w->Pages[w->CurrentPage].DimScale = 1;
  const double q = 10 * std::sqrt(0.5);
  const ElementData angle = Record({q, q, 0, 0, 0, kPi / 2, 10.15, 10}, {{10, "A"}});
  ElementData datum = Record({0, 20, 5, 0});
  datum.SetInt(9, AddPoolText(w.get(), "50"));
  datum.SetInt(10, AddPoolText(w.get(), "0.2"));
  datum.SetInt(11, AddPoolText(w.get(), U8ToSjis("＋0.1")));
  struct Case {
    DimLayout layout;
    std::vector<std::string> angleExtensions;
    std::string datumLeader;
  } cases[] = {
      {HardCopyDimLayout(w.get(), 1), {}, "S 5 1 5 32.8"},
      {ExportDimLayout(w.get(), 1), {"S 10.15 0 7 0"}, "S 5 1 5 34.4"},
  };
  for (const Case& c : cases) {
    layout = c.layout;
    std::vector<std::string> ext = Describe(Lay(ekDimAngle, angle), RecordedShape::Segment);
    ext.erase(ext.begin(), ext.begin() + 4);
    EXPECT_EQ(ext, c.angleExtensions);
    EXPECT_EQ(Describe(Lay(ekDimDatumX, datum), RecordedShape::Segment)[0], c.datumLeader);
  }
}

TEST_F(DimensionPaintersTest, SmallerKinds) {
  // Chamfer: a kept leader starts at the text's far end (3 bytes x 3.2).
  const ElementData chamfer = Record({10, 0, 0, 0, 10, 10, std::sqrt(0.5), std::sqrt(0.5)}, {{10, "C10"}});
  const std::vector<std::string> cs = Describe(Lay(ekDimChamfer, chamfer), RecordedShape::Segment);
  ASSERT_EQ(cs.size(), 3u);  // the arrow only: the foot lies on the edge
  EXPECT_EQ(cs[2], "S 16.7882 -6.7882 5 5");

  // Coordinate: the texts stand left of the leader end when the point lies right of it.
  const ElementData coord = Record({0, 0, 10, -10}, {{4, "X10"}, {5, "Y-10"}});
  bool visible = false;
  const RecordingCanvas c = Lay(ekDimCoordinate, coord, 0, &visible);
  EXPECT_TRUE(visible);
  EXPECT_EQ(Describe(c, RecordedShape::Segment)[3], "S 0 0 -9.6 0");
  EXPECT_EQ(Describe(c, RecordedShape::Text),
            (std::vector<std::string>{"T -9.6 4.7 0 3.2 X10", "T -9.6 1 0 3.2 Y-10"}));
  EXPECT_TRUE(c.Of(RecordedShape::RefMark).empty());

  // Automatic: aligned or jogged leaders by direction; an unknown direction draws nothing.
  struct AutoCase {
    int direction;
    double py;
    std::vector<std::string> shapes;
  };
  const AutoCase autos[] = {
      {adRight, 5, {"S 1 5 16.4 5", "T 10 6 0 3.2 12.5"}},
      {adLeft, 0, {"S -1 0 0 2", "S 0 2 10 5", "S 10 5 3.6 5", "T 3.6 6 0 3.2 12.5"}},
      {adUp, 0, {"S 0 1 0 2", "S 0 2 10 5", "S 10 5 10 11.4", "T 9 5 1.5708 3.2 12.5"}},
      {5, 0, {}},
  };
  for (const AutoCase& a : autos) {
    const ElementData rec = Record({10, 5, 0, a.py, 0, 2, 2 * 3.2}, {{9, "12.5"}});
    bool shown = true;
    EXPECT_EQ(Describe(Lay(ekDimAuto, rec, a.direction, &shown)), a.shapes) << a.direction;
    EXPECT_EQ(shown, a.direction != 5);
  }
}

TEST_F(DimensionPaintersTest, PaintDimensionStoresWhetherTheTextStartIsShown) {
  InstallAnnotationPainters();
  Palette[pcScreen] = 0xFFFFFF;
  w->resize(400, 300);
  w->FormResize();
  w->ClearBackBuffer();
  ScaleDimSizes(w.get(), 1.0);
  // Text start far left of the window, its dimension line across it.
  ElementData r{};
  const float v[] = {-500, 0, -500, -10, 30, -10, 0, 1};
  for (int i = 0; i < 8; ++i) r.SetFloat(i, v[i]);
  r.SetInt(10, AddPoolText(w.get(), "530"));
  r.SetInt(11, -1);
  r.SetInt(12, -1);
  const std::int32_t index = AppendDimension(w.get(), false, ekDimLinear, r);
  w->ElementStates[index] |= esTrapped | esDisplayed;
  SelectPen(w.get(), ltSolid, 0, 0);
  PaintDimension(w.get(), index);
  EXPECT_EQ(w->ElementStates[index], ElementState(esTrapped));
  w->DrawCanvas->End();
  EXPECT_NE(w->BackBuffer.pixel(200 + 10, 150), 0xFFFFFFFFu);  // the line crosses the centre

  // Moved into the window it counts as shown; DrawElement reaches the same painter.
  w->ElementRecords[index].SetFloat(0, 5);
  PaintDimension(w.get(), index);
  EXPECT_EQ(w->ElementStates[index], ElementState(esTrapped | esDisplayed));
  EXPECT_TRUE(DrawElement(w.get(), index, 0));
  Palette[pcScreen] = 0;
}

}  // namespace
}  // namespace korvo
