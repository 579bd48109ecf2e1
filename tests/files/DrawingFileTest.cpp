// The drawing file: golden bytes of the fixed part and the records, a drawing
// with every element kind on several pages saved and reopened field by field,
// the loader's rules (thick bit, revision-0 upgrade, arc angles, capacity), a
// failed open that leaves the open drawing alone, and a table of damaged files.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "files/DrawingFile.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvo {
namespace {

class DrawingFileTest : public test::ProgramFolderTest {
 protected:
  // Every capacity, scale, grid and pen setting is reset before each test, so a test that lowers
  // ElementCapacity or TextPoolCapacity does not affect the next one. The auto pens 1 to 4 are the
  // pens the revision-0 upgrade in LoaderRulesForThickBitsOldRevisionsAndArcs expects: line,
  // circle, point and ellipse get 1, symbol 2, dimension 3, note 4.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 200;
    TextPoolCapacity = 100;
    Scale = 1.0;
    Grid = 10.0;
    PaperSize = 3;
    test::SetDefaultAttributes();
    TextSlantState = 0;
    AutoPenLine = 1;
    AutoPenSymbol = 2;
    AutoPenDim = 3;
    AutoPenText = 4;
  }

  std::unique_ptr<TChildForm> NewWindow() { return test::NewPagedWindow(800, 600); }

  // Loads with a fresh record of boxes and beeps.
  bool Load(TChildForm* w, const std::string& path, bool caption = false) {
    // Clearing first means LastBox and BeepCount report only what this one load showed, not
    // earlier saves or loads in the same test.
    dialog_seam::Clear();
    return LoadDrawing(w, path, caption);
  }

  // Returns the text of the most recent box, or an empty string when no box was shown since the
  // last Clear.
  std::string LastBox() const {
    return dialog_seam::Shown().empty() ? std::string() : dialog_seam::Shown().back().text.toStdString();
  }

  static ElementData Slots(std::initializer_list<float> values) {
    ElementData d{};
    int s = 0;
    for (float v : values) d.SetFloat(s++, v);
    return d;
  }
};

// A drawing with every kind of element on three pages, texts of every length
// class, and deleted elements (with a text) in between.
void BuildFullDrawing(TChildForm* w) {
  w->Pages[0].TitleIndex = AddPoolText(w, "A3TITLE.WK4");
  w->Pages[0].NameIndex = AddPoolText(w, U8ToSjis("正面図"));
  // Pages 3 and 255 are put in use beside page 0, so the save must write more than the first page
  // record and keep each page's own fields.
  InitPage(w, 3);
  w->Pages[3].NameIndex = AddPoolText(w, U8ToSjis("側面図"));
  w->Pages[3].OriginX = -12.5;
  w->Pages[3].DimScale = 2.0;
  InitPage(w, 255);
  w->Pages[255].Paper = paA1;
  // A nonzero reserved byte checks that the page record's reserved bytes are carried through a
  // save and load, not rebuilt as zeros.
  w->Pages[255].Reserved[0] = 0x5A;
  // Page 255 is hidden here, but after a load only page 0 is shown (FullDrawingSurvivesSaveAndLoad
  // checks this), so this setting is not expected to survive.
  w->PageShown[255] = 0;
  w->CurrentPage = 0;

  for (int i = 0; i < 5; ++i) w->StoredViews[i] = {double(i), -double(i), 1.0 + i};
  std::memcpy(w->Info.Title, "PLATE", 5);
  std::memcpy(w->Info.Memo, "memo", 4);
  w->Info.CreateDate = 45000.5;
  w->Info.Reserved[10] = 7;

  CurrentLineType = 3;
  CurrentLineWidth = 1;
  AppendPoint(w, false, 1, 2);
  AppendLine(w, false, 0, 0, 100, 50);
  // This line is marked deleted below, so the saved file must leave it out and the reloaded store
  // has one element fewer than ElementCount here.
  std::int32_t gone = AppendLine(w, false, 5, 5, 6, 6);
  w->ElementStates[gone] |= esDeleted;
  AppendCircle(w, false, 10, 20, 30);
  AppendArc(w, false, 5, 5, 7, 1.0, 4.0);
  w->CurrentPage = 3;
  AppendSymbol(w, false, "SUB\\BOLT.KVS", 1, 2, 0.5, 2.0);
  AppendEllipse(w, false, {1, 2, 0.3, 40, 20, 0.5, 2.5});
  // The line width is set to zero before the curves and hatches, so their headers differ from the
  // earlier elements drawn with width 1.
  CurrentLineWidth = 0;
  // A 19-point curve: records of 8, 8 and 3 points.
  const int counts[] = {8, 8, 3};
  for (int r = 0; r < 3; ++r) {
    // Curve records are written straight into the store rather than through an Append helper,
    // because a chain of records with continuation flags is built by hand.
    std::int32_t i = w->ElementCount++;
    ElementHeader h{{ekCurve, 3, 0, 0}};
    h.SetPen(6);
    h.SetCount(counts[r]);
    // Continuation 1 on the first two records links all three into one 19-point curve; the last
    // record has 0 and closes the chain.
    h.SetContinuation(r < 2 ? 1 : 0);
    w->ElementHeaders[i] = h;
    ElementData d{};
    // Point x is r * 8 + p, so the points are numbered 0 to 18 across the three records (for
    // example, record 1, point 2 gives x = 10).
    for (int p = 0; p < counts[r]; ++p) d.SetCurvePoint(p, float(r * 8 + p), float(p) * 0.5f);
    w->ElementRecords[i] = d;
    w->ElementStates[i] = esDisplayed;
  }
  for (int r = 0; r < 2; ++r) {
    std::int32_t i = w->ElementCount++;
    ElementHeader h{{ekHatch, 3, 0, 0}};
    // Two hatch records: four segments in a record that continues, then one segment that ends the
    // chain.
    h.SetCount(r == 0 ? 4 : 1);
    h.SetContinuation(r == 0 ? 1 : 0);
    w->ElementHeaders[i] = h;
    ElementData d{};
    for (int s = 0; s < h.Count(); ++s) d.SetHatchSegment(s, float(s), 0, float(s), 10);
    w->ElementRecords[i] = d;
    w->ElementStates[i] = esDisplayed;
  }
  w->CurrentPage = 255;
  TextSlantState = 1;
  // Texts of 127 and 254 bytes reach the length classes that
  // RecordsCarryTheBodyByKindAndTheirTexts sizes as 1 + 128 and 1 + 255 bytes.
  std::string t127(127, 'x');
  std::string t254 = std::string(252, 'y') + U8ToSjis("φ");
  // For each dimension kind, sixteen float slots get distinct values, the value double is placed
  // where the kind has one, the first text slot gets a short text, the second the 127-byte text,
  // and any further text slots are set to -1.
  for (int kind = ekDimLinear; kind <= ekDimDatumY; ++kind) {
    ElementData d{};
    for (int s = 0; s < 16; ++s) d.SetFloat(s, float(kind) + s * 0.25f);
    if (DimValueOffset(kind) >= 0) d.SetDoubleAt(DimValueOffset(kind), 12.345 + kind);
    auto textSlots = TextSlots(kind);
    d.SetInt(textSlots[0], AddPoolText(w, kind == ekDimAngle ? t254 : "R" + std::to_string(kind)));
    for (std::size_t k = 1; k < textSlots.size(); ++k) d.SetInt(textSlots[k], k == 1 ? AddPoolText(w, t127) : -1);
    std::int32_t i = AppendDimension(w, false, kind, d);
    // These header bits are set on single kinds only. The reload compares whole headers byte for
    // byte, so they must come back unchanged.
    if (kind == ekDimAuto) w->ElementHeaders[i].SetLineType(adLeft);
    if (kind == ekDimRadius) w->ElementHeaders[i].SetInside(true);
  }
  w->CurrentPage = 0;
  // A deleted note that still points at a pool text: the save drops both the note and its text,
  // which is one of the two texts the pool count loses on reload.
  std::int32_t goneNote = AppendNote(w, false, ekNote, ElementData{});
  w->ElementRecords[goneNote].SetInt(4, AddPoolText(w, "lost text"));
  w->ElementStates[goneNote] |= esDeleted;
  for (int kind = ekNote; kind <= ekBalloon; ++kind) {
    ElementData d{};
    for (int s = 0; s < 8; ++s) d.SetFloat(s, float(kind) - s);
    for (int slot : TextSlots(kind)) d.SetInt(slot, AddPoolText(w, U8ToSjis("注記") + std::to_string(kind)));
    // Slot 6 already got a pool text from the loop above; overwriting it with -1 leaves that text
    // unreferenced. It is the second text the reload drops.
    if (kind == ekBalloon) d.SetInt(6, -1);
    AppendNote(w, false, kind, d);
  }
  TextSlantState = 0;
}

