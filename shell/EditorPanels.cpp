// The information and editor pages of the side panel: the reports of the
// Calc page, and a small editor for text and NC files with find, replace
// and printing.

#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"
#include "shell/Main.h"
#include "shell/SearchDialogs.h"
#include "shell/TextSearch.h"

#include <Qsci/qsciscintilla.h>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <optional>

namespace korvo {

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

const char* const kUntitled = "noname.txt";
const char* const kTextFilter = "テキストファイル(*.txt)|*.txt|ＮＣデータファイル(*.nc)|*.nc|全てのファイル(*.*)|*.*";

// Hands the wheel over an editor to a handler and lets the editor scroll too.
class WheelWatch : public QObject {
 public:
  // The filter is parented to the editor, so it is destroyed with it. It is installed on the
  // viewport, where a scroll area receives wheel events.
  WheelWatch(QsciScintilla* editor, std::function<void(int)> handler)
      : QObject(editor), handler_(std::move(handler)) {
    editor->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel) handler_(static_cast<QWheelEvent*>(event)->angleDelta().y());
    // Returning false lets the editor scroll as well, after the handler has run.
    return false;
  }

 private:
  std::function<void(int)> handler_;
};

QsciScintilla* NewEditor(QWidget* parent, const char* name, bool readOnly) {
  auto* e = new QsciScintilla(parent);
  e->setObjectName(QString::fromLatin1(name));
  // In UTF-8 mode Scintilla positions are byte offsets, which CharOffset and BytePos convert to
  // and from QString offsets.
  e->setUtf8(true);
  e->setEolMode(QsciScintilla::EolUnix);
  e->setWrapMode(QsciScintilla::WrapNone);
  e->setMarginWidth(1, 0);
  e->setReadOnly(readOnly);
  return e;
}

// A text file: CP932 with CR LF or LF line ends; the editor holds LF.
std::optional<QString> ReadTextFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  QString text = FromSjis(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Order matters: replacing lone CR first would turn each CR LF into two LFs. Example:
  // "a\r\nb\rc" becomes "a\nb\nc".
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

bool WriteTextFile(const QString& path, const QString& text) {
  QString crlf = text;
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Existing CR LF pairs are reduced to LF first, so they do not become CR CR LF. Lone CR is left
  // as it is.
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return WriteFileSafely(path.toStdString(), ToSjis(crlf));
}

// Character offsets of the editor's text against Scintilla's byte positions.
int CharOffset(QsciScintilla* e, long bytePos) {
  const QByteArray utf8 = e->text().toUtf8();
  // Counts the UTF-16 units in the first bytePos bytes. Example: in "あa", byte 3 is char 1, since
  // あ takes 3 bytes. Both helpers convert the whole text on every call.
  return int(QString::fromUtf8(utf8.left(qsizetype(bytePos))).size());
}
// Inverse of CharOffset: in "あa", char offset 1 gives byte 3.
long BytePos(QsciScintilla* e, int charOffset) { return long(e->text().left(charOffset).toUtf8().size()); }

// The path with its extension replaced (or added when it has none).
QString WithExtension(const QString& path, const QString& ext) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot counts only after the last '/'. "a/b.nc" gives "a/b.txt", while "d.v/f" gives
  // "d.v/f.txt".
  return (dot > slash ? path.left(dot) : path) + ext;
}

void RollOut(QDockWidget* panel, QWidget* page) {
  if (!panel || !page) return;
  auto* box = qobject_cast<QToolBox*>(panel->widget());
  panel->show();
  // The page is switched only when the dock holds a QToolBox; otherwise the dock is just shown.
  if (box) box->setCurrentWidget(page);
}

}  // namespace

void TKorvoForm::BindEditorHandlers(QsciScintilla* editor) {
  connect(editor, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this, editor](int, int, int) { EditorDblClick(editor); });
  new WheelWatch(editor, [this, editor](int delta) { EditorMouseWheel(editor, delta); });
}

void TKorvoForm::EditorDblClick(QsciScintilla* editor) {
  const long pos = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  // The true argument limits the word to word characters around the caret.
  const long start = editor->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, pos, true);
  const long end = editor->SendScintilla(QsciScintilla::SCI_WORDENDPOSITION, pos, true);
  editor->SendScintilla(QsciScintilla::SCI_SETSEL, start, end);
}

