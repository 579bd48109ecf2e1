/*
 * Adds a read-only text memo below the controls of a non-native file dialog, showing the start of
 * whichever file is current. showEvent builds the panel and memo through DoShow only while panel_
 * is null. DoSelectionChange fills the memo from currentChanged. done deletes the panel, so both
 * QPointers are null again and the next exec builds a fresh memo. The save dialog reuses all of
 * this in save mode.
 */
#include "files/viewer/KvDialog.h"

#include "files/viewer/CADDialog.h"
#include "platform/Sjis.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScreen>

namespace korvo {

// Cutting at the first NUL keeps a binary file's preview to its text head. With no NUL the whole
// read is used; a NUL at byte 300 of 1024 leaves 300 bytes for CutSjis.
QString TextPreview(const QByteArray& head) {
  qsizetype end = head.indexOf('\0');
  if (end < 0) end = head.size();
  std::string bytes = CutSjis(std::string_view(head.constData(), std::size_t(end)), std::size_t(end));
  QString text = FromSjis(bytes);
  // CRLF is replaced before lone CR, so a Windows break becomes one line break, not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  return text;
}

TKvOpenDialog::TKvOpenDialog(QWidget* owner) : QFileDialog(owner) {
  // The memo panel is placed in the dialog's own widgets and layout.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFile);
  connect(this, &QFileDialog::currentChanged, this, &TKvOpenDialog::DoSelectionChange);
  CurrentFollowsSelection(*this);
}

bool TKvOpenDialog::Execute() { return exec() == QDialog::Accepted; }

void TKvOpenDialog::showEvent(QShowEvent* event) {
  if (!panel_) DoShow();
  QFileDialog::showEvent(event);
}

void TKvOpenDialog::done(int result) {
  // Deleting the panel here makes each show rebuild it and leaves memo_ null between runs.
  DoClose();
  QFileDialog::done(result);
}

void TKvOpenDialog::DoShow() {
  const QSize old = size();
  // A 600x400 dialog becomes 600x510.
  const int newWidth = old.width(), newHeight = old.height() + kKvDialogExtraHeight;
  panel_ = new QWidget(this);
  auto* box = new QHBoxLayout(panel_);
  box->setContentsMargins(10, 0, 20, 0);
  memo_ = new QPlainTextEdit(panel_);
  memo_->setReadOnly(true);
  memo_->setFont(font());
  memo_->setFixedHeight(kKvMemoHeight);
  box->addWidget(memo_);
  // In the grid the panel takes a new bottom row spanning every column; otherwise it is placed by
  // hand just below the old height.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    grid->addWidget(panel_, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
  } else {
    panel_->setGeometry(0, old.height() + 1, newWidth + 1, kKvDialogExtraHeight);
  }
  panel_->show();
  resize(newWidth, newHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - newWidth) / 2, area.y() + (area.height() - newHeight) / 2);
  }
}

void TKvOpenDialog::DoSelectionChange(const QString& path) {
  // Before the first show there is no memo, so selection changes are ignored.
  if (!memo_) return;
  memo_->clear();
  if (!QFileInfo(path).isFile()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  memo_->setPlainText(TextPreview(file.read(kTextPreviewBytes)));
}

void TKvOpenDialog::DoClose() {
  if (panel_) delete panel_.data();
}

TKvSaveDialog::TKvSaveDialog(QWidget* owner) : TKvOpenDialog(owner) {
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
}

bool TKvSaveDialog::Execute() {
  setAcceptMode(QFileDialog::AcceptSave);
  return exec() == QDialog::Accepted;
}

}  // namespace korvo
