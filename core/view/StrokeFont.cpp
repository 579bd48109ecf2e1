/*
 * Draws text in the stroke font onto a drawing window and places small labels in a canvas font.
 * ForEachCharacter turns a byte string into character codes, two bytes at a time where
 * IsSjisLeadByte accepts the first, and is used both to count characters and to draw them.
 * StrokeGlyph finds each glyph's stroke data. PaintText maps the glyph points through rotation and
 * scale to screen pixels, drawing directly when the whole text lies inside the window and through
 * the clipper otherwise. ComputeUprightTextAngle turns a direction so text reads upright.
 */
#include "core/view/StrokeFont.h"

#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/view/Pens.h"
#include "core/Settings.h"
#include "core/view/ViewMapping.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

// Calls f(code) for each character of a text; a lead byte just before the end
// ends the text.
template <typename F>
void ForEachCharacter(std::string_view text, F&& f) {
  // The walk stops at the end of the view or at the first NUL byte.
  for (std::size_t i = 0; i < text.size() && text[i] != '\0';) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(b, SjisLeads::TextWalk)) {
      // A lead byte with no trail byte ends the text, so half a character is neither counted nor
      // drawn.
      if (i + 1 >= text.size() || text[i + 1] == '\0') return;
      f(static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1])));
      i += 2;
    } else {
      f(ToFullWidthChar(b));
      i += 1;
    }
  }
}

}  // namespace

const std::uint8_t* StrokeGlyph(std::uint16_t code) {
  // Codes outside the font, and offsets that do not fit in the data, get the glyph at the start of
  // the data.
  if (!IsStrokeFontCode(code)) return StrokeFontData;
  const std::int32_t offset = StrokeFontIndex[StrokeFontSlot(code)];
  // The tables are built with the program, but a glyph must still lie whole
  // inside the data (two bytes at least).
  if (offset < 0 || static_cast<std::size_t>(offset) + 2 > StrokeFontDataSize) return StrokeFontData;
  return StrokeFontData + offset;
}