TEST_F(DrawingFileTest, EmptyDrawingIsTheFixedPartAndPageZero) {
  auto w = NewWindow();
  std::string path = Path("EMPTY.DG4");
  // An empty drawing gives the smallest file: the fixed part, four more bytes and one page record
  // for page 0.
  ASSERT_TRUE(SaveDrawing(w.get(), path));
  std::string f = ReadFile("EMPTY.DG4");
  ASSERT_EQ(f.size(), kDrawingFixedSize + 4 + kPageRecordSize);
  const auto* b = reinterpret_cast<const std::uint8_t*>(f.data());
  EXPECT_EQ(std::string(f.data(), 10), std::string("KVDRAW V4\0", 10));
  // The stored views start at byte 10, each 24 bytes (three doubles); the double at +16 in each is
  // 1.0 in a new window.
  for (int v = 0; v < 5; ++v)  // stored views (0, 0, 1.0)
    EXPECT_EQ(le::GetDouble(b + 10 + 24 * v + 16), 1.0);
  // The int32 at 130 + 1020 holds the value that the window reports as Info.FormatRevision; saving
  // writes 6 there.
  EXPECT_EQ(le::GetInt32(b + 130 + 1020), 6);
  EXPECT_EQ(w->Info.FormatRevision, 6);
  const std::vector<std::uint8_t> page0 = {0xFF, 0, 0, 0, paA3, orLandscape, 0, 0};
  // These eight bytes span the four after the fixed part (FF 00 00 00 here) and the first four of
  // page 0's record, which starts at 1158.
  EXPECT_EQ(std::vector<std::uint8_t>(b + 1154, b + 1162), page0);
  EXPECT_EQ(le::GetDouble(b + 1158 + 20), 1.0);        // DrawScale
  // A new page has no title or name text, so both indices are written as -1.
  EXPECT_EQ(le::GetInt32(b + 1158 + 36), -1);          // TitleIndex
  EXPECT_EQ(le::GetInt32(b + 1158 + 40), -1);          // NameIndex
}

TEST_F(DrawingFileTest, RecordsCarryTheBodyByKindAndTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(TChildForm*)> add;
    // Each case's expected file tail: the 4-byte header, the body for its kind, and, for each
    // text, one length byte plus the text with its terminating zero.
    std::size_t recordSize;  // header + body + texts
  };
  const Case cases[] = {
      {"point", [](TChildForm* w) { AppendPoint(w, false, 1, 2); }, 4 + 16},
      {"line", [](TChildForm* w) { AppendLine(w, false, 0, 0, 1, 1); }, 4 + 32},
      {"arc", [](TChildForm* w) { AppendArc(w, false, 0, 0, 1, 0, 1); }, 4 + 40},
      {"symbol", [](TChildForm* w) { AppendSymbol(w, false, "AB", 0, 0, 0, 1); }, 4 + 36 + 1 + 3},
      {"ellipse", [](TChildForm* w) { AppendEllipse(w, false, {0, 0, 0, 2, 1, 0, 1}); }, 4 + 56},
      {"note with a 127-byte text",
       [](TChildForm* w) {
         ElementData d{};
         d.SetInt(4, AddPoolText(w, std::string(127, 'n')));
         AppendNote(w, false, ekNote, d);
       },
       4 + 20 + 1 + 128},
      {"balloon with one text",
       [](TChildForm* w) {
         ElementData d{};
         d.SetInt(5, AddPoolText(w, std::string(254, 'b')));
         d.SetInt(6, -1);
         AppendNote(w, false, ekBalloon, d);
       },
       4 + 28 + 1 + 255},
      {"coordinate dimension without texts",
       [](TChildForm* w) {
         ElementData d{};
         d.SetInt(4, -1);
         d.SetInt(5, -1);
         AppendDimension(w, false, ekDimCoordinate, d);
       },
       4 + 24},
      {"arrow", [](TChildForm* w) { AppendNote(w, false, ekArrow2, ElementData{}); }, 4 + 32},
  };
  for (const Case& c : cases) {
    auto w = NewWindow();
    c.add(w.get());
    ASSERT_TRUE(SaveDrawing(w.get(), Path("ONE.DG4"))) << c.name;
    std::string f = ReadFile("ONE.DG4");
    // Each case's single element is the only record, so it starts right after page 0's record.
    std::size_t start = kDrawingFixedSize + 4 + kPageRecordSize;
    ASSERT_EQ(f.size(), start + c.recordSize) << c.name;
    EXPECT_EQ(std::memcmp(f.data() + start, w->ElementHeaders[0].bytes, 4), 0) << c.name;
    std::size_t body = std::size_t(DrawingBodySize(w->ElementHeaders[0].Kind()));
    EXPECT_EQ(std::memcmp(f.data() + start + 4, w->ElementRecords[0].bytes, body), 0) << c.name;
    // Only cases with a text have bytes past the body. The length byte equals the text bytes plus
    // its zero (128 for a 127-byte text, 255 for 254 bytes). The file ends with that zero because
    // the text is the last thing written.
    if (c.recordSize > 4 + body) {
      std::uint8_t len = std::uint8_t(f[start + 4 + body]);
      EXPECT_EQ(std::size_t(len), c.recordSize - 4 - body - 1) << c.name;
      EXPECT_EQ(f.back(), '\0') << c.name;
    }
  }
}

