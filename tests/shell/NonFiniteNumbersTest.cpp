// "nan", "inf" and numbers beyond the range of a double are no number wherever
// a number is typed or read: the value boxes of the Text and Dim pages, the
// settings file, the settings dialog and the viewer's DXF reader.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/input/InputLine.h"
#include "core/model/DimensionValues.h"
#include "files/viewer/CADPanel.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "shell/Config.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace korvo::test {
namespace {

class NonFiniteNumbersTest : public ShellTest {
 protected:
  // Clicks a value button of the ribbon and types the text into its dialog.
  static void TypeValue(QToolButton* button, const char* text) {
    dialog_seam::Push(DialogHandler([text](QDialog& d) {
      static_cast<TInputMinMaxDlg&>(d).ComboBox->setCurrentText(QString::fromLatin1(text));
      return int(mrOk);
    }));
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

TEST_F(NonFiniteNumbersTest, AreRefusedWhereverANumberIsTypedOrRead) {
  const char* const texts[] = {"nan", "NaN", "-nan", "inf", "+inf", "-Infinity", "1e999", "-1e999"};
  Open();
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    dialog_seam::Clear();

    // The Text page's size and the Dim page's false scale: read as 0, so the beep and no change.
    const double size = CurrentTextSize, scale = DimOutScale;
    TypeValue(form_->SetTextSize, text);
    TypeValue(form_->SetOutScale, text);
    EXPECT_EQ(dialog_seam::BeepCount(), 2);
    EXPECT_EQ(CurrentTextSize, size);
    EXPECT_EQ(DimOutScale, scale);

    // The settings file: the value given when the key cannot be read.
    WriteFile("n.ini", std::string("[CONFIG]\r\nZoomFac=") + text + "\r\n");
    EXPECT_EQ(IniFile(Path("n.ini")).ReadFloat("CONFIG", "ZoomFac", 7.5), 7.5);

    // The settings dialog: the field is refused and the dialog stays open.
    dialog_seam::Push(DialogHandler([text](QDialog& d) {
      auto& dlg = static_cast<TConfigDlg&>(d);
      dlg.show();
      dlg.ZoomFac->setText(QString::fromLatin1(text));
      dialog_seam::Push(int(mrOk));  // 一部の変更内容は次の起動から有効になります
      QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
      EXPECT_NE(dlg.result(), int(QDialog::Accepted));
      EXPECT_EQ(dialog_seam::Shown().back().text,
                QString::fromUtf8("ズーム係数 : '") + text + QString::fromUtf8("' は正しい数値ではありません。"));
      return int(mrCancel);
    }));
    form_->AcConfigExecute();
    Flush();

    // The viewer's DXF reader: a syntax error, as for any bad number.
    WriteFile("n.dxf", std::string("0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n1\n20\n1\n40\n") + text +
                           "\n0\nENDSEC\n0\nEOF\n");
    TCADPanel panel;
    std::string error;
    panel.ReadDXF(Path("n.dxf"), error);
    EXPECT_EQ(error, "DXF Syntax Error Line is : 14");
  }
  EXPECT_EQ(ZoomFac, 2.0);
}

}  // namespace
}  // namespace korvo::test