void TKorvoForm::EditorMouseWheel(QsciScintilla* editor, int delta) {
  if (!editor->hasFocus() || delta == 0) return;
  // One line per wheel event, whatever its size; a positive delta scrolls up. This happens only
  // while the editor has focus.
  editor->SendScintilla(QsciScintilla::SCI_LINESCROLL, 0, delta > 0 ? -1 : 1);
}

QWidget* TKorvoForm::BuildInfoPanel() {
  InfoPanel = new QWidget;
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  auto* layout = new QVBoxLayout(InfoPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  InfoCleaner = new QToolButton(InfoPanel);
  InfoCleaner->setObjectName(QStringLiteral("InfoCleaner"));
  InfoCleaner->setToolTip(U("リフレッシュ"));
  InfoCleaner->setText(U("消"));
  connect(InfoCleaner, &QToolButton::clicked, this, &TKorvoForm::InfoCleanerClick);
  bar->addWidget(InfoCleaner);
  bar->addStretch(1);
  layout->addLayout(bar);
  InfoEditor = NewEditor(InfoPanel, "InfoEditor", true);
  BindEditorHandlers(InfoEditor);
  layout->addWidget(InfoEditor, 1);
  return InfoPanel;
}

QWidget* TKorvoForm::BuildEditPanel() {
  EditPanel = new QWidget;
  EditPanel->setObjectName(QStringLiteral("EditPanel"));
  auto* layout = new QVBoxLayout(EditPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  auto button = [&](QToolButton*& b, const char* name, const char* hint, const char* text, void (TKorvoForm::*click)()) {
    b = new QToolButton(EditPanel);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(U(hint));
    b->setText(U(text));
    connect(b, &QToolButton::clicked, this, click);
    bar->addWidget(b);
  };
  button(EditFileNew, "EditFileNew", "新規作成", "新", &TKorvoForm::EditFileNewClick);
  button(EditFileOpen, "EditFileOpen", "開く", "開", &TKorvoForm::EditFileOpenClick);
  button(EditFileSave, "EditFileSave", "上書き保存", "保", &TKorvoForm::EditFileSaveClick);
  button(EditFind, "EditFind", "検索", "検", &TKorvoForm::EditFindClick);
  button(EditFindNext, "EditFindNext", "次を検索", "次", &TKorvoForm::EditFindNextClick);
  button(EditReplace, "EditReplace", "置き換え", "置", &TKorvoForm::EditReplaceClick);
  button(EditPrint, "EditPrint", "印刷", "印", &TKorvoForm::EditPrintClick);
  button(EditFileSaveAs, "EditFileSaveAs", "名前を付けて保存", "名", &TKorvoForm::EditFileSaveAsClick);
  bar->addStretch(1);
  layout->addLayout(bar);
  // The label is the editor's file name. kUntitled marks text that has no file yet, and
  // EditFileSaveClick sends it to Save As.
  AdvPanel4 = new QLabel(U(kUntitled), EditPanel);
  AdvPanel4->setObjectName(QStringLiteral("AdvPanel4"));
  layout->addWidget(AdvPanel4);
  Editor = NewEditor(EditPanel, "Editor", false);
  BindEditorHandlers(Editor);
  layout->addWidget(Editor, 1);

  for (FileDialogOptions* d : {&TextOpenDialog, &TextSaveDialog}) {
    d->filter = U(kTextFilter);
    // Index 1 selects the text filter in both dialogs.
    d->filterIndex = 1;
  }
  TextSaveDialog.defaultExt = QStringLiteral("txt");
  return EditPanel;
}

// Empty until BuildEditPanel has made the label.
QString TKorvoForm::EditorFileName() const { return AdvPanel4 ? AdvPanel4->text() : QString(); }

void TKorvoForm::InsertInfoReport(const QString& text) {
  if (!InfoEditor) return;
  InfoEditor->setReadOnly(false);
  InfoEditor->insertAt(text, 0, 0);
  InfoEditor->setReadOnly(true);
  RollOut(SlidePanel, InfoPanel);
}

void TKorvoForm::InfoCleanerClick() {
  InfoEditor->setReadOnly(false);
  InfoEditor->clear();
  InfoEditor->setReadOnly(true);
}

bool TKorvoForm::MayDropEditorText() {
  if (!Editor->isModified()) return true;
  // Only Yes drops the text; No and Cancel both keep it.
  return MessageBox(AdvPanel4->text() + U(" 初期化しますか？"), windowTitle(), MsgIcon::Warning,
                    MsgButtons::YesNoCancel) == mrYes;
}

void TKorvoForm::EditFileNewClick() {
  if (!MayDropEditorText()) return;
  AdvPanel4->setText(U(kUntitled));
  Editor->clear();
  Editor->setModified(false);
}

void TKorvoForm::EditFileOpenClick() {
  if (Editor->isModified()) {
    Beep();
    // Opening asks its own OK/Cancel question instead of MayDropEditorText.
    if (MessageBox(AdvPanel4->text() + U(" 変更されていますが閉じますか？"), QStringLiteral(" Quorin System Message"),
                   MsgIcon::Question, MsgButtons::OkCancel) != mrOk)
      return;
  }
  // The name is cleared so the dialog preselects no previous file.
  TextOpenDialog.fileName.clear();
  const std::optional<QString> path = OpenFileDialog(TextOpenDialog);
  if (!path) return;
  const std::optional<QString> text = ReadTextFile(*path);
  if (!text) {
    WarningBox(*path + U(" が開けません"));
    return;
  }
  Editor->setText(*text);
  AdvPanel4->setText(*path);
  // Clearing the modified flag after loading keeps the next drop question from appearing for
  // untouched text.
  Editor->setModified(false);
}

bool TKorvoForm::SaveEditorText(const QString& path) {
  if (!WriteTextFile(path, Editor->text())) {
    WarningBox(path + U(" に保存できません"));
    return false;
  }
  Editor->setModified(false);
  return true;
}

void TKorvoForm::EditFileSaveClick() {
  const QString path = AdvPanel4->text();
  // The label normally holds kUntitled or a path, so an empty name only beeps.
  if (path.isEmpty()) {
    Beep();
    return;
  }
  // The untitled text gets its name first.
  if (path == U(kUntitled)) {
    EditFileSaveAsClick();
    return;
  }
  // SaveEditorText shows its own warning on failure, so its result is not needed here.
  SaveEditorText(path);
}

void TKorvoForm::EditFileSaveAsClick() {
  TextSaveDialog.fileName = AdvPanel4->text();
  std::optional<QString> chosen = SaveFileDialog(TextSaveDialog);
  if (!chosen) return;
  QString path = *chosen;
  // The chosen filter forces the extension: "memo.nc" saved under index 1 becomes "memo.txt".
  // Index 3 keeps the name as typed.
  if (TextSaveDialog.filterIndex == 1) path = WithExtension(path, QStringLiteral(".txt"));
  if (TextSaveDialog.filterIndex == 2) path = WithExtension(path, QStringLiteral(".nc"));
  // The overwrite question comes after the extension change, so it concerns the file actually
  // written. The label changes only after a successful save.
  if (QFileInfo::exists(path) &&
      MessageBox(path + QLatin1Char('\n') + U("上書きしますか"), MessageCaption, MsgIcon::Question, MsgButtons::YesNo) !=
          mrYes)
    return;
  if (!SaveEditorText(path)) return;
  AdvPanel4->setText(path);
}

bool TKorvoForm::FindInEditor() {
  // The selection goes to SearchText in characters; the hit comes back in characters and is turned
  // into bytes for SCI_SETSEL.
  const int selStart = CharOffset(Editor, Editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
  const int selEnd = CharOffset(Editor, Editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
  int at = 0, length = 0;
  if (!SearchText(Editor->text(), selStart, selEnd - selStart, FindText, SearchOptions, at, length)) {
    Beep();
    return false;
  }
  Editor->SendScintilla(QsciScintilla::SCI_SETSEL, BytePos(Editor, at), BytePos(Editor, at + length));
  // Keep the hit away from the top and bottom fifth of the view.
  const int rows = int(Editor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
  int line = 0, index = 0;
  Editor->getCursorPosition(&line, &index);
  const int top = Editor->firstVisibleLine();
  const int d = line - top;
  if (d > 4 * rows / 5 || d < rows / 5) Editor->setFirstVisibleLine(std::max(0, line - rows / 3));
  return true;
}

void TKorvoForm::EditFindClick() {
  TFindDlg dialog(this);
  dialog.Set(FindText, SearchOptions);
  if (RunModal(dialog) != mrOk) return;
  FindText = dialog.Text();
  // Only the four bits the find dialog controls are replaced; other option bits are kept.
  SearchOptions = (SearchOptions & ~(sfrDown | sfrMatchCase | sfrWholeWord | sfrNoMatchZenkaku)) | dialog.Options();
  FindInEditor();
}

void TKorvoForm::EditFindNextClick() {
  if (FindText.isEmpty()) return;
  // Find Next always searches downward and keeps the down bit for later searches.
  SearchOptions |= sfrDown;
  FindInEditor();
}

void TKorvoForm::EditReplaceClick() {
  TReplaceDlg dialog(this);
  dialog.Set(FindText, ReplaceText, SearchOptions);
  if (RunModal(dialog) != mrOk) return;
  FindText = dialog.Text();
  ReplaceText = dialog.Replacement();
  // Only these bits survive; all others come from the replace dialog.
  const SearchOptionSet kept = sfrIncludeCRLF | sfrIncludeSpace | sfrWholeFile;
  SearchOptions = (SearchOptions & kept) | dialog.Options();
  // Each pass searches from the current selection. Without sfrReplaceAll a single hit is replaced
  // and the loop ends.
  while (FindInEditor()) {
    if (SearchOptions & sfrReplaceConfirm) {
      // The question stands near the hit, above it unless that leaves the screen.
      const long pos = Editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
      const QPoint caret = Editor->viewport()->mapToGlobal(
          QPoint(int(Editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos)),
                 int(Editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos))));
      const int rowHeight = int(Editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0));
      // 1024 is used as the width when no primary screen is reported.
      const int screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 1024;
      const auto place = [&](QSize box) {
        int top = caret.y() - box.height() - rowHeight;
        // Example: caret y 100, box height 120 and row height 16 give top -36, so the box goes
        // below at 116.
        if (top < 0) top = caret.y() + rowHeight;
        int left = caret.x() + 2;
        // A box running past the right edge is pulled back to end 4 pixels inside the screen.
        if (left + box.width() > screenWidth) left = screenWidth - box.width() - 4;
        return QPoint(left, top);
      };
      const int answer = MessageBox(FindText + U("  を") + QLatin1Char('\n') + ReplaceText + U(" に 置き換えますか？"),
                                    U("確認"), MsgIcon::Question, MsgButtons::YesNoCancelAll, place);
      // No and Cancel both end the whole replace, not just this hit.
      if (answer != mrYes && answer != mrAll) return;
      Editor->replaceSelectedText(ReplaceText);
      if (answer == mrAll) {
        // "All" turns the rest of the run into replacement without questions.
        SearchOptions |= sfrReplaceAll;
        SearchOptions &= ~sfrReplaceConfirm;
      }
    } else {
      Editor->replaceSelectedText(ReplaceText);
    }
    if (!(SearchOptions & sfrReplaceAll)) return;
  }
}

void TKorvoForm::EditPrintClick() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (RunModal(dialog) != mrOk) return;
  QTextDocument document;
  document.setDefaultFont(Editor->font());
  // The editor's text is printed as plain text in its own font; the label text becomes the print
  // job's name.
  document.setPlainText(Editor->text());
  printer.setDocName(AdvPanel4->text());
  document.print(&printer);
}

void TKorvoForm::WhatsNewItemClick() {
  if (!MayDropEditorText()) return;
  // ProgramFolder is joined without a separator, so the file name follows its text directly.
  const QString path = QString::fromStdString(ProgramFolder) + QStringLiteral("Korvo6.txt");
  const std::optional<QString> text = ReadTextFile(path);
  if (!text) {
    WarningBox(path + U(" が開けません"));
    return;
  }
  Editor->setText(*text);
  AdvPanel4->setText(path);
  Editor->setModified(false);
  RollOut(SlidePanel, EditPanel);
}

void TKorvoForm::ShowPageReport(const QString& text) {
  // The panel is shown only if the user let the editor's text be replaced.
  if (PutEditorText(text)) RollOut(SlidePanel, EditPanel);
}

bool TKorvoForm::PutEditorText(const QString& text) {
  if (!MayDropEditorText()) return false;
  Editor->setText(text);
  // A report gets the untitled name, so saving it goes through Save As.
  AdvPanel4->setText(U(kUntitled));
  Editor->setModified(false);
  return true;
}

}  // namespace korvo
