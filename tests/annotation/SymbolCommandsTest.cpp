// The Symbol page's placement and editing commands driven through a real
// drawing window, with symbol files of the registration writer in a symbol
// folder of the test: name entry, the scale and flip limits, explode with its
// undo and its capacity check, replace, quote, and a move left for another
// command.

#include "AnnotationFixture.h"

#include "annotation/SymbolCommands.h"
#include "annotation/SymbolRegister.h"
#include "core/model/ElementRecords.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/model/SymbolFile.h"
#include "files/DrawingFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>

namespace korvo::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class SymbolCommandsTest : public AnnotationCommandsTest {
 public:
  void SetUp() override {
    AnnotationCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    SymbolFolder = Path("SYMBOL/");
    QDir().mkpath(QString::fromStdString(SymbolFolder + "parts"));
    AutoPenSymbol = 2;
    NonSymbolDialog = true;
    SymbolPlaceAngle = 0.0;
    SymbolChangeScale = 1.0;
    SymbolChangeAngle = 0.0;
    RegisterSymbolCommands();
    // A cross, a circle and an arc; the second line dashed and thick in pen 9.
    WriteSymbol("BOLT.KVS", {{spLine, 0, 0, {1, 0, 3, 0, 0}, 1},
                             {spCircle, 0, 0, {0, 2, 1, 0, kTwoPi}, 1},
                             {spArc, 2, 0, {0, 0, 2, 0, kPi / 2}, 1},
                             {spLine, 1, 1, {0, -1, 0, 1, 0}, 9}});
    WriteSymbol("NUT.KVS", {{spCircle, 0, 0, {0, 0, 4, 0, kTwoPi}, 1}});
    WriteSymbol("parts/Washer.KVS", {{spCircle, 0, 0, {0, 0, 6, 0, kTwoPi}, 1}});
  }
  void TearDown() override {
    NonSymbolDialog = false;
    SymbolFolder.clear();
    AnnotationCommandsTest::TearDown();
  }

  void WriteSymbol(const std::string& relative, const std::vector<SymbolPart>& parts) {
    std::ofstream(SymbolFolder + relative, std::ios::binary) << EncodeSymbolFile(parts);
  }
  std::int32_t Insert(const char* name, double x, double y, double angle = 0, double scale = 1, int page = 0) {
    const int current = window->CurrentPage;
    window->CurrentPage = page;
    window->PageUsed[page] = window->PageShown[page] = 1;
    const std::int32_t i = AppendSymbol(window, true, name, x, y, angle, scale);
    window->CurrentPage = current;
    return i;
  }
  const std::string& NameOf(std::int32_t i) const {
    return GetPoolText(window, window->ElementRecords[i].Int(kSymbolNameSlot));
  }
};

// A file chosen in the symbol file dialog, which a key press opens.
Act Chosen(std::string path) {
  return [path](AnnotationCommandsTest& t) {
    NonSymbolDialog = false;
    dialog_seam::Push(QString::fromStdString(path));
    QTest::keyClicks(t.window, "a");
    NonSymbolDialog = true;
  };
}

