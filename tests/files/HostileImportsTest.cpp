// Hostile DXF files through both DXF imports (the viewer's reader and the
// CAD-import layer): each made here, each a fault a file of a few hundred
// bytes to a few hundred kilobytes could cause, a crash, a hang or gigabytes
// of memory. Each must end (a watchdog names the one that does not) with
// what it could draw and its notice of what it left out.

#include "common/DrawingWindowFixture.h"
#include "common/HostileFiles.h"
#include "common/TestSupport.h"
#include "common/Watchdog.h"
#include "core/geometry/HatchLines.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadAnnotation.h"
#include "files/import/CadImport.h"
#include "files/import/ImportNotice.h"
#include "files/DxfImport.h"
#include "files/cadkit/CadFormats.h"
#include "files/viewer/PanelSink.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/DxfReader.h"
#include "platform/Sjis.h"

#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace korvo {
namespace {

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
    bool HasFiveByFiveLine() const { return test::HasFiveByFiveLine(*d); }
  };

  // The file through both imports, each under a watchdog; each ends as told:
  // whole, or stopped where its work passed what its bytes pay for (kWorkBound).
  std::vector<std::pair<std::string, Outcome>> Both(const char* name, const std::string& dxf,
                                                    const std::string& told = "") {
    WriteFile("hostile.dxf", dxf);
    std::vector<std::pair<std::string, Outcome>> out;
    {
      Watchdog dog(std::string(name) + " by the viewer's reader", std::chrono::seconds(60));
      Outcome o{test::EmptyDrawing(), {}};
      TCADPanel panel;
      std::string error;
      panel.ReadDXF(Path("hostile.dxf"), error);
      EXPECT_EQ(error, told) << name;
      o.leftOut = panel.LeftOut;
      ConvertPanelRecords(o.d.get(), panel, false, &o.leftOut);
      out.emplace_back("DXF読込み", std::move(o));
    }
    {
      Watchdog dog(std::string(name) + " by the CAD-import layer", std::chrono::seconds(60));
      Outcome o{test::EmptyDrawing(), {}};
      const CadImportResult r = ImportCadInto(o.d.get(), Path("hostile.dxf"), false);
      EXPECT_TRUE(r.read) << name << " " << r.reason;
      EXPECT_EQ(r.cut, told == kWorkBound) << name;
      o.leftOut = r.leftOut;
      out.emplace_back("DXF救済読込み", std::move(o));
    }
    return out;
  }
};

// A multi-line whose second vertex takes a parameter before its count: the
// parameter list it would be written to is empty.
TEST_F(HostileImportsTest, AMultiLineParameterBeforeItsCountIsPassedOver) {
  for (auto& [import, o] : Both("multi-line", test::DxfFileWithLineAfter(test::MLineParameterBeforeCount())))
    EXPECT_TRUE(o.HasFiveByFiveLine()) << import;
}

// Splines whose numbers overflow, or whose size no absolute tolerance fits,
// or that no curve follows over thousands of collinear points.
TEST_F(HostileImportsTest, SplinesOfHostileNumbersEndWithFewElements) {
  const struct {
    const char* name;
    std::string entities;
    int most;  // elements at most, the line included
  } cases[] = {
      {"weights of 1e300", test::SplineOfWeights1e300(), 400},
      {"weights of 1e308", test::SplineOfWeights1e308(), 400},
      {"ten splines 1e15 across", test::TenSplines1e15Across(), 40000},  // lines of about 1e-7 of their size
      {"three lines of 18000 points", test::SplineOfThreeStraightRuns(), 8},
  };
  for (const auto& c : cases) {
    for (auto& [import, o] : Both(c.name, test::DxfFileWithLineAfter(c.entities))) {
      EXPECT_TRUE(o.HasFiveByFiveLine()) << c.name << " " << import;
      EXPECT_LE(o.d->ElementCount, c.most) << c.name << " " << import;
    }
  }
}

