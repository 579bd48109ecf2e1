#include "output/SvgCanvas.h"

#include <QFontInfo>

#include <cstdio>

namespace korvo {

namespace {

std::string Hex(TColor c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                unsigned((c >> 16) & 0xFF));
  return buf;
}

std::string Escaped(const QString& text) { return text.toHtmlEscaped().toStdString(); }

}  // namespace

SvgPrintCanvas::SvgPrintCanvas(double width, double height)
    : width_mm_(width / 10), height_mm_(height / 10), w_(width), h_(height) {}

void SvgPrintCanvas::ClosePath() {
  if (!pathOpen_) return;
  body_ += "\"/>\n";
  pathOpen_ = false;
}

void SvgPrintCanvas::SetPen(TColor color, int width) {
  if (width < 1) width = 1;
  if (color == color_ && width == width_) return;
  ClosePath();
  color_ = color, width_ = width;
}

void SvgPrintCanvas::Line(int x1, int y1, int x2, int y2) {
  if (!pathOpen_) {
    body_ += "<path fill=\"none\" stroke=\"" + Hex(color_) + "\" stroke-width=\"" + std::to_string(width_) +
             "\" stroke-linecap=\"butt\" d=\"";
    pathOpen_ = true;
  } else if (x1 == lastX_ && y1 == lastY_) {
    body_ += "L" + std::to_string(x2) + " " + std::to_string(y2) + " ";
    lastX_ = x2, lastY_ = y2;
    return;
  }
  body_ += "M" + std::to_string(x1) + " " + std::to_string(y1) + " L" + std::to_string(x2) + " " +
           std::to_string(y2) + " ";
  lastX_ = x2, lastY_ = y2;
}

void SvgPrintCanvas::Text(int x, int y, double angleDegrees, const QFont& font, TColor color,
                          const QString& text) {
  ClosePath();
  char rotate[96] = "";
  if (angleDegrees != 0) std::snprintf(rotate, sizeof rotate, " transform=\"rotate(%.1f %d %d)\"", -angleDegrees, x, y);
  body_ += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"" + rotate +
           " font-family=\"" + Escaped(font.family()) + "\" font-size=\"" + std::to_string(font.pixelSize()) +
           "\"" + (font.italic() ? " font-style=\"italic\"" : "") + " fill=\"" + Hex(color) + "\">" +
           Escaped(text) + "</text>\n";
}

std::string SvgPrintCanvas::Document() const {
  char head[320];
  std::snprintf(head, sizeof head,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.1fmm\" height=\"%.1fmm\" "
                "viewBox=\"0 0 %.0f %.0f\">\n",
                width_mm_, height_mm_, w_, h_);
  std::string doc = head + body_;
  if (pathOpen_) doc += "\"/>\n";
  return doc + "</svg>\n";
}

}  // namespace korvo
