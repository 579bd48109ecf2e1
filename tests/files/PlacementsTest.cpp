// Placements that cannot land as the file gives them: array counts past what
// an int holds or that are no integer, and placements that leave figures
// beyond what the store's records hold, through the DXF, DWG and JWW readers.
// Each lands what it can or is told.

#include "common/DrawingWindowFixture.h"
#include "common/HostileFiles.h"
#include "common/JwwWriter.h"
#include "common/TestSupport.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/DxfImport.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadJww.h"
#include "files/import/CadImport.h"
#include "files/import/ImportNotice.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/DxfReader.h"
#include "platform/Dialogs.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo {
namespace {

constexpr std::int32_t kStore = 20000;

class PlacementsTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(kStore);
  }

  // What a read landed: the drawing, what it told left out, whether it was damaged.
  struct Landed {
    std::unique_ptr<TDrawing> d = test::EmptyDrawing();
    ImportLeftOut leftOut;
    bool damaged = false;
    std::string error;  // the viewer read's
    bool HasFiveByFiveLine() const { return test::HasFiveByFiveLine(*d); }
  };

  // The DXF text through DXF読込み (the viewer's read, its records into the
  // drawing) and DXF救済読込み (the CAD-import layer into the drawing).
  std::vector<std::pair<std::string, Landed>> BothDxf(const std::string& dxf) {
    WriteFile("placed.dxf", dxf);
    std::vector<std::pair<std::string, Landed>> out;
    Landed viewer;
    TCADPanel panel;
    panel.ReadDXF(Path("placed.dxf"), viewer.error);
    viewer.leftOut = panel.LeftOut;
    ConvertPanelRecords(viewer.d.get(), panel, false, &viewer.leftOut);
    out.emplace_back("DXF読込み", std::move(viewer));
    Landed rescue;
    const cadkit::CadLoad load = cadkit::LoadDxf(Path("placed.dxf"));
    EXPECT_TRUE(load.ok) << load.reason;
    rescue.damaged = load.doc.partial;
    rescue.leftOut = ImportCadDocument(rescue.d.get(), load.doc, false).leftOut;
    out.emplace_back("DXF救済読込み", std::move(rescue));
    return out;
  }

  static std::string BlockOf(const std::string& entities) { return test::DxfBlock("B", entities); }
};

// A count past an int's bounds is as many copies as an int holds: the store
// fills and says so, as for 2147483647, where its low bits made one copy; a
// count that is no integer is damage, which the viewer's read stops at and
// the rescue read passes over with its reference, saying the file is damaged.
TEST_F(PlacementsTest, ArrayCountsPastAnIntFillTheStoreAndCountsThatAreNoIntegerAreDamage) {
  const std::string line = test::DxfLine(0, 0, 1, 0);
  const struct {
    const char* columns;
    const char* rows;
  } tooMany[] = {{"2147483647", "1"}, {"2147483648", "1"}, {"1", "4294967296"}, {"4294967297", "1"},
                 {"4294967297", "4294967297"}};
  for (const auto& c : tooMany) {
    dialog_seam::Clear();
    for (auto& [read, o] : BothDxf(test::DxfFile(BlockOf(line), test::DxfPlacement("1", c.columns, c.rows)))) {
      SCOPED_TRACE(read + " " + c.columns + " x " + c.rows);
      EXPECT_FALSE(o.damaged);
      if (read == "DXF読込み") {
        EXPECT_EQ(o.error, kDxfTooMuch);
      }
      EXPECT_TRUE(StoreFull(o.d.get())) << o.d->ElementCount;
    }
    // The rescue read's warning; the viewer's read gives its error instead.
    ASSERT_EQ(dialog_seam::Shown().size(), 1u) << c.columns << " x " << c.rows;
    EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("データ量が設定値を超えました"));
  }
  for (const char* count : {"1e300", "inf", "nan", "2.5"}) {
    const std::string dxf = test::DxfFile(BlockOf(line), test::DxfPlacement("1", count) + test::DxfLine(0, 0, 5, 5));
    for (auto& [read, o] : BothDxf(dxf)) {
      SCOPED_TRACE(read + " " + count);
      if (read == "DXF読込み") {
        EXPECT_EQ(o.error.rfind("DXF Syntax Error", 0), 0u) << o.error;
        continue;
      }
      EXPECT_TRUE(o.damaged);
      EXPECT_TRUE(o.HasFiveByFiveLine());
      EXPECT_EQ(o.d->ElementCount, 1) << "the reference left out";
    }
  }
}

