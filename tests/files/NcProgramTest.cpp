// The NC program import: a table of small programs with the elements and the
// tool point each leaves, the word reader, the messages, and a full store.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/ElementStore.h"
#include "files/exchange/NcProgram.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace korvo {
namespace {

class NcProgramTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 200;
    TextPoolCapacity = 50;
    Scale = 1.0;
    PaperSize = 3;
    test::SetDefaultAttributes();
    AutoPenLine = 1;
    dialog_seam::Clear();
  }

  std::unique_ptr<TChildForm> Import(const std::string& program) {
    WriteFile("NC/P.NC", program);
    auto w = test::NewPagedWindow(400, 300);
    EXPECT_TRUE(ReadNcProgram(w.get(), Path("NC/P.NC")));
    return w;
  }
};

struct Shape {
  std::int32_t kind;
  int linetype;
  std::vector<double> values;  // line x1 y1 x2 y2; circle cx cy r; arc cx cy r start end
};

TEST_F(NcProgramTest, BlocksLeaveTheirElementsAndToolPoint) {
  const struct {
    const char* name;
    const char* program;
    std::vector<Shape> shapes;
    double x, y;
    int boxes;
  } cases[] = {
      {"thousandths", "G01 X10000 Y5000\n", {{ekLine, ltSolid, {0, 0, 10, 5}}}, 10, 5, 0},
      {"millimetres", "G01 X10. Y5.\n", {{ekLine, ltSolid, {0, 0, 10, 5}}}, 10, 5, 0},
      {"rapid after feed",
       "G01 X10. Y5.\nG00 X20 Y0\n",
       {{ekLine, ltSolid, {0, 0, 10, 5}}, {ekLine, ltDotted, {10, 5, 0.02, 0}}},
       0.02, 0, 0},
      {"incremental",
       "G01 X1.0 Y2.0\nG91 G01 X5.0\nY5.0\n",
       {{ekLine, ltSolid, {0, 0, 1, 2}}, {ekLine, ltSolid, {1, 2, 6, 2}}, {ekLine, ltSolid, {6, 2, 6, 7}}},
       6, 7, 0},
      {"half circle by R", "G02 X20.0 Y0 R10.0\n", {{ekArc, ltSolid, {10, 0, 10, 0, kPi}}}, 20, 0, 0},
      {"R too small", "G02 X10.0 Y10.0 R5.0\nG02 X10.0 Y10.0 R5.0\n", {}, 0, 0, 1},
      {"full circle by I", "G03 I5.0 J0\n", {{ekCircle, ltSolid, {5, 0, 5}}}, 0, 0, 0},
      {"dwell", "G04 X2.0\n", {}, 0, 0, 0},
      {"percent and comment",
       "%\n(G01 X9.0)\nG01 X5.0 (X9.0)\n",
       {{ekLine, ltSolid, {0, 0, 5, 0}}},
       5, 0, 0},
      {"last line with break", "G01 X3.0\r\n", {{ekLine, ltSolid, {0, 0, 3, 0}}}, 3, 0, 0},
      {"G92 sets the point", "G92 X5.0 Y5.0\nG01 X6.0\n", {{ekLine, ltSolid, {5, 5, 6, 5}}}, 6, 5, 0},
      {"three quarters by R < 0 ccw",
       "G03 X10.0 Y10.0 R-10.0\n",
       {{ekArc, ltSolid, {10, 0, 10, -kPi, kPi / 2}}},
       10, 10, 0},
      {"quarter by I J cw",
       "G02 X10.0 Y10.0 I10.0 J0\n",
       {{ekArc, ltSolid, {10, 0, 10, kPi / 2, kPi}}},
       10, 10, 0},
      {"R of zero", "G02 X1 R0\n", {}, 0, 0, 1},
      {"modal motion G00 at each import", "X1.0\n", {{ekLine, ltDotted, {0, 0, 1, 0}}}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    NcMotionMode = 1;  // what a previous import left
    dialog_seam::Clear();
    auto w = Import(c.program);
    ASSERT_EQ(w->ElementCount, std::int32_t(c.shapes.size())) << c.name;
    for (std::size_t i = 0; i < c.shapes.size(); ++i) {
      const Shape& s = c.shapes[i];
      EXPECT_EQ(w->ElementHeaders[i].Kind(), s.kind) << c.name;
      EXPECT_EQ(w->ElementHeaders[i].LineType(), s.linetype) << c.name;
      for (std::size_t v = 0; v < s.values.size(); ++v)
        EXPECT_NEAR(w->ElementRecords[i].Double(int(v)), s.values[v], 1e-9) << c.name << " value " << v;
    }
    EXPECT_NEAR(NcPositionX, c.x, 1e-9) << c.name;
    EXPECT_NEAR(NcPositionY, c.y, 1e-9) << c.name;
    EXPECT_EQ(int(dialog_seam::Shown().size()), c.boxes) << c.name;
    if (c.boxes) {
      EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("円弧半径異常")) << c.name;
    }
    EXPECT_EQ(CurrentLineType, ltSolid) << c.name;  // put back after the import
  }
}

