// The previews: the viewer's drawing-file reader (pages, attributes,
// dimensions, notes, the title frame of the first page, damage), its
// symbol-file reader for both layouts, the full-width texts, angles of damaged
// files in every file kind previewed, and the open dialogs with a drawing or a
// text preview under the offscreen platform.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "files/DrawingFile.h"
#include "files/viewer/CADDialog.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/KvDialog.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <tuple>

namespace korvo {
namespace {

class PreviewTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // The capacities are set before the store is allocated below; 200 elements and 100 pool texts
    // are enough for the few figures each test appends.
    ElementCapacity = 200;
    TextPoolCapacity = 100;
    test::SetDefaultAttributes();
    // Title frames are looked up in this folder, so it must exist before a test writes a frame
    // into it with WriteTitleFrame.
    TitleFolder = Path("TITLE/");
    QDir().mkpath(QString::fromStdString(TitleFolder));
    drawing.AllocateStore();
    drawing.ClearDocument();
  }
  void TearDown() override {
    // TitleFolder outlives the fixture; emptying it before the base teardown keeps this test's
    // folder path from reaching tests that run later.
    TitleFolder.clear();
    ProgramFolderTest::TearDown();
  }

  // Marks page n as used and gives it a pooled name; the panel reports that name as the layer of
  // the page's figures, as the first test checks with "FRONT" and "SIDE".
  void NamePage(int n, const std::string& name) {
    drawing.PageUsed[n] = 1;
    drawing.Pages[n].NameIndex = AddPoolText(&drawing, name);
  }
  // Builds a record whose first slots hold the given floats in order and whose remaining slots up
  // to 16 hold -1. A text slot, when given, is set last to the pool index of the text, so it
  // overrides whatever stood there. For example, Slots({0, 0, 0, 3.5f}, 4, "TEXT") gives a size of
  // 3.5 in slot 3, the index of "TEXT" in slot 4, and -1 in slots 5 to 15. No more than 16 values
  // may be given.
  ElementData Slots(std::initializer_list<float> values, int textSlot = -1, const std::string& text = "") {
    ElementData d{};
    int i = 0;
    for (float v : values) d.SetFloat(i++, v);
    for (int s = i; s < 16; ++s) d.SetInt(s, -1);
    if (textSlot >= 0) d.SetInt(textSlot, AddPoolText(&drawing, text));
    return d;
  }
  // Every call overwrites the same DRAW/T.DG4. A failed write is only a non-fatal expectation, so
  // the path is returned either way.
  std::string Save() {
    std::string path = Path("DRAW/T.DG4");
    QDir().mkpath(QString::fromStdString(Path("DRAW")));
    EXPECT_TRUE(WriteDrawingFile(&drawing, path));
    return path;
  }
  int CountKind(int kind) const {
    int n = 0;
    for (int i = 0; i < panel.RecordLength(); ++i) n += panel.Entity(i).Kind == kind;
    return n;
  }

  TDrawing drawing;
  TCADPanel panel;
};

