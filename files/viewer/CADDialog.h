#pragma once
// Open and save dialogs with a drawing preview: the file dialog widened by a
// viewer panel that shows the selected drawing, symbol or DXF file fitted
// into it. The panel exists only while the dialog is shown.

#include "files/viewer/CADPanel.h"

#include <QColor>
#include <QFileDialog>
#include <QPointer>

#include <functional>
#include <string>

namespace korvo {

class TCADOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit TCADOpenDialog(QWidget* owner = nullptr);

  // The preview panel's background.
  QColor Color = QColor(255, 255, 255);
  // Reads a file that the panel has no reader of (a DWG) into the cleared
  // preview; the owner of the dialog gives it.
  std::function<void(TCADPanel& panel, const std::string& path)> ReadOther;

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
  QPointer<TCADPanel> panel_;
};

class TCADSaveDialog : public TCADOpenDialog {
  Q_OBJECT

 public:
  explicit TCADSaveDialog(QWidget* owner = nullptr);
  bool Execute() override;
};

// Extra width of the dialog with a drawing preview, and the preview's width.
inline constexpr int kCadDialogExtraWidth = 300;
inline constexpr int kCadPreviewWidth = 292;
// The preview background the main window gives its drawing and symbol dialogs.
inline constexpr QRgb kCadPreviewBackground = qRgb(230, 230, 250);

}  // namespace korvo
