// The imports through the CAD-import layer from the main window: the DWG item
// and the rescue read behind Ctrl+K ask the layer question and fill a new
// window named below DRAW; a file that cannot be read gives one message and
// no window; the DWG dialog's preview does not hold the dialog up.

#include "ShellFixture.h"
#include "common/DrawingWindowFixture.h"
#include "common/HostileFiles.h"
#include "common/Watchdog.h"
#include "core/Settings.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/ImportNotice.h"
#include "files/viewer/CADDialog.h"
#include "platform/Dialogs.h"
#include "shell/CadImportCommand.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace korvo::test {
namespace {

using CadImportCommandTest = ShellTest;

// Both DXF imports end with one notice of what they left out, by the file's
// type names and counts, each placed copy counted, and a paper-space figure
// as one; the marks of polylines and blocks, views and attribute templates are
// no loss. A file that gives no element opens no window and says so.
TEST_F(CadImportCommandTest, DxfImportsSayWhatTheyLeftOutOnceAtTheEnd) {
  TKorvoForm* f = Open();
  const std::string ray = Lines({"0", "RAY", "8", "0", "10", "0", "20", "0", "11", "1", "21", "0"});
  const std::string xline = Lines({"0", "XLINE", "8", "0", "10", "0", "20", "0", "11", "0", "21", "1"});
  const std::string line = Lines({"0", "LINE", "8", "0", "10", "0", "20", "0", "11", "10", "21", "10"});
  const std::string blocks =
      Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "B", "70", "0", "10", "0", "20", "0"}) +
      line + Lines({"0", "WIPEOUT", "8", "0", "10", "0", "20", "0", "0", "ATTDEF", "8", "0", "10", "0", "20", "0",
                    "40", "1", "1", "v", "2", "TAG", "3", "?", "70", "0", "0", "ENDBLK", "8", "0", "0", "ENDSEC"});
  const std::string insert = Lines({"0", "INSERT", "8", "0", "2", "B", "10", "5", "20", "5"});
  WriteFile("IN/MIXED.DXF",
            blocks + Lines({"0", "SECTION", "2", "ENTITIES"}) + line + xline + ray + ray + insert + insert +
                Lines({"0", "RAY", "8", "0", "67", "1", "10", "0", "20", "0", "11", "1", "21", "0", "0", "VIEWPORT",
                       "8", "0", "67", "1", "10", "0", "20", "0", "0", "ENDSEC", "0", "EOF"}));
  WriteFile("IN/ONLY.DXF",
            Lines({"0", "SECTION", "2", "ENTITIES"}) + xline + xline + Lines({"0", "ENDSEC", "0", "EOF"}));
  const QString leftOut = QString::fromUtf8(
      "読み込めない要素 5 個は読み込んでいません。\nRAY 2 個\nWIPEOUT 2 個\nXLINE 1 個\n"
      "読み込まなかった要素 1 個:\nペーパー空間の図形 1 個");
  const QString nothing = QString::fromStdString(Path("IN/ONLY.DXF")) +
                          QString::fromUtf8("\n読み込める要素がありません。\n読み込めない要素 2 個は読み込んでいません。\nXLINE 2 個");
  const std::function<void()> imports[] = {[f] { f->DxfIn->trigger(); }, [f] { f->DxfIn2Click(); }};
  for (const auto& import : imports) {
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(Path("IN/MIXED.DXF")));
    dialog_seam::Push(mrNo);
    import();
    Flush();
    TChildForm* w = f->ActiveDrawing();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ElementCount, 3);
    const std::vector<ShownBox>& shown = dialog_seam::Shown();
    ASSERT_EQ(shown.size(), 3u);  // the file, the layer question, the notice
    EXPECT_EQ(shown[2].text, leftOut);
    EXPECT_EQ(shown[2].icon, MsgIcon::Information);
    EXPECT_EQ(dialog_seam::BeepCount(), 0);

    const std::size_t windows = f->DrawingWindows().size();
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(Path("IN/ONLY.DXF")));
    dialog_seam::Push(mrNo);
    import();
    Flush();
    EXPECT_EQ(f->DrawingWindows().size(), windows);
    ASSERT_EQ(dialog_seam::Shown().size(), 3u);
    EXPECT_EQ(dialog_seam::Shown()[2].text, nothing);
    EXPECT_EQ(dialog_seam::BeepCount(), 1);
  }
}

