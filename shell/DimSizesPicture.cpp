#include "shell/DimSizesPicture.h"

#include <QPainter>
#include <cmath>

namespace korvo {

namespace {

// The figure, in pixels and out of scale so that every size can be seen: the
// dimension of a boss on a plate, its text outside on the left, so that the
// arrows point inwards and the line runs on past the right one.
constexpr int kWidth = 300, kHeight = 152;
constexpr double kLineY = 54;                  // dimension line
constexpr double kLeft = 160, kRight = 220;    // the two extension lines
constexpr double kObjectY = 119;               // the boss's top edge
constexpr double kArrowLength = 22;            // A
constexpr double kArrowHalf = 8;               // B
constexpr double kLineOn = 34;                 // C
constexpr double kOverLine = 12;               // D
constexpr double kGap = 10;                    // E
constexpr double kTextGap = 10;                // F
constexpr double kLineStart = 30;
constexpr double kTextEnd = 70;                // beyond the text "60"

const QColor kInk(0, 0, 0);
const QColor kMark(0, 90, 210);

// A size: a thin line between two points with a tick across each end, and its letter.
void Measure(QPainter& p, QPointF a, QPointF b, const char* letter, QPointF at) {
  QPointF d = b - a;
  const double len = std::hypot(d.x(), d.y());
  const QPointF n = QPointF(-d.y(), d.x()) / len * 3.0;
  p.setPen(QPen(kMark, 1));
  p.drawLine(a, b);
  p.drawLine(a - n, a + n);
  p.drawLine(b - n, b + n);
  QRectF box(at.x() - 8, at.y() - 8, 16, 16);
  p.drawText(box, Qt::AlignCenter, QString::fromLatin1(letter));
}

// An open arrow with its tip at tip and its wings towards from.
void Arrow(QPainter& p, QPointF tip, double towards) {
  const QPointF base(tip.x() + towards * kArrowLength, tip.y());
  p.drawLine(tip, base + QPointF(0, -kArrowHalf));
  p.drawLine(tip, base + QPointF(0, kArrowHalf));
}

}  // namespace

DimSizesPicture::DimSizesPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DimPicture"));
  setFixedSize(kWidth, kHeight);
}

void DimSizesPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.setPen(QPen(Qt::gray, 1));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  // Lines of one pixel on whole pixels.
  p.translate(0.5, 0.5);
  p.setRenderHint(QPainter::Antialiasing);

  // The object: a boss on a plate.
  p.setPen(QPen(kInk, 2));
  p.drawPolygon(QPolygonF({{40, 142}, {40, 132}, {kLeft, 132}, {kLeft, kObjectY}, {kRight, kObjectY},
                           {kRight, 132}, {260, 132}, {260, 142}}));

  // The dimension: extension lines, the line, the arrows and the text.
  p.setPen(QPen(kInk, 1));
  for (double x : {kLeft, kRight}) p.drawLine(QPointF(x, kObjectY - kGap), QPointF(x, kLineY - kOverLine));
  p.drawLine(QPointF(kLineStart, kLineY), QPointF(kRight + kLineOn, kLineY));
  Arrow(p, {kLeft, kLineY}, -1);
  Arrow(p, {kRight, kLineY}, 1);
  QFont text = font();
  text.setPixelSize(16);
  p.setFont(text);
  p.drawText(QPointF(kLineStart + 8, kLineY - kTextGap), QStringLiteral("60"));

  // The six sizes.
  QFont letters = font();
  letters.setPixelSize(13);
  letters.setBold(true);
  p.setFont(letters);
  const double below = kLineY + kArrowHalf + 8;
  Measure(p, {kRight, below}, {kRight + kArrowLength, below}, "A", {kRight + kArrowLength / 2, below + 12});
  Measure(p, {kLeft - kArrowLength - 6, kLineY - kArrowHalf}, {kLeft - kArrowLength - 6, kLineY}, "B",
          {kLeft - kArrowLength - 17, kLineY - kArrowHalf / 2 - 3});
  const double above = kLineY - kOverLine - 8;
  Measure(p, {kRight, above}, {kRight + kLineOn, above}, "C", {kRight + kLineOn / 2, above - 11});
  Measure(p, {kLeft + 8, kLineY - kOverLine}, {kLeft + 8, kLineY}, "D", {kLeft + 20, kLineY - kOverLine / 2});
  Measure(p, {kRight + 8, kObjectY - kGap}, {kRight + 8, kObjectY}, "E", {kRight + 20, kObjectY - kGap / 2});
  Measure(p, {kTextEnd, kLineY - kTextGap}, {kTextEnd, kLineY}, "F", {kTextEnd + 12, kLineY - kTextGap / 2});
}

}  // namespace korvo
