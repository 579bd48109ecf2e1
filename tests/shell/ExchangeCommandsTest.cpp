// The interchange menu's BMI and NC commands through the main window: each
// import's window and name, an overwrite save that cannot reach the imported
// file, exports, and calls queued while an NC import lets events through.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "files/dxf/DxfOutOp.h"
#include "files/exchange/Bmi.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

namespace korvo::test {
namespace {

using ExchangeCommandsTest = ShellTest;

const std::string kBmiLine = "LINE   0   0   0 .000000E+00 .000000E+00 .100000E+03 .500000E+02\r\n";
const std::string kBmwLine =
    "BMI DOUBLE DATA FORMAT\r\nLINE\r\n STXY +0.0E+000,+0.0E+000\r\n EDXY +1.0E+001,+1.0E+001\r\nFLEN\r\n";

TEST_F(ExchangeCommandsTest, ImportsFillNewWindowsNamedBelowDraw) {
  TKorvoForm* f = Open();
  WriteFile("IN/part.v2.bmi", kBmiLine);
  WriteFile("IN/PLATE.BMW", kBmwLine);
  WriteFile("IN/cut.nc", "G01 X10.0 Y5.0\nG00 X0 Y0\n");

  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("IN/part.v2.bmi")));
  f->BmiInClick();
  TChildForm* bmi = f->ActiveDrawing();
  ASSERT_NE(bmi, nullptr);
  EXPECT_EQ(bmi->windowTitle().toStdString(), Path("DRAW/PART.DG4"));
  EXPECT_EQ(bmi->ElementCount, 1);
  EXPECT_TRUE(bmi->ElementStates[0] & esDisplayed);  // painted at once

  dialog_seam::Push(QString::fromStdString(Path("IN/PLATE.BMW")));
  f->BmiDblInClick();
  TChildForm* bmw = f->ActiveDrawing();
  ASSERT_NE(bmw, bmi);
  EXPECT_EQ(bmw->windowTitle().toStdString(), Path("DRAW/PLATE.DG4"));
  EXPECT_EQ(bmw->ElementCount, 1);
  // An overwrite save writes the drawing below DRAW, never over the .BMW.
  f->AcOverWriteExecute();
  EXPECT_EQ(ReadFile("IN/PLATE.BMW"), kBmwLine);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("DRAW/PLATE.DG4"))));

  // A second import of the same name takes the next free one.
  dialog_seam::Push(QString::fromStdString(Path("IN/PLATE.BMW")));
  f->BmiDblInClick();
  EXPECT_EQ(f->ActiveDrawing()->windowTitle().toStdString(), Path("DRAW/PLATE_2.DG4"));

  dialog_seam::Push(QString::fromStdString(Path("IN/cut.nc")));
  f->NcDataInItemClick();
  TChildForm* nc = f->ActiveDrawing();
  EXPECT_EQ(nc->windowTitle().toStdString(), Path("DRAW/CUT.DG4"));
  EXPECT_EQ(nc->ElementCount, 2);
  const ShownBox& open = dialog_seam::Shown().back();
  EXPECT_EQ(open.caption, QString::fromUtf8("図形変換するＮＣファイルを入力して下さい。"));
}

// A file that gives no drawing in the chosen form is refused before a window
// opens, with one box saying why.
TEST_F(ExchangeCommandsTest, BmiImportsRefuseFilesThatAreNoDrawing) {
  TKorvoForm* f = Open();
  const char* const cannotOpen = "ＢＭＩファイルオープンできません";
  const struct {
    const char* name;
    bool doublePrecision;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty BMI", false, "", cannotOpen},
      {"empty BMW", true, "", cannotOpen},
      {"text as BMI", false, "hello\r\nworld\r\n", cannotOpen},
      {"text as BMW", true, "hello\r\nworld\r\n", cannotOpen},
      {"BMW as BMI", false, kBmwLine, "倍精度フォーマットです\n読込みを中止します。"},
      {"BMI as BMW", true, kBmiLine, "単精度フォーマットです\n読込みを中止します。"},
  };
  for (const auto& c : cases) {
    WriteFile("IN/X.BMI", c.bytes);
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(Path("IN/X.BMI")));
    const std::size_t windows = f->DrawingWindows().size();
    if (c.doublePrecision)
      f->BmiDblInClick();
    else
      f->BmiInClick();
    EXPECT_EQ(f->DrawingWindows().size(), windows) << c.name;
    ASSERT_EQ(dialog_seam::Shown().size(), 2u) << c.name;  // the file dialog and the refusal
    EXPECT_EQ(dialog_seam::Shown()[1].text, QString::fromUtf8(c.message)) << c.name;
  }
}

TEST_F(ExchangeCommandsTest, ExportsWriteTheCurrentPage) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  f->BmiOutClick();  // no drawing: a beep
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  f->FileNewItemClick();
  AppendLine(f->ActiveDrawing(), false, 0, 0, 100, 50);
  dialog_seam::Push(QString::fromStdString(Path("OUT/a.bmi")));
  QDir().mkpath(QString::fromStdString(Path("OUT")));
  f->BmiOutClick();
  EXPECT_NE(ReadFile("OUT/a.bmi").find(kBmiLine.substr(0, 64) + std::string(16, ' ') + "\r\n"), std::string::npos);
  dialog_seam::Push(QString::fromStdString(Path("OUT/a.bmw")));
  f->BmiDblOutClick();
  EXPECT_NE(ReadFile("OUT/a.bmw").find(" STXY "), std::string::npos);
}