TEST_F(SymbolCommandsTest, PlaceTakesItsNameTypedChosenOrPicked) {
  QTemporaryDir outside;
  std::ofstream(outside.path().toStdString() + "/BOLT.KVS", std::ios::binary) << EncodeSymbolFile({});
  std::ofstream(SymbolFolder + "TEXT.KVS") << "not a symbol file";
  const std::string longName(124, 'L');  // with ".KVS" 128 bytes: one too many
  std::ofstream(SymbolFolder + longName.substr(1) + ".KVS", std::ios::binary) << EncodeSymbolFile({});
  struct Case {
    const char* name;
    Act entry;
    std::string stored;  // empty: nothing placed
    std::vector<const char*> boxes;
  };
  const Case cases[] = {
      {"typed, found whatever the case", Typed("bolt"), "bolt.KVS", {}},
      {"typed with its extension in any case", Typed("Nut.kvs"), "Nut.kvs", {}},
      {"chosen in a subfolder, the case kept", Chosen(SymbolFolder + "parts/Washer.KVS"), "parts\\Washer.KVS", {}},
      {"chosen outside the symbol folder", Chosen(outside.path().toStdString() + "/BOLT.KVS"), "",
       {"指定シンボルが見つかりません。"}},
      {"127 bytes", Typed(longName.substr(1)), longName.substr(1) + ".KVS", {}},
      {"128 bytes", Typed(longName), "", {"シンボルのパスが長すぎます。"}},
      {"no such file", Typed("SCREW"), "", {"指定シンボルが見つかりません。"}},
      {"not a symbol file", Typed("TEXT"), "", {"シンボルのファイル形式が違います。"}},
      {"picked from an insert, as stored", PickAt(-40, -40), "BOLT.KVS", {}},
  };
  for (const Case& c : cases) {
    NewWindow();
    Insert("BOLT.KVS", -40, -40);
    const std::int32_t from = window->ElementCount;
    ResetCommand(window, 768);
    c.entry(*this);
    EXPECT_EQ(ShownMessages(), Utf8List(c.boxes)) << c.name;
    if (c.stored.empty()) {
      EXPECT_EQ(CommandStep, 1) << c.name;
      continue;
    }
    ASSERT_EQ(CommandStep, 2) << c.name;
    EXPECT_EQ(CurrentSymbolName, c.stored) << c.name;
    Typed("30")(*this);
    Typed("10,20")(*this);
    Typed("15,20")(*this);
    ASSERT_EQ(window->ElementCount, from + 2) << c.name << ": each point places a copy";
    const ElementData& d = window->ElementRecords[from];
    EXPECT_EQ(NameOf(from), c.stored) << c.name;
    EXPECT_EQ(d.Double(0), 10);
    EXPECT_EQ(d.Double(1), 20);
    EXPECT_NEAR(d.Double(2), kPi / 6, 1e-12);
    EXPECT_EQ(d.Double(3), 1.0);
    EXPECT_EQ(window->ElementHeaders[from].Pen(), 2);
    EXPECT_EQ(CommandStep, 3) << c.name;
  }
}

// A symbol of a subfolder is found again in the saved and reopened drawing.
TEST_F(SymbolCommandsTest, SubfolderNameSurvivesSaveAndReopen) {
  ResetCommand(window, 768);
  Chosen(SymbolFolder + "parts/Washer.KVS")(*this);
  Typed("0")(*this);
  Typed("5,5")(*this);
  ASSERT_EQ(window->ElementCount, 1);
  const std::string path = Path("DRAW/PLACED.DG4");
  QDir().mkpath(QString::fromStdString(Path("DRAW")));
  ASSERT_TRUE(SaveDrawing(window, path));
  NewWindow();
  ASSERT_TRUE(LoadDrawing(window, path, false));
  ASSERT_EQ(window->ElementCount, 1);
  EXPECT_EQ(NameOf(0), "parts\\Washer.KVS");
  const std::optional<SymbolParts> parts = LoadSymbolParts(SymbolPath(NameOf(0)));
  ASSERT_TRUE(parts && parts->valid);
  EXPECT_EQ(parts->parts.size(), 1u);
}

TEST_F(SymbolCommandsTest, ScaleRotateAndFlipChangeInPlace) {
  struct Case {
    const char* name;
    std::int32_t code;
    double angle, scale;    // of the insert
    std::vector<Act> inputs;  // before the insert is picked (every pick step picks it)
    int picks;
    double wantAngle, wantScale;
    std::vector<const char*> boxes;
  };
  const char* const badScale = "倍率設定範囲は 0.01～100 倍です。";
  const Case cases[] = {
      {"scale 0.009 refused, 0.01 taken", 770, 0, 1, {Typed("0.009"), Typed("0.01")}, 1, 0, 0.01, {badScale}},
      {"scale 100.5 refused, 100 taken", 770, 0, 1, {Typed("100.5"), Typed("100")}, 1, 0, 100, {badScale}},
      {"rotate beyond 360 refused, -360 taken", 771, 1, 2, {Typed("360.5"), Typed("-360")}, 1, -kTwoPi, 2,
       {"角度設定範囲は ±360.0度です。"}},
      {"rotate to a picked line's direction", 771, 0, 1, {PickAt(-20, -20)}, 1, 3 * kPi / 4, 1, {}},
      {"flip at pi gives 0, not 2 pi", 772, kPi, 1, {}, 1, 0, 1, {}},
      {"flip twice comes back", 772, 1.0, 1, {}, 2, 1.0, 1, {}},
      {"flip a negative angle twice comes back raised by 2 pi", 772, -1.0, 1, {}, 2, kTwoPi - 1.0, 1, {}},
  };
  for (const Case& c : cases) {
    NewWindow();
    AppendLine(window, true, -20, -20, -30, -10);  // direction 135 degrees
    const std::int32_t i = Insert("BOLT.KVS", 40, 40, c.angle, c.scale);
    const std::int32_t steps = UndoSteps;
    ResetCommand(window, c.code);
    for (const Act& act : c.inputs) act(*this);
    for (int k = 0; k < c.picks; ++k) PickAt(40, 40)(*this);
    EXPECT_EQ(ShownMessages(), Utf8List(c.boxes)) << c.name;
    const ElementData& d = window->ElementRecords[i];
    EXPECT_NEAR(d.Double(2), c.wantAngle, 1e-12) << c.name;
    EXPECT_EQ(d.Double(3), c.wantScale) << c.name;
    EXPECT_EQ(d.Double(0), 40) << c.name;
    EXPECT_EQ(UndoSteps - steps, c.picks) << c.name << ": a step per change";
    EXPECT_EQ(window->ElementCount, i + 1) << c.name;
  }
  EXPECT_EQ(SymbolChangeScale, 100.0);
}

