/*
 * Builds the script editor dialog: a Scintilla editor with a Pascal-style highlighter, a status
 * line and menus for files, editing, search and help, and runs the edited text through the script
 * host. Text lives in the editor as UTF-8 and leaves it as Shift-JIS with CRLF line ends through
 * ScriptBytes, which running, saving and the error position all use. The window title doubles as
 * the file path, with noname.pas marking a script never saved. Find and replace use the shell's
 * dialogs, search and options where ScriptShell supplies them, else the plain ones here.
 */
#include "script/Script.h"

#include "script/InputQuery.h"
#include "script/ScriptShell.h"

#include "core/Child.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace korvo {

namespace {

// The highlighter's words (the lexer compares them in lower case). The list
// holds "Rondom" and no "Random", and "inputStr".
const char* const kKeywords =
    "abs activepage addcheckbox addedit addimage addlabel and ansilowercase ansiuppercase arc arcarccross "
    "arccos arcsin arctan array arrowtext beep begin boolean break case checkboxchecked chr circle comparestr "
    "comparetext const continfo continue contseek copy cos debfloat debint debstr dec delete dimdistance "
    "dimhorizon dimvertical distance div do double downto else encodedate encodetime end erase exit exp false "
    "findtrapfirst findtrapnext floattostr floattostrf for format formatdatetime frac function getactivepage "
    "getarcinfo getarraylength getdimparma getdimparmb getdimparmc getdimparmd getdimparme getdimparmf "
    "getdimscale getdlgtext getentitie getlineinfo getlinetype getlinewidth getmousepos getpenno getpos "
    "getscale getsyslinetype getsyslinewidth getsyspenno hit if in inc incmonth initdlg initeditor inputfloat "
    "inputint inputstr insert int integer inttohex inttostr inttostrf length line linearccross linelinecross "
    "linetype linewidth log lowercase message mod msgbox nil not now of okmsgbox or penno pi point pos "
    "postoangl procedure program randomize read readln real record repeat result rondom rotation round set "
    "setarraylength setattrib setentitie setlinetype setlinewidth setpenno showdlg sin sqr sqrt string "
    "stringofchar strtofloat strtoint strtointdef symbol tan text then time timetostr to trim true trunc type "
    "unit until uppercase uses var while with write writeln";

// Indicator number that the text-change handler fills over runs of double-byte characters, defined
// in the constructor as a green text colour.
constexpr int kDoubleByteIndicator = 8;

class ScriptLexer : public QsciLexerPascal {
 public:
  using QsciLexerPascal::QsciLexerPascal;
  // Only keyword set 1 gets the list; every other set has no words.
  const char* keywords(int set) const override { return set == 1 ? kKeywords : nullptr; }
};

const QString& ScriptFilter() {
  // Pairs of a name and a pattern separated by '|', built once and kept for every file dialog.
  static const QString filter = QString::fromUtf8("スクリプト(*.pas)|*.pas|*.*|*.*");
  return filter;
}

QString ScriptFolder() { return QString::fromStdString(ProgramFolder + kScriptDir); }

// A character that takes two bytes in CP932 (half-width katakana take one).
bool DoubleByte(char32_t c) { return c > 0x7F && !(c >= 0xFF61 && c <= 0xFF9F); }

// What ConfirmReplace returns for Yes to all, next to the mr results it returns for the other
// buttons.
constexpr int kReplaceAll = 8;

// The question of a confirmed replace, next to the caret (x, y on the screen):
// above its row, or below when there is no room; kept on the screen.
int ConfirmReplace(QWidget* parent, const QString& text, QPoint caret, int rowHeight) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(" Quorin System Message"), text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll, parent);
  // adjustSize first, so that sizeHint gives the laid-out size used to place the box.
  box.adjustSize();
  const QSize size = box.sizeHint();
  // A caret at y 300 with a box 120 high and rows 16 high puts the top at 164; at y 50 the top
  // would be negative, so the box goes to 66, below the row.
  int top = caret.y() - size.height() - rowHeight;
  if (top < 0) top = caret.y() + rowHeight;
  int left = caret.x() + 2;
  const QScreen* screen = parent->screen();
  // Without a screen for the parent, a width of 1024 is assumed.
  const int screenWidth = screen ? screen->geometry().width() : 1024;
  // Only the right edge is checked; a box too wide for the room is shifted left to end 4 pixels
  // inside.
  if (left + size.width() > screenWidth) left = screenWidth - size.width() - 4;
  box.move(left, top);
  RunModal(box);
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::YesToAll: return kReplaceAll;
    // Cancel, and a box closed without any button, count as mrCancel.
    default: return mrCancel;
  }
}

