#pragma once
// A drawing's page printed onto a paint device as the printer takes it.
// Header-only since it needs the output, which the platform and core tests
// do not link.

#include "core/Child.h"
#include "output/PrintCanvas.h"
#include "output/PrintRender.h"

#include <QPaintDevice>
#include <QPainter>

namespace korvo::test {

// Prints page 0 of the window as an A4 landscape sheet (2970 x 2100 canvas
// units of 0.1 mm) onto the device, scale device units to a canvas unit.
inline void PrintSheet(TChildForm* window, QPaintDevice* device, double scale) {
  QPainter painter(device);
  painter.scale(scale, scale);
  PainterPrintCanvas canvas(&painter);
  PrintRenderContext ctx;
  BindSheet(ctx, window, 0, 2970, 2100, &canvas);
  PrintDrawPage(ctx);
  canvas.Flush();
}

}  // namespace korvo::test
