#include "files/viewer/CADDialog.h"

#include "files/viewer/CADPanel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

namespace korvo {

TCADOpenDialog::TCADOpenDialog(QWidget* owner) : QFileDialog(owner) {
  // The preview sits inside the dialog: only Qt's own dialog has room for it.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFile);
  connect(this, &QFileDialog::currentChanged, this, &TCADOpenDialog::DoSelectionChange);
}

bool TCADOpenDialog::Execute() { return exec() == QDialog::Accepted; }

void TCADOpenDialog::showEvent(QShowEvent* event) {
  if (!panel_) DoShow();
  QFileDialog::showEvent(event);
}

void TCADOpenDialog::done(int result) {
  DoClose();
  QFileDialog::done(result);
}

void TCADOpenDialog::DoShow() {
  const QSize old = size();
  const int newWidth = old.width() + kCadDialogExtraWidth, newHeight = old.height();
  panel_ = new TCADPanel(this);
  panel_->Color = Color;
  panel_->setMinimumWidth(kCadPreviewWidth);
  panel_->setMaximumWidth(kCadPreviewWidth);
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(panel_, 1, grid->columnCount(), std::max(1, grid->rowCount() - 1), 1);
  } else {
    panel_->setGeometry(old.width(), 35, kCadPreviewWidth, std::max(10, newHeight - 130));
  }
  panel_->show();
  resize(newWidth, newHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - newWidth) / 2, area.y() + (area.height() - newHeight) / 2);
  }
}

void TCADOpenDialog::DoSelectionChange(const QString& path) {
  if (!panel_) return;
  const QFileInfo info(path);
  if (!info.isFile()) return;  // a folder or nothing: the preview keeps what it showed
  const QString ext = info.suffix().toLower();
  const std::string file = path.toStdString();
  if (ext == QLatin1String("dg4")) {
    panel_->Clear();
    panel_->ReadDG4(file, true);
  } else if (ext == QLatin1String("kvs")) {
    panel_->Clear();
    panel_->ReadKVS(file);
  } else if (ext == QLatin1String("dxf")) {
    panel_->Clear();
    std::string error;
    panel_->ReadDXF(file, error);
  } else if (ReadOther) {
    panel_->Clear();
    ReadOther(*panel_, file);
  } else {
    return;
  }
  panel_->AutoScale();
  panel_->Paint();
}

void TCADOpenDialog::DoClose() {
  if (panel_) delete panel_.data();
}

TCADSaveDialog::TCADSaveDialog(QWidget* owner) : TCADOpenDialog(owner) {
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
}

bool TCADSaveDialog::Execute() {
  setAcceptMode(QFileDialog::AcceptSave);
  return exec() == QDialog::Accepted;
}

}  // namespace korvo
