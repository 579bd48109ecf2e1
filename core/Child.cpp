#include "core/Child.h"

#include "core/Helpers.h"
#include "core/view/FigurePainters.h"
#include "core/view/Repaint.h"
#include "core/Settings.h"
#include "core/ScriptLink.h"
#include "core/ShellLink.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <cstring>
#include <new>

namespace korvo {

CommandRestartFunction CommandRestart = nullptr;

void RestartCommand(TChildForm* window, std::int32_t code) {
  if (CommandRestart)
    CommandRestart(window, code);
  else
    ResetCommand(window, code);
}

namespace {

int windowCount = 0;
// The drawing window deactivated last: activating it again without another
// window in between (a modal dialog closing over it) changes nothing.
TChildForm* lastDeactivated = nullptr;

std::string panelTexts[kStatusPanelCount];
// One pair of cursor values for all windows: a panel is written only when its value changes.
double shownCursorX = 0.0;
double shownCursorY = 0.0;

}  // namespace

TChildForm::TChildForm(QWidget* parent, FormDisplay display) : QWidget(parent), display_(display) {
  ++windowCount;
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_InputMethodEnabled);  // a starting composition is the Kanji key
  setWindowTitle(QStringLiteral("UNTITLE1"));
  FormCreate();
}

TChildForm::~TChildForm() {
  --windowCount;
  if (lastDeactivated == this) lastDeactivated = nullptr;
}

int TChildForm::WindowCount() { return windowCount; }

void TChildForm::FormCreate() {
  // 1. The store; on failure the window stays consistent (no slots) until it closes.
  if (!AllocateStore()) {
    WarningBox(QString::fromUtf8(kNoMemoryText));
    ChildAllocFailed = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
  // 2. The canvas over the back buffer, which follows the client size (FormResize).
  canvas_ = std::make_unique<korvo::DrawCanvas>(&BackBuffer);
  DrawCanvas = canvas_.get();
  // 3, 4, 6, 7: information, stored views, store and pages.
  ClearDocument();
  // 5.
  ViewScale = Scale;
  GridPitch = Grid;
  GridShown = ShowGrid;
  ScaleDimSizes(ScaledDimSizes, 1.0);
  // 8.
  FormResize();
  // 9.
  ShowCursorPos(this, 0.0, 0.0);
  ShowGridValue(this, GridPitch);
  ShowScale(this, ViewScale);
  // 10.
  FeedbackCount = 0;
  EventCount = 0;
  ResetUndo(this);
  // 11.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(Palette[pcScreen]));
  setPalette(pal);
  Shell().SetTempImageBrush(Palette[pcScreen]);
  // 12.
  ExcludedElement = -1;
  Modified = false;
  ShowRefMarks = true;
  LocalOriginX = 0.0;
  LocalOriginY = 0.0;
  LocalOriginSet = false;
  ScriptEvent = -1;
  ViewUndoCount = 0;
  ViewRedoCount = 0;
  // 13. happens when the window is first shown in its MDI frame.
  // 14. The command that ran in the previous window restarts in this one.
  RestartCommand(this, CommandCode);
}

bool TChildForm::ShowElement(std::int32_t index, int pen) { return DrawElement(this, index, pen); }

bool TChildForm::ShowNewElement(std::int32_t index, int pen) {
  // Dimensions and annotations count as shown until their painters are installed.
  const bool unpainted = !IsFigureKind(ElementHeaders[index].Kind()) && !AnnotationPainter;
  return DrawElement(this, index, pen) || unpainted;
}

void TChildForm::HideElement(std::int32_t index) { DrawElement(this, index, pcScreen); }

// Its place is wiped instead: the area repaint that ends every command step
// and every undo or redo step draws it there with the pens and in the order
// of the full repaint, over what it covers and under what comes after it.
void TChildForm::ShowAsRepainted(std::int32_t index) {
  if (DrawElement(this, index, pcScreen))
    ElementStates[index] |= esDisplayed;
  else
    ElementStates[index] &= ~esDisplayed;
}

void TChildForm::ViewChanged() {
  RestoreErasedArea(this);
  update();
}

void TChildForm::StepReplayed() {
  if (ContourTrace.StepReplayed) ContourTrace.StepReplayed(this);
  RestartCommand(this, -1);
}

void TChildForm::ClearBackBuffer() {
  DrawCanvas->End();
  BackBuffer.fill(ToQColor(Palette[pcScreen]));
}

void TChildForm::FormResize() {
  int w = width();
  int h = height();
  ViewWindow = {0.0, 0.0, double(w), double(h)};
  ViewCentreX = std::int32_t(w * 0.5);
  ViewCentreY = std::int32_t(h * 0.5);
  if (display_ == FormDisplay::Unseen) return;
  QSize bufferSize = size().expandedTo(QSize(1, 1));
  if (BackBuffer.size() != bufferSize) {
    DrawCanvas->End();
    BackBuffer = QImage(bufferSize, QImage::Format_RGB32);
    DrawCanvas->SetTarget(&BackBuffer);
  }
  // The paint event only shows the back buffer: the repaint happens here.
  RepaintDrawing(this, false);
}

void TChildForm::FormActivate() {
  if (lastDeactivated == this) return;
  if (ScriptHostLink().IsRunning()) ScriptHostLink().StopScript(this);
  ShowGridValue(this, GridPitch);
  ShowScale(this, ViewScale);
  ShowPageNo(this);
  ResetUndo(this);
  RestartCommand(this, -1);
  Shell().ShowLocalOriginTool(LocalOriginSet);
  Shell().RefreshPageView();
}

void TChildForm::FormDeactivate() { lastDeactivated = this; }

bool TChildForm::FormCloseQuery() {
  if (ScriptHostLink().IsRunning()) {
    Beep();
    MessageBox(QString::fromUtf8("スクリプト実行中です。"), MessageCaption, MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  bool canClose = true;
  if (Modified) {
    Beep();
    int answer = MessageBox(windowTitle() + QString::fromUtf8("\n編集されていますが、破棄しますか。"),
                            MessageCaption, MsgIcon::Question, MsgButtons::OkCancel);
    canClose = answer == mrOk;
  }
  SetPrompt(this, "");
  return canClose;
}

void TChildForm::FormClose() {
  if (windowCount > 1) return;
  Shell().DisableDrawingItems();
  ResetUndo(this);
  Shell().ClearPageView();
  SubFunction = 0;
  SubFunctionStep = 0;
}

void TChildForm::AttachToSubWindow() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (sub == subWindow_) return;
  if (subWindow_) disconnect(subWindow_, nullptr, this, nullptr);
  subWindow_ = sub;
  if (!sub) return;
  connect(sub, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates oldState, Qt::WindowStates newState) {
            bool was = oldState.testFlag(Qt::WindowActive);
            bool is = newState.testFlag(Qt::WindowActive);
            if (is && !was) FormActivate();
            if (was && !is) FormDeactivate();
          });
}

bool TChildForm::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange) AttachToSubWindow();
  return QWidget::event(e);
}