// ReadDG4 with true reads the first page's figures only, and with false reads every used page; the
// second read below checks the difference.
TEST_F(PreviewTest, DrawingPagesAttributesAndDimensions) {
  NamePage(0, "FRONT");
  NamePage(3, "SIDE");
  drawing.Pages[0].DimScale = 2.0;
  // The panel shows pen n as colour n + 1, line type 1 as style 2, and line width w as width w +
  // 1, as the expectations on the line and circle show.
  CurrentPen = 2;
  CurrentLineType = 1;  // dashed: shown dotted
  drawing.CurrentPage = 0;
  AppendLine(&drawing, false, 0, 0, 10, 0);
  CurrentLineWidth = 1;
  CurrentLineType = 3;
  AppendCircle(&drawing, false, 0, 0, 5);
  CurrentLineWidth = 0;
  CurrentLineType = 0;
  AppendEllipse(&drawing, false, {0, 0, 0, 5, 3, 0, kTwoPi});
  // The last float, 1 here, gives the direction that ReadDim returns as pi/2; -1 gives 3pi/2, as
  // the next test checks.
  AppendDimension(&drawing, false, ekDimLinear, Slots({5, 10, 0, 0, 10, 0, 0, 1}, 10, "10"));
  // Size 3.5 in slot 3 reads back as a height of 7 under the page's DimScale of 2. The half-width
  // "ｱｲ12" reads back in full width.
  AppendNote(&drawing, false, ekNote, Slots({0, 0, 0, 3.5f}, 4, U8ToSjis("ｱｲ12")));
  AppendNote(&drawing, false, ekLeaderNote, Slots({0, 0, 5, 5}, 4, U8ToSjis("ｱｲ")));
  drawing.CurrentPage = 3;
  AppendLine(&drawing, false, 0, 0, 20, 0);
  AppendDimension(&drawing, false, ekDimLinear, Slots({5, 10, 0, 0, 10, 0, 0, -1}, 10, "10"));
  const std::string path = Save();

  ASSERT_EQ(panel.ReadDG4(path, true), "");
  EXPECT_EQ(CountKind(etLine), 1);  // the page 3 line is left out
  EXPECT_EQ(CountKind(etDim), 1);
  // Records follow the order of appending on page 0: the line is 0, the circle 1, the ellipse 2,
  // the dimension 3, the note 4 and the leader 5. The indices used by ReadDim, ReadText and
  // ReadTxArrow rely on this order.
  const TDrawBase& line = panel.Entity(0);
  EXPECT_EQ(line.Color, 3);  // pen 2 + 1
  EXPECT_EQ(line.Style, 2);
  EXPECT_EQ(line.Width, 1);
  EXPECT_EQ(panel.QueryLayer(line.Layer), "FRONT");
  EXPECT_EQ(panel.Entity(1).Style, 3);
  EXPECT_EQ(panel.Entity(1).Width, 2);
  EXPECT_EQ(panel.Entity(2).Kind, etElps);
  EXPECT_EQ(panel.Entity(2).Color, 0);  // ellipses show black
  double v[7];
  std::uint8_t a1, a2;
  std::string text;
  ASSERT_TRUE(panel.ReadDim(3, v[0], v[1], v[2], v[3], v[4], v[5], v[6], a1, a2, text));
  EXPECT_NEAR(v[6], kPi / 2, 1e-6);
  EXPECT_EQ(a1, 9);
  EXPECT_EQ(text, U8ToSjis("１０"));
  double x, y, angle, height;
  ASSERT_TRUE(panel.ReadText(4, x, y, angle, height, text));
  EXPECT_NEAR(height, 7.0, 1e-6);  // size times the first page's dimension scale
  EXPECT_EQ(text, U8ToSjis("アイ１２"));
  ASSERT_TRUE(panel.ReadTxArrow(5, x, y, v[0], v[1], a1, text));
  EXPECT_EQ(text, U8ToSjis("ｱｲ"));  // leaders keep their half-width characters

  // Clear first; otherwise the second read's records would follow those of the first and the
  // counts would double.
  panel.Clear();
  ASSERT_EQ(panel.ReadDG4(path, false), "");
  EXPECT_EQ(CountKind(etLine), 2);
  EXPECT_EQ(CountKind(etDim), 1);  // dimensions only ever from page 0
  // Page 3 is appended after page 0, so the last record is the page-3 line, named by its page.
  EXPECT_EQ(panel.QueryLayer(panel.Entity(panel.RecordLength() - 1).Layer), "SIDE");
}

TEST_F(PreviewTest, DimensionDirectionBelowTheAxis) {
  AppendDimension(&drawing, false, ekDimLinear, Slots({5, 10, 0, 0, 10, 0, 0, -1}, 10, "10"));
  ASSERT_EQ(panel.ReadDG4(Save(), true), "");
  ASSERT_EQ(panel.RecordLength(), 1);
  // V[0] of the dimension record holds the direction that ReadDim gives as its seventh value.
  EXPECT_NEAR(panel.Entity(0).V[0], 3 * kPi / 2, 1e-6);
}