// Both DXF imports, where they spread layers to pages, tell in their notice
// the layers whose names Shift-JIS reads alike, each with its new name; on
// one page the names are moot and nothing is told.
TEST_F(CadImportCommandTest, DxfImportsTellTheLayersTheyRename) {
  TKorvoForm* f = Open();
  WriteFile("IN/HANGUL.DXF", Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1021", "0", "ENDSEC", "0",
                                    "SECTION", "2", "ENTITIES", "0", "LINE", "8", "\xed\x95\x9c\xea\xb8\x80", "10", "0",
                                    "20", "0", "11", "1", "21", "0", "0", "LINE", "8",
                                    "\xec\xa1\xb0\xec\x84\xa0", "10", "0", "20", "1", "11", "1", "21", "1", "0",
                                    "ENDSEC", "0", "EOF"}));
  const std::function<void()> imports[] = {[f] { f->DxfIn->trigger(); }, [f] { f->DxfIn2Click(); }};
  for (const auto& import : imports) {
    for (const int answer : {mrYes, mrNo}) {
      SCOPED_TRACE(answer);
      dialog_seam::Clear();
      dialog_seam::Push(QString::fromStdString(Path("IN/HANGUL.DXF")));
      dialog_seam::Push(answer);
      import();
      Flush();
      const std::vector<ShownBox>& shown = dialog_seam::Shown();
      ASSERT_EQ(shown.size(), answer == mrYes ? 3u : 2u);
      if (answer == mrYes) {
        EXPECT_EQ(shown[2].text, QString::fromUtf8("名前を変えて読み込んだレイヤ 2 枚:\n한글 → ・・\n조선 → ・・_2"));
      }
    }
  }

  // A thousand renames, the first of a name of 300 characters: the box
  // lists the first twenty, their names cut, and counts the rest.
  WriteFile("IN/MANY.DXF", test::LayersReadAlikeDxf(1000, std::string(300, 'B')));
  const QString b60 = QString(60, 'B') + QString::fromUtf8("…");
  for (const auto& import : imports) {
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(Path("IN/MANY.DXF")));
    dialog_seam::Push(mrYes);
    import();
    Flush();
    const std::vector<ShownBox>& shown = dialog_seam::Shown();
    ASSERT_EQ(shown.size(), 3u);
    const QStringList lines = shown[2].text.split('\n');
    ASSERT_EQ(lines.size(), 2 + kShownRenames);
    EXPECT_EQ(lines[0], QString::fromUtf8("名前を変えて読み込んだレイヤ 1000 枚:"));
    EXPECT_EQ(lines[1], b60 + QString::fromUtf8(" → ") + b60);
    EXPECT_EQ(lines[2], QString::fromStdString(test::HangulLayerName(1)) + QString::fromUtf8(" → ・"));
    EXPECT_EQ(lines.back(), QString::fromUtf8("ほか 980 枚"));
  }
}

