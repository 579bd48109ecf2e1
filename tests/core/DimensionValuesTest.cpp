// Dimension values: the value text with its rounding and false scale, the
// nearer of two candidates, the centring of a linear dimension's text and the
// tail that adds a new dimension.

#include "core/model/DimensionValues.h"

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <cmath>
#include <memory>

namespace korvo {
namespace {

TEST(DimensionValuesTest, FormatDimValueRoundsHalfAwayFromZeroOnTheStoredValue) {
  struct Case {
    int decimals;
    double outScale;
    double value;
    bool strip;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, 2.5, true, "3"},
      {0, 1, -2.5, true, "-3"},
      {0, 1, -0.4, true, "0"},
      {0, 1, 100, true, "100"},
      {0, 2, 10.3, true, "21"},  // the false scale before rounding
      {0, 1, 3e9, true, "3000000000"},  // beyond 32 bits: no overflow
      {2, 1, 12.5, true, "12.5"},
      {2, 1, 12, true, "12"},
      {2, 1, 12.5, false, "12.50"},
      {2, 1, 12, false, "12.00"},
      {1, 1, -0.04, false, "-0.0"},
      {1, 1, -0.04, true, "-0"},
      {1, 1, 12.25, true, "12.3"},  // an exact half goes away from zero
      {1, 1, -12.25, true, "-12.3"},
      {1, 1, 0.15, true, "0.1"},  // 0.15 is stored just below the half
      {2, 1, 0.125, true, "0.13"},
      {3, 1, 1.0625, false, "1.063"},
      {4, 1, 0.03125, false, "0.0313"},
      {4, 1, -0.03125, false, "-0.0313"},
      {3, 1, 1234.5678, false, "1234.568"},
      {1, 1.5, 10, true, "15"},
  };
  const int savedDecimals = DimDecimals;
  for (const Case& c : cases) {
    DimDecimals = c.decimals;
    DimOutScale = c.outScale;
    EXPECT_EQ(FormatDimValue(c.value, c.strip), c.text)
        << c.value << " with " << c.decimals << " decimals, scale " << c.outScale;
  }
  DimDecimals = savedDecimals;
  DimOutScale = 1.0;
}

TEST(DimensionValuesTest, NearerValueGivesTheSecondOnATie) {
  EXPECT_EQ(NearerValue(0, -1, 1), 1);
  EXPECT_EQ(NearerValue(0, 0.5, -1), 0.5);
  EXPECT_EQ(NearerValue(10, 3, 12), 12);
}

TEST(DimensionValuesTest, TextCountsTakeADoubleByteCharacterOnce) {
  const std::string text = U8ToSjis("φ12") + std::string("\0xy", 3);
  EXPECT_EQ(TextCharCount(text), 3);
  EXPECT_EQ(TextByteCount(text), 4);
  EXPECT_EQ(TextCharCount("\x81"), 0);  // a lead byte with nothing after it ends the text
}

class DimensionTailTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 20;
    TextPoolCapacity = 10;
    Scale = 1.0;
    DimDecimals = 1;
    DimOutScale = 1.0;
    DimSetCenterDown = false;
    CurrentPen = -1;
    AutoPenDim = 3;
    w = test::NewPaintWindow();
    dialog_seam::Clear();
  }
  void TearDown() override {
    w.reset();
    DimSetCenterDown = false;
    DimDecimals = 0;
    ProgramFolderTest::TearDown();
  }

  // A linear dimension measuring (P1, P2) with its extension lines along u.
  static DimensionRecord Linear(double px, double py, double p1x, double p1y, double p2x, double p2y,
                                double ux, double uy) {
    DimensionRecord r{};
    const double v[] = {px, py, p1x, p1y, p2x, p2y, ux, uy};
    for (int i = 0; i < 8; ++i) r.SetFloat(i, static_cast<float>(v[i]));
    r.SetDoubleAt(32, PointDistance(p1x, p1y, p2x, p2y));
    return r;
  }

  std::unique_ptr<TChildForm> w;
};

