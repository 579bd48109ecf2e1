// The element store and text pool: the Append refusals, header stamping from
// the current attributes, state bits, and the pool's limits.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <memory>

namespace korvo {
namespace {

class ElementStoreTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 20;
    TextPoolCapacity = 30;
    Scale = 1.0;
    Grid = 10.0;
    test::SetDefaultAttributes();
    TextSlantState = 0;
    AutoPenLine = 1;
    AutoPenSymbol = 2;
    AutoPenDim = 3;
    AutoPenText = 12;
    // A new window for each test, so no elements or pool texts from another test remain.
    w = std::make_unique<TChildForm>();
    // Clears the recorded dialogs and beeps so each test counts only its own.
    dialog_seam::Clear();
  }

  // Appends one valid element of the given kind through its own Append function and returns the
  // index or -1; every kind not listed goes through AppendNote with an empty record.
  int Add(int kind) {
    ElementData d{};
    switch (kind) {
      case ekPoint: return AppendPoint(w.get(), false, 1, 2);
      case ekLine: return AppendLine(w.get(), false, 0, 0, 10, 0);
      case ekCircle: return AppendCircle(w.get(), false, 0, 0, 5);
      case ekArc: return AppendArc(w.get(), false, 0, 0, 5, 0, 1);
      case ekSymbol: return AppendSymbol(w.get(), false, "BOLT.KVS", 0, 0, 0, 1);
      case ekEllipse: return AppendEllipse(w.get(), false, {0, 0, 0, 5, 3, 0, kTwoPi});
      case ekDimLinear: return AppendDimension(w.get(), false, ekDimLinear, d);
      default: return AppendNote(w.get(), false, kind, d);
    }
  }

  std::unique_ptr<TChildForm> w;
};

TEST_F(ElementStoreTest, FullStoreRefusesEveryAppendWithTheCapacityMessage) {
  // Points fill the store exactly to capacity, each getting the next index from 0 to 19.
  for (int i = 0; i < ElementCapacity; ++i) ASSERT_EQ(AppendPoint(w.get(), false, i, 0), i);
  dialog_seam::Clear();
  const int kinds[] = {ekPoint, ekLine, ekCircle, ekArc, ekSymbol, ekEllipse, ekDimLinear, ekNote};
  // Every kind, a dimension and a note included, is refused with -1 once the store is full.
  for (int kind : kinds) EXPECT_EQ(Add(kind), -1) << kind;
  EXPECT_EQ(w->ElementCount, ElementCapacity);
  // Each refusal shows one warning and beeps once, so eight refusals leave eight of each.
  ASSERT_EQ(dialog_seam::Shown().size(), std::size(kinds));
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("データ量が設定値を超えました"));
  EXPECT_EQ(dialog_seam::Shown()[0].caption, "_SystemMessage");
  EXPECT_EQ(dialog_seam::Shown()[0].icon, MsgIcon::Warning);
  EXPECT_EQ(dialog_seam::BeepCount(), int(std::size(kinds)));
  EXPECT_EQ(w->PoolTextCount, 0);  // the refused symbol added no name
}

// Too-small lines and radii, and arcs that are empty, reversed or longer than one turn, are
// refused with -1 and no message or beep; an arc from 5.5 to 6.5 passes 2π but spans only 1 and is
// kept.
TEST_F(ElementStoreTest, DegenerateFiguresAreRefusedSilently) {
  struct Case {
    const char* name;
    std::int32_t (*append)(TChildForm*);
    bool stored;
  };
  const Case cases[] = {
      {"line 0.00005", [](TChildForm* t) { return AppendLine(t, false, 0, 0, 0.00005, 0); }, false},
      {"line 0.0002", [](TChildForm* t) { return AppendLine(t, false, 0, 0, 0.0002, 0); }, true},
      {"circle r 0.00005", [](TChildForm* t) { return AppendCircle(t, false, 0, 0, 0.00005); }, false},
      {"circle r 0.0001", [](TChildForm* t) { return AppendCircle(t, false, 0, 0, 0.0001); }, true},
      {"arc start after end", [](TChildForm* t) { return AppendArc(t, false, 0, 0, 1, 5.5, 0.5); }, false},
      {"arc start equals end", [](TChildForm* t) { return AppendArc(t, false, 0, 0, 1, 1.0, 1.0); }, false},
      {"arc past a turn", [](TChildForm* t) { return AppendArc(t, false, 0, 0, 1, 0.0, 7.0); }, false},
      {"arc r 0.00005", [](TChildForm* t) { return AppendArc(t, false, 0, 0, 0.00005, 0, 1); }, false},
      {"arc 5.5 to 6.5", [](TChildForm* t) { return AppendArc(t, false, 0, 0, 1, 5.5, 6.5); }, true},
  };
  for (const Case& c : cases) {
    int before = w->ElementCount;
    std::int32_t index = c.append(w.get());
    EXPECT_EQ(index >= 0, c.stored) << c.name;
    EXPECT_EQ(w->ElementCount, before + (c.stored ? 1 : 0)) << c.name;
  }
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
  EXPECT_TRUE(dialog_seam::Shown().empty());
}