// Until the editor panel's find and replace dialogs are installed: the text
// asked for in a one-line prompt, searched forwards with case.
bool PlainFindDialog(QWidget*, QString& text, std::uint32_t& options) {
  // Forward searching is forced whatever the options held; false when the prompt is cancelled or
  // left empty.
  options |= ssDown;
  return InputQuery(QString::fromUtf8("検索"), QString::fromUtf8("検索する文字列"), text) && !text.isEmpty();
}

bool PlainReplaceDialog(QWidget* parent, QString& text, QString& replacement, std::uint32_t& options) {
  // The find text is asked first; cancelling it asks for no replacement.
  if (!PlainFindDialog(parent, text, options)) return false;
  // Each plain replace runs through all hits, asking before each one.
  options |= ssReplaceAll | ssReplaceConfirm;
  // An empty replacement is accepted, so OK on an empty field deletes each hit.
  return InputQuery(QString::fromUtf8("置換"), QString::fromUtf8("置換後の文字列"), replacement);
}

bool PlainSearch(const QString& text, int selStart, int selLength, const QString& what, std::uint32_t,
                 int& foundStart, int& foundLength) {
  // Options are ignored: the search is case-sensitive and starts at the end of the selection, so a
  // repeat after a hit finds the next one.
  const qsizetype at = text.indexOf(what, selStart + selLength);
  if (what.isEmpty() || at < 0) return false;
  foundStart = int(at);
  foundLength = int(what.size());
  return true;
}

}  // namespace

