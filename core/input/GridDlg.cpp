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
#include <QEvent>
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

// Keeps a dialog's frame with its bottom left at a point. The frame is known
// only once the window system has framed the shown dialog (under X when the
// window manager has, after the dialog was placed), so the dialog is moved
// again each time it is shown, moved or resized while its frame lies elsewhere.
class FrameAt final : public QObject {
 public:
  FrameAt(QDialog& dialog, QPoint bottomLeft) : dialog_(dialog), bottomLeft_(bottomLeft) {
    dialog.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == &dialog_ && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) &&
        dialog_.isVisible() && moves_ < kMostMoves) {
      const QRect frame = dialog_.frameGeometry();
      const QPoint off(bottomLeft_.x() - frame.left(), bottomLeft_.y() - (frame.top() + frame.height()));
      if (!off.isNull()) {
        ++moves_;
        dialog_.move(dialog_.pos() + off);
      }
    }
    return false;
  }

 private:
  // A window manager that keeps moving it is not followed for ever.
  static constexpr int kMostMoves = 4;
  QDialog& dialog_;
  QPoint bottomLeft_;
  int moves_ = 0;
};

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
  // Placed by its client first, by its frame once that is known.
  dialog.move(bottomLeft.x(), bottomLeft.y() - dialog.height());
  const FrameAt placed(dialog, bottomLeft);
  return RunModal(dialog) == mrOk;
}

}  // namespace korvo