TEST_F(CadImportCommandTest, RescueReadAndDwgItemFillANewWindowOrSayWhyNot) {
  TKorvoForm* f = Open();
  const std::string dxf = DataPath("cadkit/colors.dxf");

  // Ctrl+K reaches the rescue read although no menu shows it.
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(dxf));
  dialog_seam::Push(mrNo);
  QAction* rescue = f->findChild<QAction*>(QStringLiteral("DxfIn2Key"));
  ASSERT_NE(rescue, nullptr);
  EXPECT_EQ(rescue->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
  f->UpdateActions();  // as when the program goes idle
  EXPECT_TRUE(rescue->isEnabled());
  rescue->trigger();
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), Path("DRAW/COLORS.DG4"));
  EXPECT_EQ(w->ElementCount, 7);
  ASSERT_GE(dialog_seam::Shown().size(), 2u);
  EXPECT_EQ(dialog_seam::Shown()[1].text, QString::fromUtf8("レイヤを展開しますか？"));

  // Cancel at the question: nothing happens.
  const std::size_t windows = f->DrawingWindows().size();
  dialog_seam::Push(QString::fromStdString(dxf));
  dialog_seam::Push(mrCancel);
  f->DxfIn2Click();
  EXPECT_EQ(f->DrawingWindows().size(), windows);

  // A DWG that is no drawing: one message naming the file, no window.
  WriteFile("IN/broken.dwg", "AC1015 and nothing else");
  cadkit::DwgHelperSettings().node = Path("no-node-here");
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("IN/broken.dwg")));
  dialog_seam::Push(mrNo);
  f->DwgInClick();
  cadkit::DwgHelperSettings() = cadkit::DwgHelper{};
  EXPECT_EQ(f->DrawingWindows().size(), windows);
  int messages = 0;
  for (const ShownBox& box : dialog_seam::Shown()) {
    if (box.kind != "message" || box.text.contains(QString::fromUtf8("レイヤ"))) continue;
    ++messages;
    EXPECT_TRUE(box.text.contains(QString::fromStdString(Path("IN/broken.dwg"))));
  }
  EXPECT_EQ(messages, 1);
}

// A DWG the reader read in part: one warning says so and lists what was left out.
TEST_F(CadImportCommandTest, ADamagedDwgIsToldInOneBoxWithWhatWasLeftOut) {
  TKorvoForm* f = Open();
  WriteFile("IN/part.json",
            R"({"partial":true,"layers":[],"blocks":[],"entities":[{"type":"RAY","layer":"0"},)"
            R"({"type":"LINE","layer":"0","startPoint":{"x":0,"y":0},"endPoint":{"x":10,"y":10}}]})" "\n");
  WriteFile("IN/part.sh", "#!/bin/sh\ncat '" + Path("IN/part.json") + "'\n");
  QFile::setPermissions(QString::fromStdString(Path("IN/part.sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  WriteFile("IN/PART.DWG", "AC1015");
  cadkit::DwgHelperSettings().node = Path("IN/part.sh");
  cadkit::DwgHelperSettings().script = Path("IN/PART.DWG");
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("IN/PART.DWG")));
  dialog_seam::Push(mrNo);
  f->DwgInClick();
  cadkit::DwgHelperSettings() = cadkit::DwgHelper{};
  const std::vector<ShownBox>& shown = dialog_seam::Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].text, QString::fromStdString(Path("IN/PART.DWG")) +
                               QString::fromUtf8("\n壊れた部分を飛ばして、読めた部分だけを読み込みました。"
                                                 "\n読み込めない要素 1 個は読み込んでいません。\nRAY 1 個"));
}

// The JWW item asks no layer question: a Jw_cad drawing fills a new window
// named below DRAW with its layers on their own pages at their group's scale;
// a file that is no drawing gives one message and no window; the dialog's
// preview shows the whole drawing.
TEST_F(CadImportCommandTest, JwwItemFillsTheLayersPagesOrSaysWhyNot) {
  KORVO_NEEDS_JWW();
  TKorvoForm* f = Open();
  QAction* item = f->findChild<QAction*>(QStringLiteral("JwwIn"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QString::fromUtf8("JWW読込み(&J)"));
  const std::string site = JwwFixtures() + "/敷地図.jww";
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(site));
  item->trigger();
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QString::fromStdString(Path("DRAW/")) + QString::fromUtf8("敷地図.DG4"));
  EXPECT_EQ(w->ElementCount, 9);
  EXPECT_DOUBLE_EQ(w->Pages[0].DrawScale, 1.0 / 200);
  EXPECT_EQ(dialog_seam::Shown().size(), 1u);  // the file alone

  const std::size_t windows = f->DrawingWindows().size();
  WriteFile("IN/broken.jww", "JwwData.");
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("IN/broken.jww")));
  f->JwwInClick();
  EXPECT_EQ(f->DrawingWindows().size(), windows);
  ASSERT_EQ(dialog_seam::Shown().size(), 2u);
  EXPECT_TRUE(dialog_seam::Shown()[1].text.contains(QString::fromStdString(Path("IN/broken.jww"))));

  std::unique_ptr<TCADOpenDialog> dialog(NewJwwOpenDialog(nullptr));
  const TCADOpenDialog::PreviewFill fill = dialog->ReadOther(site);
  ASSERT_TRUE(fill);
  TCADPanel preview;
  fill(preview);
  EXPECT_EQ(preview.RecordLength(), 9);
}