TEST_F(ElementStoreTest, FigureRecordsHoldTheirValues) {
  // A circle is stored with its centre in doubles 0 and 1, its radius in double 2 and a full turn,
  // 0 to 2π, in doubles 3 and 4.
  std::int32_t c = AppendCircle(w.get(), false, 1, 2, 3);
  const ElementData& cd = w->ElementRecords[c];
  EXPECT_EQ(cd.Double(0), 1);
  EXPECT_EQ(cd.Double(2), 3);
  EXPECT_EQ(cd.Double(3), 0.0);
  EXPECT_EQ(cd.Double(4), kTwoPi);

  // The stored angles may differ from the given ones but keep start ≤ end, the same span and the
  // same start modulo 2π; for -1.0 to 0.5 the span stays 1.5.
  const double arcs[][2] = {{4.0, 7.0}, {5.5, 6.5}, {-1.0, 0.5}};
  for (const auto& a : arcs) {
    std::int32_t i = AppendArc(w.get(), false, 0, 0, 1, a[0], a[1]);
    ASSERT_GE(i, 0);
    double s = w->ElementRecords[i].Double(3), e = w->ElementRecords[i].Double(4);
    EXPECT_LE(s, e);
    EXPECT_LE(e, s + kTwoPi);
    EXPECT_NEAR(e - s, a[1] - a[0], 1e-12);
    EXPECT_NEAR(std::remainder(s - a[0], kTwoPi), 0.0, 1e-12);
  }

  ElementData dim{};
  // Each slot gets a different pattern, from 0x01010101 for slot 0 up to 0x10101010 for slot 15,
  // so any moved or altered slot shows.
  for (int s = 0; s < 16; ++s) dim.SetInt(s, 0x01010101 * (s + 1));
  std::int32_t d = AppendDimension(w.get(), false, ekDimAuto, dim);
  EXPECT_EQ(w->ElementRecords[d], dim);  // all sixteen slots copied unchanged
}

TEST_F(ElementStoreTest, HeaderIsStampedFromPageAndCurrentAttributes) {
  // Line type 10 is binary 1010, so figures get 2; line width 1 makes every figure but a point
  // thick, and slant state 1 sets slant only on dimensions and text, which get line type 0.
  w->CurrentPage = 7;
  CurrentLineType = 10;  // only the low three bits are kept
  CurrentLineWidth = 1;
  TextSlantState = 1;
  struct Case {
    int kind;
    int pen;
    int lineType;
    bool thick;
    bool slant;
  };
  // Appends one element and checks every header field against the case; the count, continuation
  // and inside bits of a new element must be clear.
  auto run = [&](const Case& c) {
    std::int32_t i = Add(c.kind);
    ASSERT_GE(i, 0);
    const ElementHeader& h = w->ElementHeaders[i];
    EXPECT_EQ(h.Kind(), c.kind);
    EXPECT_EQ(h.Page(), 7) << c.kind;
    EXPECT_EQ(h.Pen(), c.pen) << c.kind;
    EXPECT_EQ(h.LineType(), c.lineType) << c.kind;
    EXPECT_EQ(h.Thick(), c.thick) << c.kind;
    EXPECT_EQ(h.Slant(), c.slant) << c.kind;
    EXPECT_EQ(h.bytes[3] & 0x7F, 0) << c.kind;  // count, continuation, inside
  };
  // Automatic pens by family.
  const Case automatic[] = {
      {ekPoint, 1, 2, false, false},   {ekLine, 1, 2, true, false},  {ekCircle, 1, 2, true, false},
      {ekArc, 1, 2, true, false},      {ekSymbol, 2, 2, true, false}, {ekEllipse, 1, 2, true, false},
      {ekDimLinear, 3, 0, false, true}, {ekNote, 12, 0, false, true}, {ekBalloon, 12, 0, false, true},
  };
  for (const Case& c : automatic) run(c);
  // A current pen of 5 replaces the automatic pen of every family.
  CurrentPen = 5;
  run({ekDimLinear, 5, 0, false, true});
  run({ekNote, 5, 0, false, true});
  run({ekLine, 5, 2, true, false});
  CurrentPen = 21;  // kept to four bits
  // 21 is binary 10101, so its low four bits give pen 5 again.
  run({ekPoint, 5, 2, false, false});
}

