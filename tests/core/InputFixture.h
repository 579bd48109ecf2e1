#pragma once
// A drawing window of 1024 x 768 pixels, shown, active and focused, with a
// recording command installed at a code of the table: the common ground of the
// command protocol, input handler, picking and view tests.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/InputLine.h"
#include "core/input/Picking.h"
#include "core/Settings.h"
#include "core/view/ViewMapping.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <vector>

namespace korvo::test {

// One event as the recording command received it.
struct Received {
  int Event;
  int Step;
  double X, Y, Value;
};

// The recording command: step 0 shows a prompt and declares StepFlags and
// StepFilter, later steps record what they get.
inline std::vector<Received> received;
inline std::int32_t StepFlags = 0;
inline std::int32_t StepFilter = 0;
inline constexpr std::int32_t kRecorderCode = 256;

inline void RecorderCommand(TChildForm* window, int event) {
  received.push_back({event, CommandStep, CursorX, CursorY, InputValue});
  if (CommandStep == 0) {
    SetPrompt(window, " 始点を指示して下さい");
    SetInputFlags(window, StepFlags);
    SetPickFilter(window, StepFilter);
    CommandStep = 1;
  }
}

// The events after the start (step 0) of the command.
inline std::vector<int> EventsAfterStart() {
  std::vector<int> out;
  for (const Received& r : received)
    if (r.Step != 0) out.push_back(r.Event);
  return out;
}

// A handler for the next input line: types each entry and presses Enter.
inline DialogHandler TypeIntoInputLine(std::vector<QString> entries, QString* opened = nullptr,
                                       QString* caption = nullptr) {
  return [entries, opened, caption](QDialog& d) {
    auto& dlg = dynamic_cast<TInputDlg&>(d);
    if (opened) *opened = dlg.ComboBox->currentText();
    for (const QString& e : entries) {
      if (dlg.result() != 0) break;
      dlg.ComboBox->setEditText(e);
      QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Return);
    }
    if (caption) *caption = dlg.windowTitle();
    return dlg.result() == 0 ? int(mrCancel) : dlg.result();
  };
}

class InputFixture : public ProgramFolderTest {
 public:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    SetInteractiveDefaults();
    Grid = 10.0;
    AutoSave = 256;
    NonSymbolDialog = false;
    received.clear();
    StepFlags = 0;
    StepFilter = 0;
    RegisterCommand(kRecorderCode, RecorderCommand);
    CommandCode = kRecorderCode;
    window = std::make_unique<TChildForm>();
    window->resize(1024, 768);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kPatienceMs));
    window->setFocus();
    ASSERT_TRUE(window->hasFocus());
    InitPage(window.get(), 0);
    window->ViewOffsetX = 0;
    window->ViewOffsetY = 0;
    window->ViewScale = 1.0;
    dialog_seam::Clear();
  }
  void TearDown() override {
    window.reset();
    RegisterCommand(kRecorderCode, nullptr);
    SetKeyModifiersForTest(std::nullopt);
    SubFunction = 0;
    SubFunctionStep = 0;
    PickFlashMilliseconds = 350;
    ProgramFolderTest::TearDown();
  }

  // Restarts the recorder with the flags and filter of its step 1.
  void StartRecorder(std::int32_t flags, std::int32_t filter) {
    StepFlags = flags;
    StepFilter = filter;
    ResetCommand(window.get(), kRecorderCode);
    received.clear();
  }

  // The pixel a drawing point is shown at.
  QPoint Pixel(double x, double y) const { return PixelOf(window.get(), x, y); }

  std::unique_ptr<TChildForm> window;
};

}  // namespace korvo::test
