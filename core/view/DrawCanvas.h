#pragma once
// The canvas every painter draws through: a QPainter over a QImage (the drawing
// window's back buffer, or an off-screen bitmap) that keeps the pen, brush,
// font and mode state the painters set one property at a time, in integer pixel
// coordinates and without antialiasing.
//
// Lines follow the classic device rules the painters were written for: a line
// leaves out its end pixel, so the segments of a polyline meet without drawing
// a shared vertex twice (which matters in the XOR modes), and moving to (x, y)
// then drawing to (x, y + 1) sets exactly the pixel (x, y). Pens wider than one
// pixel are drawn solid with round ends and joins whatever their style. Drawing
// the same shape twice in pmXor or pmNotXor mode restores the image exactly.
// One-pixel lines and circle arcs, and two-pixel lines in copy mode, are
// written into the pixels directly; everything else goes through the painter.
//
// The painter stays open between calls for speed. The target image may be
// reassigned or resized between calls (the canvas follows it), and a plain
// QImage copy taken meanwhile keeps its pixels. The target should be
// Format_RGB32: one-pixel lines are written directly.

#include "core/Color.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <span>
#include <vector>

namespace korvo {

// The one conversion from a stored colour to Qt's.
inline QColor ToQColor(TColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// The stored form of a Qt colour (alpha dropped).
inline TColor ToTColor(QRgb rgb) {
  return static_cast<TColor>(qRed(rgb)) | (static_cast<TColor>(qGreen(rgb)) << 8) |
         (static_cast<TColor>(qBlue(rgb)) << 16);
}

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode { pmCopy, pmXor, pmNotXor };
enum TBrushStyle { bsSolid, bsClear };
// Which edge of the text box the y of TextOut names.
enum TTextAlign { taTop, taBottom, taBaseline };

class DrawCanvas {
 public:
  // The image must outlive the canvas or be replaced with SetTarget first.
  explicit DrawCanvas(QImage* image = nullptr);
  ~DrawCanvas();
  DrawCanvas(const DrawCanvas&) = delete;
  DrawCanvas& operator=(const DrawCanvas&) = delete;

  // Points the canvas at another image (or none); the state is kept.
  void SetTarget(QImage* image);
  QImage* Target() const { return image_; }
  // Closes the painter (it holds resources while open); the next drawing call
  // opens it again.
  void End();

  TColor PenColor() const { return penColor_; }
  // Any colour set here ends erasing with the pen (see SetPenErasing).
  void SetPenColor(TColor c);
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int w);
  TPenStyle PenStyle() const { return penStyle_; }
  void SetPenStyle(TPenStyle s);
  TPenMode PenMode() const { return mode_; }
  void SetPenMode(TPenMode m);

  TColor BrushColor() const { return brushColor_; }
  void SetBrushColor(TColor c);
  TBrushStyle BrushStyle() const { return brushStyle_; }
  void SetBrushStyle(TBrushStyle s);

  TColor FontColor() const { return fontColor_; }
  // Any colour set here ends erasing with text (see SetFontErasing).
  void SetFontColor(TColor c) {
    fontColor_ = c;
    fontErasing_ = false;
  }
  // Font family and cell height in pixels.
  void SetFont(const QString& family, int pixelHeight);
  const QFont& Font() const { return font_; }
  TTextAlign TextAlign() const { return align_; }
  void SetTextAlign(TTextAlign a) { align_ = a; }

  QPoint PenPos() const { return penPos_; }
  // Moves the pen and restarts the one-pixel pen pattern.
  void MoveTo(int x, int y) {
    penPos_ = QPoint(x, y);
    stylePhase_ = 0;
  }
  // Draws from the pen position to (x, y), leaving out the pixel at (x, y); the
  // pen position becomes (x, y).
  void LineTo(int x, int y);
  // LineTo each point in turn.
  void LinesTo(std::span<const QPoint> points);

  // Outline with the pen and interior with the brush; the figure covers x1 to
  // x2 - 1 and y1 to y2 - 1.
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  // The brush over x1 to x2 - 1, y1 to y2 - 1, in copy mode whatever the pen mode.
  void FillRect(const QRect& r);
  // An arc of the ellipse in the box (x1, y1)-(x2, y2), counter-clockwise from
  // the ray towards (x3, y3) to the ray towards (x4, y4); equal rays give the
  // whole ellipse.
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  // Pixel access; outside the image reads 0 and writes nothing.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);

  // Text in the font colour; with a solid brush its box is filled first.
  void TextOut(int x, int y, const QString& text);
  // Copies the source rectangle of an image onto dest (scaled when the sizes differ).
  void CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect);

  // Marks the pen (or font) colour just set as the screen colour: what is
  // then drawn with it in copy mode wipes whatever lay beneath, and the canvas
  // gathers the box of those pixels until that colour is set again.
  void SetPenErasing() { penErasing_ = true; }
  void SetFontErasing() { fontErasing_ = true; }
  // What is drawn next in the screen colour is meant to show as a gap (a
  // mark), not to be drawn over again.
  void EndErasing() { penErasing_ = fontErasing_ = false; }
  // The box gathered so far (empty when nothing was wiped); it starts afresh.
  QRect TakeErasedArea();

 private:
  // Follows the target's pixels; false when there are none.
  bool Sync();
  QPainter* Painter();
  // The image's pixels for direct writing, or null when not 32-bit.
  QRgb* Bits(int& stride);
  // Moves the pen to `to`, from where it was (`from`), noting what an erasing
  // pen clears; false when the step draws no pixel.
  bool StepPen(QPoint to, QPoint& from);
  void ThinLine(QPoint from, QPoint to, bool withEnd);
  // ThinLine onto the pixels Bits gave (null: through the painter).
  void ThinLineOn(QRgb* bits, int stride, QPoint from, QPoint to, bool withEnd);
  // A two-pixel line in copy mode, written directly; false when it cannot be.
  bool ThickLine(QPoint from, QPoint to);
  // Angles in [0, 2 pi), counter-clockwise as seen; whole draws the full circle.
  void ThinCircleArc(double cx, double cy, double r, double start, double end, bool whole);
  // Adds the box between two corners, widened by margin, to the erased area
  // (in copy mode only: the XOR modes take their images off by drawing again).
  void NoteErased(int x1, int y1, int x2, int y2, int margin);
  void ApplyPen();
  void ApplyBrush();
  void ApplyMode();

  QImage* image_ = nullptr;
  QImage view_;  // the target's pixels, not owned; the painter works on it
  uchar* viewBits_ = nullptr;
  QSize viewSize_;
  qsizetype viewStride_ = 0;
  bool viewDepth32_ = false;
  QPainter painter_;
  bool penDirty_ = true;
  bool brushDirty_ = true;
  bool modeDirty_ = true;

  TColor penColor_ = 0;
  QRgb penRgb_ = 0xFF000000u;  // penColor_ as the image stores it
  int penWidth_ = 1;
  TPenStyle penStyle_ = psSolid;
  TPenMode mode_ = pmCopy;
  TColor brushColor_ = 0xFFFFFF;
  TBrushStyle brushStyle_ = bsSolid;
  TColor fontColor_ = 0;
  QFont font_;
  TTextAlign align_ = taTop;
  QPoint penPos_;
  int stylePhase_ = 0;  // pixel counter of the one-pixel pen pattern
  std::vector<QPoint> arcPixels_;  // scratch for circle arcs
  bool penErasing_ = false;
  bool fontErasing_ = false;
  QRect erased_;
};

}  // namespace korvo