// No spline is lost untold: weights past a double's range once the largest
// is 1 and a far control point of a weight next to nothing land (the latter
// as a curve, not its chord), and splines of a degree past what the program
// evaluates are counted by that cause.
TEST_F(HostileImportsTest, SplinesLandOrAreCountedByTheirCause) {
  for (const std::string& spline : test::ExtremeWeightSplines())
    for (auto& [import, o] : Both("extreme weights", test::DxfFileWithLineAfter(spline))) {
      EXPECT_GE(o.d->ElementCount, 2) << import << ": the spline and the line";
      EXPECT_TRUE(o.leftOut.empty()) << import;
    }
  for (auto& [import, o] : Both("far point", test::DxfFileWithLineAfter(test::FarWeightlessPointSpline())))
    EXPECT_GT(o.Count(ekLine), 2) << import << ": more than the chord and the line";
  for (auto& [import, o] : Both("degrees 21 and 30", test::DxfFileWithLineAfter(test::HighDegreeSplines()))) {
    EXPECT_EQ(o.leftOut, (ImportLeftOut{{kSplineDegreeKind, 2}})) << import;
    EXPECT_EQ(LeftOutText(o.leftOut), QString::fromUtf8("次数が 20 を超えるスプライン 2 本は読み込んでいません。"));
    EXPECT_TRUE(o.HasFiveByFiveLine()) << import;
  }
}

// Hatches: loop edges that each cross every one of 196,000 scan lines, 400
// hatches of 196,000 pieces each, a loop of 22,000 edges under 11,000 pattern
// lines, and a loop of 32,000 vertices. A pattern whose work passes what the
// file pays for and what its pieces give back is left out, told so, and
// stops the import there; patterns that land fill the store instead.
TEST_F(HostileImportsTest, HatchesEndWithinTheirBytesPayAndSaySoWhereTheyLeaveOut) {
  for (auto& [import, o] : Both("zigzag", test::DxfFileWithLineAfter(test::HatchOfCrossingEdges()), kWorkBound)) {
    EXPECT_EQ(o.leftOut, (ImportLeftOut{{kHatchPatternLeftOut, 1}})) << import;
    EXPECT_EQ(o.Count(ekLine), 700) << import << ": the loop's edges in the pattern's place";
  }
  for (auto& [import, o] : Both("22,000 edges", test::HatchOfManyEdgesAndLines(), kWorkBound)) {
    EXPECT_EQ(o.leftOut, (ImportLeftOut{{kHatchPatternLeftOut, 1}})) << import;
    EXPECT_EQ(o.Count(ekLine), 22000) << import << ": the loop's edges in the pattern's place";
  }

  test::SetImportDefaults(1100000);
  const std::string hatches = test::DxfFileWithLineAfter(test::HatchesUnderTheirBudget());
  for (auto& [import, o] : Both("400 hatches", hatches, kDxfTooMuch)) {
    // The pieces that land give back their clipping: the patterns fill the store.
    EXPECT_GE(o.Count(ekLine), 196000) << import;
    EXPECT_FALSE(o.HasFiveByFiveLine()) << import;
  }
  test::SetImportDefaults(40000);

  for (auto& [import, o] : Both("32,000 vertices", test::DxfFileWithLineAfter(test::HatchOfARound32000()))) {
    EXPECT_TRUE(o.leftOut.empty()) << import;
    EXPECT_EQ(o.Count(ekLine), 20) << import << ": nineteen pattern lines across the circle, and the line";
  }
}

// Dashed patterns whose repeats no double counts, at 1e20, or no number
// counts, a dash of 1e-9 at 1e300: each pattern is left out and told, its
// loop lands in its place, and the line after it lands.
TEST_F(HostileImportsTest, DashesPastWhatADoubleCountsLeaveOutTheirPattern) {
  for (const auto& [name, entities] : {std::pair{"1e20", test::DashedHatchAt(1e20, 1e5, 1)},
                                       std::pair{"1e300", test::DashedHatchAt(1e300, 1e290, 1e-9)}}) {
    for (auto& [import, o] : Both(name, test::DxfFileWithLineAfter(entities))) {
      EXPECT_EQ(o.leftOut, (ImportLeftOut{{kHatchPatternLeftOut, 1}})) << name << " " << import;
      EXPECT_EQ(o.Count(ekLine), 5) << name << " " << import << ": the loop's four sides and the line";
      EXPECT_TRUE(o.HasFiveByFiveLine()) << name << " " << import;
    }
  }
}