TEST_F(DrawingFileTest, FullDrawingSurvivesSaveAndLoad) {
  auto w = NewWindow();
  BuildFullDrawing(w.get());
  // The registered writer is called here through DrawingWriter, so the full round trip also covers
  // the backup path, not only SaveDrawing.
  RegisterDrawingFileWriter();
  std::string path = Path("FULL.DG4");
  ASSERT_TRUE(DrawingWriter(w.get(), path));

  auto r = NewWindow();
  // caption = true makes the load set the window title, which must become the file path.
  ASSERT_TRUE(Load(r.get(), path, true));
  EXPECT_TRUE(dialog_seam::Shown().empty());
  EXPECT_EQ(r->windowTitle().toStdString(), path);

  // Elements: the live ones in store order, deleted ones squeezed out.
  std::vector<std::int32_t> live;
  for (std::int32_t i = 0; i < w->ElementCount; ++i)
    if (!(w->ElementStates[i] & esDeleted)) live.push_back(i);
  ASSERT_EQ(r->ElementCount, std::int32_t(live.size()));
  for (std::size_t n = 0; n < live.size(); ++n) {
    const ElementHeader& h = w->ElementHeaders[live[n]];
    const ElementData& d = w->ElementRecords[live[n]];
    const ElementHeader& rh = r->ElementHeaders[n];
    const ElementData& rd = r->ElementRecords[n];
    int kind = h.Kind();
    // Headers, including pen, line type, count, continuation and the bits set in BuildFullDrawing,
    // must come back byte for byte.
    EXPECT_EQ(rh, h) << "header of kind " << kind;
    // Whatever state bits the source element had, each loaded element is just displayed.
    EXPECT_EQ(r->ElementStates[n], esDisplayed);
    auto textSlots = TextSlots(kind);
    for (int s = 0; s < DrawingBodySize(kind) / 4; ++s) {
      if (std::find(textSlots.begin(), textSlots.end(), s) != textSlots.end()) {
        // Text slots are compared by their text, not their index, because the load builds a new
        // pool and renumbers the texts; a -1 slot must stay -1.
        EXPECT_EQ(GetPoolText(r.get(), rd.Int(s)), GetPoolText(w.get(), d.Int(s))) << kind << " slot " << s;
        EXPECT_EQ(rd.Int(s) == -1, d.Int(s) == -1);
      } else {
        EXPECT_EQ(le::Get32(rd.bytes + 4 * s), le::Get32(d.bytes + 4 * s)) << kind << " slot " << s;
      }
    }
    // Bytes past the kind's body size are not in the file, so the loader must leave them zero.
    for (int b = DrawingBodySize(kind); b < 64; ++b) ASSERT_EQ(rd.bytes[b], 0) << kind;
  }
  // Texts no longer referred to (a deleted note's, a balloon's dropped second
  // text) are gone.
  EXPECT_EQ(r->PoolTextCount, w->PoolTextCount - 2);

  // Pages: the same pages in use, only page 0 shown, texts carried.
  for (int n = 0; n < kPageCount; ++n) {
    ASSERT_EQ(r->PageUsed[n], w->PageUsed[n]) << n;
    if (!w->PageUsed[n]) continue;
    std::uint8_t a[kPageRecordSize], b[kPageRecordSize];
    // The title and name indices are set to zero in both copies after their texts are compared, so
    // the encoded page records can be compared byte for byte despite renumbered pool indices.
    PageRecord pa = w->Pages[n], pb = r->Pages[n];
    EXPECT_EQ(GetPoolText(r.get(), pb.TitleIndex), GetPoolText(w.get(), pa.TitleIndex)) << n;
    EXPECT_EQ(GetPoolText(r.get(), pb.NameIndex), GetPoolText(w.get(), pa.NameIndex)) << n;
    pa.TitleIndex = pb.TitleIndex = pa.NameIndex = pb.NameIndex = 0;
    EncodePageRecord(pa, a);
    EncodePageRecord(pb, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << n;
    // After a load only page 0 is shown, whether or not a page was shown when the drawing was
    // saved.
    EXPECT_EQ(r->PageShown[n], n == 0 ? 1 : 0) << n;
  }
  EXPECT_EQ(GetPoolText(r.get(), r->Pages[0].NameIndex), U8ToSjis("正面図"));
  EXPECT_EQ(r->CurrentPage, 0);

  // The drawing info, including title, memo, date and reserved bytes, is compared as raw memory.
  EXPECT_EQ(std::memcmp(&r->Info, &w->Info, sizeof(DrawingInfo)), 0);
  EXPECT_EQ(r->Info.FormatRevision, 6);
  for (int v = 0; v < 5; ++v) {
    EXPECT_EQ(r->StoredViews[v].OffsetX, w->StoredViews[v].OffsetX);
    EXPECT_EQ(r->StoredViews[v].Scale, w->StoredViews[v].Scale);
  }
  // Saved again and reloaded, the drawing gives the same bytes once more.
  ASSERT_TRUE(SaveDrawing(r.get(), Path("AGAIN.DG4")));
  auto again = NewWindow();
  ASSERT_TRUE(Load(again.get(), Path("AGAIN.DG4")));
  // The first reload renumbers texts and drops deleted elements, so the file bytes can differ from
  // FULL.DG4. From the second save on, a load and a save must give identical bytes.
  ASSERT_TRUE(SaveDrawing(again.get(), Path("THIRD.DG4")));
  EXPECT_TRUE(ReadFile("AGAIN.DG4") == ReadFile("THIRD.DG4"));
}

TEST_F(DrawingFileTest, DrawingWithoutAWindowReadsAndWritesTheSameFile) {
  {
    auto w = NewWindow();
    BuildFullDrawing(w.get());
    ASSERT_TRUE(SaveDrawing(w.get(), Path("FULL.DG4")));
    auto r = NewWindow();
    ASSERT_TRUE(Load(r.get(), Path("FULL.DG4")));
    ASSERT_TRUE(SaveDrawing(r.get(), Path("BYWINDOW.DG4")));
  }
  // The windows above are destroyed when the block ends, so the reads and writes below run with no
  // window at all.
  ASSERT_EQ(TChildForm::WindowCount(), 0);

  TDrawing doc;
  // A bare document needs its store allocated and cleared before ReadDrawing can fill it.
  ASSERT_TRUE(doc.AllocateStore());
  doc.ClearDocument();
  dialog_seam::Clear();
  ASSERT_TRUE(ReadDrawing(&doc, Path("FULL.DG4")));
  EXPECT_TRUE(dialog_seam::Shown().empty());
  EXPECT_GT(doc.ElementCount, 0);
  EXPECT_EQ(GetPoolText(&doc, doc.Pages[0].NameIndex), U8ToSjis("正面図"));
  ASSERT_TRUE(WriteDrawingFile(&doc, Path("DOC.DG4")));
  // The document-level writer and the window save must produce the same bytes for the same loaded
  // drawing.
  EXPECT_TRUE(ReadFile("DOC.DG4") == ReadFile("BYWINDOW.DG4"));
  EXPECT_EQ(TChildForm::WindowCount(), 0);

  // A failed read leaves the drawing as it was.
  const std::int32_t count = doc.ElementCount;
  EXPECT_FALSE(ReadDrawing(&doc, Path("MISSING.DG4")));
  EXPECT_EQ(doc.ElementCount, count);
}

TEST_F(DrawingFileTest, LoaderRulesForThickBitsOldRevisionsAndArcs) {
  auto w = NewWindow();
  // Elements as an old file holds them: pen 0, thick lines as line type 5.
  struct Old {
    int kind;
    int pen;
    int lineType;
    int newPen;
    int newLineType;
    bool newThick;
  };
  const Old olds[] = {
      {ekLine, 0, 5, 1, 0, true},      {ekCircle, 0, 5, 1, 0, true},  {ekArc, 9, 5, 9, 0, true},
      {ekPoint, 0, 5, 1, 5, false},    {ekSymbol, 0, 0, 2, 0, false}, {ekEllipse, 0, 5, 1, 5, false},
      {ekDimLinear, 0, 0, 3, 0, false}, {ekNote, 0, 0, 4, 0, false},  {ekArrow, 7, 0, 7, 0, false},
  };
  for (const Old& o : olds) {
    std::int32_t i = w->ElementCount++;
    w->ElementHeaders[i] = ElementHeader{{std::uint8_t(o.kind), 0, 0, 0}};
    w->ElementHeaders[i].SetPen(o.pen);
    w->ElementHeaders[i].SetLineType(o.lineType);
    ElementData d{};
    // Circle and arc both get angle slots, but only the arc, element 2, has its angles checked
    // after the load.
    if (o.kind == ekArc || o.kind == ekCircle) {
      d.SetDouble(2, 1.0);
      d.SetDouble(3, 5.0);  // end below start: loaded into one turn
      d.SetDouble(4, 1.0);
    }
    if (o.kind == ekSymbol) d.SetInt(kSymbolNameSlot, -1);
    // Text slots 10 to 12 of the linear dimension are set to -1, so the record carries no texts.
    if (o.kind == ekDimLinear) d.SetInt(10, -1), d.SetInt(11, -1), d.SetInt(12, -1);
    if (o.kind == ekNote) d.SetInt(4, -1);
    w->ElementRecords[i] = d;
    w->ElementStates[i] = 0;
  }
  // The thick bit survives on a linear dimension only.
  for (int kind : {ekDimLinear, ekDimChamfer, ekBalloon}) {
    ElementData d{};
    for (int slot : TextSlots(kind)) d.SetInt(slot, -1);
    std::int32_t i = AppendDimension(w.get(), false, kind, d);
    w->ElementHeaders[i].SetThick(true);
    w->ElementHeaders[i].SetPen(5);
  }
  ASSERT_TRUE(SaveDrawing(w.get(), Path("OLD.DG4")));
  std::string bytes = ReadFile("OLD.DG4");
  std::string rev0 = bytes;
  // Only the revision field of a copy is set to 0; OLD.DG4 keeps the revision it was saved with,
  // for the comparison at the end.
  le::PutInt32(reinterpret_cast<std::uint8_t*>(rev0.data()) + 130 + 1020, 0);
  WriteFile("REV0.DG4", rev0);

  auto r = NewWindow();
  ASSERT_TRUE(Load(r.get(), Path("REV0.DG4")));
  for (std::size_t n = 0; n < std::size(olds); ++n) {
    const ElementHeader& h = r->ElementHeaders[n];
    EXPECT_EQ(h.Pen(), olds[n].newPen) << olds[n].kind;
    EXPECT_EQ(h.LineType(), olds[n].newLineType) << olds[n].kind;
    EXPECT_EQ(h.Thick(), olds[n].newThick) << olds[n].kind;
  }
  // The arc was saved with start 5 and end 1. The load moves the end by one turn, to 1 + 2π ≈
  // 7.283, which lies in [5, 5 + 2π] and is still congruent to 1.
  double start = r->ElementRecords[2].Double(3), end = r->ElementRecords[2].Double(4);
  EXPECT_LE(start, end);
  EXPECT_LE(end, start + kTwoPi);
  EXPECT_NEAR(std::remainder(end - 1.0, kTwoPi), 0.0, 1e-12);
  std::size_t base = std::size(olds);
  EXPECT_TRUE(r->ElementHeaders[base].Thick());       // kind 16 keeps it
  EXPECT_FALSE(r->ElementHeaders[base + 1].Thick());  // kind 17 loses it
  EXPECT_FALSE(r->ElementHeaders[base + 2].Thick());

  // Any other revision is taken unchanged.
  auto same = NewWindow();
  // The same elements under the saved revision get no upgrade: pen 0 and line type 5 are kept as
  // written.
  ASSERT_TRUE(Load(same.get(), Path("OLD.DG4")));
  EXPECT_EQ(same->ElementHeaders[0].Pen(), 0);
  EXPECT_EQ(same->ElementHeaders[0].LineType(), 5);
}

TEST_F(DrawingFileTest, CapacityStopsReadingOnlyWhenElementsAreLeftOut) {
  auto w = NewWindow();
  // Seven points against a capacity of five: the load still succeeds, stops after the fifth
  // element, and shows the capacity warning.
  for (int i = 0; i < 7; ++i) AppendPoint(w.get(), false, i, 0);
  ASSERT_TRUE(SaveDrawing(w.get(), Path("SEVEN.DG4")));
  ElementCapacity = 5;
  auto r = NewWindow();
  EXPECT_TRUE(Load(r.get(), Path("SEVEN.DG4")));
  EXPECT_EQ(r->ElementCount, 5);
  EXPECT_EQ(LastBox(), "図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります");

  // A capacity equal to the element count is not a cut: all seven are read and no box is shown.
  ElementCapacity = 7;
  auto exact = NewWindow();
  EXPECT_TRUE(Load(exact.get(), Path("SEVEN.DG4")));
  EXPECT_EQ(exact->ElementCount, 7);
  EXPECT_TRUE(dialog_seam::Shown().empty());

  // Cut inside a curve chain: the chain ends there, and the intact file is not
  // called damaged.
  ElementCapacity = 200;
  auto chain = NewWindow();
  AppendPoint(chain.get(), false, 1, 1);
  // A point followed by a three-record curve chain; with a capacity of 3, the read stops after the
  // second curve record, which was saved with continuation 1.
  for (int r = 0; r < 3; ++r) {
    std::int32_t i = chain->ElementCount++;
    ElementHeader h{{ekCurve, 0, 0, 0}};
    h.SetCount(8);
    h.SetContinuation(r < 2 ? 1 : 0);
    chain->ElementHeaders[i] = h;
    ElementData d{};
    for (int k = 0; k < 8; ++k) d.SetCurvePoint(k, float(r * 8 + k), 0);
    chain->ElementRecords[i] = d;
    chain->ElementStates[i] = esDisplayed;
  }
  ASSERT_TRUE(SaveDrawing(chain.get(), Path("CHAIN.DG4")));
  ElementCapacity = 3;
  auto cut = NewWindow();
  EXPECT_TRUE(Load(cut.get(), Path("CHAIN.DG4")));
  EXPECT_EQ(cut->ElementCount, 3);
  // The loader clears the continuation of the last kept record, so the truncated chain is closed
  // and not left waiting for a record that was never read.
  EXPECT_FALSE(cut->ElementHeaders[2].Continues());
  // Exactly one box, the capacity warning: a cut made by the capacity does not also report the
  // file as damaged.
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(LastBox(), "図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります");
}

// A file is read header first and then only as far as the store holds: a
// file of 100 GB (sparse) is refused at once where its header is no
// drawing's, and where it is one, read up to the capacity and no further.
TEST_F(DrawingFileTest, AHugeFileIsReadNoFurtherThanItsHeaderOrTheCapacity) {
  auto w = NewWindow();
  for (int i = 0; i < 3; ++i) AppendPoint(w.get(), false, i, 0);
  ASSERT_TRUE(SaveDrawing(w.get(), Path("THREE.DG4")));
  // 100 << 30 bytes is 100 GiB; truncate extends each file sparsely, so no disk space or read of
  // that size is needed unless the loader reads it all.
  const off_t huge = off_t(100) << 30;
  WriteFile("ZEROS.DG4", "");
  ASSERT_EQ(::truncate(Path("ZEROS.DG4").c_str(), huge), 0) << std::strerror(errno);
  WriteFile("TAIL.DG4", ReadFile("THREE.DG4"));
  ASSERT_EQ(::truncate(Path("TAIL.DG4").c_str(), huge), 0) << std::strerror(errno);

  auto r = NewWindow();
  // A file that is all zeros fails the header check right away, shows the wrong-format box and
  // leaves the window's store empty.
  EXPECT_FALSE(Load(r.get(), Path("ZEROS.DG4")));
  EXPECT_EQ(LastBox(), "ファイル形式が違います");
  EXPECT_EQ(r->ElementCount, 0);
  // The zeros after the drawing read as elements until the store is full.
  EXPECT_TRUE(Load(r.get(), Path("TAIL.DG4")));
  // After the three saved points, zero bytes keep reading as elements, and the read stops when the
  // store reaches ElementCapacity (200 from SetUp).
  EXPECT_EQ(r->ElementCount, ElementCapacity);
  EXPECT_EQ(LastBox(), "図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります");
}

// A read that runs out of memory (the address space bounded in a child
// process) is a failed read: the drawing is left empty, its memory given
// back, and the box says so in the program's words.
TEST_F(DrawingFileTest, AReadOutOfMemoryLeavesTheDrawingEmptyAndSaysSo) {
  // Both capacities are raised well above the 260,000 records, so the read fails because of memory
  // and not because of a capacity cut.
  ElementCapacity = 300000;
  TextPoolCapacity = 300000;
  auto w = NewWindow();
  const std::string name(250, 'N');
  ASSERT_GE(AppendSymbol(w.get(), false, name, 1.0, 2.0, 1.0, 0.0), 0);
  ASSERT_TRUE(SaveDrawing(w.get(), Path("ONE.DG4")));
  // The file's last record is the symbol with its name; 260,000 of them hold some 66 MB of texts.
  const std::string one = ReadFile("ONE.DG4");
  // One symbol record is the header, the 36-byte body, a length byte, the 250-byte name and its
  // zero: 4 + 36 + 1 + 250 + 1 = 292 bytes.
  const std::size_t record = 4 + std::size_t(DrawingBodySize(ekSymbol)) + 1 + name.size() + 1;
  std::string many = one;
  many.reserve(one.size() + 260000 * record);
  // The last record of ONE.DG4 is appended 259,999 times, giving 260,000 symbol records and about
  // 65.5 MB of name text (260,000 × 252).
  for (int i = 1; i < 260000; ++i) many.append(one, one.size() - record, record);
  WriteFile("MANY.DG4", many);
  // The big buffer is released before the fork, so the child's starting size, which sets its
  // memory limit, does not include it.
  many.clear();
  many.shrink_to_fit();

  auto r = NewWindow();
  dialog_seam::Clear();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Freed heap the read could reuse would hide the bound.
    ::malloc_trim(0);
    if (::mallinfo2().fordblks > (16u << 20)) ::_exit(10);
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    // The address-space limit is the child's current size, taken from the first field of
    // /proc/self/statm in pages times the page size, plus 4 MiB of headroom for the read.
    const rlimit limit{pages * rlim_t(::sysconf(_SC_PAGESIZE)) + (4u << 20), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(11);
    // The out parameter starts as Untouched; the read must report Emptied, meaning it cleared the
    // drawing rather than leaving a partial one.
    FailedRead failed = FailedRead::Untouched;
    // r was created before the fork, so the child reads into its own copy of the window; the
    // parent's window is not changed.
    const bool read = ReadDrawing(r.get(), Path("MANY.DG4"), &failed);
    if (read) ::_exit(12);
    if (failed != FailedRead::Emptied || r->ElementCount != 0 || r->PoolTextCount != 0) ::_exit(13);
    if (dialog_seam::Shown().size() != 1 || dialog_seam::Shown()[0].text != QString::fromUtf8(kNoMemoryText))
      ::_exit(14);
    ::_exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_TRUE(test::WaitForChild(pid, status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  // Each exit code names one failed expectation in the child, so the parent's failure message
  // shows which one it was.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: too much freed heap, 11: no limit, 12: read whole, 13: not emptied, 14: box";
}

// Arcs of more than one turn, or with the end below the start, are brought
// into one turn by the first load; after that a load and a save change nothing.
TEST_F(DrawingFileTest, ArcAnglesSettleAtTheFirstLoad) {
  // The cases cover a sweep of several turns, an end below the start, both angles negative, and an
  // arc already inside one turn. For example, {5, 1} must load with a sweep of 1 − 5 + 2π ≈ 2.283.
  const double angles[][2] = {{0, 20}, {0, 10}, {-1, -8}, {5, 1}, {1, 1 + 4 * kTwoPi}, {0.5, 2.5}};
  auto w = NewWindow();
  for (const auto& a : angles) {
    std::int32_t i = w->ElementCount++;
    w->ElementHeaders[i] = ElementHeader{{ekArc, 0, 0, 0}};
    ElementData d{};
    d.SetDouble(2, 3.0);
    d.SetDouble(3, a[0]);
    d.SetDouble(4, a[1]);
    w->ElementRecords[i] = d;
    w->ElementStates[i] = esDisplayed;
  }
  ASSERT_TRUE(SaveDrawing(w.get(), Path("ARCS0.DG4")));
  auto first = NewWindow();
  ASSERT_TRUE(Load(first.get(), Path("ARCS0.DG4")));
  for (std::size_t n = 0; n < std::size(angles); ++n) {
    const double start = first->ElementRecords[n].Double(3), end = first->ElementRecords[n].Double(4);
    EXPECT_LE(start, end) << n;
    EXPECT_LE(end - start, kTwoPi) << n;
    // The end must stay the same angle modulo 2π, and the sweep must keep its size modulo 2π; only
    // whole turns may be added or removed.
    EXPECT_NEAR(std::remainder(end - angles[n][1], kTwoPi), 0.0, 1e-9) << n;
    EXPECT_NEAR(std::remainder((end - start) - (angles[n][1] - angles[n][0]), kTwoPi), 0.0, 1e-9) << n;
  }
  ASSERT_TRUE(SaveDrawing(first.get(), Path("ARCS1.DG4")));
  auto second = NewWindow();
  ASSERT_TRUE(Load(second.get(), Path("ARCS1.DG4")));
  ASSERT_TRUE(SaveDrawing(second.get(), Path("ARCS2.DG4")));
  // Once settled by the first load, the angles pass through a second load and save unchanged, so
  // the two files match byte for byte.
  EXPECT_EQ(ReadFile("ARCS2.DG4"), ReadFile("ARCS1.DG4"));
}

// Paths that are no drawing file at all are refused like a missing file, at once.
TEST_F(DrawingFileTest, PathsThatAreNoFileAreRefused) {
  QDir().mkpath(QString::fromStdString(Path("FOLDER.DG4")));
  // A blocking open of a FIFO for reading waits for a writer that never comes, so this case would
  // hang unless the loader turns the path away first.
  ASSERT_EQ(::mkfifo(Path("PIPE.DG4").c_str(), 0600), 0);
  // A folder, a pipe and an endless device: each must give the cannot-open box and leave the
  // window's one point in place.
  for (const std::string& path : {Path("FOLDER.DG4"), Path("PIPE.DG4"), std::string("/dev/zero")}) {
    auto r = NewWindow();
    AppendPoint(r.get(), false, 1, 2);
    EXPECT_FALSE(Load(r.get(), path)) << path;
    EXPECT_EQ(LastBox(), path + " が開けません") << path;
    EXPECT_EQ(r->ElementCount, 1) << path;
  }
}

// Saving keeps the protection of the file it replaces, and writes through a
// symbolic link to the file it names.
TEST_F(DrawingFileTest, SavingKeepsTheFilesPermissionsAndLinks) {
  auto w = NewWindow();
  AppendPoint(w.get(), false, 1, 2);
  auto mode = [&](const std::string& relative) {
    struct stat st {};
    ::stat(Path(relative).c_str(), &st);
    return st.st_mode & 07777;
  };
  WriteFile("LOCKED.DG4", "old contents");
  // A read-only file makes the save fail with the EACCES text in the box, while the old contents
  // and the 0444 mode stay as they were.
  ASSERT_EQ(::chmod(Path("LOCKED.DG4").c_str(), 0444), 0);
  dialog_seam::Clear();
  EXPECT_FALSE(SaveDrawing(w.get(), Path("LOCKED.DG4")));
  EXPECT_EQ(LastBox(), "保存に失敗しました！\n(" + QString::fromLocal8Bit(std::strerror(EACCES)).toStdString() + ")");
  EXPECT_EQ(ReadFile("LOCKED.DG4"), "old contents");
  EXPECT_EQ(mode("LOCKED.DG4"), 0444u);

  WriteFile("PRIVATE.DG4", "old contents");
  ASSERT_EQ(::chmod(Path("PRIVATE.DG4").c_str(), 0600), 0);
  // A successful save over a 0600 file keeps 0600 rather than taking the default mode of a newly
  // created file.
  ASSERT_TRUE(SaveDrawing(w.get(), Path("PRIVATE.DG4")));
  EXPECT_EQ(mode("PRIVATE.DG4"), 0600u);
  EXPECT_EQ(ReadFile("PRIVATE.DG4").substr(0, 9), "KVDRAW V4");

  QDir().mkpath(QString::fromStdString(Path("REAL")));
  WriteFile("REAL/TARGET.DG4", "old contents");
  // The link target is relative, so it resolves against the link's own folder to REAL/TARGET.DG4.
  ASSERT_EQ(::symlink("REAL/TARGET.DG4", Path("LINK.DG4").c_str()), 0);
  ASSERT_TRUE(SaveDrawing(w.get(), Path("LINK.DG4")));
  EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("LINK.DG4"))).isSymLink());
  EXPECT_EQ(ReadFile("REAL/TARGET.DG4").substr(0, 9), "KVDRAW V4");
  // The save writes into the file the link names. The link itself stays a link, and REAL holds
  // only that one file, so no temporary file is left there.
  EXPECT_TRUE(QDir(QString::fromStdString(Path("REAL"))).entryList(QDir::Files).size() == 1);
}

TEST_F(DrawingFileTest, TextsLostToAFullPoolLeaveTheSlotEmpty) {
  auto w = NewWindow();
  // Six notes, each with its own text T0 to T5, saved while the pool has room for all of them.
  for (int i = 0; i < 6; ++i) {
    ElementData d{};
    d.SetInt(4, AddPoolText(w.get(), "T" + std::to_string(i)));
    AppendNote(w.get(), false, ekNote, d);
  }
  ASSERT_TRUE(SaveDrawing(w.get(), Path("TEXTS.DG4")));
  TextPoolCapacity = 5;  // four texts fit
  auto r = NewWindow();
  EXPECT_TRUE(Load(r.get(), Path("TEXTS.DG4")));
  EXPECT_EQ(r->ElementCount, 6);
  EXPECT_EQ(GetPoolText(r.get(), r->ElementRecords[3].Int(4)), "T3");
  // Notes whose text no longer fits in the pool are still loaded, with the text slot set to -1 and
  // one beep for each lost text.
  EXPECT_EQ(r->ElementRecords[4].Int(4), -1);
  EXPECT_EQ(r->ElementRecords[5].Int(4), -1);
  EXPECT_EQ(dialog_seam::BeepCount(), 2);
}

TEST_F(DrawingFileTest, FailedOpenLeavesTheOpenDrawingAsItWas) {
  auto w = NewWindow();
  BuildFullDrawing(w.get());
  ASSERT_TRUE(SaveDrawing(w.get(), Path("GOOD.DG4")));
  auto r = NewWindow();
  ASSERT_TRUE(Load(r.get(), Path("GOOD.DG4"), true));
  QString caption = r->windowTitle();
  std::int32_t count = r->ElementCount, texts = r->PoolTextCount;
  double scale = r->ViewScale;

  std::string good = ReadFile("GOOD.DG4");
  // Only the version in the header text differs from a good file, which is enough to give the
  // wrong-format box.
  WriteFile("WRONG.DG4", "KVDRAW V3" + good.substr(9));
  // 600 bytes end inside the fixed part: the header is right, so this is reported as a damaged
  // file, not as the wrong format.
  WriteFile("SHORT.DG4", good.substr(0, 600));
  WriteFile("TINY.DG4", "KVD");
  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"MISSING.DG4", Path("MISSING.DG4") + " が開けません"},
      {"WRONG.DG4", "ファイル形式が違います"},
      {"TINY.DG4", "ファイル形式が違います"},
      {"SHORT.DG4", Path("SHORT.DG4") + "\n図面ファイルが壊れています。読み込めません。"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(r.get(), Path(c.file), true)) << c.file;
    EXPECT_EQ(LastBox(), c.message);
    // Each failed open beeps exactly once, besides showing its box.
    EXPECT_EQ(dialog_seam::BeepCount(), 1) << c.file;
    EXPECT_EQ(r->ElementCount, count) << c.file;
    EXPECT_EQ(r->PoolTextCount, texts) << c.file;
    EXPECT_EQ(r->windowTitle(), caption) << c.file;
    EXPECT_EQ(r->ViewScale, scale) << c.file;
    // Page 255 is in use only in GOOD.DG4's drawing, so it still being in use shows the page table
    // was not cleared.
    EXPECT_TRUE(r->PageUsed[255]) << c.file;
  }
  auto reference = NewWindow();
  ASSERT_TRUE(Load(reference.get(), Path("GOOD.DG4")));
  ASSERT_TRUE(SaveDrawing(reference.get(), Path("REF.DG4")));
  // Comparing against a fresh load of GOOD.DG4 saved again shows the four failed opens changed
  // nothing that would reach the file.
  ASSERT_TRUE(SaveDrawing(r.get(), Path("STILL.DG4")));
  EXPECT_TRUE(ReadFile("STILL.DG4") == ReadFile("REF.DG4"));
}