// An arc by R over the chord from (50, 30) to (20, 60) in some unit: it meets
// both ends and turns the way R says, or R is too short for the chord and the
// block is refused, alike in thousandths, millimetres and large drawings.
TEST_F(NcProgramTest, ArcByRadiusMeetsBothEndsInEveryUnit) {
  const struct {
    const char* name;
    const char* program;
    double unit;   // millimetres per unit of the chord's coordinates
    bool clockwise;
    bool small;    // at most half a turn (R > 0)
    bool refused;
  } cases[] = {
      {"thousandths cw R>0", "G01 X50 Y30\nG02 X20 Y60 R30\n", 0.001, true, true, false},
      {"thousandths cw R<0", "G01 X50 Y30\nG02 X20 Y60 R-30\n", 0.001, true, false, false},
      {"thousandths ccw R>0", "G01 X50 Y30\nG03 X20 Y60 R30\n", 0.001, false, true, false},
      {"thousandths half turn", "G01 X50 Y30\nG02 X20 Y60 R21\n", 0.001, true, true, false},
      {"thousandths R too short", "G01 X50 Y30\nG02 X20 Y60 R20\n", 0.001, true, true, true},
      {"millimetres cw R>0", "G01 X50. Y30.\nG02 X20. Y60. R30.\n", 1, true, true, false},
      {"millimetres ccw R<0", "G01 X50. Y30.\nG03 X20. Y60. R-30.\n", 1, false, false, false},
      {"millimetres R too short", "G01 X50. Y30.\nG02 X20. Y60. R20.\n", 1, true, true, true},
      {"metres cw R>0", "G01 X50000. Y30000.\nG02 X20000. Y60000. R30000.\n", 1000, true, true, false},
  };
  for (const auto& c : cases) {
    dialog_seam::Clear();
    auto w = Import(c.program);
    const double sx = 50 * c.unit, sy = 30 * c.unit, ex = 20 * c.unit, ey = 60 * c.unit;
    if (c.refused) {
      EXPECT_EQ(w->ElementCount, 1) << c.name;  // the line alone
      ASSERT_EQ(dialog_seam::Shown().size(), 1u) << c.name;
      EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("円弧半径異常")) << c.name;
      EXPECT_NEAR(NcPositionX, sx, 1e-12) << c.name;
      continue;
    }
    EXPECT_TRUE(dialog_seam::Shown().empty()) << c.name;
    ASSERT_EQ(w->ElementCount, 2) << c.name;
    ASSERT_EQ(w->ElementHeaders[1].Kind(), ekArc) << c.name;
    const ElementData& a = w->ElementRecords[1];
    const double cx = a.Double(0), cy = a.Double(1), r = a.Double(2);
    const double tolerance = 1e-9 * c.unit;
    // A clockwise move from S to E is stored counter-clockwise from E to S.
    const double fromX = c.clockwise ? ex : sx, fromY = c.clockwise ? ey : sy;
    const double toX = c.clockwise ? sx : ex, toY = c.clockwise ? sy : ey;
    EXPECT_NEAR(cx + r * std::cos(a.Double(3)), fromX, tolerance) << c.name;
    EXPECT_NEAR(cy + r * std::sin(a.Double(3)), fromY, tolerance) << c.name;
    EXPECT_NEAR(cx + r * std::cos(a.Double(4)), toX, tolerance) << c.name;
    EXPECT_NEAR(cy + r * std::sin(a.Double(4)), toY, tolerance) << c.name;
    EXPECT_EQ(a.Double(4) - a.Double(3) <= kPi + 1e-9, c.small) << c.name;
    EXPECT_NEAR(NcPositionX, ex, 1e-12) << c.name;
    EXPECT_NEAR(NcPositionY, ey, 1e-12) << c.name;
  }
}

TEST_F(NcProgramTest, WordsOfABlock) {
  EXPECT_EQ(ParseNcWords("N10 G01 X12.5 Y-3 F100 x5 R"), 6);
  EXPECT_EQ(NcWordTable[2].letter, 'X');
  EXPECT_DOUBLE_EQ(NcWordTable[2].value, 12.5);
  EXPECT_DOUBLE_EQ(NcWordX, 12.5);
  EXPECT_DOUBLE_EQ(NcWordY, -0.003);
  EXPECT_DOUBLE_EQ(NcWordTable[3].value, -3);  // the table keeps the value as written
  EXPECT_EQ(NcWordFlags, std::uint32_t(nwX | nwY | nwR));
  EXPECT_DOUBLE_EQ(NcWordR, 0);
  // Every word of a long block is kept.
  std::string many;
  for (int k = 0; k < 10000; ++k) many += "M1";
  EXPECT_EQ(ParseNcWords(many), 10000);
  EXPECT_EQ(ParseNcWords("X 5"), 1);
  EXPECT_DOUBLE_EQ(NcWordX, 0);
}

TEST_F(NcProgramTest, MissingFileAndFullStore) {
  auto w = test::NewPagedWindow(400, 300);
  EXPECT_FALSE(ReadNcProgram(w.get(), Path("NC/NONE.NC")));
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("ＮＣファイルオープンできません"));
  // Paths that are no file are refused the same way, at once.
  QDir().mkpath(QString::fromStdString(Path("NC")));
  ASSERT_EQ(::mkfifo(Path("NC/PIPE.NC").c_str(), 0600), 0);
  for (const std::string& path : {Path("NC"), Path("NC/PIPE.NC"), std::string("/dev/zero")}) {
    dialog_seam::Clear();
    EXPECT_FALSE(ReadNcProgram(w.get(), path)) << path;
    ASSERT_EQ(dialog_seam::Shown().size(), 1u) << path;
  }

  ElementCapacity = 3;
  dialog_seam::Clear();
  std::string program;
  for (int k = 1; k <= 50; ++k) program += "G01 X" + std::to_string(k) + ".0\n";
  auto full = Import(program);
  EXPECT_EQ(full->ElementCount, 3);
  EXPECT_EQ(dialog_seam::Shown().size(), 1u);  // the capacity warning, once
}

}  // namespace
}  // namespace korvo