bool PaintText(TChildForm* form, bool slant, std::string_view text, double x, double y,
               double angle, double height) {
  const double k = ViewFactor(form);
  double sx, sy;
  WorldToScreenExact(form, x, y, sx, sy);
  double cs = 1, sn = 0;
  // An exact right angle gets exact 0 and 1, so vertical text is not tilted by rounding in cos.
  if (angle == kPi / 2) {
    cs = 0, sn = 1;
  } else if (angle != 0) {
    cs = std::cos(angle), sn = std::sin(angle);
  }
  // h is the text height in pixels: the given height times the view factor times the page's
  // DimScale; unit is one step of the glyph grid.
  const double h = height * k * form->Pages[form->CurrentPage].DimScale;
  const double unit = h / kStrokeCell;
  int n = 0;
  ForEachCharacter(text, [&n](std::uint16_t) { ++n; });
  const double length = n * h;

  const ScreenRect& window = form->ViewWindow;
  const std::uint32_t c1 = ClipOutcode(window, sx, sy);
  // (ex, ey) is the far corner of the text box: length along the baseline plus h upwards, with
  // screen y pointing down.
  const double ex = sx + length * cs - h * sn, ey = sy - (length * sn + h * cs);
  // When the start and the far corner lie beyond the same window side, nothing is drawn.
  if (c1 & ClipOutcode(window, ex, ey)) return false;

  // Text three pixels high or less is drawn as its outline box when TextBoxDisp is set: start, top
  // of start, far corner, baseline end, back to start.
  if (h <= 3 && TextBoxDisp) {
    const double corners[5][2] = {{sx, sy},
                                  {sx - h * sn, sy - h * cs},
                                  {ex, ey},
                                  {sx + length * cs, sy - length * sn},
                                  {sx, sy}};
    for (int i = 0; i < 4; ++i)
      PaintClippedSegment(form, std::trunc(corners[i][0]), std::trunc(corners[i][1]),
                          std::trunc(corners[i + 1][0]), std::trunc(corners[i + 1][1]));
    // As at the end, true only when the start point lies inside the window.
    return c1 == 0;
  }

  const double slantFactor = slant ? TextSlantFactor : 0.0;
  // A slant shifts a glyph's top by kStrokeMaxY times the factor, so the box widens to the left
  // for a negative slant and to the right for a positive one.
  const double boxLeft = std::min(0.0, kStrokeMaxY * slantFactor);
  const double boxRight = kStrokeMaxX + std::max(0.0, kStrokeMaxY * slantFactor);
  auto toScreen = [&](double gx, double gy, double& px, double& py) {  // gx, gy from sx, sy
    px = sx + (gx * cs - gy * sn) * unit;
    py = sy - (gx * sn + gy * cs) * unit;
  };
  // Outcodes of the corners of the box the strokes from glyph x0 to x1 can reach.
  auto corners = [&](const ScreenRect& r, double x0, double x1, std::uint32_t& any,
                     std::uint32_t& all) {
    any = 0, all = ~0u;
    for (double gx : {x0, x1})
      for (double gy : {0.0, static_cast<double>(kStrokeMaxY)}) {
        double px, py;
        toScreen(gx, gy, px, py);
        const std::uint32_t code = ClipOutcode(r, px, py);
        any |= code, all &= code;
      }
  };
  // With a pixel to spare for the truncation: a text wholly inside needs no
  // clipping, a character wholly beside the window is only advanced over.
  const ScreenRect inner{window.Left + 1, window.Top + 1, window.Right - 1, window.Bottom - 1};
  const ScreenRect near{window.Left - 1, window.Top - 1, window.Right + 1, window.Bottom + 1};
  std::uint32_t any, all;
  // The whole text's box runs from boxLeft to the last cell's start plus boxRight; when every
  // corner lies within inner, the truncated points stay in the window.
  corners(inner, boxLeft, (n - 1) * kStrokeCell + boxRight, any, all);
  const bool inside = any == 0;
  DrawCanvas& canvas = *form->DrawCanvas;
  ForEachCharacter(text, [&](std::uint16_t code) {
    if (IsStrokeFontCode(code)) {
      // all = 0 draws the glyph when the text is wholly inside; otherwise corners makes all
      // nonzero only when every corner lies beyond one side of near.
      all = 0;
      if (!inside) corners(near, boxLeft, boxRight, any, all);
      if (all == 0) {
        double lastX = 0, lastY = 0;
        for (const std::uint8_t* p = StrokeGlyph(code);; p += 2) {
          const StrokePoint point = DecodeStrokePoint(p);
          double px, py;
          toScreen(SlantedGlyphX(point.x, point.y, slantFactor), point.y, px, py);
          // Points are truncated before they are compared, so a stroke within one pixel is
          // skipped.
          px = std::trunc(px), py = std::trunc(py);
          // A stroke shorter than a pixel draws nothing.
          if (!point.move && (px != lastX || py != lastY)) {
            if (inside) {
              MoveToScreen(canvas, lastX, lastY);
              LineToScreen(canvas, px, py);
            } else {
              PaintClippedSegment(form, lastX, lastY, px, py);
            }
          }
          lastX = px, lastY = py;
          if (point.last) break;
        }
      }
    }
    // The advance is made for every character, drawn or not, so the characters after it keep their
    // place.
    sx += StrokeCellAdvance(h) * cs;
    sy -= StrokeCellAdvance(h) * sn;
  });
  return c1 == 0;
}

double ComputeUprightTextAngle(const TChildForm*, int& kept, double x1, double y1, double x2,
                               double y2) {
  double angle = PseudoAngleToRadian(DirectionToPseudoAngle(x1, y1, x2, y2));
  kept = 1;
  // Directions with angles above π/2 and up to 3π/2 are turned by π, so text reads left to right:
  // π gives 0 with kept = 0, and π/2 stays with kept = 1.
  if (angle > kPi / 2 && angle <= 3 * kPi / 2) {
    angle -= kPi;
    kept = 0;
  }
  return angle;
}

void PaintLabelText(TChildForm* form, int pixelHeight, int paletteIndex, double x, double y,
                    std::string_view text) {
  double sx, sy;
  WorldToScreen(form, x, y, sx, sy);
  // A label whose point lies outside the window is not drawn; an out-of-range palette index falls
  // back to 0.
  if (ClipOutcode(form->ViewWindow, sx, sy) != 0) return;
  if (paletteIndex < 0 || paletteIndex >= kPaletteSize) paletteIndex = 0;
  DrawCanvas& canvas = *form->DrawCanvas;
  canvas.SetFont(QString::fromLatin1(LabelFontFamily), pixelHeight);
  canvas.SetFontColor(Palette[paletteIndex]);
  // Drawing in the screen colour wipes the label, as EndCurvePoints needs.
  if (paletteIndex == pcScreen) canvas.SetFontErasing();
  canvas.SetBrushStyle(bsClear);
  canvas.TextOut(TruncPixel(sx), TruncPixel(sy) - pixelHeight, FromSjis(text));
  // Puts back the solid brush in the screen colour, which the repaint's fills rely on.
  canvas.SetBrushStyle(bsSolid);
  canvas.SetBrushColor(Palette[pcScreen]);
}

}  // namespace korvo