TEST_F(DrawingFileTest, DamagedFilesKeepWhatWasReadIntact) {
  // point, note "ABC", a two-record curve; then the end of the file.
  auto w = NewWindow();
  AppendPoint(w.get(), false, 1, 2);
  ElementData note{};
  note.SetInt(4, AddPoolText(w.get(), "ABC"));
  AppendNote(w.get(), false, ekNote, note);
  for (int r = 0; r < 2; ++r) {
    std::int32_t i = w->ElementCount++;
    ElementHeader h{{ekCurve, 0, 0, 0}};
    h.SetCount(r == 0 ? 8 : 2);
    h.SetContinuation(r == 0 ? 1 : 0);
    w->ElementHeaders[i] = h;
    w->ElementRecords[i] = ElementData{};
    w->ElementStates[i] = 0;
  }
  ASSERT_TRUE(SaveDrawing(w.get(), Path("BASE.DG4")));
  const std::string base = ReadFile("BASE.DG4");
  // Byte offsets of each record in BASE.DG4: point (4 + 16), note (4 + 20), the note's text (1 +
  // "ABC" + 0), then two curve records of 4 + 64 each.
  const std::size_t pointAt = kDrawingFixedSize + 4 + kPageRecordSize;
  const std::size_t noteAt = pointAt + 4 + 16;
  const std::size_t noteTextAt = noteAt + 4 + 20;
  const std::size_t curveAt = noteTextAt + 1 + 4;
  const std::size_t curve2At = curveAt + 4 + 64;
  ASSERT_EQ(base.size(), curve2At + 4 + 64);

  // Returns a copy of the base file with the given bytes written over it, starting at the given
  // offset.
  auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::string s = base;
    std::size_t k = at;
    for (std::uint8_t b : bytes) s[k++] = char(b);
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::int32_t elements;   // kept
    int lastKind;            // kind of the last kept element
    bool lastContinues;
    int beeps;               // besides the warning's own
  };
  const Case cases[] = {
      {"a header cut short", base + "\x01\x00", 4, ekCurve, false, 0},
      {"a body cut short", base.substr(0, curve2At + 4 + 30), 3, ekCurve, false, 0},
      {"a text running past the end", with(noteTextAt, {200}).substr(0, curveAt + 10), 1, ekPoint, false, 0},
      {"a text length cut off", base.substr(0, noteTextAt), 1, ekPoint, false, 0},
      {"a page record cut short", base.substr(0, pointAt - 10), 0, -1, false, 0},
      {"an unknown kind", base + std::string("\x63\x00\x00\x00", 4), 5, 0x63, false, 1},
      {"a curve without its end", base.substr(0, curve2At), 3, ekCurve, false, 0},
      {"a curve record of no points", with(curve2At + 3, {0x00}), 3, ekCurve, false, 0},
      {"a curve record of twelve points", with(curveAt + 3, {0x1C}), 3, ekCurve, false, 0},
  };
  for (const Case& c : cases) {
    WriteFile("DAMAGED.DG4", c.bytes);
    auto r = NewWindow();
    EXPECT_TRUE(Load(r.get(), Path("DAMAGED.DG4"))) << c.name;
    EXPECT_EQ(LastBox(), Path("DAMAGED.DG4") + "\n図面ファイルが壊れています。壊れた部分は読み込んでいません。")
        << c.name;
    EXPECT_EQ(dialog_seam::BeepCount(), 1 + c.beeps) << c.name;
    ASSERT_EQ(r->ElementCount, c.elements) << c.name;
    if (c.elements > 0) {
      const ElementHeader& last = r->ElementHeaders[c.elements - 1];
      EXPECT_EQ(last.Kind(), c.lastKind) << c.name;
      EXPECT_EQ(last.Continues(), c.lastContinues) << c.name;
      // Slot 0 of the first record is the point's x, 1.0, so whatever is kept starts with the
      // intact point.
      EXPECT_EQ(r->ElementRecords[0].Double(0), 1.0) << c.name;
    }
    if (c.elements >= 2) {
      EXPECT_EQ(GetPoolText(r.get(), r->ElementRecords[1].Int(4)), "ABC") << c.name;
    } else {
      // When the note is not kept, its text must not be left behind in the pool either.
      EXPECT_EQ(r->PoolTextCount, 0) << c.name;
    }
  }
}

