#include "platform/Dialogs.h"
#include "platform/DesktopDialogs.h"
#include "platform/SafeFile.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>

#include <QGridLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace korvo {

QString MessageCaption = QString::fromUtf8("ZentoＣＡＤ システム メッセージ");

namespace {

struct SeamState {
  bool testMode = false;
  bool toldOnStandardError = false;
  std::vector<DialogAnswer> queue;
  std::vector<ShownBox> shown;
  int beeps = 0;
  int unanswered = 0;
};

SeamState& Seam() {
  static SeamState s;
  return s;
}

struct ConsoleState {
  bool on = false;
  dialog_console::Told told;
};

ConsoleState& Console() {
  static ConsoleState c;
  return c;
}

// Whether a box goes to the console instead of the screen.
bool ToConsole() { return Console().on && !dialog_seam::TestMode(); }

void TellConsole(const QString& text, bool fault) {
  Console().told.texts << text;
  Console().told.faults += fault;
}

std::optional<DialogAnswer> TakeAnswer() {
  SeamState& s = Seam();
  if (s.queue.empty()) {
    ++s.unanswered;
    return std::nullopt;
  }
  DialogAnswer a = std::move(s.queue.front());
  s.queue.erase(s.queue.begin());
  return a;
}

// Runs an event loop of its own, as a shown box does, until the answer's
// condition holds.
int AnswerLater(const LaterAnswer& answer) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (answer.until()) loop.quit();
  });
  poll.start(5);
  loop.exec(QEventLoop::DialogExec);
  return answer.result;
}

// Without a window manager nobody hands the keyboard back when a dialog
// closes, and the first click on the window below would only focus it. The
// window the dialog was opened over is activated again, as a manager would.
class ActivationReturn {
 public:
  explicit ActivationReturn(QWidget* parent)
      : over_(parent ? parent->window() : QApplication::activeWindow()) {}
  ~ActivationReturn() {
    if (over_ && over_->isVisible()) over_->activateWindow();
  }
  ActivationReturn(const ActivationReturn&) = delete;
  ActivationReturn& operator=(const ActivationReturn&) = delete;

 private:
  QPointer<QWidget> over_;
};

// While a dialog runs without Qt's modality: keys and input-method text for
// the windows that were open when it opened go to the dialog's focus widget
// (Qt's modality would drop them before any filter sees them), and mouse
// input and close requests for those windows are swallowed. Windows opened
// later (a box over the dialog, a drop-down list) are left alone.
class KeysToDialog final : public QObject {
 public:
  KeysToDialog(QDialog& dialog, QEventLoop& loop) : dialog_(dialog), loop_(loop) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &dialog && w->isVisible()) covered_.emplace_back(w);
    qApp->installEventFilter(this);
  }
  ~KeysToDialog() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::InputMethod:
        if (!Covered(watched)) return false;
        Forward(event);
        return true;
      case QEvent::ShortcutOverride:
        // Claimed, so that no shortcut of a covered window takes the key.
        if (!forwarding_ && !Covered(watched)) return false;
        event->accept();
        return true;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (!Covered(watched)) return false;
        dialog_.raise();
        dialog_.activateWindow();
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        return Covered(watched);
      case QEvent::Close:
        if (!event->spontaneous() || !Covered(watched)) return false;
        event->ignore();
        return true;
      case QEvent::Hide:
        // Hidden by other means than done(): the run ends as exec() would.
        if (watched == &dialog_ && !event->spontaneous()) loop_.quit();
        return false;
      default: return false;
    }
  }

 private:
  bool Covered(QObject* target) const {
    QWidget* top = nullptr;
    if (auto* w = qobject_cast<QWidget*>(target)) {
      top = w->window();
    } else if (auto* handle = qobject_cast<QWindow*>(target)) {
      for (const QPointer<QWidget>& c : covered_)
        if (c && c->windowHandle() == handle) return true;
      return false;
    }
    if (!top) return false;
    for (const QPointer<QWidget>& c : covered_)
      if (c == top) return true;
    return false;
  }

  void Forward(QEvent* event) {
    QWidget* target = dialog_.focusWidget() ? dialog_.focusWidget() : &dialog_;
    forwarding_ = true;
    if (event->type() == QEvent::InputMethod) {
      auto* im = static_cast<QInputMethodEvent*>(event);
      QInputMethodEvent copy(im->preeditString(), im->attributes());
      copy.setCommitString(im->commitString(), im->replacementStart(), im->replacementLength());
      QCoreApplication::sendEvent(target, &copy);
    } else {
      auto* key = static_cast<QKeyEvent*>(event);
      QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
      QCoreApplication::sendEvent(target, &copy);
    }
    forwarding_ = false;
  }

  QDialog& dialog_;
  QEventLoop& loop_;
  std::vector<QPointer<QWidget>> covered_;
  bool forwarding_ = false;
};