TEST_F(PreviewTest, TitleFrameOfTheFirstPageFromTheTitleFolder) {
  // The frame: one line, saved from a drawing of its own.
  TDrawing frame;
  frame.AllocateStore();
  frame.ClearDocument();
  AppendLine(&frame, false, 0, 0, 100, 0);
  // The frame is written from a drawing of its own; the page refers to it only by the pooled file
  // name "A4.WK4".
  ASSERT_TRUE(WriteTitleFrame(&frame, TitleFolder + "A4.WK4"));
  drawing.Pages[0].TitleIndex = AddPoolText(&drawing, "A4.WK4");
  drawing.Pages[0].OriginX = 10;
  drawing.Pages[0].DrawScale = 2.0;
  ASSERT_EQ(panel.ReadDG4(Save(), true), "");
  ASSERT_EQ(panel.RecordLength(), 1);
  double x1, y1, x2, y2;
  panel.ReadLine(0, x1, y1, x2, y2);
  EXPECT_EQ(x1, 10);
  // The frame is placed at the page's scale and origin: the end at 100 becomes 100 / 2 + 10 = 60,
  // and the start at 0 becomes 10.
  EXPECT_EQ(x2, 60);
  // Frame lines show in colour 128, whatever the pen they were drawn with.
  EXPECT_EQ(panel.Entity(0).Color, 128);
}

TEST_F(PreviewTest, DamagedAndForeignDrawingFiles) {
  AppendLine(&drawing, false, 0, 0, 10, 0);
  AppendNote(&drawing, false, ekNote, Slots({0, 0, 0, 3.5f}, 4, "TEXT"));
  const std::string path = Save();
  std::string bytes = ReadFile("DRAW/T.DG4");

  // Read all the same without the magic.
  std::string foreign = bytes;
  // Only the first nine bytes are overwritten, so the lengths and records after them are as
  // written, and both figures still read.
  std::memcpy(foreign.data(), "XXXXXXXXX", 9);
  WriteFile("DRAW/F.DG4", foreign);
  EXPECT_EQ(panel.ReadDG4(Path("DRAW/F.DG4"), true), "");
  EXPECT_EQ(panel.RecordLength(), 2);

  // A text cut by the end of the file: an error naming what was taken.
  panel.Clear();
  // Dropping the last three bytes cuts the note's text. The read keeps the line before it, one
  // record, and its error names that count.
  WriteFile("DRAW/C.DG4", bytes.substr(0, bytes.size() - 3));
  EXPECT_EQ(panel.ReadDG4(Path("DRAW/C.DG4"), true), "DG4 Read Error Line is : 1");
  EXPECT_EQ(panel.RecordLength(), 1);

  // An unknown kind ends the read quietly; a missing file reads nothing.
  panel.Clear();
  // Four bytes of kind 0x63 are put in front of the first record, right after the fixed part; no
  // figure is read past them and no error is given.
  std::string unknown = bytes.substr(0, kDrawingFixedSize) + std::string("\x63\0\0\0", 4) + bytes.substr(kDrawingFixedSize);
  WriteFile("DRAW/U.DG4", unknown);
  EXPECT_EQ(panel.ReadDG4(Path("DRAW/U.DG4"), true), "");
  EXPECT_EQ(panel.RecordLength(), 0);
  EXPECT_EQ(panel.ReadDG4(Path("DRAW/NONE.DG4"), true), "");
}