// A placement that leaves a figure's numbers not finite, or a curve's past a
// float, leaves it out and counts it; the figures around it land, and one a
// placement collapses to nothing is dropped untold as before.
TEST_F(PlacementsTest, FiguresAPlacementLeavesBeyondTheRecordsAreCounted) {
  const std::string spline = test::DxfSpline({{0, 0}, {3, 5}, {6, -5}, {10, 0}});
  const std::string text = test::Lines({"0", "TEXT", "8", "0", "10", "1", "20", "1", "40", "2.5", "1", "X"});
  const struct {
    const char* name;
    std::string block;
    const char* scale;
    int beyond;
  } cases[] = {
      {"a spline at 1e300", spline, "1e300", 1},
      {"a spline at 1e39, past a float", spline, "1e39", 1},
      {"a line at 1e308", test::DxfLine(0, 0, 5, 5), "1e308", 1},
      {"a text at 1e39, past a float", text, "1e39", 1},
      {"a circle and a line at -1e308",
       test::Lines({"0", "CIRCLE", "8", "0", "10", "1", "20", "1", "40", "2"}) + test::DxfLine(1, 1, 3, 2), "-1e308",
       2},
      {"a line collapsed", test::DxfLine(1, 1, 3, 2), "1e-320", 0},
  };
  for (const auto& c : cases) {
    const std::string dxf = test::DxfFile(BlockOf(c.block), test::DxfPlacement(c.scale) + test::DxfLine(0, 0, 5, 5));
    for (auto& [read, o] : BothDxf(dxf)) {
      SCOPED_TRACE(read + " " + c.name);
      EXPECT_EQ(o.error, "");
      EXPECT_TRUE(o.HasFiveByFiveLine());
      EXPECT_EQ(o.d->ElementCount, 1) << "nothing of the block";
      const ImportLeftOut told = c.beyond ? ImportLeftOut{{kBeyondRecordKind, c.beyond}} : ImportLeftOut{};
      EXPECT_EQ(o.leftOut, told);
    }
  }
  EXPECT_EQ(LeftOutText({{kBeyondRecordKind, 2}}),
            QString::fromUtf8("配置すると座標が扱える範囲を超える図形 2 個は読み込んでいません。"));
}

// Jw_cad block placements at NaN and infinity, and a DWG placement whose
// scale the helper's JSON gives as null (its number was none), are counted
// by the figures they would place, not dropped or placed at scale 1.
TEST_F(PlacementsTest, JwwAndDwgPlacementsOfNoFiniteNumberAreCounted) {
  const std::string jwwBytes = test::JwwPlacementsOfNoNumber();
  const cadkit::CadLoad jww = cadkit::DecodeJww(std::vector<std::uint8_t>(jwwBytes.begin(), jwwBytes.end()));
  ASSERT_TRUE(jww.ok) << jww.reason;
  const cadkit::CadLoad dwg = cadkit::ParseDwgJson(test::DwgJsonNullScale());
  ASSERT_TRUE(dwg.ok) << dwg.reason;

  const struct {
    const char* name;
    const cadkit::CadLoad& load;
    int beyond;  // one a placement's figure
  } cases[] = {{"JWW", jww, 3}, {"DWG", dwg, 1}};
  for (const auto& c : cases) {
    auto d = test::EmptyDrawing();
    const CadImportResult r = ImportCadDocument(d.get(), c.load.doc, false);
    EXPECT_EQ(d->ElementCount, 1) << c.name << ": the line after them alone";
    EXPECT_EQ(r.leftOut, (ImportLeftOut{{kBeyondRecordKind, c.beyond}})) << c.name;
  }
}

}  // namespace
}  // namespace korvo