// Hostile files of a few hundred bytes: a block that inserts itself ten
// times, two blocks that insert each other, an array of a million copies of
// a block holding an array of a million copies of an empty block, a polyline
// on a layer whose name takes megabytes (in a DWG, ten thousand copies of a
// line that take that layer from their insert), nested hatches, a multi-line
// text of empty lines in an array of a million copies. Every import, the DWG
// import of the same structures as the helper gives them, and both open
// dialogs' previews end (a watchdog ends the run on a hang) with the notice
// of what they left out or renamed (the layer of megabytes, cut), the capacity warning or the warning of a walk cut
// short (the store not full), and bounded drawings.
TEST_F(CadImportCommandTest, HostileFilesEndWithTheirNotice) {
  TKorvoForm* f = Open();
  ElementCapacity = 100000;
  // Each structure in a DXF file and as the DWG helper's output, given by a stand-in helper.
  const struct {
    const char* name;
    std::string dxf, json;
  } files[] = {{"SELF", InsertSelfDxf(), InsertSelfJson()},
               {"LOOP", InsertLoopDxf(), InsertLoopJson()},
               {"ARRAY", InsertArraysDxf(), InsertArraysJson()},
               {"LAYER", LongLayerDxf(), LongLayerJson()},
               {"MTEXT", ArrayedLineBreaksDxf(), ArrayedLineBreaksJson()}};
  for (const auto& file : files) {
    const std::string stem = std::string("H/") + file.name;
    WriteFile(stem + ".DXF", file.dxf);
    WriteFile(stem + ".json", file.json);
    WriteFile(stem + ".sh", "#!/bin/sh\ncat '" + Path(stem + ".json") + "'\n");
    QFile::setPermissions(QString::fromStdString(Path(stem + ".sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    WriteFile(stem + ".DWG", "AC1015");
  }
  WriteFile("H/HATCH.DXF", NestedHatchesDxf());

  const QString selfNotice = QString::fromUtf8(
      "読み込めない要素 10 個は読み込んでいません。\nINSERT (自身を含むブロックか深すぎる入れ子) 10 個");
  const QString loopNotice = QString::fromUtf8(
      "読み込めない要素 1 個は読み込んでいません。\nINSERT (自身を含むブロックか深すぎる入れ子) 1 個");
  const QString bound = QString::fromUtf8("図形が多すぎるため、途中までを読み込みました。");
  // The layer of megabytes, cut to 254 bytes, told by the start of each name.
  const QString start = QString::fromStdString(LongLayerName().substr(0, kShownNameLength)) + QString::fromUtf8("…");
  const QString renamed = QString::fromUtf8("名前を変えて読み込んだレイヤ 1 枚:\n") + start + QString::fromUtf8(" → ") + start;
  enum Import { kViewer, kRescue, kDwg };
  const struct {
    Import import;
    const char* file;
    int elements;
    QString last;  // the last box shown, empty for none after the layer question
  } cases[] = {
      {kViewer, "SELF.DXF", 1, selfNotice},  {kViewer, "LOOP.DXF", 2, loopNotice},
      {kViewer, "ARRAY.DXF", 1, bound},        {kViewer, "LAYER.DXF", 2999, renamed},
      {kRescue, "SELF.DXF", 1, selfNotice},  {kRescue, "LOOP.DXF", 2, loopNotice},
      {kViewer, "MTEXT.DXF", 1, bound},
      {kRescue, "ARRAY.DXF", 1, bound},      {kRescue, "LAYER.DXF", 2999, renamed},
      {kRescue, "MTEXT.DXF", 1, bound},
      {kDwg, "SELF.DWG", 1, selfNotice},     {kDwg, "LOOP.DWG", 2, loopNotice},
      {kDwg, "ARRAY.DWG", 1, bound},         {kDwg, "LAYER.DWG", 10000, renamed},
      {kDwg, "MTEXT.DWG", 1, bound},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.import == kViewer ? "DXF import " : c.import == kRescue ? "rescue read "
                                                                                                   : "DWG import ") +
                             c.file;
    std::string file = c.file;
    cadkit::DwgHelperSettings().node = Path("H/" + file.substr(0, file.size() - 4) + ".sh");
    cadkit::DwgHelperSettings().script = Path("H/" + file);
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(Path("H/" + file)));
    dialog_seam::Push(mrYes);
    {
      Watchdog dog(what, std::chrono::seconds(60));
      if (c.import == kViewer) f->DxfInClick();
      else if (c.import == kRescue) f->DxfIn2Click();
      else f->DwgInClick();
    }
    TChildForm* w = f->ActiveDrawing();
    ASSERT_NE(w, nullptr) << what;
    EXPECT_EQ(w->ElementCount, c.elements) << what;
    const std::vector<ShownBox>& shown = dialog_seam::Shown();
    ASSERT_GE(shown.size(), 2u) << what;
    EXPECT_EQ(shown.size() > 2 ? shown.back().text : QString(), c.last) << what;
  }

  // The DWG dialog's preview of each: bounded, and no box shown.
  std::unique_ptr<TCADOpenDialog> dwgDialog(NewDwgOpenDialog(nullptr));
  TCADPanel dwgPreview;
  for (const char* name : {"SELF", "LOOP", "ARRAY", "MTEXT"}) {
    cadkit::DwgHelperSettings().node = Path(std::string("H/") + name + ".sh");
    dialog_seam::Clear();
    Watchdog dog(std::string("DWG preview ") + name, std::chrono::seconds(60));
    const TCADOpenDialog::PreviewFill fill = dwgDialog->ReadOther(Path(std::string("H/") + name + ".DWG"));
    ASSERT_TRUE(fill) << name;
    dwgPreview.Clear();
    fill(dwgPreview);
    EXPECT_GE(dwgPreview.RecordLength(), 1) << name;
    EXPECT_LE(dwgPreview.RecordLength(), 2) << name;
    EXPECT_TRUE(dialog_seam::Shown().empty()) << name;
  }
  cadkit::DwgHelperSettings() = cadkit::DwgHelper{};

  // The DXF dialog reads on its worker and paints within its budget, here
  // a tenth of the primitives the nested hatches draw.
  TCADOpenDialog dxfDialog;
  dxfDialog.resize(600, 400);
  dxfDialog.show();
  ASSERT_NE(dxfDialog.Preview(), nullptr);
  EXPECT_EQ(dxfDialog.Preview()->PaintBudget, kViewerPaintBudget);
  dxfDialog.Preview()->PaintBudget = 26000;
  QImage image(dxfDialog.Preview()->size(), QImage::Format_RGB32);
  for (const char* name : {"SELF.DXF", "LOOP.DXF", "ARRAY.DXF", "LAYER.DXF", "MTEXT.DXF", "HATCH.DXF"}) {
    Watchdog dog(std::string("DXF preview ") + name, std::chrono::seconds(60));
    emit dxfDialog.currentChanged(QString::fromStdString(Path(std::string("H/") + name)));
    // The dialog goes on with an empty preview while the worker reads.
    EXPECT_TRUE(dxfDialog.ReadingOther()) << name;
    EXPECT_EQ(dxfDialog.Preview()->RecordLength(), 0) << name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dxfDialog.ReadingOther(); }, kPatienceMs)) << name;
    EXPECT_GE(dxfDialog.Preview()->RecordLength(), 1) << name;
    QPainter painter(&image);
    dxfDialog.Preview()->Render(painter);
  }
  TCADPanel* preview = dxfDialog.Preview();
  // The nested hatches' 262,146 sides fill the store the preview is for.
  EXPECT_EQ(preview->RecordLength(), ElementCapacity) << "what the store would take is read";
  // The preview stops with what it has, within its budget: the far line,
  // which a panel that read the whole file paints without a budget, stays out.
  EXPECT_LE(preview->PaintedPrimitives(), 26000);
  TCADPanel whole;
  whole.PaintBudget = std::numeric_limits<std::int64_t>::max();
  whole.Color = preview->Color;
  whole.resize(preview->size());
  std::string error;
  whole.ReadDXF(Path("H/HATCH.DXF"), error, 2 + 8 * (8 * 8 * 8 * 8 * 8));
  whole.AutoScale();
  QImage all(image.size(), image.format());
  {
    QPainter painter(&all);
    whole.Render(painter);
  }
  double sx = 0, sy = 0;
  whole.DispPos(200, 17.5, sx, sy);
  int differ = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const QPoint at(int(sx) + dx, int(sy) + dy);
      differ += all.valid(at) && all.pixel(at) != image.pixel(at);
    }
  EXPECT_GT(differ, 0) << "the line past the budget is painted";
  dxfDialog.reject();
}