TEST_F(PreviewTest, SymbolFilesOfBothLayouts) {
  // The fifth part, of kind 5, is not shown, which leaves four records. Line styles 1 and 2 swap
  // places on display, while style 3 is kept.
  std::vector<SymbolPart> parts = {{spLine, 1, 0, {0, 0, 10, 0, 0}, 0},
                                   {spLine, 2, 0, {0, 0, 0, 10, 0}, 0},
                                   {spCircle, 3, 0, {0, 0, 5, 0, kTwoPi}, 0},
                                   {spArc, 0, 0, {0, 0, 5, 0, 1}, 0},
                                   {5, 0, 0, {}, 0}};
  WriteFile("SYMBOL/A.KVS", EncodeSymbolFile(parts));
  EXPECT_EQ(panel.ReadKVS(Path("SYMBOL/A.KVS")), "");
  ASSERT_EQ(panel.RecordLength(), 4);
  EXPECT_EQ(panel.Entity(0).Style, 2);  // dashed shows dotted
  EXPECT_EQ(panel.Entity(1).Style, 1);  // dotted shows dashed
  EXPECT_EQ(panel.Entity(2).Style, 3);
  EXPECT_EQ(panel.Entity(0).Color, 0);
  EXPECT_EQ(panel.Entity(0).Width, 1);

  // The second layout is a 12-byte header, including its NUL, followed by 44-byte records: the
  // kind in byte 0, the style in byte 1, and five little-endian doubles from byte 4 onward (4 + 5
  // * 8 = 44).
  std::string v2("KVSYMBOL V2\0", 12);
  auto record = [](int kind, int style, std::initializer_list<double> d) {
    std::string r(44, '\0');
    r[0] = char(kind);
    r[1] = char(style);
    int i = 0;
    for (double x : d) le::PutDouble(reinterpret_cast<std::uint8_t*>(r.data()) + 4 + 8 * i++, x);
    return r;
  };
  // The record of kind 7 is not shown, which leaves two records. Style 4 is kept, and style 9
  // reads back as 0.
  v2 += record(1, 4, {0, 0, 1, 1, 0}) + record(2, 9, {0, 0, 3, 0, 0}) + record(7, 1, {0, 0, 1, 1, 0});
  WriteFile("SYMBOL/B.KVS", v2);
  panel.Clear();
  EXPECT_EQ(panel.ReadKVS(Path("SYMBOL/B.KVS")), "");
  ASSERT_EQ(panel.RecordLength(), 2);
  EXPECT_EQ(panel.Entity(0).Style, 4);
  EXPECT_EQ(panel.Entity(1).Style, 0);

  // A V3 header reads no records and gives no error, just as a missing file does below.
  WriteFile("SYMBOL/C.KVS", std::string("KVSYMBOL V3\0", 12) + record(1, 0, {0, 0, 1, 1, 0}));
  panel.Clear();
  EXPECT_EQ(panel.ReadKVS(Path("SYMBOL/C.KVS")), "");
  EXPECT_EQ(panel.RecordLength(), 0);
  EXPECT_EQ(panel.ReadKVS(Path("SYMBOL/NONE.KVS")), "");
}