TEST_F(DrawingFileTest, FailedSaveSaysSoAndWritesNothing) {
  auto w = NewWindow();
  AppendPoint(w.get(), false, 1, 2);
  dialog_seam::Clear();
  // Saving into a folder that does not exist fails with the ENOENT text, and the save does not
  // create the folder.
  EXPECT_FALSE(SaveDrawing(w.get(), Path("NOFOLDER/X.DG4")));
  EXPECT_EQ(LastBox(), "保存に失敗しました！\n(" + QString::fromLocal8Bit(std::strerror(ENOENT)).toStdString() + ")");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("NOFOLDER"))));
  // A folder in the way of the file: it is not replaced.
  QDir().mkpath(QString::fromStdString(Path("DIR.DG4")));
  WriteFile("DIR.DG4/keep.txt", "keep");
  dialog_seam::Clear();
  EXPECT_FALSE(SaveDrawing(w.get(), Path("DIR.DG4")));
  EXPECT_EQ(LastBox(), "保存に失敗しました！\n" + Path("DIR.DG4") + " は通常のファイルではありません。");
  EXPECT_EQ(ReadFile("DIR.DG4/keep.txt"), "keep");
  // The test folder holds no plain file after the failed save, so the failed write left no
  // temporary file beside the folder.
  EXPECT_EQ(QDir(QString::fromStdString(Path(""))).entryList(QDir::Files).size(), 0);  // no temporary left
}

}  // namespace
}  // namespace korvo

