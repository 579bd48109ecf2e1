#include "files/viewer/CADDialog.h"

#include "files/viewer/CADPanel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QPromise>
#include <QScreen>
#include <QThreadPool>

#include <exception>
#include <memory>

namespace korvo {

void CurrentFollowsSelection(QFileDialog& dialog) {
  auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
  QItemSelectionModel* selection = list ? list->selectionModel() : nullptr;
  if (!selection) return;
  QObject::connect(selection, &QItemSelectionModel::selectionChanged, &dialog, [selection] {
    const QModelIndexList rows = selection->selectedRows();
    if (rows.size() == 1 && rows.front() != selection->currentIndex())
      selection->setCurrentIndex(rows.front(), QItemSelectionModel::NoUpdate);
  });
}

TCADOpenDialog::TCADOpenDialog(QWidget* owner) : QFileDialog(owner) {
  // The preview sits inside the dialog: only Qt's own dialog has room for it.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFile);
  connect(this, &QFileDialog::currentChanged, this, &TCADOpenDialog::DoSelectionChange);
  CurrentFollowsSelection(*this);
  otherWatcher_ = new QFutureWatcher<PreviewFill>(this);
  connect(otherWatcher_, &QFutureWatcherBase::finished, this, &TCADOpenDialog::OtherReadDone);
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
  } else if (ext == QLatin1String("dxf") || ReadOther) {
    // Empty until the file is read: the preview never shows another file for it.
    panel_->Clear();
    panel_->Paint();
    otherPath_ = file;
    otherDxf_ = ext == QLatin1String("dxf") && !(ReadOther && OtherReadsDxf);
    ++otherTicket_;
    if (!otherRunning_) StartOtherRead();
    return;
  } else {
    return;
  }
  panel_->AutoScale();
  panel_->Paint();
}

namespace {

// The viewer's DXF reader into a panel of its own, made here on the
// user-interface thread and filled on the worker's; the preview then takes
// its store over. Whichever thread lets go of it last, it is deleted on the
// user-interface thread.
std::function<TCADOpenDialog::PreviewFill(const std::string&)> DxfPreviewRead() {
  std::shared_ptr<TCADPanel> scratch(new TCADPanel(), [](TCADPanel* p) { p->deleteLater(); });
  return [scratch](const std::string& path) -> TCADOpenDialog::PreviewFill {
    std::string error;
    scratch->ReadDXF(path, error);
    return [scratch](TCADPanel& panel) { panel.TakeStore(*scratch); };
  };
}

}  // namespace

void TCADOpenDialog::StartOtherRead() {
  otherRunning_ = true;
  runningTicket_ = otherTicket_;
  auto promise = std::make_shared<QPromise<PreviewFill>>();
  otherWatcher_->setFuture(promise->future());
  promise->start();
  // The global pool is waited for when the program ends, so a read still
  // running then finishes first.
  QThreadPool::globalInstance()->start([promise, read = otherDxf_ ? DxfPreviewRead() : ReadOther, path = otherPath_] {
    try {
      promise->addResult(read(path));
    } catch (const std::exception&) {
      // What cannot be read is not previewed, as no reader's error is shown here.
    }
    promise->finish();
  });
}

void TCADOpenDialog::OtherReadDone() {
  otherRunning_ = false;
  if (!panel_) return;  // closed meanwhile
  if (runningTicket_ != otherTicket_) {
    // A newer selection came while this one was read: it goes next, this one is dropped.
    StartOtherRead();
    return;
  }
  const QFuture<PreviewFill> future = otherWatcher_->future();
  const PreviewFill fill = future.resultCount() > 0 ? future.result() : PreviewFill();
  if (!fill) return;
  fill(*panel_);
  panel_->AutoScale();
  panel_->Paint();
}

void TCADOpenDialog::DoClose() {
  ++otherTicket_;  // a read still running belongs to this showing only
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