// Angles of damaged files, too large for a step to change them or no numbers
// at all, in each file kind the previews read: the preview fits and paints at
// once. An arc starting past the first turn fits as it does one turn down.
TEST_F(PreviewTest, HugeAndBrokenAnglesPreviewAtOnce) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The angle is written as group 50 as given, so text such as "1e308" reaches the reader
  // untouched.
  auto dxfText = [&](const std::string& name, const std::string& angle) {
    WriteFile(name, "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n3.5\n50\n" + angle +
                        "\n1\nAB\n0\nENDSEC\n0\nEOF\n");
    return Path(name);
  };
  auto dxfArc = [&](const std::string& name, const std::string& start, const std::string& end) {
    WriteFile(name, "0\nSECTION\n2\nENTITIES\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n10\n50\n" + start + "\n51\n" +
                        end + "\n0\nENDSEC\n0\nEOF\n");
    return Path(name);
  };
  // A drawing of one element whose angles are then set as a damaged file holds them.
  auto dg4 = [&](const std::string& name, const std::function<void()>& fill) {
    drawing.ClearDocument();
    fill();
    QDir().mkpath(QString::fromStdString(Path("DRAW")));
    EXPECT_TRUE(WriteDrawingFile(&drawing, Path(name)));
    return Path(name);
  };
  auto arc = [&](const std::string& name, double start, double end) {
    return dg4(name, [&] {
      const std::int32_t i = AppendArc(&drawing, false, 0, 0, 10, 0, 1);
      // Slots 3 and 4 are overwritten after AppendArc, so the file holds start and end angles that
      // the append itself was not given.
      drawing.ElementRecords[i].SetDouble(3, start);
      drawing.ElementRecords[i].SetDouble(4, end);
    });
  };
  auto ellipse = [&](const std::string& name, double start, double end) {
    return dg4(name, [&] { AppendEllipse(&drawing, false, {0, 0, 0.5, 10, 5, start, end}); });
  };
  auto angle = [&](const std::string& name, float start, float end) {
    return dg4(name, [&] { AppendDimension(&drawing, false, ekDimAngle, Slots({10, 0, 0, 0, start, end, 8, 12}, 10, "45")); });
  };
  auto symbol = [&](const std::string& name, double start, double end) {
    WriteFile(name, EncodeSymbolFile({{spArc, 0, 0, {0, 0, 10, start, end}, 0}}));
    return Path(name);
  };
  const struct {
    const char* what;
    std::string path;
    // An aggregate member left unset takes this default, so only the NaN arcs, ellipses and symbol
    // arc give 0. The angle dimension from NaN still lands one record.
    int entities = 1;  // what the store takes: arcs and ellipses with angles that are no numbers it drops
  } cases[] = {
      {"DXF arc ending at 1e15 degrees", dxfArc("DXF/END.dxf", "0", "1e15")},
      {"DXF arc starting at -1e20 degrees", dxfArc("DXF/START.dxf", "-1e20", "10")},
      {"arc from -inf", arc("DRAW/A1.DG4", -inf, 0)},
      {"arc to inf", arc("DRAW/A2.DG4", 0, inf)},
      {"arc to 1e13 rad", arc("DRAW/A3.DG4", 0, 1e13)},
      {"arc at 1e5 rad", arc("DRAW/A4.DG4", 1e5, 1e5 + 0.5)},
      {"ellipse from -inf", ellipse("DRAW/E1.DG4", -inf, 0)},
      {"ellipse to 1e13", ellipse("DRAW/E2.DG4", 0, 1e13)},
      {"angle dimension to 1e13", angle("DRAW/D1.DG4", 0, 1e13f)},
      {"angle dimension from -inf", angle("DRAW/D2.DG4", -float(inf), 1)},
      {"symbol arc to 1e13", symbol("SYMBOL/S1.KVS", 0, 1e13)},
      {"symbol arc from -1e300", symbol("SYMBOL/S2.KVS", -1e300, 1)},
      // At the ends of the number range, where an angle in degrees overflows.
      {"arc from -1e308", arc("DRAW/A5.DG4", -1e308, 0)},
      {"arc from -1e308 to 1e308", arc("DRAW/A6.DG4", -1e308, 1e308)},
      {"arc to 1e308", arc("DRAW/A7.DG4", 1, 1e308)},
      {"arc at 1e308", arc("DRAW/A8.DG4", 1e308, 1e308)},
      {"arc from NaN", arc("DRAW/A9.DG4", nan, 1), 0},
      {"ellipse from -1e308", ellipse("DRAW/E3.DG4", -1e308, 1)},
      {"ellipse to 1e308", ellipse("DRAW/E4.DG4", 0, 1e308)},
      {"ellipse from NaN", ellipse("DRAW/E5.DG4", nan, 1), 0},
      {"angle dimension from -3e38", angle("DRAW/D3.DG4", -3e38f, 3e38f)},
      {"angle dimension from NaN", angle("DRAW/D4.DG4", float(nan), 1)},
      {"symbol arc from -1e308", symbol("SYMBOL/S3.KVS", -1e308, 1)},
      {"symbol arc from -1e308 to 1e308", symbol("SYMBOL/S4.KVS", -1e308, 1e308)},
      {"symbol arc to 1e308", symbol("SYMBOL/S5.KVS", 0, 1e308)},
      {"symbol arc to NaN", symbol("SYMBOL/S6.KVS", 0, nan), 0},
      {"DXF arc from -1e308 degrees", dxfArc("DXF/FAR.dxf", "-1e308", "1e308")},
      {"DXF text turned 1e308 degrees", dxfText("DXF/TEXT.dxf", "1e308")},
  };
  TCADOpenDialog dialog;
  dialog.resize(600, 400);
  dialog.show();
  ASSERT_NE(dialog.Preview(), nullptr);
  TCADPanel& preview = *dialog.Preview();
  // Painting into an image the size of the preview has to finish for each case; a preview that
  // could not settle its angles would stall the loop here.
  QImage image(preview.size(), QImage::Format_RGB32);
  for (const auto& c : cases) {
    emit dialog.currentChanged(QString::fromStdString(c.path));  // reads, fits and paints
    // Only DXF files go to the worker thread; for the other files ReadingOther is already false
    // when the wait starts.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.ReadingOther(), test::kPatienceMs);  // a DXF file is read on the worker thread
    EXPECT_EQ(preview.RecordLength(), c.entities) << c.what;
    QPainter painter(&image);
    preview.Render(painter);
  }

  // No wait is needed here because the DG4 read runs within the emit; the returned tuple is the
  // preview's fit of that one arc.
  auto fit = [&](double start) {
    emit dialog.currentChanged(QString::fromStdString(arc("DRAW/FIT.DG4", start, start + 0.5)));
    return std::make_tuple(preview.Scale, preview.ViewOffsetX, preview.ViewOffsetY);
  };
  const auto [scale, x, y] = fit(7 - kTwoPi);
  const auto [turnedScale, turnedX, turnedY] = fit(7);
  // An arc starting at 7 rad fits like the same arc one turn down, at 7 - 2pi: the scale is equal
  // to within rounding and the offsets are exactly equal.
  EXPECT_NEAR(turnedScale, scale, 1e-9 * scale);
  EXPECT_EQ(turnedX, x);
  EXPECT_EQ(turnedY, y);
}