// An ANSI31 hatch over a 1,000 m square, whose 445,421 pieces alone pass the
// program's store, among twenty lines: first or in the middle, it lands as
// its four sides, the notice tells it with the pieces its pattern needs, and
// every line lands.
TEST_F(HostileImportsTest, AHatchWhosePatternAlonePassesTheStoreLandsAsItsBoundary) {
  test::SetImportDefaults(320000);
  for (const bool first : {true, false}) {
    for (auto& [import, o] : Both(first ? "hatch first" : "hatch among lines", test::Ansi31Over1000mAmongLines(first))) {
      SCOPED_TRACE(import + (first ? " first" : " among lines"));
      EXPECT_EQ(o.Count(ekLine), 24);
      EXPECT_EQ(o.leftOut, (ImportLeftOut{{kOverStoreHatchKind, 1}, {kOverStorePiecesKind, 445421}}));
      EXPECT_EQ(LeftOutText(o.leftOut),
                QString::fromUtf8("ハッチ 1 個は、パターン (約 445421 本の線) だけでデータ量の設定値を超えるため、"
                                  "境界で読み込みました。"));
    }
  }
}

// What fits the program's store lands whole, however much a small file
// multiplies it: a line placed as a 500 x 500 array, an ANSI31 hatch over a
// 500 m square.
TEST_F(HostileImportsTest, FiguresThatFitTheStoreLandWhole) {
  test::SetImportDefaults(320000);
  for (auto& [import, o] : Both("500 x 500", test::LineArrayDxf(500))) EXPECT_EQ(o.Count(ekLine), 250000) << import;
  for (auto& [import, o] : Both("ANSI31", test::Ansi31Over500m())) {
    EXPECT_TRUE(o.leftOut.empty()) << import;
    EXPECT_NEAR(o.Count(ekLine), 222700, 100) << import;
  }
}

// Figures whose making costs far more than their files' bytes pay for, but
// which fit the store: a hundred zigzag splines that land as lines, 2,025
// copies of a spline of 120 points. Each lands whole in both reads, at the
// program's store and at 4,000,000, every copy as much as one alone. The
// meter that read them gave back what landed paid for, at most
// kLandedWorkPerElement an element, and nothing stopped it.
TEST_F(HostileImportsTest, FiguresWhoseMakingPassesTheirBytesPayLandWhole) {
  const struct {
    const char* name;
    std::string dxf, one;  // the file, and a file of one of its copies
    std::int32_t memory;
    int copies;
  } cases[] = {
      {"100 zigzag splines", test::ZigzagSplinesDxf(100), test::ZigzagSplinesDxf(1), 320000, 100},
      {"100 zigzag splines, Memory 4,000,000", test::ZigzagSplinesDxf(100), test::ZigzagSplinesDxf(1), 4000000, 100},
      {"2,025 copies of a spline", test::WaveSplineCopiesDxf(45), test::WaveSplineCopiesDxf(1), 4000000, 2025},
  };
  for (const auto& c : cases) {
    test::SetImportDefaults(c.memory);
    TextPoolCapacity = c.memory / 10 * 3;
    std::vector<std::int32_t> alone;
    for (auto& [import, o] : Both(c.name, c.one)) alone.push_back(o.d->ElementCount);
    std::size_t k = 0;
    for (auto& [import, o] : Both(c.name, c.dxf)) {
      EXPECT_GT(alone[k], 0) << c.name << " " << import;
      EXPECT_EQ(o.d->ElementCount, c.copies * alone[k++]) << c.name << " " << import;
    }
    const cadkit::CadLoad load = cadkit::LoadDxf(Path("hostile.dxf"));
    TCADPanel panel;
    WorkMeter meter(std::uint64_t(c.memory), load.doc.bytes);
    const PanelWalkEnd end = WalkIntoPanel(load.doc, panel, meter);
    EXPECT_FALSE(end.full || end.cut) << c.name;
    EXPECT_GT(meter.work(), meter.idleRoom()) << c.name << ": more than the bytes pay for";
    EXPECT_LE(meter.idle(), meter.idleRoom()) << c.name;
    EXPECT_GT(meter.givenBack(), 0u) << c.name;
    EXPECT_LE(meter.givenBack(), kLandedWorkPerElement * meter.landed()) << c.name;
  }
}

