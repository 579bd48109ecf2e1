#pragma once
// A print canvas that writes an SVG picture of one sheet: the page saved to a
// file in place of a metafile. Units are the canvas's tenths of a millimetre.

#include "output/PrintCanvas.h"

#include <string>

namespace korvo {

class SvgPrintCanvas final : public PrintCanvas {
 public:
  // A sheet of width x height canvas units.
  SvgPrintCanvas(double width, double height);

  double UnitsPerInch() const override { return 254.0; }
  void SetPen(TColor color, int width) override;
  TColor PenColor() const override { return color_; }
  int PenWidth() const override { return width_; }
  void Line(int x1, int y1, int x2, int y2) override;
  void Text(int x, int y, double angleDegrees, const QFont& font, TColor color,
            const QString& text) override;

  // The whole document (UTF-8).
  std::string Document() const;

 private:
  void ClosePath();
  std::string body_;
  double width_mm_, height_mm_;
  double w_, h_;
  TColor color_ = 0;
  int width_ = 1;
  bool pathOpen_ = false;
  int lastX_ = 0, lastY_ = 0;
};

}  // namespace korvo
