#pragma once
// A real drawing window in an MDI area, driven by real mouse and key events,
// with the input line answered through the dialog layer's queue; shared by
// the dimension and note command tests.

#include "annotation/AnnotationCommands.h"
#include "annotation/NoteCommands.h"
#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/input/InputLine.h"
#include "core/input/Picking.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "core/view/ViewMapping.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvo::test {

class AnnotationCommandsTest : public DrawingWindowFixture {
 public:
  void SetUp() override {
    DrawingWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    Grid = 1.0;
    AutoSave = 3200;
    SetAnnotationDefaults();
    BalloonDiameter = 10.0;  // as at program start
    NoteAngle = 0.0;
    QuickTextList.clear();
    RegisterAnnotationCommands();
    ShowArea();
  }
  void TearDown() override {
    DrawingWindowFixture::TearDown();
    QuickTextList.clear();
  }
};

using Act = std::function<void(AnnotationCommandsTest&)>;

// Chooses quick text n from the input line's drop-down and presses Enter.
inline Act QuickText(int n) {
  return [n](AnnotationCommandsTest& t) {
    dialog_seam::Push(DialogHandler([n](QDialog& d) {
      auto& dlg = dynamic_cast<TInputDlg&>(d);
      EXPECT_EQ(dlg.ComboBox->count(), int(QuickTextList.size()));
      dlg.ComboBox->setCurrentIndex(n);
      QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Return);
      return dlg.result() == 0 ? int(mrCancel) : dlg.result();
    }));
    QTest::keyClicks(t.window, "1");
  };
}
// The message boxes shown since the last Clear.
inline std::vector<QString> ShownMessages() {
  std::vector<QString> out;
  for (const ShownBox& b : dialog_seam::Shown())
    if (b.kind == "message") out.push_back(b.text);
  return out;
}
inline std::vector<QString> Utf8List(const std::vector<const char*>& texts) {
  std::vector<QString> out;
  for (const char* s : texts) out.push_back(QString::fromUtf8(s));
  return out;
}

}  // namespace korvo::test