TScriptDlg::TScriptDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ScriptDlg"));
  setWindowTitle(QStringLiteral("noname.pas"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(652, 499);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MainMenu1 = new QMenuBar(this);
  layout->setMenuBar(MainMenu1);

  Edit = new QsciScintilla(this);
  Edit->setObjectName(QStringLiteral("Edit"));
  // UTF-8 mode makes the editor's positions byte offsets into the UTF-8 text, which the indicator
  // loop and FindInEditor convert from and to.
  Edit->setUtf8(true);
  Edit->setEolMode(QsciScintilla::EolWindows);
  QFont font(MapFontFamily(QString::fromUtf8("ＭＳ ゴシック")));
  // 15 pixels at 96 dots per inch: the editor takes sizes in points only.
  font.setPointSizeF(11.25);
  auto* lexer = new ScriptLexer(Edit);
  lexer->setDefaultFont(font);
  lexer->setFont(font);
  lexer->setColor(Qt::black);
  lexer->setColor(Qt::blue, QsciLexerPascal::Keyword);
  for (int style : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine})
    lexer->setColor(QColor(0x00, 0xFF, 0x00), style);
  lexer->setColor(QColor(0x00, 0x80, 0x80), QsciLexerPascal::Number);
  lexer->setColor(QColor(0x00, 0x80, 0x80), QsciLexerPascal::HexNumber);
  lexer->setColor(QColor(0xFF, 0x00, 0xFF), QsciLexerPascal::Operator);
  Edit->setLexer(lexer);
  Edit->setMarginType(0, QsciScintilla::NumberMargin);
  // The number margin is as wide as five digits in the margin font.
  Edit->setMarginWidth(0, QStringLiteral("00000"));
  Edit->setMarginsFont(font);
  Edit->setMarginsBackgroundColor(QColor(0x00, 0x00, 0x80));
  Edit->setMarginsForegroundColor(Qt::white);
  Edit->setIndentationsUseTabs(false);
  Edit->setTabWidth(2);
  Edit->setIndentationWidth(2);
  Edit->setAutoIndent(true);
  Edit->setBackspaceUnindents(true);
  Edit->setWrapMode(QsciScintilla::WrapNone);
  Edit->setSelectionForegroundColor(Qt::white);
  Edit->setSelectionBackgroundColor(QColor(0x00, 0x00, 0x80));
  Edit->indicatorDefine(QsciScintilla::TextColorIndicator, kDoubleByteIndicator);
  Edit->setIndicatorForegroundColor(QColor(0x00, 0x80, 0x00), kDoubleByteIndicator);
  // The menu's shortcuts take these keys, not the editor's own commands.
  for (QKeyCombination combination : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::Key_Backspace, Qt::CTRL | Qt::Key_Delete,
                                     Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_F, Qt::CTRL | Qt::Key_R}) {
    const int key = combination.toCombined();
    // Only the slot bound to this key is cleared, so a command keeps its other key.
    if (QsciCommand* c = Edit->standardCommands()->boundTo(key)) {
      if (c->key() == key) c->setKey(0);
      if (c->alternateKey() == key) c->setAlternateKey(0);
    }
  }
  // The filter on the viewport lets eventFilter take wheel events before the editor scrolls.
  Edit->viewport()->installEventFilter(this);
  connect(Edit, &QsciScintilla::textChanged, this, [this] {
    // Double-byte characters show green.
    const QByteArray bytes = Edit->text().toUtf8();
    // Every change clears the indicator over the whole text and fills it again from scratch.
    Edit->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kDoubleByteIndicator);
    Edit->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0, bytes.size());
    int runStart = -1;
    // i runs one past the end so that a run reaching the last character is still filled: in "aあb",
    // あ takes bytes 1 to 3, the run opens at 1 and is filled with length 3 when i reaches 4.
    for (int i = 0; i <= bytes.size();) {
      const unsigned char b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
      // The length comes from the lead byte; stepping whole characters keeps i on lead bytes.
      const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      const bool wide = i < bytes.size() && b >= 0x80 &&
                        DoubleByte(QString::fromUtf8(bytes.constData() + i, len).toUcs4().value(0));
      if (wide && runStart < 0) runStart = i;
      if (!wide && runStart >= 0) {
        Edit->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, runStart, i - runStart);
        runStart = -1;
      }
      i += i < bytes.size() ? len : 1;
    }
  });
  layout->addWidget(Edit, 1);

  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFrameShape(QFrame::StyledPanel);
  StatusBar1->setMinimumHeight(20);
  layout->addWidget(StatusBar1);

  // Window context lets a shortcut work wherever the focus is in the dialog, the editor included;
  // the action is returned for the member that keeps it.
  auto add = [this](QMenu* menu, const char* text, QKeySequence key, void (TScriptDlg::*handler)()) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  QMenu* file = MainMenu1->addMenu(QString::fromUtf8("ファイル(&F)"));
  FileOpen = add(file, "開く(&O)", {}, &TScriptDlg::LoadScriptFile);
  SaveItem = add(file, "上書き保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S), &TScriptDlg::SaveItemClick);
  SaveAsItem = add(file, "名前を付けて保存(&A)", {}, &TScriptDlg::SaveAsItemClick);
  ExitItem = add(file, "閉じる(&C)", QKeySequence(Qt::Key_F8), &TScriptDlg::ExitClick);
  QMenu* edit = MainMenu1->addMenu(QString::fromUtf8("編集(&E)"));
  connect(edit->addAction(QString::fromUtf8("切り取り(&T)")), &QAction::triggered, Edit, &QsciScintilla::cut);
  connect(edit->addAction(QString::fromUtf8("コピー(&C)")), &QAction::triggered, Edit, &QsciScintilla::copy);
  connect(edit->addAction(QString::fromUtf8("張り付け(&P)")), &QAction::triggered, Edit, &QsciScintilla::paste);
  DeleteLineItem = add(edit, "行削除(&Y)", QKeySequence(Qt::CTRL | Qt::Key_Y), &TScriptDlg::DeleteLineItemClick);
  ShiftBS = add(edit, "カーソル前削除", QKeySequence(Qt::CTRL | Qt::Key_Backspace), &TScriptDlg::ShiftBSClick);
  ShiftDel = add(edit, "カーソル後削除", QKeySequence(Qt::CTRL | Qt::Key_Delete), &TScriptDlg::ShiftDelClick);
  QMenu* search = MainMenu1->addMenu(QString::fromUtf8("検索(&S)"));
  FindItem = add(search, "検索(&F)", QKeySequence(Qt::CTRL | Qt::Key_F), &TScriptDlg::FindClick);
  ReplaceItem = add(search, "置換(&R)", QKeySequence(Qt::CTRL | Qt::Key_R), &TScriptDlg::ReplaceClick);
  FindNextItem = add(search, "再検索(&N)", QKeySequence(Qt::Key_F3), &TScriptDlg::FindNextClick);
  QMenu* help = MainMenu1->addMenu(QString::fromUtf8("ヘルプ(&H)"));
  QAction* contents = help->addAction(QString::fromUtf8("目次(&C)"));
  contents->setShortcut(QKeySequence(Qt::Key_F1));
  connect(contents, &QAction::triggered, this, [] {
    // Help does nothing unless the shell has an OpenHelp handler.
    if (ScriptShell.OpenHelp) ScriptShell.OpenHelp();
  });
}

void TScriptDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing puts the focus in the editor, so typing goes there at once.
  Edit->setFocus();
}

bool TScriptDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit->viewport() && event->type() == QEvent::Wheel) {
    // One line per wheel step, away from the user scrolls up.
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    Edit->SendScintilla(QsciScintillaBase::SCI_LINESCROLL, 0, delta > 0 ? -1 : 1);
    // Returning true keeps the editor from also scrolling by its own step.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Line ends become CRLF in three steps: CRLF to LF first, so the lone-CR step cannot double it,
// then lone CR to LF, then every LF to CRLF; "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n". Characters
// outside the code page come out as '?'.
std::string TScriptDlg::ScriptBytes() const {
  QString text = Edit->text();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return ToSjis(text);
}

void TScriptDlg::ShowErrorAt(int byteOffset) {
  const std::string bytes = ScriptBytes();
  // byteOffset counts bytes of ScriptBytes and is clamped to its length.
  if (byteOffset < 0) byteOffset = 0;
  if (static_cast<std::size_t>(byteOffset) > bytes.size()) byteOffset = static_cast<int>(bytes.size());
  // An offset inside a double-byte character drops that character, since FromSjis drops an
  // incomplete one at the end.
  const QString before = FromSjis(std::string_view(bytes).substr(0, std::size_t(byteOffset)));
  const int line = static_cast<int>(before.count(QLatin1Char('\n')));
  const int lineStart = static_cast<int>(before.lastIndexOf(QLatin1Char('\n'))) + 1;
  const int column = static_cast<int>(before.mid(lineStart).toUcs4().size());
  Edit->setCursorPosition(line, column);
  Edit->ensureCursorVisible();
}

bool TScriptDlg::ExecuteScript(TChildForm* window) {
  StatusBar1->clear();
  const ScriptOutcome r = TheScriptHost().Run(window, ScriptBytes());
  // The status shows the outcome whether the run succeeded or not; the caret moves only on
  // failure.
  StatusBar1->setText(r.status);
  if (!r.ok) ShowErrorAt(r.errorPos);
  return r.ok;
}

void TScriptDlg::StopScript(TChildForm* window) { TheScriptHost().StopScript(window); }

void TScriptDlg::LoadScriptFile() {
  // A modified script is dropped only after the user confirms; any other answer keeps it and opens
  // nothing.
  if (Edit->isModified()) {
    Beep();
    if (MessageBox(windowTitle() + QString::fromUtf8(" 変更されていますが閉じますか？"),
                   QString::fromUtf8(" Quorin System Message"), MsgIcon::Question, MsgButtons::OkCancel) != mrOk)
      return;
  }
  FileDialogOptions options;
  options.folder = ScriptFolder();
  options.filter = ScriptFilter();
  options.defaultExt = QStringLiteral("pas");
  if (std::optional<QString> path = OpenFileDialog(options)) LoadFile(*path);
}

bool TScriptDlg::LoadFile(const QString& path) {
  std::string bytes;
  // On a read failure the editor, its modified flag and the title stay as they were.
  if (!ReadRegularFile(path.toStdString(), bytes)) {
    WarningBox(path + QString::fromUtf8(" を読み込めません。"));
    return false;
  }
  Edit->setText(FromSjis(bytes));
  // Cleared after setText, so the loaded text counts as unchanged.
  Edit->setModified(false);
  // The title now holds the path, which Save writes to.
  setWindowTitle(path);
  return true;
}

bool TScriptDlg::SaveTo(const QString& path) {
  if (!WriteFileSafely(path.toStdString(), ScriptBytes())) {
    WarningBox(path + QString::fromUtf8(" に保存できません。"));
    return false;
  }
  // Only a successful write marks the text unchanged; the title is left to the callers.
  Edit->setModified(false);
  return true;
}

void TScriptDlg::SaveItemClick() {
  // The untitled script is saved as a file the user names, in the Script folder.
  if (windowTitle() == QStringLiteral("noname.pas")) {
    SaveAsItemClick();
    return;
  }
  // The title is the path the script came from or was last saved as.
  SaveTo(windowTitle());
}

void TScriptDlg::SaveAsItemClick() {
  FileDialogOptions options;
  options.folder = ScriptFolder();
  // The dialog starts on the current name, noname.pas for an untitled script.
  options.fileName = QFileInfo(windowTitle()).fileName();
  options.filter = ScriptFilter();
  options.defaultExt = QStringLiteral("pas");
  std::optional<QString> path = SaveFileDialog(options);
  if (!path) return;
  // Replacing an existing file needs a confirmation; cancelling saves nothing.
  if (QFileInfo::exists(*path) &&
      MessageBox(*path + QString::fromUtf8(" 上書きしますか。"), QString::fromUtf8(" Quorin System Message"),
                 MsgIcon::Question, MsgButtons::OkCancel) != mrOk)
    return;
  // The title takes the new path only after the save worked.
  if (SaveTo(*path)) setWindowTitle(*path);
}

// The shell's options where it shares them, else this dialog's own; callers change them through
// the reference, so changes persist.
std::uint32_t& TScriptDlg::Options() { return ScriptShell.SearchOptions ? *ScriptShell.SearchOptions : ownOptions_; }

void TScriptDlg::FindClick() {
  // The shell's find dialog when installed, else the plain prompt; cancelling searches nothing.
  if (!(ScriptShell.FindDialog ? ScriptShell.FindDialog : PlainFindDialog)(this, FindText, Options())) return;
  FindInEditor();
}

void TScriptDlg::FindNextClick() {
  // Nothing to repeat before a first find; a repeat always searches forwards.
  if (FindText.isEmpty()) return;
  Options() |= ssDown;
  FindInEditor();
}

bool TScriptDlg::FindInEditor() {
  const QString text = Edit->text();
  const QByteArray utf8 = text.toUtf8();
  // Turns a byte position of the editor into a UTF-16 index: in "あb" byte 3 becomes index 1.
  auto toUtf16 = [&](long pos) { return int(QString::fromUtf8(utf8.left(int(pos))).size()); };
  const long selStart = Edit->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  const long selEnd = Edit->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
  const int start = toUtf16(selStart);
  int foundStart = 0, foundLength = 0;
  // The search takes UTF-16 indices and returns the hit the same way; a miss beeps and leaves the
  // selection as it was.
  if (!(ScriptShell.Search ? ScriptShell.Search : PlainSearch)(text, start, toUtf16(selEnd) - start, FindText,
                                                               Options(), foundStart, foundLength)) {
    Beep();
    return false;
  }
  // The hit goes back to byte positions through the UTF-8 length of the text before it and of the
  // hit.
  const long from = text.left(foundStart).toUtf8().size();
  const long to = from + text.mid(foundStart, foundLength).toUtf8().size();
  Edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
  // Keep the hit away from the window's edges.
  const int visible = int(Edit->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  int line = 0, index = 0;
  Edit->getCursorPosition(&line, &index);
  const int top = Edit->firstVisibleLine();
  const int d = line - top;
  if (visible > 0 && ((4 * visible) % 5 < d || d < visible % 5)) Edit->setFirstVisibleLine(std::max(0, line - visible % 3));
  return true;
}

void TScriptDlg::ReplaceClick() {
  if (!(ScriptShell.ReplaceDialog ? ScriptShell.ReplaceDialog : PlainReplaceDialog)(this, FindText, ReplaceText,
                                                                                    Options()))
    return;
  for (;;) {
    // The loop ends at the first miss, whatever was replaced before it.
    if (!FindInEditor()) return;
    if (Options() & ssReplaceConfirm) {
      int line = 0, index = 0;
      Edit->getCursorPosition(&line, &index);
      const long pos = Edit->positionFromLineIndex(line, index);
      // The caret's pixel point in the viewport, mapped to the screen for placing the question.
      const QPoint caret(int(Edit->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos)),
                         int(Edit->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)));
      const int answer = ConfirmReplace(this, FindText + QString::fromUtf8("  を\n") + ReplaceText +
                                                  QString::fromUtf8(" に 置き換えますか？"),
                                        Edit->viewport()->mapToGlobal(caret), Edit->textHeight(line));
      // No ends the whole replace, not just this hit.
      if (answer == mrCancel || answer == mrNo) return;
      // Yes to all drops confirmation for the rest, and the change stays in the options for later
      // replaces.
      if (answer == kReplaceAll) {
        Options() |= ssReplaceAll;
        Options() &= ~ssReplaceConfirm;
      }
    }
    // The replacement stays selected: the next search starts after it.
    Edit->replaceSelectedText(ReplaceText);
    const long end = Edit->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // After replacing, the current position is the end of the inserted text, so its UTF-8 length
    // gives the start.
    Edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, end - ReplaceText.toUtf8().size(), end);
    // Without replace-all, one replacement ends it.
    if (!(Options() & ssReplaceAll)) return;
  }
}

void TScriptDlg::ExitClick() { close(); }

void TScriptDlg::DeleteLineItemClick() { Edit->SendScintilla(QsciScintillaBase::SCI_LINEDELETE); }
void TScriptDlg::ShiftBSClick() { Edit->SendScintilla(QsciScintillaBase::SCI_DELLINELEFT); }
void TScriptDlg::ShiftDelClick() { Edit->SendScintilla(QsciScintillaBase::SCI_DELLINERIGHT); }

// Created on the first call without a parent and never deleted.
TScriptDlg& ScriptDlg() {
  // Lives until the program ends, as the forms created at start do.
  static TScriptDlg* dialog = new TScriptDlg;
  return *dialog;
}

}  // namespace korvo