int DefaultResult(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return mrOk;
    case MsgButtons::YesNo: return mrNo;
    case MsgButtons::AbortRetryIgnore: return mrAbort;
    default: return mrCancel;
  }
}

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return QMessageBox::Ok;
    case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MsgButtons::YesNoCancelAll:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll;
  }
  return QMessageBox::Ok;
}

int FromQtButton(int button) {
  switch (button) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Ignore: return mrIgnore;
    case QMessageBox::YesToAll: return mrAll;
    default: return mrCancel;  // the window was closed
  }
}

}  // namespace

QString ToQtFilter(const QString& filter) {
  if (!filter.contains('|')) return filter;
  QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    const qsizetype open = name.lastIndexOf('(');
    if (open < 0) {
      name += " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    } else {
      // Qt takes the patterns in the parentheses apart at blanks only.
      name = name.left(open) + name.mid(open).replace(';', ' ');
    }
    out << name;
  }
  return out.join(";;");
}

namespace {

// File names here are case-sensitive: each pattern in a caption's parentheses
// is given in lower and upper case too, so that .DXF and .dxf both match.
QString AnyCase(const QString& qtFilter) {
  QStringList out;
  for (const QString& one : qtFilter.split(QStringLiteral(";;"))) {
    const qsizetype open = one.lastIndexOf('('), close = one.lastIndexOf(')');
    if (open < 0 || close < open) {
      out << one;
      continue;
    }
    QStringList patterns;
    for (const QString& p : one.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts))
      for (const QString& v : {p, p.toLower(), p.toUpper()})
        if (!patterns.contains(v)) patterns << v;
    out << one.left(open + 1) + patterns.join(' ') + one.mid(close);
  }
  return out.join(QStringLiteral(";;"));
}

// The name field of a dialog opened by a key keeps that key as the start of
// the name: focusing it selects its text, which the next key would replace.
class CaretAtEnd final : public QObject {
 public:
  explicit CaretAtEnd(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != edit_ || event->type() != QEvent::FocusIn) return false;
    edit_->event(event);
    edit_->end(false);
    return true;
  }

 private:
  QLineEdit* edit_;
};

// Whether the person chose a file.
bool RunFileDialog(QFileDialog& dlg, bool takesTyping) {
  if (takesTyping) {
    if (auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); name && !name->text().isEmpty())
      new CaretAtEnd(name);
    return RunModalTakingKeys(dlg) == mrOk;
  }
  ActivationReturn back(dlg.parentWidget());
  return dlg.exec() == QDialog::Accepted;
}