void TChildForm::paintEvent(QPaintEvent*) {
  RestoreErasedArea(this);
  DrawCanvas->End();
  QPainter p(this);
  p.drawImage(0, 0, BackBuffer);
}

void TChildForm::resizeEvent(QResizeEvent*) { FormResize(); }

void TChildForm::closeEvent(QCloseEvent* e) {
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TChildForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  if (MaxChildWindow && subWindow_) subWindow_->showMaximized();
}

// Tab and Shift+Tab are keys of the drawing window, not focus moves.
bool TChildForm::focusNextPrevChild(bool) { return false; }

void InitPage(TChildForm* window, int n) {
  if (n < 0 || n >= kPageCount) return;
  InitPageRecord(window->Pages[n]);
  ScaleDimSizes(window->ScaledDimSizes, 1.0);
  window->PageUsed[n] = 1;
  window->PageShown[n] = 1;
  window->CurrentPage = n;
}

const std::string& StatusPanelText(int panel) {
  static const std::string none;
  return panel >= 0 && panel < kStatusPanelCount ? panelTexts[panel] : none;
}

void WriteStatusPanel(int panel, std::string_view text, int image) {
  if (panel < 0 || panel >= kStatusPanelCount) return;
  panelTexts[panel] = std::string(text);
  Shell().ShowStatusPanel(panel, QString::fromUtf8(text.data(), qsizetype(text.size())), image);
}

void SetPrompt(TChildForm*, std::string_view text) {
  int image = 0;
  if (!text.empty() && text.front() == ' ') image = 1;
  if (!text.empty() && text.front() == '@') image = 2;
  if (image != 0) text.remove_prefix(1);
  WriteStatusPanel(spPrompt, text, image);
}

void ShowLastValue(TChildForm* window, bool flag, double value) {
  window->HasLastValue = flag;
  if (flag) {
    window->LastValue = value;
    WriteStatusPanel(spLastValue, FormatTrimmed(value, 3));
  } else {
    WriteStatusPanel(spLastValue, "");
  }
}

namespace {

// A coordinate that rounds to zero from below reads 0, not -0.
std::string CoordinateText(double v) {
  std::string text = FormatTrimmed(v, 3);
  return text == "-0" ? "0" : text;
}

}  // namespace

void ShowCursorPos(TChildForm*, double x, double y) {
  if (x != shownCursorX) {
    shownCursorX = x;
    WriteStatusPanel(spCursorX, "X " + CoordinateText(x));
  }
  if (y != shownCursorY) {
    shownCursorY = y;
    WriteStatusPanel(spCursorY, "Y " + CoordinateText(y));
  }
}

void ShowScale(TChildForm*, double scale) { WriteStatusPanel(spScale, "S " + FormatTrimmed(scale, 5)); }

void ShowGridValue(TChildForm*, double pitch) { WriteStatusPanel(spGrid, "G " + FormatTrimmed(pitch, 3)); }

void ShowPageNo(TChildForm* window) { WriteStatusPanel(spPage, "P " + std::to_string(window->CurrentPage)); }

}  // namespace korvo
