// The command protocol: the code table and its registry, the restart rule,
// sub-functions with their saved state, and the automatic backup.

#include "InputFixture.h"
#include "common/RibbonTable.h"
#include "core/input/GridDlg.h"
#include "core/Helpers.h"
#include "core/input/RubberBand.h"
#include "core/ScriptLink.h"
#include "core/ShellLink.h"

#include <QCheckBox>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace korvo {
namespace {

using test::EventsAfterStart;
using test::received;
using test::kRecorderCode;

TEST(CommandTableTest, EveryCodeWithItsCommand) {
  std::set<std::pair<std::int32_t, std::string>> table, expected;
  // Both sides are sets of (code, name) pairs; the size check catches a duplicated code that the
  // set would hide.
  for (int i = 0; i < CommandTableSize; ++i) table.insert({CommandTable[i].Code, CommandTable[i].Name});
  for (const test::RibbonButtonRow& row : test::kRibbonButtons) expected.insert({row.Code, row.Command});
  EXPECT_EQ(table, expected);
  EXPECT_EQ(CommandTableSize, int(std::size(test::kRibbonButtons))) << "every code once";

  // Only codes of the table take a command.
  EXPECT_FALSE(RegisterCommand(7, test::RecorderCommand));
  EXPECT_FALSE(RegisterCommand(270, test::RecorderCommand));
  EXPECT_FALSE(RegisterCommand(-1, test::RecorderCommand));
  EXPECT_EQ(FindCommand(270), nullptr);
  EXPECT_FALSE(RegisterSubFunction(5, test::RecorderCommand)) << "printing is no sub-function";
  EXPECT_FALSE(RegisterSubFunction(sfGrid, test::RecorderCommand)) << "the grid is the core's own";
}

// InputFixture provides the window and a recorder command at kRecorderCode that logs each event it
// gets into received.
class CommandTest : public test::InputFixture {};

TEST_F(CommandTest, ResetStartsTheCommandAndACodeWithoutCommandDoesNothing) {
  StartRecorder(ifNumber, 0);
  // The reset sends the recorder ceValue at step 0; afterwards CommandStep reads 1 and the
  // recorder's prompt is shown.
  ResetCommand(window.get(), kRecorderCode);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Event, ceValue);
  EXPECT_EQ(received[0].Step, 0);
  EXPECT_EQ(CommandStep, 1);
  EXPECT_EQ(StatusPanelText(spPrompt), "始点を指示して下さい");

  // A code of the table whose command is not built: nothing runs, the event is counted.
  int counted = window->EventCount;
  ResetCommand(window.get(), 1545);
  EXPECT_EQ(CommandCode, 1545);
  EXPECT_EQ(CommandStep, 0);
  EXPECT_EQ(window->EventCount, counted + 1);
  DispatchCommand(window.get(), cePoint);
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(CommandTest, ResetWhileASubFunctionRunsOnlyBeeps) {
  StartRecorder(ifCoordinate | ifRightClick, 0);
  StartSubFunction(window.get(), sfViewCenter);
  ASSERT_EQ(SubFunction, sfViewCenter);
  int beeps = dialog_seam::BeepCount();
  // While sfViewCenter runs, ResetCommand only beeps: the recorder's code stays and no event is
  // sent.
  ResetCommand(window.get(), 512);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_EQ(CommandCode, kRecorderCode);
  EXPECT_TRUE(received.empty());
  // Another sub-function is refused as well.
  StartSubFunction(window.get(), sfZoomWindow);
  EXPECT_EQ(SubFunction, sfViewCenter);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 2);
}

TEST_F(CommandTest, SubFunctionSavesAndRestoresTheCommandsState) {
  StartRecorder(ifNumber | ifRightClick, pfLine | pfCircle);
  CursorX = 10;
  CursorY = 20;
  TrackLine(window.get(), rfStart | rfDraw, 10, 20);
  ASSERT_EQ(window->RubberBandMode, rbLine);

  // The sub-function saves the command's rubber band, input flags and pick filter, then installs
  // its own: coordinates and right click, with no filter.
  StartSubFunction(window.get(), sfViewCenter);
  EXPECT_EQ(window->RubberBandMode, rbNone);
  EXPECT_EQ(window->SavedRubberBandMode, rbLine);
  EXPECT_EQ(window->InputFlags, ifCoordinate | ifRightClick);
  EXPECT_EQ(window->PickFilter, 0);
  EXPECT_EQ(StatusPanelText(spPrompt), "画面中心位置を指示して下さい");

  // Ending restores the saved state and prompt without sending the command any event.
  EndSubFunction(window.get());
  EXPECT_EQ(SubFunction, 0);
  EXPECT_EQ(SubFunctionStep, 0);
  EXPECT_EQ(window->RubberBandMode, rbLine);
  EXPECT_EQ(window->InputFlags, ifNumber | ifRightClick);
  EXPECT_EQ(window->PickFilter, pfLine | pfCircle);
  EXPECT_EQ(StatusPanelText(spPrompt), "始点を指示して下さい");
  EXPECT_EQ(CommandStep, 1) << "the interrupted command goes on at its step";
  EXPECT_TRUE(received.empty());
  EraseRubberBand(window.get());

  // Ending again, or ending when none runs, changes nothing.
  SetPrompt(window.get(), "kept");
  window->InputFlags = ifEnd;
  EndSubFunction(window.get());
  EXPECT_EQ(StatusPanelText(spPrompt), "kept");
  EXPECT_EQ(window->InputFlags, ifEnd);

  // There is no sub-function 5.
  StartSubFunction(window.get(), 5);
  EXPECT_EQ(SubFunction, 0);
}