TEST(FullWidth, TextsAndTheirLimit) {
  // Letters, digits and the space become full-width, and a half-width voiced kana such as ｶﾞ
  // becomes two full-width characters, カ and ゛. Kanji are already double-byte and pass through
  // unchanged.
  EXPECT_EQ(FullWidthText(U8ToSjis("AB 1ｶﾞ")), U8ToSjis("ＡＢ　１カ゛"));
  EXPECT_EQ(FullWidthText(U8ToSjis("漢字")), U8ToSjis("漢字"));
  // In full width, 200 single-byte characters would take 400 bytes; the result is held to 255
  // bytes, and its even length shows that no two-byte character was split.
  const std::string long200(200, 'x');
  const std::string wide = FullWidthText(long200);
  EXPECT_LE(wide.size(), 255u);
  EXPECT_EQ(wide.size() % 2, 0u);  // cut on a character boundary
}

TEST_F(PreviewTest, DrawingDialogPreviewsTheSelectedFile) {
  AppendLine(&drawing, false, 0, 0, 10, 0);
  AppendCircle(&drawing, false, 0, 0, 5);
  const std::string dg4 = Save();
  WriteFile("SYMBOL/S.KVS", EncodeSymbolFile({{spLine, 0, 0, {0, 0, 10, 0, 0}, 0}}));
  WriteFile("SYMBOL/UPPER.KVS", EncodeSymbolFile({{spLine, 0, 0, {0, 0, 10, 0, 0}, 0}}));
  QFile::rename(QString::fromStdString(Path("SYMBOL/UPPER.KVS")), QString::fromStdString(Path("SYMBOL/lower.Kvs")));
  WriteFile("DXF/A.dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1\n20\n1\n0\nPOINT\n8\n0\n10\n5\n20\n5\n0\n"
                         "POINT\n8\n0\n10\n9\n20\n1\n0\nENDSEC\n0\nEOF\n");
  WriteFile("DRAW/NOTE.TXT", "text");

  TCADOpenDialog dialog;
  // Color is set before show, and the preview created with the dialog takes it over.
  dialog.Color = QColor(kCadPreviewBackground);
  dialog.resize(600, 400);
  dialog.show();
  ASSERT_NE(dialog.Preview(), nullptr);
  // The dialog widens itself to 900 pixels regardless of the 600 it was resized to.
  EXPECT_EQ(dialog.width(), 900);
  EXPECT_EQ(dialog.Preview()->Color, QColor(230, 230, 250));
  const struct {
    std::string path;
    int entities;
  } steps[] = {{dg4, 2},
               {Path("SYMBOL/S.KVS"), 1},
               {Path("SYMBOL/lower.Kvs"), 1},
               {Path("DXF/A.dxf"), 3},
               {Path("DRAW/NOTE.TXT"), 3},  // not a drawing: the preview stays
               {Path("DRAW"), 3}};
  for (const auto& s : steps) {
    emit dialog.currentChanged(QString::fromStdString(s.path));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.ReadingOther(), test::kPatienceMs);
    EXPECT_EQ(dialog.Preview()->RecordLength(), s.entities) << s.path;
  }
  // A file the panel has no reader of goes to the owner's reader when there is one.
  dialog.ReadOther = [](const std::string&) {
    return [](TCADPanel& panel) { panel.AddPoint(1, 1, 1, "0"); };
  };
  emit dialog.currentChanged(QString::fromStdString(Path("DRAW/NOTE.TXT")));
  QTRY_VERIFY_WITH_TIMEOUT(!dialog.ReadingOther(), test::kPatienceMs);
  EXPECT_EQ(dialog.Preview()->RecordLength(), 1);
  EXPECT_NE(dialog.Preview()->Scale, 1.0);  // fitted
  // Closing the dialog discards its preview, so Preview() returns null afterwards.
  dialog.reject();
  EXPECT_EQ(dialog.Preview(), nullptr);

  TCADSaveDialog save;
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
}