namespace korvo {
namespace {

// The automatic backup goes through the registered writer, in the middle of
// mouse input: a failure must reach the status bar only, never a box.
TEST_F(DrawingFileTest, RegisteredBackupWriterShowsNoBox) {
  // DrawingWriter is a global that other tests also use, so it is saved here and restored at the
  // end.
  DrawingFileWriter saved = DrawingWriter;
  RegisterDrawingFileWriter();
  auto w = NewWindow();
  AppendPoint(w.get(), false, 1, 2);
  QDir().mkpath(QString::fromStdString(Path("DIR.DG4")));
  dialog_seam::Clear();
  // Through the registered writer, a save that fails because of a folder in the way returns false,
  // and the test below checks it shows no box.
  EXPECT_FALSE(DrawingWriter(w.get(), Path("DIR.DG4")));
  EXPECT_TRUE(DrawingWriter(w.get(), Path("B.DG4")));
  EXPECT_TRUE(dialog_seam::Shown().empty());
  auto copy = NewWindow();
  // The file written by the backup path loads like any saved drawing, with its one point.
  EXPECT_TRUE(Load(copy.get(), Path("B.DG4")));
  EXPECT_EQ(copy->ElementCount, 1);
  DrawingWriter = saved;
}

}  // namespace
}  // namespace korvo
