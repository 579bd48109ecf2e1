#pragma once
// The one dialog layer of the program: message and question boxes, file
// dialogs, modal dialogs and the system beep. Nothing else in the program calls
// QMessageBox, QFileDialog or QApplication::beep directly.
//
// Test seam: in test mode no box is shown. Each box takes the next queued
// answer (a button, a chosen file, or a function that fills a modal dialog),
// and every box and beep is recorded so that a test can check what the person
// at the keyboard was told.

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QDialog;
class QFileDialog;
class QWidget;

namespace korvo {

// Button results, numbered as the classic modal results.
enum DialogResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
};

enum class MsgIcon { None, Information, Warning, Error, Question };

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore, YesNoCancelAll };

// The common caption of the program's message boxes.
extern QString MessageCaption;

// Sounds the system beep.
void Beep();

// A modal message box; returns the button chosen.
int MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons);
// The same, placed at the top-left corner that place gives for the box's size.
int MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
               const std::function<QPoint(QSize)>& place);

// A notice with the common caption and an OK button whose box shows `shown`,
// while standard error (console mode) is told the whole of `told`.
int NoticeBox(const QString& told, const QString& shown);

// Beep, then a warning box with the common caption and an OK button.
int WarningBox(const QString& text);

// What the program says wherever the memory it asked for could not be had.
inline constexpr char kNoMemoryText[] = "メモリーの確保ができませんでした。";

// Why path could not be written: the system's reason for error in brackets;
// where there is none (0), otherwise, and failing that an input/output
// error's; for a target that is no regular file, a sentence saying so.
QString WriteFailureReason(const std::string& path, int error, const QString& otherwise = {});
// A warning box of message with the reason path was not written below it.
int WriteFailureBox(const QString& message, const std::string& path, int error);
// The warning box of a file that could not be written: "<path> に書き込めません。"
// and below it the reason.
int UnwritableBox(const std::string& path, int error, const QString& otherwise = {});

// A question with the common caption; returns mrYes, mrNo or mrCancel.
int QuestionBox(const QString& text, MsgButtons buttons = MsgButtons::YesNo);

struct FileDialogOptions {
  QString title;
  QString folder;        // initial folder
  QString fileName;      // initial file name
  QString filter;        // "Name (*.ext)|*.ext|..." or Qt's ";;" form
  int filterIndex = 1;   // 1-based, as chosen; updated on return
  QString defaultExt;    // appended when the chosen name has no extension
  // A save dialog asks before an existing file is chosen; false where the
  // command asks its own question.
  bool confirmOverwrite = true;
  // Makes the dialog to show (one with a preview); a plain file dialog when empty.
  std::function<QFileDialog*(QWidget* parent)> create;
  // Opened by a key the person goes on typing after: the keys that still reach
  // the program's other windows before the dialog has the keyboard go to its
  // name field (RunModalTakingKeys).
  bool takesTyping = false;
};

// "Drawing (*.DG4)|*.DG4|All (*.*)|*.*" as Qt's "Drawing (*.DG4);;All (*.*)";
// the patterns in a caption's parentheses are separated by blanks, as Qt reads them.
QString ToQtFilter(const QString& filter);

// An open or save dialog; the chosen path, or nothing when cancelled.
std::optional<QString> OpenFileDialog(FileDialogOptions& options);
std::optional<QString> SaveFileDialog(FileDialogOptions& options);
std::optional<QString> FolderDialog(const QString& title, const QString& folder);

// The width a window needs to show its whole caption in its title bar. Message
// boxes and the dialogs run here are at least that wide.
int CaptionWidth(const QWidget& window);

// Runs a dialog modally and returns its result (QDialog::Accepted is mrOk).
int RunModal(QDialog& dialog);

// RunModal for a dialog that a key opens and that takes typing at once: keys
// the window system still sends to the program's other windows before the
// dialog has the keyboard go to the dialog's focus widget instead of being
// lost. Clicks on those windows do nothing while it is open, as with any
// modal dialog.
int RunModalTakingKeys(QDialog& dialog);

// The font dialog, starting at a font; the font chosen, or nothing when
// cancelled. In test mode it is a modal dialog: a queued handler sets the
// QFontDialog's current font and answers mrOk.
std::optional<QFont> FontDialog(const QFont& initial);

// ---- without a window ----

// The command-line conversion has no person at the keyboard: in console mode
// every box keeps its text for the caller to write to standard error and
// takes its default answer (OK, No, Cancel); file and modal dialogs are
// cancelled. The test seam, when on, still comes first.
namespace dialog_console {

void SetConsoleMode(bool on);
bool ConsoleMode();
// The texts of the boxes since the last take, in order, and how many of them
// (and beeps) told of a fault: a warning or an error.
struct Told {
  QStringList texts;
  int faults = 0;
};
Told Take();

}  // namespace dialog_console

// ---- test seam ----

using DialogHandler = std::function<int(QDialog&)>;
// A file dialog's answer with the filter the person chose (1-based).
struct FileAnswer {
  QString path;
  int filterIndex = 1;
};
// A message box's answer given only once `until` holds: meanwhile the box runs
// its own event loop, as a shown box does while the person reads it.
struct LaterAnswer {
  std::function<bool()> until;
  int result = mrOk;
};
using DialogAnswer = std::variant<int, QString, DialogHandler, FileAnswer, LaterAnswer>;

struct ShownBox {
  QString kind;     // "message", "open", "save", "folder", "modal"
  QString text;
  QString caption;
  MsgIcon icon = MsgIcon::None;
  QString folder;   // the folder a file dialog opens in
};

namespace dialog_seam {

void SetTestMode(bool on);
bool TestMode();
// Queues the answer for the next box: a button result, a file path (an empty
// text cancels a file dialog), a path with its filter, a handler for the
// next modal dialog, or a message box's answer after its own event loop.
void Push(DialogAnswer answer);
void Clear();                         // drops answers, the record and the beeps
std::size_t Pending();                // answers not yet taken
int BeepCount();
const std::vector<ShownBox>& Shown();  // every box shown since the last Clear
// Boxes met with an empty queue take their default (OK, No, Cancel) and count here.
int Unanswered();
// For a program a test starts as a process of its own: where the environment
// sets KORVO_TEST_BOXES, test mode is on and each message box is also told on
// standard error as one line, "[box] " and its text with its line breaks as
// " / ", so that the test reads what the person would have seen.
void FromEnvironment();

}  // namespace dialog_seam

}  // namespace korvo