TEST_F(DimensionTailTest, PlaceDimTextCentresTheTextUpright) {
  struct Case {
    double p1x, p1y, p2x, p2y, ux, uy;  // measured points and extension direction
    double dimScale;
    const char* text;
    double x, y;  // the centred text position
  };
  const Case cases[] = {
      // Feet (0, 10) and (0, 0): the line reads downwards, the text upwards,
      // 5 characters of 6.4 centred: half = 16 below the middle.
      {5, 10, 5, 0, 1, 0, 2, "12.50", 0, -11},
      // Feet (10, 0) and (0, 0): turned to read left to right.
      {10, -5, 0, -5, 0, 1, 1, "10", 1.8, 0},
      // A double-byte character counts once: 3 characters of 3.2 around x = 5.
      {0, -5, 10, -5, 0, 1, 1, "R", 5 - 1.6 * 3, 0},
  };
  for (const Case& c : cases) {
    w->Pages[0].DimScale = c.dimScale;
    std::string text = c.text;
    if (text == "R") text = U8ToSjis("φ１0");
    DimensionRecord r = Linear(0, 0, c.p1x, c.p1y, c.p2x, c.p2y, c.ux, c.uy);
    r.SetInt(10, AddPoolText(w.get(), text));
    PlaceDimText(w.get(), r);
    EXPECT_NEAR(r.Float(0), c.x, 1e-4) << c.text;
    EXPECT_NEAR(r.Float(1), c.y, 1e-4) << c.text;
  }
}

TEST_F(DimensionTailTest, AddDimensionStoresItsTextAndJournalsOneStep) {
  ASSERT_TRUE(OpenUndoJournals());
  const std::int32_t steps = UndoSteps;
  DimensionRecord r = Linear(3, 20, 0, 0, 10, 0, 0, 1);
  const std::int32_t index = AddDimension(w.get(), ekDimLinear, r, FormatDimValue(10, true));
  ASSERT_EQ(index, 0);
  const ElementData& stored = w->ElementRecords[0];
  EXPECT_EQ(GetPoolText(w.get(), stored.Int(10)), "10");
  EXPECT_EQ(stored.Int(11), -1);
  EXPECT_EQ(stored.Int(12), -1);
  EXPECT_EQ(stored.Float(0), 3.0f);  // not centred while the button is up
  EXPECT_EQ(stored.DoubleAt(32), 10.0);
  EXPECT_EQ(w->ElementHeaders[0].Kind(), ekDimLinear);
  EXPECT_EQ(w->ElementHeaders[0].Pen(), 3);
  EXPECT_EQ(UndoSteps, steps + 1);
  EXPECT_TRUE(w->Modified);

  DimSetCenterDown = true;
  const std::int32_t centred = AddDimension(w.get(), ekDimLinear, r, "10");
  EXPECT_FLOAT_EQ(w->ElementRecords[centred].Float(0), 5 - 3.2f);
  EXPECT_FLOAT_EQ(w->ElementRecords[centred].Float(1), 20);
  CloseUndoJournals();
}

TEST_F(DimensionTailTest, ValueTextsCarryTheMarkOfTheirKind) {
  DimDecimals = 2;
  EXPECT_EQ(DimValueText(ekDimLinear, 12.5), "12.5");
  EXPECT_EQ(DimValueText(ekDimChamfer, 2), "C2");
  EXPECT_EQ(DimValueText(ekDimRadius, 7.25), "R7.25");
  EXPECT_EQ(DimValueText(ekDimDiameter, 20), U8ToSjis("φ20"));
  EXPECT_EQ(DimValueText(ekDimAngle, 45), U8ToSjis("45ﾟ"));
  EXPECT_EQ(DimValueText(ekDimAngle, 31.4, true), U8ToSjis("弧31.4"));
}

TEST_F(DimensionTailTest, AFullStoreOrPoolRefusesTheDimensionWithTheCapacityWarning) {
  const DimensionRecord r = Linear(3, 20, 0, 0, 10, 0, 0, 1);
  // Fill the pool to its last usable text (capacity 10 keeps one spare).
  for (int i = 0; i < 9; ++i) ASSERT_EQ(AddPoolText(w.get(), "t"), i);
  dialog_seam::Clear();
  EXPECT_EQ(AddDimension(w.get(), ekDimLinear, r, "10"), -1);
  EXPECT_EQ(w->ElementCount, 0);
  EXPECT_EQ(w->PoolTextCount, 9);
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("データ量が設定値を超えました"));
  EXPECT_EQ(dialog_seam::BeepCount(), 1);

  // Without a text nothing needs the pool.
  EXPECT_EQ(AddDimension(w.get(), ekDimLinear, r, ""), 0);
  EXPECT_EQ(w->ElementRecords[0].Int(10), -1);

  ElementCapacity = 1;
  dialog_seam::Clear();
  EXPECT_EQ(AddDimension(w.get(), ekDimLinear, r, ""), -1);
  EXPECT_EQ(w->ElementCount, 1);
  EXPECT_EQ(dialog_seam::Shown().size(), 1u);
}

}  // namespace
}  // namespace korvo
