#pragma once
// A print canvas that keeps every piece and text it is given, and a drawing
// window fixture with one A4 landscape page at drawing scale 1.

#include "common/TestSupport.h"
#include "core/Child.h"
#include "output/PrintCanvas.h"
#include "output/PrintRender.h"

#include <memory>
#include <string>
#include <vector>

namespace korvo::test {

struct CanvasLine {
  int x1, y1, x2, y2;
  TColor color;
  int width;
  double Length() const;
};

struct CanvasText {
  int x, y;
  double angle;
  int height;
  TColor color;
  QString text;
};

class RecordingPrintCanvas final : public PrintCanvas {
 public:
  explicit RecordingPrintCanvas(double unitsPerInch = 254.0) : upi_(unitsPerInch) {}
  double UnitsPerInch() const override { return upi_; }
  void SetPen(TColor color, int width) override { color_ = color, width_ = width < 1 ? 1 : width; }
  TColor PenColor() const override { return color_; }
  int PenWidth() const override { return width_; }
  void Line(int x1, int y1, int x2, int y2) override { lines.push_back({x1, y1, x2, y2, color_, width_}); }
  void Text(int x, int y, double angle, const QFont& font, TColor color, const QString& text) override {
    texts.push_back({x, y, angle, font.pixelSize(), color, text});
  }
  std::vector<CanvasLine> lines;
  std::vector<CanvasText> texts;

 private:
  double upi_;
  TColor color_ = 0;
  int width_ = 1;
};

// The first 16 hexadecimal digits of the bytes' SHA-256.
std::string Digest(const std::string& bytes);

// A curve chain through the points, eight to a record.
void AppendCurveChain(TChildForm* w, const std::vector<std::pair<float, float>>& points);

class PrintFixture : public ProgramFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Draws page 0 (A4 landscape: 2970 x 2100 canvas units) into canvas.
  void Render(bool allPages = false, int page = 0);
  // A new window with room for so many elements, on the same page.
  void Roomier(std::int32_t elements);
  std::unique_ptr<TChildForm> w;
  RecordingPrintCanvas canvas;
  PrintRenderContext ctx;
};

}  // namespace korvo::test
