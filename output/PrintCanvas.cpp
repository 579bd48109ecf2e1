#include "output/PrintCanvas.h"

#include <QPainter>
#include <QPen>

namespace korvo {

QColor ToQColor(TColor color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

PainterPrintCanvas::PainterPrintCanvas(QPainter* painter, double unitsPerInch)
    : painter_(painter), unitsPerInch_(unitsPerInch) {
  lines_.reserve(4096);
}

PainterPrintCanvas::~PainterPrintCanvas() { Flush(); }

void PainterPrintCanvas::Flush() {
  if (lines_.empty()) return;
  // Flat ends keep every dash its exact length on paper (and round ends cost
  // the raster engine a path per piece).
  QPen pen(ToQColor(color_), width_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  painter_->setPen(pen);
  painter_->drawLines(lines_.data(), int(lines_.size()));
  lines_.clear();
}

void PainterPrintCanvas::SetPen(TColor color, int width) {
  if (width < 1) width = 1;
  if (color == color_ && width == width_) return;
  Flush();
  color_ = color, width_ = width;
}

void PainterPrintCanvas::Line(int x1, int y1, int x2, int y2) {
  lines_.emplace_back(x1, y1, x2, y2);
  if (lines_.size() >= 8192) Flush();
}

void PainterPrintCanvas::Text(int x, int y, double angleDegrees, const QFont& font, TColor color,
                              const QString& text) {
  Flush();
  painter_->save();
  painter_->setFont(font);
  painter_->setPen(ToQColor(color));
  painter_->translate(x, y);
  if (angleDegrees != 0) painter_->rotate(-angleDegrees);
  // The anchor is the bottom left corner of the text cell.
  painter_->drawText(QPointF(0, -QFontMetricsF(font, painter_->device()).descent()), text);
  painter_->restore();
}

}  // namespace korvo