// A full store names the store in every import, whatever else the file's
// work ran into: a spline block arrayed 60 x 60 (20 x 20 from the DWG
// helper) fills a store of 1,000 elements long before its samples pass what
// the file's bytes pay for. A full text pool is no full store: each note whose text it
// refuses lands without one, with a beep, and the notice counts them (of 400
// notes, the pool of 300 texts keeps 299).
TEST_F(CadImportCommandTest, AFullStoreIsToldAsSuchAndNotesTheTextPoolRefusedAreCounted) {
  TKorvoForm* f = Open();
  ASSERT_EQ(ElementCapacity, 1000);
  ASSERT_EQ(TextPoolCapacity, 300);
  const struct {
    const char* name;
    std::string dxf, json;
  } files[] = {{"SPLINES", SplineArrayDxf(60), ArrayedCurveJsons().front().bytes},
               {"TEXTS", TextArrayDxf(20), TextArrayJson(20)}};
  for (const auto& file : files) {
    const std::string stem = std::string("F/") + file.name;
    WriteFile(stem + ".DXF", file.dxf);
    WriteFile(stem + ".json", file.json);
    WriteFile(stem + ".sh", "#!/bin/sh\ncat '" + Path(stem + ".json") + "'\n");
    QFile::setPermissions(QString::fromStdString(Path(stem + ".sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    WriteFile(stem + ".DWG", "AC1015");
  }
  WriteFile("F/TEXTS.JWW", JwwReferencedText(2, 399));
  const QString full = QString::fromUtf8("データ量が設定値を超えました");
  enum Import { kViewer, kRescue, kDwg, kJww };
  const struct {
    Import import;
    const char* file;
  } cases[] = {
      {kViewer, "SPLINES.DXF"}, {kRescue, "SPLINES.DXF"}, {kDwg, "SPLINES.DWG"}, {kViewer, "TEXTS.DXF"},
      {kRescue, "TEXTS.DXF"},   {kDwg, "TEXTS.DWG"},      {kJww, "TEXTS.JWW"},
  };
  for (const auto& c : cases) {
    const std::string file = c.file, what = std::to_string(c.import) + " " + file;
    cadkit::DwgHelperSettings().node = Path("F/" + file.substr(0, file.size() - 4) + ".sh");
    cadkit::DwgHelperSettings().script = Path("F/" + file);
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(Path("F/" + file)));
    if (c.import != kJww) dialog_seam::Push(mrNo);
    if (c.import == kViewer) f->DxfInClick();
    else if (c.import == kRescue) f->DxfIn2Click();
    else if (c.import == kDwg) f->DwgInClick();
    else f->JwwInClick();
    TChildForm* w = f->ActiveDrawing();
    ASSERT_NE(w, nullptr) << what;
    ASSERT_FALSE(dialog_seam::Shown().empty()) << what;
    if (file.starts_with("SPLINES")) {
      EXPECT_EQ(dialog_seam::Shown().back().text, full) << what;
      EXPECT_EQ(dialog_seam::BeepCount(), 1) << what;
      EXPECT_GT(w->ElementCount, 900) << what;
      continue;
    }
    // Every note lands; those past the pool's 299 texts (a page's name among
    // them) without text, each with its beep, and counted.
    const std::vector<int> notes = ElementsOfKind(*w, ekNote);
    EXPECT_EQ(notes.size(), 400u) << what;
    EXPECT_EQ(w->PoolTextCount, 299) << what;
    const auto textless =
        std::count_if(notes.begin(), notes.end(), [&](int i) { return w->ElementRecords[i].Int(4) < 0; });
    EXPECT_GE(textless, 101) << what;
    EXPECT_EQ(dialog_seam::Shown().back().text,
              QString::fromUtf8("注記 %1 個は、文字列の領域が一杯のため文字なしで読み込みました。").arg(textless))
        << what;
    EXPECT_EQ(dialog_seam::BeepCount(), textless) << what;
  }
  cadkit::DwgHelperSettings() = cadkit::DwgHelper{};
}

// The rescue read's dialog previews a DXF file as the rescue read takes it: a
// file whose first figure has a coordinate the viewer's own reader stops at
// shows both its lines there, and none in the dialogs of the viewer's reader.
TEST_F(CadImportCommandTest, RescueDialogPreviewsWhatTheRescueReadTakes) {
  Open();
  WriteFile("IN/BAD.DXF", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\nten\n20\n0\n11\n5\n21\n5\n"
                          "0\nLINE\n8\n0\n10\n0\n20\n5\n11\n5\n21\n0\n0\nENDSEC\n0\nEOF\n");
  const QString path = QString::fromStdString(Path("IN/BAD.DXF"));
  std::unique_ptr<TCADOpenDialog> rescue(NewDxfRescueOpenDialog(nullptr));
  TCADOpenDialog viewer;
  for (TCADOpenDialog* dialog : {rescue.get(), &viewer}) {
    dialog->resize(600, 400);
    dialog->show();
    ASSERT_NE(dialog->Preview(), nullptr);
    emit dialog->currentChanged(path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->ReadingOther(); }, kPatienceMs));
  }
  EXPECT_EQ(rescue->Preview()->RecordLength(), 2);
  EXPECT_EQ(viewer.Preview()->RecordLength(), 0);
  rescue->reject();
  viewer.reject();
}