// Events given to the two owners; the page manager's are offset by 100 to tell them apart.
std::vector<int> runnerEvents;
void CutRunner(TChildForm* window, int event) {
  runnerEvents.push_back(event);
  // Ends its own sub-function on the first point, handing control back to the command.
  if (event == cePoint) EndSubFunction(window);
}
void PageManagerRunner(TChildForm*, int event) { runnerEvents.push_back(100 + event); }

TEST_F(CommandTest, SubFunctionsOwnedAboveTheCore) {
  StartRecorder(ifRightClick, 0);
  runnerEvents.clear();

  // Without an owner a sub-function ends at once.
  RegisterSubFunction(sfCut, nullptr);
  StartSubFunction(window.get(), sfCut);
  EXPECT_EQ(SubFunction, 0);

  // Once owned, the start sends the runner ceValue and RunSubFunction forwards later events; the
  // command receives none of them.
  RegisterSubFunction(sfCut, CutRunner);
  StartSubFunction(window.get(), sfCut);
  EXPECT_EQ(SubFunction, sfCut);
  RunSubFunction(window.get(), ceElement);
  RunSubFunction(window.get(), cePoint);
  EXPECT_EQ(runnerEvents, (std::vector<int>{ceValue, ceElement, cePoint}));
  EXPECT_EQ(SubFunction, 0);
  EXPECT_TRUE(received.empty());

  // The page manager runs modally; then the command restarts.
  RegisterSubFunction(sfPageManager, PageManagerRunner);
  // The runner gets ceValue and the sub-function has ended by the time StartSubFunction returns;
  // the command then restarts at step 0, the one entry in received.
  StartSubFunction(window.get(), sfPageManager);
  EXPECT_EQ(SubFunction, 0);
  EXPECT_EQ(runnerEvents.back(), 100 + ceValue);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Step, 0);
  // Owners are unregistered so later tests find these globals unset.
  RegisterSubFunction(sfCut, nullptr);
  RegisterSubFunction(sfPageManager, nullptr);
}

TEST_F(CommandTest, GridSubFunctionTakesThePitchOfTheDialog) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Accepted pitches run from 0.001 to 100 inclusive; anything else, text and empty input
  // included, beeps and leaves the pitch and grid visibility unchanged.
  const Case cases[] = {{"2.5", true}, {"0.001", true}, {"100", true}, {"0.0009", false},
                        {"100.5", false}, {"1000", false}, {"abc", false}, {"", false}};
  for (const Case& c : cases) {
    window->GridPitch = 10.0;
    window->GridShown = false;
    int beeps = dialog_seam::BeepCount();
    bool checkedShown = false;
    // The handler plays the dialog: it checks that the dialog opened showing "10" and unticked,
    // types the text, ticks the box and clicks OK.
    dialog_seam::Push(DialogHandler([&](QDialog& d) {
      auto& dlg = dynamic_cast<TGridDlg&>(d);
      checkedShown = dlg.ComboBox1->currentText() == "10" && !dlg.CheckBox1->isChecked();
      dlg.ComboBox1->setCurrentText(QString::fromUtf8(c.text));
      dlg.CheckBox1->setChecked(true);
      QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
      // A refused value leaves the result at 0, so the handler rejects the dialog and reports
      // Cancel.
      if (dlg.result() == 0) dlg.reject();  // the person gives up
      return dlg.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    }));
    StartSubFunction(window.get(), sfGrid);
    EXPECT_TRUE(checkedShown) << c.text;
    EXPECT_EQ(SubFunction, 0) << c.text;
    if (c.accepted) {
      EXPECT_EQ(window->GridPitch, std::stod(c.text)) << c.text;
      EXPECT_TRUE(window->GridShown);
      // The grid panel shows up to three decimals with trailing zeros trimmed, so 2.5 gives "G
      // 2.5".
      EXPECT_EQ(StatusPanelText(spGrid), std::string("G ") + FormatTrimmed(std::stod(c.text), 3));
      EXPECT_EQ(dialog_seam::BeepCount(), beeps);
    } else {
      EXPECT_EQ(window->GridPitch, 10.0) << c.text;
      EXPECT_FALSE(window->GridShown) << c.text;
      EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1) << c.text;
    }
  }
}

