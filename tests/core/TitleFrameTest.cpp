// The title frame file: what a page writes (and leaves out), reading it back,
// its placement on another page, names resolved only inside the title folder,
// the kept copy, and drawing it behind a window.

#include "core/model/TitleFrame.h"
#include "core/view/TitleFrameLayout.h"

#include "common/TestSupport.h"
#include "core/view/AnnotationPainters.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/view/RecordingCanvas.h"
#include "core/Settings.h"

#include <QDir>
#include <cstring>
#include <memory>
#include <string>

namespace korvo {
namespace {

class TitleFrameTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 40;
    TextPoolCapacity = 30;
    Scale = 1.0;
    CurrentPen = -1;
    CurrentLineWidth = 0;
    TitleFolder = Path("TITLE/");
    QDir().mkpath(QString::fromStdString(TitleFolder));
    ForgetTitleFrames();
    w = std::make_unique<TChildForm>();
  }
  void TearDown() override {
    w.reset();
    CurrentLineType = 0;
    CurrentLineWidth = 0;
    TitleFolder.clear();
    ForgetTitleFrames();
    ProgramFolderTest::TearDown();
  }

  std::int32_t Note(double x, double y, double angle, double size, const std::string& text, bool slant = false) {
    ElementData r{};
    r.SetFloat(0, float(x));
    r.SetFloat(1, float(y));
    r.SetFloat(2, float(angle));
    r.SetFloat(3, float(size));
    r.SetInt(4, text.empty() ? -1 : AddPoolText(w.get(), text));
    const std::int32_t i = AppendNote(w.get(), false, ekNote, r);
    w->ElementHeaders[i].SetSlant(slant);
    return i;
  }

  // A page with every kind of record the file knows or passes over.
  void DrawPage() {
    CurrentLineType = ltThick;
    AppendLine(w.get(), false, 0, 0, 100, 0);
    CurrentLineType = ltConstruction;
    AppendLine(w.get(), false, 0, 0, 0, 100);  // left out
    AppendCircle(w.get(), false, 5, 5, 1);     // left out
    CurrentLineType = ltDashed;
    CurrentLineWidth = 1;
    AppendArc(w.get(), false, 10, 20, 5, 0, kPi);
    CurrentLineWidth = 0;
    CurrentLineType = ltSolid;
    AppendCircle(w.get(), false, 50, 50, 10);
    AppendPoint(w.get(), false, 3, 4);  // a bare header
    Note(20, 10, 0.5, 5, "TITLE", true);
    Note(0, 0, 0, 5, "");  // no text, no length byte
    const std::int32_t deleted = AppendLine(w.get(), false, 1, 1, 2, 2);
    w->ElementStates[deleted] |= esDeleted;
    InitPage(w.get(), 1);
    AppendLine(w.get(), false, 0, 0, 1, 1);  // another page
    w->CurrentPage = 0;
  }

  std::unique_ptr<TChildForm> w;
};

TEST_F(TitleFrameTest, APageIsWrittenRecordByRecordAndReadBack) {
  DrawPage();
  const std::string bytes = EncodeTitleFrame(w.get());
  // Magic, thick line 36, arc 44, circle 44, point 4, note 24 + 1 + 6, note 24.
  ASSERT_EQ(bytes.size(), 11u + 36 + 44 + 44 + 4 + 31 + 24);
  EXPECT_EQ(bytes.substr(0, 11), std::string("KVTITLE V4\0", 11));
  EXPECT_EQ(std::memcmp(bytes.data() + 11, w->ElementHeaders[0].bytes, 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 15, w->ElementRecords[0].bytes, 32), 0);
  const std::size_t note = 11 + 36 + 44 + 44 + 4;
  EXPECT_EQ(bytes[note], char(ekNote));
  EXPECT_EQ(std::uint8_t(bytes[note + 24]), 6);  // length byte counts the NUL
  EXPECT_EQ(bytes.substr(note + 25, 6), std::string("TITLE\0", 6));
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\xFF\xFF\xFF\xFF", 4));  // index -1 ends it

  const std::optional<TitleFrame> frame = ParseTitleFrame(bytes);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->items.size(), 5u);  // the point is passed over
  EXPECT_EQ(frame->items[0].v[2], 100);
  EXPECT_EQ(frame->items[1].v[4], kPi);
  EXPECT_EQ(frame->items[3].text, "TITLE");
  EXPECT_FLOAT_EQ(frame->items[3].v[2], 0.5f);
  EXPECT_TRUE(frame->items[4].text.empty());

  EXPECT_FALSE(ParseTitleFrame("KVTITLE V3"));
  EXPECT_FALSE(ParseTitleFrame("KVTITLE"));
  // A body cut short ends the frame at the record before it.
  const std::optional<TitleFrame> cut = ParseTitleFrame(bytes.substr(0, 11 + 36 + 20));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->items.size(), 1u);
}

TEST_F(TitleFrameTest, LongNoteTextsFitTheLengthByte) {
  const std::int32_t i = Note(0, 0, 0, 5, std::string(200, 'a'));
  Note(0, 0, 0, 5, "x");
  std::string bytes = EncodeTitleFrame(w.get());
  EXPECT_EQ(std::uint8_t(bytes[11 + 24]), 201);
  std::optional<TitleFrame> frame = ParseTitleFrame(bytes);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->items.size(), 2u);
  EXPECT_EQ(frame->items[0].text, std::string(200, 'a'));
  EXPECT_EQ(frame->items[1].text, "x");

  // A text replaced in place beyond the stored limit is cut to 254 bytes.
  w->PoolTexts[w->ElementRecords[i].Int(4)] = std::string(300, 'b');
  bytes = EncodeTitleFrame(w.get());
  EXPECT_EQ(std::uint8_t(bytes[11 + 24]), 255);
  frame = ParseTitleFrame(bytes);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->items.size(), 2u);
  EXPECT_EQ(frame->items[0].text, std::string(254, 'b'));
}

