/*
 * Builds the fixed-size version dialog by hand with absolute geometry: a title, the version in
 * bold blue, a notice between two sunken rules, an underlined link label and a default OK button.
 * The link is a plain label, so the dialog filters the label's events and treats a mouse release
 * as a click. The click opens the program folder as a file URL and then accepts the dialog.
 * paintEvent fills a vertical gradient and draws the program's mark in the top-left corner beside
 * the title.
 */
#include "shell/About.h"

#include "platform/Dialogs.h"
#include "platform/DesktopDialogs.h"
#include "platform/ProgramFolder.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A sunken horizontal rule at height y, parented to the dialog, which owns it.
QFrame* Bevel(QWidget* parent, int y) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(12, y, 318, 2);
  return line;
}

}  // namespace

// ProgramFolder as a file URL text.
QString AboutLink() { return QUrl::fromLocalFile(QString::fromStdString(ProgramFolder)).toString(); }

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(U(" ﾊﾞｰｼﾞｮﾝ情報"));
  // A tool window with only a title and a close button.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(342, 213);

  auto* title = new QLabel(U("ZentoＣＡＤ６"), this);
  QFont big = title->font();
  big.setPixelSize(22);
  big.setBold(true);
  title->setFont(big);
  title->setGeometry(72, 14, 250, 30);

  Version = new QLabel(ProgramVersion(), this);
  Version->setObjectName(QStringLiteral("Version"));
  QFont bold = Version->font();
  bold.setBold(true);
  Version->setFont(bold);
  Version->setStyleSheet(QStringLiteral("color: blue"));
  Version->setGeometry(74, 46, 200, 20);

  Bevel(this, 76);
  Notice = new QLabel(U("二次元機械製図プログラム。\nこのプログラムは Qt 6 で作られています。"), this);
  Notice->setObjectName(QStringLiteral("Notice"));
  Notice->setWordWrap(true);
  Notice->setGeometry(14, 84, 314, 44);
  Bevel(this, 134);

  Label3 = new QLabel(U("プログラムフォルダを開く"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  QFont link = Label3->font();
  link.setUnderline(true);
  Label3->setFont(link);
  Label3->setStyleSheet(QStringLiteral("color: #0645ad"));
  Label3->setCursor(Qt::PointingHandCursor);
  Label3->setGeometry(14, 144, 250, 20);
  // The dialog receives the label's events in eventFilter.
  Label3->installEventFilter(this);

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setDefault(true);
  OkButton->setGeometry(256, 176, 75, 26);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::Label3Click() {
  OpenUrl(QUrl(AboutLink()));
  accept();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  // The release, not the press, acts. Returning true keeps the label from also handling it.
  if (watched == Label3 && event->type() == QEvent::MouseButtonRelease) {
    Label3Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient sky(0, 0, 0, height());
  sky.setColorAt(0, QColor(236, 242, 252));
  sky.setColorAt(1, QColor(200, 214, 238));
  p.fillRect(rect(), sky);
  // The program's mark: a drawing sheet with a line through two points and a circle.
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 70, 130), 1.5));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(14.5, 14.5, 44, 44));
  p.setPen(QPen(QColor(30, 110, 60), 2));
  p.drawLine(QPointF(20, 52), QPointF(52, 22));
  p.setBrush(QColor(30, 110, 60));
  p.drawEllipse(QPointF(20, 52), 2.5, 2.5);
  p.drawEllipse(QPointF(52, 22), 2.5, 2.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(170, 60, 40), 1.5));
  p.drawEllipse(QPointF(42, 44), 8, 8);
}

}  // namespace korvo