// A name typed into the name box selects its file without making it the
// list's current one; both previews follow it all the same, as they follow
// the arrow keys in the list.
TEST_F(PreviewTest, PreviewsFollowTypedNamesAndArrowKeys) {
  WriteFile("PICK/A.KVS", EncodeSymbolFile({{spLine, 0, 0, {0, 0, 10, 0, 0}, 0}}));
  WriteFile("PICK/B.KVS", EncodeSymbolFile({{spLine, 0, 0, {0, 0, 10, 0, 0}, 0}, {spLine, 0, 0, {0, 0, 0, 9, 0}, 0}}));
  WriteFile("PICK/A.TXT", "alpha");
  WriteFile("PICK/B.TXT", "beta");
  TCADOpenDialog drawing;
  TKvOpenDialog text;
  // Each entry holds the dialog, the extension it filters on, a probe of what its preview shows
  // ("-" when there is no preview), and what A and B should show.
  const struct {
    QFileDialog* dialog;
    const char* ext;
    std::function<QString()> shown;
    QString a, b;
  } dialogs[] = {
      {&drawing, "KVS", [&] { return drawing.Preview() ? QString::number(drawing.Preview()->RecordLength()) : "-"; },
       "1", "2"},
      {&text, "TXT", [&] { return text.Memo() ? text.Memo()->toPlainText() : "-"; }, "alpha", "beta"},
  };
  for (const auto& d : dialogs) {
    const QString ext = QString::fromLatin1(d.ext);
    d.dialog->setDirectory(QString::fromStdString(Path("PICK")));
    // The filter leaves only the two files of this extension in the list, A at row 0 and B at row
    // 1, which the wait and the Up key below rely on.
    d.dialog->setNameFilter(ext + " (*." + ext + ")");
    d.dialog->setDefaultSuffix(ext);
    d.dialog->resize(600, 400);
    d.dialog->show();
    auto* name = d.dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The file list in the view the dialog shows (details or a plain list).
    QAbstractItemView* list = d.dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    if (!list || !list->isVisible()) list = d.dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_TRUE(name && list);
    // The folder is read and sorted in the background, as a person waits for the list.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list->model()->index(1, 0, list->rootIndex()).data() == "B." + ext; }, test::kPatienceMs));
    auto shows = [&](const QString& what) { return QTest::qWaitFor([&] { return d.shown() == what; }, test::kPatienceMs); };
    name->setFocus();
    // Typing "B" into the name box selects B without making it the list's current item, yet the
    // preview follows it.
    QTest::keyClicks(name, "B");
    EXPECT_TRUE(shows(d.b)) << d.ext << " typed B: " << d.shown().toStdString();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_TRUE(shows(d.a)) << d.ext << " up to A: " << d.shown().toStdString();
    name->setFocus();
    // The whole name is typed over a selected box, so "B.<ext>" replaces the "B" left from before
    // instead of being appended to it.
    name->selectAll();
    QTest::keyClicks(name, "B." + ext);
    EXPECT_TRUE(shows(d.b)) << d.ext << " typed B." << d.ext << ": " << d.shown().toStdString();
    d.dialog->reject();
  }
}

