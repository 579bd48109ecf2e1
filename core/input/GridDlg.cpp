#include "core/input/GridDlg.h"

#include "core/Child.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <charconv>
#include <cmath>

namespace korvo {

namespace {

// The whole text as one number ("C" notation), or nothing.
bool ReadNumber(const QString& text, double& value) {
  std::string s = text.trimmed().toStdString();
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

// How much taller the dialog's frame is than the dialog. The window system knows it once
// the dialog has its window (offscreen at once, under X only when a window manager has
// framed it); until then the frame of the window it belongs to, framed alike, stands in.
int FrameExtra(QDialog& dialog, const QWidget* owner) {
  dialog.winId();
  const QMargins own = dialog.windowHandle()->frameMargins();
  if (own.top() + own.bottom() > 0) return own.top() + own.bottom();
  const QWidget* top = owner ? owner->window() : nullptr;
  return top && top->isVisible() ? top->frameGeometry().height() - top->height() : 0;
}

}  // namespace

TGridDlg::TGridDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("グリッド設定"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QString::fromUtf8("グリッド値"), this), 0, 0);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"})
    ComboBox1->addItem(QString::fromLatin1(item));
  grid->addWidget(ComboBox1, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Min  0.001"), this), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Max 100"), this), 1, 1);
  CheckBox1 = new QCheckBox(QString::fromUtf8("表示スイッチ"), this);
  grid->addWidget(CheckBox1, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  OkBtn->setAutoDefault(false);
  CancelBtn->setAutoDefault(false);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(OkBtn, &QPushButton::clicked, this, &TGridDlg::OkBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TGridDlg::FormShow(TChildForm* window) {
  window_ = window;
  ComboBox1->setCurrentText(QString::number(window->GridPitch, 'g', 15));
  CheckBox1->setChecked(window->GridShown);
}

void TGridDlg::OkBtnClick() {
  double value = 0.0;
  if (!window_ || !ReadNumber(ComboBox1->currentText(), value) || value < kMinGridPitch || value > kMaxGridPitch) {
    Beep();
    return;
  }
  window_->GridPitch = value;
  window_->GridShown = CheckBox1->isChecked();
  accept();
}

bool RunGridDialog(TChildForm* window, QPoint bottomLeft) {
  TGridDlg dialog(window);
  dialog.FormShow(window);
  dialog.adjustSize();
  // A window's position is its frame's top left.
  dialog.move(bottomLeft.x(), bottomLeft.y() - dialog.height() - FrameExtra(dialog, window));
  return RunModal(dialog) == mrOk;
}

}  // namespace korvo