TEST_F(ExchangeCommandsTest, DxfExportAsksForTheFileThenTheOptions) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  f->DxfOutClick();  // no drawing: a beep
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  f->FileNewItemClick();
  AppendLine(f->ActiveDrawing(), false, 0, 0, 100, 50);
  QDir().mkpath(QString::fromStdString(Path("OUT")));

  // All four content boxes cleared: the error and no file.
  TDxfOutOpDlg& options = DxfOutOpDlg();
  QCheckBox* content[] = {options.DrawCheck, options.DimCheck, options.TextCheck, options.TitleCheck};
  dialog_seam::Push(QString::fromStdString(Path("OUT/NONE.DXF")));
  dialog_seam::Push(DialogHandler([&](QDialog&) {
    for (QCheckBox* b : content) b->setChecked(false);
    return int(mrOk);
  }));
  f->DxfOutClick();
  EXPECT_EQ(dialog_seam::Shown().back().text, QString::fromUtf8("どれかは必ずチェックして下さい。"));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("OUT/NONE.DXF"))));
  EXPECT_EQ(f->DxfOpenFolder, QFileInfo(QString::fromStdString(Path("OUT"))).absoluteFilePath())
      << "the import's dialog follows the file too";
  for (QCheckBox* b : content) b->setChecked(true);

  // Cancel in the options dialog writes nothing; OK writes the page.
  dialog_seam::Push(QString::fromStdString(Path("OUT/A.DXF")));
  dialog_seam::Push(int(mrCancel));
  f->DxfOutClick();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("OUT/A.DXF"))));
  dialog_seam::Push(QString::fromStdString(Path("OUT/A.DXF")));
  dialog_seam::Push(int(mrOk));
  f->DxfOutClick();
  EXPECT_NE(ReadFile("OUT/A.DXF").find("  0\r\nLINE\r\n"), std::string::npos);
}

// The save dialog is offered beside the drawing under its name, not in the
// folder of the last DXF import (one nobody may write to), and the form chosen
// in the options is what the next run's options show.
TEST_F(ExchangeCommandsTest, DxfExportProposesTheDrawingsNameAndKeepsItsForm) {
  TKorvoForm* f = Open();
  WriteFile("IN/plate.bmi", kBmiLine);
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("IN/plate.bmi")));
  f->BmiInClick();
  ASSERT_EQ(f->ActiveDrawing()->windowTitle().toStdString(), Path("DRAW/PLATE.DG4"));
  f->DxfOpenFolder = QString::fromStdString(Path("IN"));

  TDxfOutOpDlg& options = DxfOutOpDlg();
  auto exportAs = [&](const char* name, QRadioButton* form, bool* r12Shown) {
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(Path(name)));
    dialog_seam::Push(DialogHandler([&options, form, r12Shown](QDialog&) {
      if (r12Shown) *r12Shown = options.FormR12Radio->isChecked();
      form->setChecked(true);
      return int(mrOk);
    }));
    f->DxfOutClick();
  };
  exportAs("DRAW/PLATE.DXF", options.FormR12Radio, nullptr);
  ASSERT_FALSE(dialog_seam::Shown().empty());
  EXPECT_EQ(dialog_seam::Shown()[0].kind, QStringLiteral("save"));
  EXPECT_EQ(dialog_seam::Shown()[0].folder, QString::fromStdString(Path("DRAW")));
  EXPECT_EQ(dialog_seam::Shown()[0].text, QStringLiteral("PLATE.DXF"));
  EXPECT_NE(ReadFile("DRAW/PLATE.DXF").find("AC1009"), std::string::npos);

  // A new run makes the dialog afresh, in its default form.
  options.FormR2000Radio->setChecked(true);
  bool r12Shown = false;
  exportAs("DRAW/PLATE2.DXF", options.FormR2000Radio, &r12Shown);
  EXPECT_TRUE(r12Shown) << "the form of the last export";
  EXPECT_NE(ReadFile("DRAW/PLATE2.DXF").find("AC1015"), std::string::npos);
  options.FormR12Radio->setChecked(true);
  exportAs("DRAW/PLATE3.DXF", options.FormR2000Radio, &r12Shown);
  EXPECT_FALSE(r12Shown);
}

TEST_F(ExchangeCommandsTest, CallsQueuedDuringAnNcImportDoNotDisturbIt) {
  TKorvoForm* f = Open();
  std::string program;
  for (int k = 1; k <= 200000; ++k) program += "G01 X" + std::to_string(k % 100) + ".0 Y" + std::to_string(k) + "\n";
  WriteFile("IN/LONG.NC", program);
  WriteDrawing(Path("OTHER.DG4"), {{0, 0, 1, 1}});
  ElementCapacity = 250000;
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("IN/LONG.NC")));
  // Queued while the import runs: another import (refused with a beep) and an
  // open that makes another window the active one.
  QTimer::singleShot(0, f, [f] { f->NcDataInItemClick(); });
  QTimer::singleShot(0, f, [f, this] { f->WMCopyData(QString::fromStdString(Path("OTHER.DG4"))); });
  f->NcDataInItemClick();
  std::vector<TChildForm*> windows = f->DrawingWindows();
  ASSERT_EQ(windows.size(), 2u);
  TChildForm* nc = nullptr;
  for (TChildForm* w : windows)
    if (w->windowTitle().toStdString() == Path("DRAW/LONG.DG4")) nc = w;
  ASSERT_NE(nc, nullptr);
  EXPECT_EQ(nc->ElementCount, 200000);
  EXPECT_GE(dialog_seam::BeepCount(), 1);
}

}  // namespace
}  // namespace korvo::test