TEST_F(SymbolCommandsTest, ExplodePlacesThePartsAndUndoesInTwoSteps) {
  CurrentPen = 5;
  const std::int32_t insert = Insert("BOLT.KVS", 10, 10, 0, 2);
  CurrentLineType = 3;
  CurrentPen = 7;
  CurrentLineWidth = 0;
  ResetCommand(window, 775);
  PickAt(10, 10)(*this);
  EXPECT_TRUE(window->ElementStates[insert] & esDeleted);
  ASSERT_EQ(window->ElementCount, insert + 5);
  struct Want {
    std::uint8_t kind;
    std::vector<double> values;
    int linetype;
    bool thick;
  };
  const Want want[] = {
      {ekLine, {12, 10, 16, 10}, 0, false},
      {ekCircle, {10, 14, 2}, 0, false},
      {ekArc, {10, 10, 4, 0, kPi / 2}, 2, false},
      {ekLine, {10, 8, 10, 12}, 1, true},
  };
  for (int k = 0; k < 4; ++k) {
    const std::int32_t i = insert + 1 + k;
    const ElementHeader& h = window->ElementHeaders[i];
    EXPECT_EQ(h.Kind(), want[k].kind) << k;
    EXPECT_EQ(h.Pen(), 5) << k << ": the insert's pen";
    EXPECT_EQ(h.LineType(), want[k].linetype) << k;
    EXPECT_EQ(h.Thick(), want[k].thick) << k;
    for (std::size_t v = 0; v < want[k].values.size(); ++v)
      EXPECT_NEAR(window->ElementRecords[i].Double(int(v)), want[k].values[v], 1e-12) << k << " value " << v;
  }
  EXPECT_EQ(CurrentLineType, 3);
  EXPECT_EQ(CurrentPen, 7);
  EXPECT_EQ(CurrentLineWidth, 0);
  EXPECT_EQ(CommandStep, 1);

  UndoStep(window);
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(window->ElementStates[insert + k] & esDeleted) << k;
  EXPECT_TRUE(window->ElementStates[insert] & esDeleted) << "the first undo takes the parts only";
  UndoStep(window);
  EXPECT_FALSE(window->ElementStates[insert] & esDeleted);
}

TEST_F(SymbolCommandsTest, ExplodeIntoATooSmallStoreChangesNothing) {
  const std::int32_t insert = Insert("BOLT.KVS", 10, 10);
  ElementCapacity = window->ElementCount + 3;  // room for three of the four parts
  const std::int32_t steps = UndoSteps;
  ResetCommand(window, 775);
  PickAt(10, 10)(*this);
  EXPECT_EQ(ShownMessages(), Utf8List({"データ量が設定値を超えました"}));
  EXPECT_EQ(window->ElementCount, insert + 1);
  EXPECT_FALSE(window->ElementStates[insert] & esDeleted);
  EXPECT_EQ(UndoSteps, steps);
}