// Selecting a DWG file in the import dialog leaves the dialog running while
// the helper reads it, and a quick second selection wins: the first file's
// drawing never shows in the preview.
TEST_F(CadImportCommandTest, DwgPreviewKeepsTheDialogRunningAndShowsTheNewestSelection) {
  KORVO_NEEDS_DWG();
  Open();  // the settings give drawings their room
  const QString first = QString::fromStdString(DwgCorpus() + "/2000_entities-2d.dwg");
  const QString second = QString::fromStdString(DwgCorpus() + "/2000_Line.dwg");
  std::unique_ptr<TCADOpenDialog> dialog(NewDwgOpenDialog(nullptr));
  dialog->resize(600, 400);
  dialog->show();
  ASSERT_NE(dialog->Preview(), nullptr);
  const TCADPanel& preview = *dialog->Preview();

  // Event-loop turns while a preview is read, and whether the first file's drawing showed.
  int turns = 0, firstCount = -1;
  bool firstShown = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    turns += dialog->ReadingOther();
    firstShown |= preview.RecordLength() == firstCount;
  });
  timer.start(5);
  auto select = [&](std::initializer_list<QString> paths) {
    for (const QString& path : paths) emit dialog->currentChanged(path);
    EXPECT_EQ(preview.RecordLength(), 0);  // not yet: the helper runs
    turns = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->ReadingOther(); }, kPatienceMs));
    EXPECT_GT(turns, 0);
    return preview.RecordLength();
  };
  firstCount = select({first});
  const int secondCount = select({second});
  ASSERT_GT(secondCount, 0);
  ASSERT_NE(firstCount, secondCount);
  firstShown = false;
  EXPECT_EQ(select({first, second}), secondCount);
  EXPECT_FALSE(firstShown);
  dialog->reject();
}

}  // namespace
}  // namespace korvo::test