TEST_F(TitleFrameTest, AFrameIsPlacedAtThePageOriginDividedByItsScale) {
  DrawPage();
  const std::optional<TitleFrame> frame = ParseTitleFrame(EncodeTitleFrame(w.get()));
  ASSERT_TRUE(frame);
  PageRecord page{};
  page.Paper = 99;  // no outline
  page.OriginX = 10;
  page.OriginY = 20;
  page.DrawScale = 2;
  page.DimScale = 3;
  RecordingCanvas canvas(3);
  LayoutTitleFrame(canvas, page, 3, &*frame);
  ASSERT_EQ(canvas.shapes.size(), 8u);
  const auto& s = canvas.shapes;
  // The thick line type is drawn solid and thick.
  EXPECT_EQ(s[0].kind, RecordedShape::Pen);
  EXPECT_EQ(s[0].v[0], ltSolid);
  EXPECT_EQ(s[0].v[1], 1);
  EXPECT_EQ(s[1].kind, RecordedShape::Segment);
  EXPECT_EQ(s[1].v[0], 10);
  EXPECT_EQ(s[1].v[2], 60);
  EXPECT_EQ(s[1].v[3], 20);
  EXPECT_EQ(s[2].v[0], ltDashed);  // its own pattern and thick bit
  EXPECT_EQ(s[2].v[1], 1);
  EXPECT_EQ(s[3].kind, RecordedShape::Arc);
  EXPECT_EQ(s[3].v[0], 15);
  EXPECT_EQ(s[3].v[1], 30);
  EXPECT_EQ(s[3].v[2], 2.5);
  EXPECT_EQ(s[3].v[4], kPi);  // angles stay
  EXPECT_EQ(s[5].kind, RecordedShape::Circle);
  EXPECT_EQ(s[5].v[2], 5);
  // The note: solid and thin, slanted, 5 / DrawScale high whatever the DimScale.
  EXPECT_EQ(s[6].v[0], ltSolid);
  EXPECT_EQ(s[6].v[1], 0);
  EXPECT_EQ(s[7].kind, RecordedShape::Text);
  EXPECT_EQ(s[7].v[0], 20);
  EXPECT_EQ(s[7].v[1], 25);
  EXPECT_NEAR(s[7].v[3], 2.5, 1e-12);
  EXPECT_TRUE(s[7].slant);
}

TEST_F(TitleFrameTest, NamesResolveOnlyInsideTheTitleFolderAndFramesAreKept) {
  DrawPage();
  ASSERT_TRUE(WriteTitleFrame(w.get(), Path("TITLE/Frame A3.WK4")));
  WriteFile("Outside.WK4", EncodeTitleFrame(w.get()));
  WriteFile("TITLE/Other.WK4", "not a frame");

  const std::shared_ptr<const TitleFrame> first = CachedTitleFrame("frame a3.wk4");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->items.size(), 5u);
  EXPECT_EQ(CachedTitleFrame(".\\FRAME A3.wk4"), first);  // kept, not read again
  EXPECT_FALSE(CachedTitleFrame("..\\Outside.WK4"));
  EXPECT_FALSE(CachedTitleFrame(Path("Outside.WK4")));
  EXPECT_FALSE(CachedTitleFrame("Other.WK4"));
  EXPECT_FALSE(CachedTitleFrame("Missing.WK4"));

  // A changed file is read again.
  AppendLine(w.get(), false, 0, 0, 7, 7);
  ASSERT_TRUE(WriteTitleFrame(w.get(), Path("TITLE/Frame A3.WK4")));
  const std::shared_ptr<const TitleFrame> second = CachedTitleFrame("Frame A3.WK4");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->items.size(), 6u);
  WriteFile("TITLE/Frame A3.WK4", std::string("KVTITLE V4\0", 11));
  const std::shared_ptr<const TitleFrame> third = CachedTitleFrame("Frame A3.WK4");
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->items.empty());
}

TEST_F(TitleFrameTest, TheWindowDrawsItsPageFrameInTheGivenColour) {
  Palette[pcScreen] = 0xFFFFFF;
  Palette[pcTitle] = 0x0000FF;
  w->resize(400, 300);
  w->FormResize();
  w->ClearBackBuffer();
  AppendLine(w.get(), false, -20, 0, 20, 0);
  ASSERT_TRUE(WriteTitleFrame(w.get(), Path("TITLE/F.WK4")));
  w->Pages[0].TitleIndex = AddPoolText(w.get(), "f.wk4");
  w->Pages[0].OriginX = -1000;  // outline far outside
  w->Pages[0].OriginY = -1000;
  w->Pages[0].DrawScale = 1;
  PaintTitleFrame(w.get(), pcTitle);
  w->DrawCanvas->End();
  // Placed at the origin (-1000, -1000) the frame line lies far outside.
  EXPECT_EQ(ToTColor(w->BackBuffer.pixel(200, 150)), 0xFFFFFFu);
  w->Pages[0].OriginX = 0;
  w->Pages[0].OriginY = 0;
  PaintTitleFrame(w.get(), pcTitle);
  w->DrawCanvas->End();
  EXPECT_EQ(ToTColor(w->BackBuffer.pixel(200, 150)), 0x0000FFu);
  EXPECT_EQ(ToTColor(w->BackBuffer.pixel(200 - 100, 150)), 0xFFFFFFu);  // beyond its left end
  Palette[pcScreen] = 0;
  Palette[pcTitle] = 0;
}

}  // namespace
}  // namespace korvo
