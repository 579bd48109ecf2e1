#pragma once
// Open and save dialogs with a drawing preview: the file dialog widened by a
// viewer panel that shows the selected drawing, symbol or DXF file fitted
// into it. The panel exists only while the dialog is shown. A DXF file, which
// may make far more than it holds, is read on a worker thread.

#include "files/viewer/CADPanel.h"

#include <QColor>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

namespace korvo {

class TCADOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit TCADOpenDialog(QWidget* owner = nullptr);

  // The preview panel's background.
  QColor Color = QColor(255, 255, 255);
  // What fills the cleared preview with a file that was read.
  using PreviewFill = std::function<void(TCADPanel& panel)>;
  // Reads a file that the panel has no reader of (a DWG); the owner of the
  // dialog gives it. Such a reader may take seconds, so it runs on a worker
  // thread while the dialog goes on, one read at a time; its fill runs back on
  // the user-interface thread, and only for the newest selection.
  std::function<PreviewFill(const std::string& path)> ReadOther;
  // ReadOther reads DXF files too, instead of the viewer's own reader.
  bool OtherReadsDxf = false;
  // Whether a read on the worker thread (a DXF file's, or ReadOther's) is still running.
  bool ReadingOther() const { return otherRunning_; }

  // Shows the dialog modally; true when a file was chosen.
  virtual bool Execute();
  // The preview panel while the dialog is shown (null otherwise).
  TCADPanel* Preview() const { return panel_; }

  void DoShow();
  void DoSelectionChange(const QString& path);
  void DoClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void StartOtherRead();
  void OtherReadDone();

  QPointer<TCADPanel> panel_;
  QFutureWatcher<PreviewFill>* otherWatcher_ = nullptr;
  std::string otherPath_;          // the newest selection read on the worker thread
  bool otherDxf_ = false;          // it is a DXF file, which the viewer's own reader reads
  std::uint64_t otherTicket_ = 0;  // counts those selections; a read of an older one is dropped
  std::uint64_t runningTicket_ = 0;
  bool otherRunning_ = false;
};

class TCADSaveDialog : public TCADOpenDialog {
  Q_OBJECT

 public:
  explicit TCADSaveDialog(QWidget* owner = nullptr);
  bool Execute() override;
};

// Makes the file that the dialog's list has selected its current file, so that
// a name typed into the name box (which selects its file but leaves the
// current one) previews like a click or an arrow key.
void CurrentFollowsSelection(QFileDialog& dialog);

// Extra width of the dialog with a drawing preview, and the preview's width.
inline constexpr int kCadDialogExtraWidth = 300;
inline constexpr int kCadPreviewWidth = 292;
// The preview background the main window gives its drawing and symbol dialogs.
inline constexpr QRgb kCadPreviewBackground = qRgb(230, 230, 250);

}  // namespace korvo
