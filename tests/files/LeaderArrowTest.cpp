// A DXF leader's arrowhead in both DXF imports: as ezdxf sizes it, DIMASZ
// times DIMSCALE, each from the leader's own override (its ACAD DSTYLE
// extended data) or else its dimension style, and the header's $DIMASZ only
// where neither gives a size.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"

#include <cmath>
#include <memory>
#include <string>

namespace korvo {
namespace {

class LeaderArrowTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(2000);
  }
};

// A leader from its tip at (x, 0) to (x + 50, 30): its style and extended data.
std::string Leader(double x, const char* style, const std::string& xdata) {
  return "0\nLEADER\n8\n0\n3\n" + std::string(style) + "\n71\n1\n72\n0\n76\n2\n10\n" + std::to_string(x) +
         "\n20\n0\n30\n0\n10\n" + std::to_string(x + 50) + "\n20\n30\n30\n0\n" + xdata;
}

std::string Override(std::initializer_list<std::pair<int, double>> variables) {
  std::string s = "1001\nACAD\n1000\nDSTYLE\n1002\n{\n";
  for (const auto& [code, value] : variables) s += "1070\n" + std::to_string(code) + "\n1040\n" + std::to_string(value) + "\n";
  return s + "1002\n}\n";
}

// The longest line under 20 long with an end on the tip: a side of the arrowhead.
double ArrowSide(const TDrawing& d, double tipX) {
  double longest = 0;
  for (std::int32_t i = 0; i < d.ElementCount; ++i) {
    if (d.ElementHeaders[i].Kind() != ekLine) continue;
    const ElementData& r = d.ElementRecords[i];
    const double length = std::hypot(r.Double(2) - r.Double(0), r.Double(3) - r.Double(1));
    const bool onTip = (std::hypot(r.Double(0) - tipX, r.Double(1)) < 1e-9 || std::hypot(r.Double(2) - tipX, r.Double(3)) < 1e-9);
    if (onTip && length < 20) longest = std::max(longest, length);
  }
  return longest;
}

TEST_F(LeaderArrowTest, ArrowheadsTakeTheirStyleAndOverride) {
  const std::string dxf =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DIMASZ\n40\n1.5\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nDIMSTYLE\n70\n1\n"
      "0\nDIMSTYLE\n105\n1A\n2\nBIG\n70\n0\n40\n2\n41\n5\n0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n" +
      Leader(0, "BIG", "") + Leader(100, "BIG", Override({{41, 3}})) + Leader(200, "STANDARD", "") +
      Leader(300, "BIG", Override({{40, 0.5}})) + "0\nENDSEC\n0\nEOF\n";
  WriteFile("leaders.dxf", dxf);
  // The side of an arrowhead of size s is s times the root of 1 + 1/36.
  const double side = std::sqrt(1 + 1.0 / 36);
  const struct {
    double tip, size;
  } expected[] = {{0, 10}, {100, 6}, {200, 1.5}, {300, 2.5}};
  for (int how = 0; how < 2; ++how) {
    auto d = test::EmptyDrawing();
    if (how == 0) {
      TCADPanel panel;
      std::string error;
      panel.ReadDXF(Path("leaders.dxf"), error);
      ASSERT_EQ(error, "");
      ConvertPanelRecords(d.get(), panel, false);
    } else {
      ASSERT_TRUE(ImportCadInto(d.get(), Path("leaders.dxf"), false).read);
    }
    for (const auto& e : expected)
      EXPECT_NEAR(ArrowSide(*d, e.tip), e.size * side, 1e-6) << (how ? "DXF救済読込み" : "DXF読込み") << " at " << e.tip;
  }
}

}  // namespace
}  // namespace korvo