TEST_F(PreviewTest, TextDialogShowsTheFirstKilobyte) {
  std::string big(5000, 'a');
  // The newline at index 3 shows that line breaks inside the first kilobyte are kept.
  big[3] = '\n';
  WriteFile("T/BIG.TXT", big);
  // A double-byte character split by the 1024-byte cut is left out.
  std::string split(1023, 'b');
  split += U8ToSjis("漢");
  WriteFile("T/SPLIT.TXT", split);
  std::string nul = "0123456789";
  nul += std::string(1, '\0') + "hidden";
  // The text shown stops at the NUL, so "hidden" never appears.
  WriteFile("T/NUL.TXT", nul);
  WriteFile("T/EMPTY.TXT", "");
  WriteFile("T/SJIS.TXT", U8ToSjis("日本\r\n語"));

  TKvOpenDialog dialog;
  dialog.resize(600, 400);
  dialog.show();
  ASSERT_NE(dialog.Memo(), nullptr);
  // Like the drawing dialog, it sets its own size: 510 high instead of the 400 it was resized to.
  EXPECT_EQ(dialog.height(), 510);
  EXPECT_TRUE(dialog.Memo()->isReadOnly());
  const struct {
    const char* file;
    QString shown;
  } steps[] = {{"T/BIG.TXT", QString::fromStdString(big.substr(0, 1024))},
               {"T/SPLIT.TXT", QString(1023, 'b')},
               {"T/NUL.TXT", QStringLiteral("0123456789")},
               {"T/EMPTY.TXT", QString()},
               {"T/SJIS.TXT", QString::fromUtf8("日本\n語")},
               {"T", QString()}};
  for (const auto& s : steps) {
    emit dialog.currentChanged(QString::fromStdString(Path(s.file)));
    EXPECT_EQ(dialog.Memo()->toPlainText(), s.shown) << s.file;
  }
  dialog.reject();
  // The memo goes with the dialog when it closes, as the drawing preview does.
  EXPECT_EQ(dialog.Memo(), nullptr);
}

}  // namespace
}  // namespace korvo