std::optional<QString> FileDialog(bool save, FileDialogOptions& o) {
  if (ToConsole()) return std::nullopt;
  if (dialog_seam::TestMode()) {
    Seam().shown.push_back({save ? "save" : "open", o.fileName, o.title, MsgIcon::None, o.folder});
    std::optional<DialogAnswer> a = TakeAnswer();
    if (a && std::holds_alternative<FileAnswer>(*a)) {
      const FileAnswer& f = std::get<FileAnswer>(*a);
      if (f.path.isEmpty()) return std::nullopt;
      o.filterIndex = f.filterIndex;
      return f.path;
    }
    if (!a || !std::holds_alternative<QString>(*a) || std::get<QString>(*a).isEmpty()) return std::nullopt;
    return std::get<QString>(*a);
  }
  std::unique_ptr<QFileDialog> made(o.create ? o.create(QApplication::activeWindow())
                                             : new QFileDialog(QApplication::activeWindow()));
  QFileDialog& dlg = *made;
  dlg.setWindowTitle(o.title);
  if (!o.folder.isEmpty()) dlg.setDirectory(o.folder);
  dlg.setNameFilter(AnyCase(ToQtFilter(o.filter)));
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!o.defaultExt.isEmpty()) dlg.setDefaultSuffix(o.defaultExt);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !o.confirmOverwrite);
  if (!o.fileName.isEmpty()) dlg.selectFile(o.fileName);
  QStringList filters = dlg.nameFilters();
  if (o.filterIndex >= 1 && o.filterIndex <= filters.size()) dlg.selectNameFilter(filters[o.filterIndex - 1]);
  if (!RunFileDialog(dlg, o.takesTyping) || dlg.selectedFiles().isEmpty()) return std::nullopt;
  o.filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
  return dlg.selectedFiles().front();
}

}  // namespace

void Beep() {
  ++Seam().beeps;
  if (ToConsole()) ++Console().told.faults;
  else if (!dialog_seam::TestMode()) QApplication::beep();
}

int CaptionWidth(const QWidget& window) {
  // The caption and the title bar's icon and buttons beside it. Window managers
  // draw captions in a bold font of their own, mostly larger than the dialog's.
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const int text = QFontMetrics(font).horizontalAdvance(window.windowTitle()) * 5 / 4;
  return text + window.style()->pixelMetric(QStyle::PM_TitleBarHeight) * 5;
}

namespace {

// The height of the box with its text, as QMessageBox sizes itself when it is
// shown: the text unwrapped where the box then fits in half the screen's
// width (500 px at most), else wrapped at that width or at its widest word,
// up to the screen's width less 480 px (1,000 px at most; the whole width of
// a screen up to 1,024 px wide).
int LaidOutHeight(QMessageBox& box, QLabel& label, const QRect& screen) {
  QLayout& layout = *box.layout();
  const int soft = std::min(screen.width() / 2, 500);
  const int hard = screen.width() <= 1024 ? screen.width() : std::min(screen.width() - 480, 1000);
  label.setWordWrap(false);
  layout.activate();
  int width = layout.totalMinimumSize().width();
  if (width > soft) {
    label.setWordWrap(true);
    layout.activate();
    width = std::min(std::max(soft, layout.totalMinimumSize().width()), hard);
  }
  return layout.hasHeightForWidth() ? layout.totalHeightForWidth(width) : layout.totalMinimumSize().height();
}

// Gives the box as much of the text as it shows on the screen beside its
// icon, caption and buttons, wrapped as it wraps it: a line too wide for the
// screen ends in "…", and the lines past its height give way to one "…", so
// that the box's buttons stay on the screen.
void SetTextFittingScreen(QMessageBox& box, const QString& text, const QRect& screen) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  const QFontMetrics metrics = label ? label->fontMetrics() : box.fontMetrics();
  QStringList lines = text.split(QLatin1Char('\n'));
  const qsizetype count = lines.size();
  // Each line takes a line's height at least.
  lines.resize(std::min<qsizetype>(count, std::max(1, screen.height() / metrics.lineSpacing())));
  const int width = screen.width() * 3 / 4;
  for (QString& line : lines)
    if (metrics.horizontalAdvance(line) > width) line = metrics.elidedText(line, Qt::ElideRight, width);
  const auto linesUpTo = [&](qsizetype kept) {
    return lines.first(kept).join(QLatin1Char('\n')) + (kept < count ? QString::fromUtf8("\n…") : "");
  };
  // The title bar and frame a window manager adds, known only once shown.
  const int room = screen.height() - 2 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const auto fits = [&](qsizetype kept) {
    box.setText(linesUpTo(kept));
    return !label || LaidOutHeight(box, *label, screen) <= room;
  };
  if (fits(lines.size())) return;
  qsizetype shown = 1, over = lines.size();
  while (over - shown > 1) {
    const qsizetype middle = (shown + over) / 2;
    (fits(middle) ? shown : over) = middle;
  }
  box.setText(linesUpTo(shown));
}

}  // namespace

int MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons) {
  return MessageBox(text, caption, icon, buttons, nullptr);
}

int MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons,
               const std::function<QPoint(QSize)>& place) {
  if (ToConsole()) {
    TellConsole(text, icon == MsgIcon::Warning || icon == MsgIcon::Error);
    return DefaultResult(buttons);
  }
  if (dialog_seam::TestMode()) {
    Seam().shown.push_back({"message", text, caption, icon, QString()});
    if (Seam().toldOnStandardError) {
      std::fputs(("[box] " + QString(text).replace('\n', QStringLiteral(" / ")) + "\n").toUtf8().constData(), stderr);
      std::fflush(stderr);
    }
    std::optional<DialogAnswer> a = TakeAnswer();
    if (a && std::holds_alternative<int>(*a)) return std::get<int>(*a);
    if (a && std::holds_alternative<LaterAnswer>(*a)) return AnswerLater(std::get<LaterAnswer>(*a));
    return DefaultResult(buttons);
  }
  QMessageBox box(ToQtIcon(icon), caption, QString(), ToQtButtons(buttons), QApplication::activeWindow());
  // A message box fixes its own size from its text, so the caption's width goes in as a spacer.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(CaptionWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                  0, 1, grid->columnCount());
  if (const QScreen* screen = box.screen()) SetTextFittingScreen(box, text, screen->availableGeometry());
  else box.setText(text);
  if (place) {
    box.adjustSize();
    box.move(place(box.size()));
  }
  ActivationReturn back(box.parentWidget());
  return FromQtButton(box.exec());
}

int NoticeBox(const QString& told, const QString& shown) {
  return MessageBox(ToConsole() ? told : shown, MessageCaption, MsgIcon::Information, MsgButtons::Ok);
}

int WarningBox(const QString& text) {
  Beep();
  return MessageBox(text, MessageCaption, MsgIcon::Warning, MsgButtons::Ok);
}

QString WriteFailureReason(const std::string& path, int error, const QString& otherwise) {
  if (error == kNotRegularFile)
    return QString::fromStdString(path) + QString::fromUtf8(" は通常のファイルではありません。");
  const QString reason =
      error || otherwise.isEmpty() ? QString::fromLocal8Bit(std::strerror(error ? error : EIO)) : otherwise;
  return QStringLiteral("(%1)").arg(reason);
}

int WriteFailureBox(const QString& message, const std::string& path, int error) {
  return WarningBox(message + '\n' + WriteFailureReason(path, error));
}

int UnwritableBox(const std::string& path, int error, const QString& otherwise) {
  return WarningBox(QString::fromStdString(path) + QString::fromUtf8(" に書き込めません。\n") +
                    WriteFailureReason(path, error, otherwise));
}

int QuestionBox(const QString& text, MsgButtons buttons) {
  return MessageBox(text, MessageCaption, MsgIcon::Question, buttons);
}

std::optional<QString> OpenFileDialog(FileDialogOptions& options) { return FileDialog(false, options); }

std::optional<QString> SaveFileDialog(FileDialogOptions& options) { return FileDialog(true, options); }

std::optional<QString> FolderDialog(const QString& title, const QString& folder) {
  if (ToConsole()) return std::nullopt;
  if (dialog_seam::TestMode()) {
    Seam().shown.push_back({"folder", folder, title, MsgIcon::None, QString()});
    std::optional<DialogAnswer> a = TakeAnswer();
    if (!a || !std::holds_alternative<QString>(*a) || std::get<QString>(*a).isEmpty()) return std::nullopt;
    return std::get<QString>(*a);
  }
  QString dir = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
  if (dir.isEmpty()) return std::nullopt;
  return dir;
}

