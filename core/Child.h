#pragma once
// The drawing window: one open drawing (the TDrawing it is) shown with its view,
// view history and the per-window input state of the running command. It lives
// inside the main window's MDI area.
//
// Painting goes through the back-buffer image: painters draw into it at once,
// the paint event only copies it to the screen.

#include "core/input/Command.h"
#include "core/view/DrawCanvas.h"
#include "core/model/Drawing.h"
#include "core/model/ElementRecords.h"
#include "core/view/Pens.h"
#include "platform/Dialogs.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QMdiSubWindow;

namespace korvo {

// Panels of the main window's status bar that drawing windows write.
enum StatusPanel : int {
  spPrompt = 0,
  spLastValue = 1,
  spScale = 2,
  spGrid = 3,
  spCursorX = 4,
  spCursorY = 5,
  spPage = 6,
};
inline constexpr int kStatusPanelCount = 7;

// A temporary shape a command shows while the user chooses among solutions.
struct FeedbackShape {
  std::uint8_t Kind;  // 1 line (x1, y1, x2, y2), 2 circle (cx, cy, r)
  double Values[4];
};

inline constexpr int kViewRingSize = 32;
inline constexpr int kFeedbackCapacity = 8;
inline constexpr int kCandidateCapacity = 128;

// Whether a drawing window is ever shown. One never shown (the converter's)
// keeps no back buffer, so its canvas paints nothing and no repaint runs.
enum class FormDisplay { Shown, Unseen };

class TChildForm : public QWidget, public TDrawing {
  Q_OBJECT

 public:
  explicit TChildForm(QWidget* parent = nullptr, FormDisplay display = FormDisplay::Shown);
  ~TChildForm() override;

  // Number of drawing windows that exist.
  static int WindowCount();

  // ---- state, in the order the program has always kept it ----
  // The canvas over BackBuffer, taken once at creation; every painter draws through it.
  korvo::DrawCanvas* DrawCanvas = nullptr;
  std::int32_t PanLastX = 0, PanLastY = 0;
  std::int32_t ScriptEvent = -1;  // -1 none; event kept for a script; 255 stop requested
  ViewState ViewUndoRing[kViewRingSize]{};
  ViewState ViewRedoRing[kViewRingSize]{};
  std::int32_t ViewUndoCount = 0, ViewRedoCount = 0;
  std::int32_t PickedElement = -1;
  std::int32_t ExcludedElement = -1;
  std::int32_t EventCount = 0;
  std::int32_t RubberBandMode = 0, SavedRubberBandMode = 0, WindowBandMode = 0;
  bool HasLastValue = false;
  std::int32_t ViewOffsetX = 0, ViewOffsetY = 0;
  std::int32_t ViewCentreX = 0, ViewCentreY = 0;
  std::int32_t PickFilter = 0, SavedPickFilter = 0;
  std::int32_t InputFlags = 0, SavedInputFlags = 0;
  std::string SavedPrompt;
  double ViewScale = 1.0;
  double GridPitch = 10.0;
  double RubberBandAngle = 0.0;
  double LastValue = 0.0;
  ScreenRect ViewWindow{};  // the client area in pixels: the painters' clip window
  std::int32_t FeedbackCount = 0;
  FeedbackShape FeedbackShapes[kFeedbackCapacity]{};
  std::int32_t CandidateIndex = 0;
  std::int32_t Candidates[kCandidateCapacity]{};
  std::int32_t CandidateMode = 0;
  std::int32_t LastCandidate = -1;
  bool GridShown = false;
  bool ShowRefMarks = true;
  double ScaledDimSizes[7]{};
  bool LocalOriginSet = false;
  double LocalOriginX = 0.0, LocalOriginY = 0.0;
  // The window's save dialog; while a command has it armed, the input line's
  // file button opens it and the chosen path arrives as ceFile.
  FileDialogOptions SaveDialog;
  bool SaveDialogArmed = false;

  // The back-buffer image every painter draws into; null in an unseen window.
  QImage BackBuffer;

  // ---- handlers ----
  void FormActivate();
  void FormDeactivate();
  // Asks whether the window may close; false refuses.
  bool FormCloseQuery();
  void FormClose();
  void FormResize();
  // Input handlers of the command protocol (ChildInput.cpp); Tab reaches the key handler too.
  virtual void FormKeyDown(int key, Qt::KeyboardModifiers shift);
  void FormKeyPress(const QString& character);
  void FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void FormMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
  void FormMouseUp(Qt::MouseButton button);
  void FormMouseWheel(int delta, int x, int y);

  // Fills the back buffer with the screen colour (Palette[pcScreen]).
  void ClearBackBuffer();

  // The document's drawing, done in the back buffer.
  bool ShowElement(std::int32_t index, int pen) override;
  bool ShowNewElement(std::int32_t index, int pen) override;
  void HideElement(std::int32_t index) override;
  void ShowAsRepainted(std::int32_t index) override;
  void ViewChanged() override;
  void StepReplayed() override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void FormCreate();
  void AttachToSubWindow();

  std::unique_ptr<korvo::DrawCanvas> canvas_;
  QMdiSubWindow* subWindow_ = nullptr;
  bool shownOnce_ = false;
  FormDisplay display_ = FormDisplay::Shown;
};

// Replaces ResetCommand where a window restarts the command (its creation,
// its activation, undo and redo); nullptr restarts through ResetCommand.
using CommandRestartFunction = void (*)(TChildForm* window, std::int32_t code);
extern CommandRestartFunction CommandRestart;
// Restarts the running command (code -1) or starts another one in the window.
void RestartCommand(TChildForm* window, std::int32_t code);

// Makes page n a fresh page and the current one.
void InitPage(TChildForm* window, int n);

// ---- status panel writers (texts are UTF-8) ----
// A text beginning with a blank shows prompt image 1, one beginning with "@"
// image 2 (the first character is dropped in both cases), others image 0.
void SetPrompt(TChildForm* window, std::string_view text);
void ShowLastValue(TChildForm* window, bool flag, double value);
void ShowCursorPos(TChildForm* window, double x, double y);
void ShowScale(TChildForm* window, double scale);
void ShowGridValue(TChildForm* window, double pitch);
void ShowPageNo(TChildForm* window);

// The text a status panel shows now (UTF-8).
const std::string& StatusPanelText(int panel);
// Writes a status panel through the main window and keeps its text.
void WriteStatusPanel(int panel, std::string_view text, int image = 0);

}  // namespace korvo