TEST_F(SymbolCommandsTest, ReplaceRenamesTheCurrentPagesInsertsOfTheNameInAnyCase) {
  const std::int32_t a = Insert("BOLT.KVS", 10, 10, 0.5, 2);
  const std::int32_t b = Insert("bolt.kvs", 30, 10);
  const std::int32_t nut = Insert("NUT.KVS", 50, 10);
  const std::int32_t other = Insert("BOLT.KVS", 70, 10, 0, 1, 1);
  const ElementData before = window->ElementRecords[a];
  const std::int32_t steps = UndoSteps, texts = window->PoolTextCount;
  ResetCommand(window, 774);
  PickAt(10, 10)(*this);
  EXPECT_EQ(CurrentSymbolName, "BOLT.KVS");
  Typed("SCREW")(*this);
  EXPECT_EQ(ShownMessages(), Utf8List({"指定シンボルが検索できません。"}));
  Typed("nut")(*this);
  EXPECT_EQ(NameOf(a), "nut.KVS");
  EXPECT_EQ(NameOf(b), "nut.KVS");
  EXPECT_NE(window->ElementRecords[a].Int(kSymbolNameSlot), window->ElementRecords[b].Int(kSymbolNameSlot))
      << "a pool entry each";
  EXPECT_EQ(window->PoolTextCount, texts + 2);
  EXPECT_EQ(NameOf(nut), "NUT.KVS");
  EXPECT_EQ(NameOf(other), "BOLT.KVS") << "another page";
  for (int v = 0; v < 4; ++v) EXPECT_EQ(window->ElementRecords[a].Double(v), before.Double(v));
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  EXPECT_EQ(NameOf(a), "BOLT.KVS");
  EXPECT_EQ(NameOf(b), "bolt.kvs");
}

TEST_F(SymbolCommandsTest, QuotePlacesLevelUnscaledInsertsWhereTheOtherPagesHaveTheSymbol) {
  Insert("BOLT.KVS", 10, 10, 0.5, 2, 1);
  Insert("Bolt.kvs", 30, 20, 1.0, 3, 1);
  Insert("NUT.KVS", 50, 10, 0, 1, 1);
  Insert("BOLT.KVS", 70, 10, 0, 1, 2);
  window->PageShown[2] = 0;  // a hidden page is not quoted
  const std::int32_t from = window->ElementCount, steps = UndoSteps;
  ResetCommand(window, 773);
  Insert("BOLT.KVS", 90, 10);  // on the current page: refused
  PickAt(90, 10)(*this);
  EXPECT_EQ(ShownMessages(), Utf8List({"実行ページ以外の要素を選択して下さい。"}));
  PickAt(10, 10)(*this);
  Typed("nut")(*this);
  ASSERT_EQ(window->ElementCount, from + 3);
  for (std::int32_t k = 0; k < 2; ++k) {
    const std::int32_t i = from + 1 + k;
    const ElementData& d = window->ElementRecords[i];
    EXPECT_EQ(d.Double(0), k == 0 ? 10 : 30);
    EXPECT_EQ(d.Double(1), k == 0 ? 10 : 20);
    EXPECT_EQ(d.Double(2), 0.0);
    EXPECT_EQ(d.Double(3), 1.0);
    EXPECT_EQ(NameOf(i), "nut.KVS");
    EXPECT_EQ(window->ElementHeaders[i].Page(), 0);
  }
  EXPECT_EQ(UndoSteps, steps + 2) << "a step per insert";
  EXPECT_EQ(CommandStep, 1);
}

// Picking the insert to move erases it; choosing another command meanwhile
// leaves its record as it was.
TEST_F(SymbolCommandsTest, MoveTakesANewPointOrLeavesTheRecordAlone) {
  const std::int32_t i = Insert("BOLT.KVS", 10, 10, 0.3, 2);
  const ElementData before = window->ElementRecords[i];
  const ElementHeader header = window->ElementHeaders[i];
  const std::int32_t steps = UndoSteps;
  ResetCommand(window, 769);
  PickAt(10, 10)(*this);
  EXPECT_EQ(window->ExcludedElement, i);
  ResetCommand(window, 768);
  EXPECT_EQ(window->ExcludedElement, -1);
  EXPECT_TRUE(window->ElementRecords[i] == before);
  EXPECT_TRUE(window->ElementHeaders[i] == header);
  EXPECT_EQ(UndoSteps, steps);

  ResetCommand(window, 769);
  PickAt(10, 10)(*this);
  Typed("30,40")(*this);
  EXPECT_EQ(window->ElementRecords[i].Double(0), 30);
  EXPECT_EQ(window->ElementRecords[i].Double(1), 40);
  EXPECT_EQ(window->ElementRecords[i].Double(2), before.Double(2));
  EXPECT_EQ(window->ExcludedElement, -1);
  EXPECT_EQ(UndoSteps, steps + 1);
  EXPECT_EQ(CommandStep, 1);
}

}  // namespace
}  // namespace korvo::test
