// Hostile DXF files through both DXF imports (the viewer's reader and the
// CAD-import layer): each made here, each a fault a file of a few hundred
// bytes to a few hundred kilobytes could cause, a crash, a hang or gigabytes
// of memory. Each must end (a watchdog names the one that does not) with
// what it could draw and its notice of what it left out.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "common/Watchdog.h"
#include "core/geometry/HatchLines.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadAnnotation.h"
#include "files/dxf/CadImport.h"
#include "files/dxf/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "platform/Sjis.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace korvo {
namespace {

std::string Pairs(std::initializer_list<std::pair<int, std::string>> pairs) {
  std::string s;
  for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string Entities(const std::string& body) {
  return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// A line after each hostile entity: what follows it still lands.
const std::string kLine = Pairs({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"}});

// A clamped B-spline of the control points (x y pairs), rational when weights are given.
std::string Spline(const std::vector<std::pair<double, double>>& control, const std::vector<std::string>& weights = {},
                   int degree = 3) {
  const std::size_t n = control.size();
  std::string s = Pairs({{0, "SPLINE"}, {8, "0"}, {70, weights.empty() ? "0" : "4"}, {71, std::to_string(degree)},
                         {72, std::to_string(n + std::size_t(degree) + 1)}, {73, std::to_string(n)}, {74, "0"}});
  for (int i = 0; i <= degree; ++i) s += "40\n0\n";
  for (std::size_t i = 1; i + std::size_t(degree) < n; ++i) s += "40\n" + Num(double(i) / double(n - std::size_t(degree))) + "\n";
  for (int i = 0; i <= degree; ++i) s += "40\n1\n";
  for (std::size_t i = 0; i < n; ++i) {
    s += Pairs({{10, Num(control[i].first)}, {20, Num(control[i].second)}, {30, "0"}});
    if (!weights.empty()) s += "41\n" + weights[i] + "\n";
  }
  return s;
}

// A hatch of one polyline loop and one pattern line (angle 0, the spacing given).
std::string Hatch(const std::vector<std::pair<double, double>>& loop, double spacing) {
  std::string s = Pairs({{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "USER"}, {70, "0"}, {71, "0"},
                         {91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, std::to_string(loop.size())}});
  for (const auto& [x, y] : loop) s += Pairs({{10, Num(x)}, {20, Num(y)}});
  return s + Pairs({{97, "0"}, {75, "0"}, {76, "1"}, {52, "0"}, {41, "1"}, {77, "0"}, {78, "1"}, {53, "0"}, {43, "0"},
                    {44, "0"}, {45, "0"}, {46, Num(spacing)}, {79, "0"}, {98, "0"}});
}

std::string MText(std::string text) {
  std::string s = Pairs({{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2.5"}, {71, "1"}});
  for (; text.size() > 250; text.erase(0, 250)) s += "3\n" + text.substr(0, 250) + "\n";
  return s + "1\n" + text + "\n";
}

class HostileImportsTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(40000);
  }

  struct Outcome {
    std::unique_ptr<TDrawing> d;
    ImportLeftOut leftOut;
    int Count(int kind) const {
      int n = 0;
      for (std::int32_t i = 0; i < d->ElementCount; ++i) n += d->ElementHeaders[i].Kind() == kind;
      return n;
    }
    bool HasFiveByFiveLine() const {
      for (std::int32_t i = 0; i < d->ElementCount; ++i) {
        const ElementData& r = d->ElementRecords[i];
        if (d->ElementHeaders[i].Kind() == ekLine && r.Double(0) == 0 && r.Double(1) == 0 && r.Double(2) == 5 &&
            r.Double(3) == 5)
          return true;
      }
      return false;
    }
  };

  // The file through both imports, each under a watchdog.
  std::vector<std::pair<std::string, Outcome>> Both(const char* name, const std::string& dxf) {
    WriteFile("hostile.dxf", dxf);
    std::vector<std::pair<std::string, Outcome>> out;
    {
      Watchdog dog(std::string(name) + " by the viewer's reader", std::chrono::seconds(60));
      Outcome o{test::EmptyDrawing(), {}};
      TCADPanel panel;
      std::string error;
      panel.ReadDXF(Path("hostile.dxf"), error);
      EXPECT_EQ(error, "") << name;
      o.leftOut = panel.LeftOut;
      ConvertPanelRecords(o.d.get(), panel, false, &o.leftOut);
      out.emplace_back("DXF読込み", std::move(o));
    }
    {
      Watchdog dog(std::string(name) + " by the CAD-import layer", std::chrono::seconds(60));
      Outcome o{test::EmptyDrawing(), {}};
      const CadImportResult r = ImportCadInto(o.d.get(), Path("hostile.dxf"), false);
      EXPECT_TRUE(r.read) << name << " " << r.reason;
      o.leftOut = r.leftOut;
      out.emplace_back("DXF救済読込み", std::move(o));
    }
    return out;
  }
};

// A multi-line whose second vertex takes a parameter before its count: the
// parameter list it would be written to is empty.
TEST_F(HostileImportsTest, AMultiLineParameterBeforeItsCountIsPassedOver) {
  const std::string mline =
      Pairs({{0, "MLINE"}, {8, "0"}, {2, "STANDARD"}, {71, "0"}, {72, "2"}, {73, "2"}, {10, "0"}, {20, "0"},
             {11, "0"}, {21, "0"}, {13, "0"}, {23, "1"}, {74, "1"}, {11, "10"}, {21, "0"}, {13, "0"}, {23, "1"},
             {41, "0.5"}, {75, "0"}});
  for (auto& [import, o] : Both("multi-line", Entities(mline + kLine))) EXPECT_TRUE(o.HasFiveByFiveLine()) << import;
}

// Splines whose numbers overflow, or whose size no absolute tolerance fits,
// or that no curve follows over thousands of collinear points.
TEST_F(HostileImportsTest, SplinesOfHostileNumbersEndWithFewElements) {
  std::string huge;
  for (int k = 0; k < 10; ++k)
    huge += Spline({{0, 0}, {1e15 * (k + 1), 2e15}, {2e15, -1e15 * (k + 1)}, {3e15, 1e15}});
  std::vector<std::pair<double, double>> straight;
  for (int i = 0; i < 6000; ++i) straight.push_back({i * 0.01, 0});
  for (int i = 0; i < 6000; ++i) straight.push_back({60, i * 0.01});
  for (int i = 0; i < 6000; ++i) straight.push_back({60 - i * 0.01, 60});
  const struct {
    const char* name;
    std::string entities;
    int most;  // elements at most, the line included
  } cases[] = {
      {"weights of 1e300", Spline({{0, 0}, {1e10, 2e10}, {2e10, -1e10}, {3e10, 0}}, {"1e300", "1", "1e300", "1"}), 400},
      {"weights of 1e308", Spline({{0, 0}, {10, 20}, {20, -10}, {30, 0}}, {"1e308", "1e-308", "1e308", "1"}), 400},
      {"ten splines 1e15 across", huge, 40000},  // lines of about 1e-7 of their size
      {"three lines of 18000 points", Spline(straight, {}, 1), 8},
  };
  for (const auto& c : cases) {
    for (auto& [import, o] : Both(c.name, Entities(c.entities + kLine))) {
      EXPECT_TRUE(o.HasFiveByFiveLine()) << c.name << " " << import;
      EXPECT_LE(o.d->ElementCount, c.most) << c.name << " " << import;
    }
  }
}

// Hatches: loop edges that each cross every one of 196,000 scan lines, 400
// hatches each just within a hatch's budget, and a loop of 32,000 vertices.
TEST_F(HostileImportsTest, HatchesEndWithinTheirBudgetAndSaySoWhereTheyLeaveOut) {
  std::vector<std::pair<double, double>> zigzag;
  for (int i = 0; i < 700; ++i) zigzag.push_back({double(i), i % 2 ? 1000.0 : 0.0});
  for (auto& [import, o] : Both("zigzag", Entities(Hatch(zigzag, 0.0051) + kLine))) {
    EXPECT_EQ(o.leftOut, (ImportLeftOut{{kHatchPatternLeftOut, 1}})) << import;
    EXPECT_EQ(o.Count(ekLine), 701) << import << ": the loop's edges in the pattern's place, and the line";
  }

  const std::vector<std::pair<double, double>> square = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  std::string many;
  for (int k = 0; k < 400; ++k) many += Hatch(square, 0.0051);
  test::SetImportDefaults(1100000);
  for (auto& [import, o] : Both("400 hatches", Entities(many + kLine))) {
    // About a million pieces in all: five hatches' patterns, the others' loops.
    const int patterns = 400 - o.leftOut[kHatchPatternLeftOut];
    EXPECT_EQ(patterns, int(kHatchImportBudget / 196000)) << import;
    EXPECT_TRUE(o.HasFiveByFiveLine()) << import;
  }
  test::SetImportDefaults(40000);

  std::vector<std::pair<double, double>> round;
  for (int i = 0; i < 32000; ++i)
    round.push_back({std::round(1e6 * 1000 * std::cos(i * 2 * M_PI / 32000)) / 1e6,
                     std::round(1e6 * 1000 * std::sin(i * 2 * M_PI / 32000)) / 1e6});
  for (auto& [import, o] : Both("32,000 vertices", Entities(Hatch(round, 100) + kLine))) {
    EXPECT_TRUE(o.leftOut.empty()) << import;
    EXPECT_EQ(o.Count(ekLine), 20) << import << ": nineteen pattern lines across the circle, and the line";
  }
}

// Thirty thousand stacks, each inside the one before, all ending at one ';'.
TEST_F(HostileImportsTest, NestedStacksOfAMultiLineTextReadInOnePass) {
  std::string text;
  for (int k = 0; k < 30000; ++k) text += "\\S";
  for (auto& [import, o] : Both("stacks", Entities(MText(text + "a/b;xyz") + kLine))) {
    ASSERT_EQ(o.Count(ekNote), 1) << import;
    for (std::int32_t i = 0; i < o.d->ElementCount; ++i) {
      if (o.d->ElementHeaders[i].Kind() == ekNote) {
        EXPECT_EQ(GetPoolText(o.d.get(), o.d->ElementRecords[i].Int(4)), "a/bxyz") << import;
      }
    }
    EXPECT_TRUE(o.HasFiveByFiveLine()) << import;
  }
}

// A multi-leader's attachment and block colour as numbers no int holds:
// refused before the cast, as the text's default and the block's own colour.
TEST_F(HostileImportsTest, MultiLeaderNumbersBeyondAnIntAreRefused) {
  const struct {
    const char* value;
    int attachment;
    std::int32_t color;
  } cases[] = {
      {"1e300", 0, cadkit::kRawByBlock},
      {"-1e300", 0, cadkit::kRawByBlock},
      {"3238002688", 0, std::int32_t(3238002688u)},  // 0xC1000000 written unsigned: no int, but a colour
      {"5", 5, 5},
  };
  for (const auto& c : cases) {
    const cadkit::MLeaderContent m =
        cadkit::ParseDxfMLeader({{300, "CONTEXT_DATA{"}, {171, c.value}, {93, c.value}, {301, "}"}});
    EXPECT_EQ(m.attachment, c.attachment) << c.value;
    EXPECT_EQ(m.blockColor, c.color) << c.value;
  }
}

}  // namespace
}  // namespace korvo