TEST_F(ElementStoreTest, StateBitsOfANewElement) {
  // Slots are not cleared at allocation: a new element must not inherit marks.
  for (int i = 0; i < 4; ++i) w->ElementStates[i] = 0xFFFF;
  // Figures clear the whole low state byte, and passing true for the displayed flag adds
  // esDisplayed.
  std::int32_t a = AppendLine(w.get(), false, 0, 0, 1, 1);
  std::int32_t b = AppendLine(w.get(), true, 0, 0, 1, 1);
  std::int32_t c = AppendNote(w.get(), false, ekNote, ElementData{});
  std::int32_t d = AppendNote(w.get(), true, ekNote, ElementData{});
  EXPECT_EQ(w->ElementStates[a] & 0xFF, 0u);
  EXPECT_EQ(w->ElementStates[b] & 0xFF, esDisplayed);
  // Dimensions and annotations clear only the trap, deleted and displayed bits.
  EXPECT_EQ(w->ElementStates[c] & 0xFF, 0xF8u);
  EXPECT_EQ(w->ElementStates[d] & 0xFF, 0xF8u | esDisplayed);
}

TEST_F(ElementStoreTest, SymbolNameGoesToThePoolEvenWhenThePoolIsFull) {
  // The symbol name is stored in the text pool and the record holds its index; double 3 holds the
  // last argument, 2.
  std::int32_t s = AppendSymbol(w.get(), false, "NUT.KVS", 1, 2, 0.5, 2);
  EXPECT_EQ(GetPoolText(w.get(), w->ElementRecords[s].Int(kSymbolNameSlot)), "NUT.KVS");
  EXPECT_EQ(w->ElementRecords[s].Double(3), 2.0);
  while (w->PoolTextCount < TextPoolCapacity - 1) AddPoolText(w.get(), "t");
  dialog_seam::Clear();
  // At 29 texts the pool is full, yet the symbol is still stored; its name slot becomes -1 and the
  // pool refusal beeps once.
  s = AppendSymbol(w.get(), false, "NUT.KVS", 1, 2, 0.5, 2);
  ASSERT_GE(s, 0);
  EXPECT_EQ(w->ElementRecords[s].Int(kSymbolNameSlot), -1);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
}

TEST_F(ElementStoreTest, TextPoolLimitsAndCuts) {
  // An empty text is refused without a beep, and index -1 or an index not in use reads back as an
  // empty string.
  EXPECT_EQ(AddPoolText(w.get(), ""), -1);
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
  EXPECT_EQ(GetPoolText(w.get(), -1), "");
  EXPECT_EQ(GetPoolText(w.get(), 5), "");  // not in use

  // 300 bytes are cut to 254; a double-byte character is never split.
  std::string longText(300, 'a');
  EXPECT_EQ(GetPoolText(w.get(), AddPoolText(w.get(), longText)), std::string(254, 'a'));
  // 253 bytes plus a two-byte character would end at byte 255, past the 254 limit, so the
  // character and everything after it are dropped, leaving 253 bytes.
  std::string straddling = std::string(253, 'b') + "\x82\xa0" + "c";
  EXPECT_EQ(GetPoolText(w.get(), AddPoolText(w.get(), straddling)), std::string(253, 'b'));

  // With a capacity of 30 at most 29 texts are stored.
  while (w->PoolTextCount < 29) ASSERT_GE(AddPoolText(w.get(), "x"), 0);
  // The 30th text is refused with a beep but, unlike a full element store, with no message.
  EXPECT_EQ(AddPoolText(w.get(), "30th"), -1);
  EXPECT_EQ(w->PoolTextCount, 29);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  EXPECT_TRUE(dialog_seam::Shown().empty());
}

TEST_F(ElementStoreTest, ChainEndFollowsContinuationBits) {
  for (int i = 0; i < 4; ++i) {
    ElementHeader& h = w->ElementHeaders[i];
    // Headers are written directly with a count of 8; records 0 and 1 continue, records 2 and 3 do
    // not.
    h = ElementHeader{{ekCurve, 0, 0, 0}};
    h.SetCount(8);
    h.SetContinuation(i < 2 ? 1 : 0);
  }
  w->ElementCount = 4;
  // From 0 the chain runs through the continuing records 0 and 1 to record 2, the first that does
  // not continue; from 3 the chain is just 3.
  EXPECT_EQ(ChainEnd(w.get(), 0), 2);
  EXPECT_EQ(ChainEnd(w.get(), 3), 3);
  w->ElementHeaders[3].SetContinuation(1);  // a last record that claims to continue
  // Even when the last stored element claims to continue, ChainEnd stops at ElementCount - 1.
  EXPECT_EQ(ChainEnd(w.get(), 3), 3);
}

}  // namespace
}  // namespace korvo