// Copies that fit land whole however many an array makes, in both reads, at
// the program's store and at 4,000,000: 20,000 copies of a text of 127 kanji
// (each once left 313 units of its making charged, and 13,300 landed),
// 80,000 texts of forty characters, a column of 2,000 lines and 1,500 (rows
// past 1,000 were once left out untold). The meter that read them kept no
// unit of their making: a copied text is paid once, by its bytes, and a cell
// by the figure it places, given back as they land.
TEST_F(HostileImportsTest, CopiedTextsAndEveryRowOfAnArrayLandWhole) {
  const struct {
    const char* name;
    std::string dxf;
    int kind, count;
  } cases[] = {
      {"127 kanji in 1,000 x 20", test::KanjiTextArrayDxf(1000, 20), ekNote, 20000},
      {"8 texts of forty characters in 100 x 100", test::FortyCharacterTextsArrayedDxf(100), ekNote, 80000},
      {"a line in 1 x 2,000", test::LineArraysDxf(1, 2000), ekLine, 2000},
      {"a line in 1 x 1,500", test::LineArraysDxf(1, 1500), ekLine, 1500},
  };
  for (const std::int32_t memory : {320000, 4000000}) {
    test::SetImportDefaults(memory);
    TextPoolCapacity = memory / 10 * 3;
    for (const auto& c : cases) {
      const std::string name = c.name + (" at " + std::to_string(memory));
      for (auto& [import, o] : Both(c.name, c.dxf)) {
        EXPECT_EQ(o.Count(c.kind), c.count) << name << " " << import;
        EXPECT_TRUE(o.leftOut.empty()) << name << " " << import;
      }
      const cadkit::CadLoad load = cadkit::LoadDxf(Path("hostile.dxf"));
      TCADPanel panel;
      WorkMeter meter(std::uint64_t(memory), load.doc.bytes);
      const PanelWalkEnd end = WalkIntoPanel(load.doc, panel, meter);
      EXPECT_FALSE(end.full || end.cut) << name;
      EXPECT_EQ(meter.landed(), std::uint64_t(c.count)) << name;
      EXPECT_EQ(meter.idle(), 0u) << name << ": every unit of their making given back";
    }
  }
}

// Figures past the store stop as a full store, their true cause, in both
// reads: 1,600 zigzag splines of 1.25 million lines, and a block of thirteen
// splines of 1,500 points arrayed 200 x 200, whose copies the panel keeps as
// placements of one list of samples a spline.
TEST_F(HostileImportsTest, FiguresPastTheStoreStopAsAFullStore) {
  test::SetImportDefaults(320000);
  for (auto& [import, o] : Both("1,600 zigzag splines", test::ZigzagSplinesDxf(1600), kDxfTooMuch))
    EXPECT_GT(o.Count(ekLine), 300000) << import;
  for (auto& [import, o] : Both("long splines arrayed", test::LongSplinesArrayedDxf(13, 200), kDxfTooMuch))
    EXPECT_GT(o.d->ElementCount, 300000) << import;
  TCADPanel panel;
  std::string error;
  panel.ReadDXF(Path("hostile.dxf"), error);
  EXPECT_EQ(error, kDxfTooMuch);
  std::set<std::int32_t> lists;
  for (std::int32_t i = 0; i < panel.RecordLength(); ++i) lists.insert(panel.Entity(i).P[0]);
  EXPECT_GT(panel.RecordLength(), 13);
  EXPECT_EQ(lists.size(), 13u) << "one list of samples a spline, whatever its copies";
}

// The copies of one spline turned apart land sizes apart: the panel keeps
// a list of samples for each size they were sampled for, each copy placing
// its own, not the first copy's sampled for another size.
TEST_F(HostileImportsTest, CopiesTurnedApartKeepTheSamplesOfTheirOwnSize) {
  std::vector<std::pair<double, double>> wave;
  for (int i = 0; i < 40; ++i) wave.push_back({100.0 * i, i % 2 ? 5.0 : -5.0});
  std::string inserts;
  for (const char* angle : {"0", "45"})
    inserts += test::Lines({"0", "INSERT", "8", "0", "2", "S", "10", "0", "20", "0", "50", angle});
  WriteFile("hostile.dxf", test::DxfFile(test::DxfBlock("S", test::DxfSpline(wave)), inserts));
  TCADPanel panel;
  std::string error;
  panel.ReadDXF(Path("hostile.dxf"), error);
  ASSERT_EQ(error, "");
  std::set<std::int32_t> lists;
  for (std::int32_t i = 0; i < panel.RecordLength(); ++i) lists.insert(panel.Entity(i).P[0]);
  EXPECT_EQ(panel.RecordLength(), 2);
  EXPECT_EQ(lists.size(), 2u) << "3,900 across and 2,760 across, sampled apart";
}

// Thirty thousand stacks, each inside the one before, all ending at one ';'.
TEST_F(HostileImportsTest, NestedStacksOfAMultiLineTextReadInOnePass) {
  for (auto& [import, o] : Both("stacks", test::DxfFileWithLineAfter(test::NestedStacksMText()))) {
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