// The dialog's outer frame, not its client area, is placed with its left edge at the cursor x and
// its bottom at 500 - 20 = 480.
TEST_F(CommandTest, GridDialogsFrameEndsTwentyPixelsAboveTheCursor) {
  QCursor::setPos(300, 500);
  QRect frame, client;
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    d.show();
    frame = d.frameGeometry();
    client = d.geometry();
    d.hide();
    return int(mrCancel);
  }));
  StartSubFunction(window.get(), sfGrid);
  // Without a frame larger than the client area, the position checks could not tell frame from
  // client.
  EXPECT_GT(frame.height(), client.height()) << "the platform frames its windows";
  EXPECT_EQ(frame.left(), 300);
  EXPECT_EQ(frame.top() + frame.height(), 480);
}

TEST_F(CommandTest, GridDialogShowsItsRange) {
  TGridDlg dlg;
  QStringList labels;
  for (QLabel* l : dlg.findChildren<QLabel*>()) labels << l->text();
  // These labels show the same range the grid test accepts.
  EXPECT_TRUE(labels.contains("Min  0.001"));
  EXPECT_TRUE(labels.contains("Max 100"));
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("グリッド設定"));
}

// Writes the backup as the files library would, recording where.
std::vector<std::string> backups;
// Switches RecordingWriter between writing a small file and failing.
bool backupSucceeds = true;
bool RecordingWriter(TChildForm*, const std::string& path) {
  backups.push_back(path);
  if (!backupSucceeds) return false;
  std::ofstream(path, std::ios::binary) << "KVDRAW V4";
  return true;
}

TEST_F(CommandTest, AutomaticBackupAfterAutoSavePlusOneEvents) {
  // DrawingWriter is a global hook, saved here and put back at the end.
  DrawingFileWriter saved = DrawingWriter;
  DrawingWriter = RecordingWriter;
  backups.clear();
  backupSucceeds = true;
  // With AutoSave 64, the 64 dispatches only count; the 65th writes the backup and resets
  // EventCount to 0.
  AutoSave = 64;
  StartRecorder(ifRightClick, 0);
  window->EventCount = 0;

  for (int i = 0; i < 64; ++i) DispatchCommand(window.get(), cePoint);
  EXPECT_TRUE(backups.empty());
  EXPECT_EQ(window->EventCount, 64);
  DispatchCommand(window.get(), cePoint);
  ASSERT_EQ(backups.size(), 1u);
  // An untitled window is backed up as its title plus .DG4 under DRAW/BACKUP.
  EXPECT_EQ(backups[0], Path("DRAW/BACKUP/UNTITLE1.DG4")) << "the folder is made on demand";
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(backups[0])));
  EXPECT_EQ(window->EventCount, 0);
  EXPECT_EQ(received.size(), 65u) << "the event still reaches the command";

  // Named after the drawing file of the caption.
  window->setWindowTitle("/home/someone/drawings/Plan-2.dg4");
  // Only the file name is taken from the caption, whether the separators are / or \, and the
  // name's case is kept.
  EXPECT_EQ(BackupPath(window.get()), Path("DRAW/BACKUP/Plan-2.dg4"));
  window->setWindowTitle("C:\\old\\PART.DG4");
  EXPECT_EQ(BackupPath(window.get()), Path("DRAW/BACKUP/PART.DG4"));

  // A failed backup is told once in the status bar, never with a box, and the event goes on.
  backupSucceeds = false;
  window->EventCount = 64;
  // A failure shows no dialog, puts the message in the prompt panel and still delivers the event.
  DispatchCommand(window.get(), cePoint);
  EXPECT_TRUE(dialog_seam::Shown().empty());
  EXPECT_NE(StatusPanelText(spPrompt).find("保存に失敗しました！"), std::string::npos);
  EXPECT_EQ(received.size(), 66u);
  SetPrompt(window.get(), "next prompt");
  window->EventCount = 64;
  // A second failure in a row still writes, making three attempts in all, but leaves the new
  // prompt untouched.
  DispatchCommand(window.get(), cePoint);
  EXPECT_EQ(backups.size(), 3u);
  EXPECT_EQ(StatusPanelText(spPrompt), "next prompt");
  // A success makes the next failure worth telling again.
  backupSucceeds = true;
  window->EventCount = 64;
  // A success in between makes the next failure show its message again.
  DispatchCommand(window.get(), cePoint);
  backupSucceeds = false;
  window->EventCount = 64;
  DispatchCommand(window.get(), cePoint);
  EXPECT_NE(StatusPanelText(spPrompt).find("保存に失敗しました！"), std::string::npos);

  DrawingWriter = saved;
}

}  // namespace
}  // namespace korvo