int RunModal(QDialog& dialog) {
  // A dialog sizes itself to its controls; a long caption would be cut in the title bar.
  if (ToConsole()) return mrCancel;
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), CaptionWidth(dialog)));
  if (dialog_seam::TestMode()) {
    Seam().shown.push_back(
        {"modal", dialog.windowTitle(), dialog.metaObject()->className(), MsgIcon::None, QString()});
    std::optional<DialogAnswer> a = TakeAnswer();
    if (!a) return mrCancel;
    if (std::holds_alternative<DialogHandler>(*a)) return std::get<DialogHandler>(*a)(dialog);
    if (std::holds_alternative<int>(*a)) return std::get<int>(*a);
    return mrCancel;
  }
  ActivationReturn back(dialog.parentWidget());
  int r = dialog.exec();
  return r == QDialog::Accepted ? mrOk : (r == QDialog::Rejected ? mrCancel : r);
}

int RunModalTakingKeys(QDialog& dialog) {
  if (dialog_seam::TestMode() || ToConsole()) return RunModal(dialog);
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), CaptionWidth(dialog)));
  ActivationReturn back(dialog.parentWidget());
  QEventLoop loop;
  KeysToDialog keys(dialog, loop);
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.setResult(0);
  dialog.show();
  // Shown without modality, it is not activated by itself when no window manager runs.
  dialog.raise();
  dialog.activateWindow();
  if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
  dialog.hide();
  int r = dialog.result();
  return r == QDialog::Accepted ? mrOk : (r == QDialog::Rejected ? mrCancel : r);
}

std::optional<QFont> FontDialog(const QFont& initial) {
  QFontDialog dialog(initial, QApplication::activeWindow());
  if (RunModal(dialog) != mrOk) return std::nullopt;
  return dialog.currentFont();
}

std::optional<QColor> ColorDialog(const QColor& initial) {
  if (ToConsole()) return std::nullopt;
  if (dialog_seam::TestMode()) {
    Seam().shown.push_back({"colour", initial.name(), QString(), MsgIcon::None, QString()});
    std::optional<DialogAnswer> a = TakeAnswer();
    if (!a || !std::holds_alternative<QString>(*a)) return std::nullopt;
    QColor c = QColor::fromString(std::get<QString>(*a));
    if (!c.isValid()) return std::nullopt;
    return c;
  }
  QColor c = QColorDialog::getColor(initial, QApplication::activeWindow());
  if (!c.isValid()) return std::nullopt;
  return c;
}

bool OpenUrl(const QUrl& url) {
  if (dialog_seam::TestMode()) {
    Seam().shown.push_back({"url", url.toString(), QString(), MsgIcon::None, QString()});
    return true;
  }
  return QDesktopServices::openUrl(url);
}

namespace dialog_console {

void SetConsoleMode(bool on) { Console().on = on; }
bool ConsoleMode() { return Console().on; }
Told Take() { return std::exchange(Console().told, Told{}); }

}  // namespace dialog_console

namespace dialog_seam {

void SetTestMode(bool on) { Seam().testMode = on; }
bool TestMode() { return Seam().testMode; }
void Push(DialogAnswer answer) { Seam().queue.push_back(std::move(answer)); }
void Clear() {
  SeamState& s = Seam();
  s.queue.clear();
  s.shown.clear();
  s.beeps = 0;
  s.unanswered = 0;
}
std::size_t Pending() { return Seam().queue.size(); }
int BeepCount() { return Seam().beeps; }
const std::vector<ShownBox>& Shown() { return Seam().shown; }
int Unanswered() { return Seam().unanswered; }

void FromEnvironment() {
  const char* value = std::getenv("KORVO_TEST_BOXES");
  if (!value || !*value) return;
  Seam().testMode = true;
  Seam().toldOnStandardError = true;
}

}  // namespace dialog_seam

}  // namespace korvo
