#pragma once
// The print renderer: one page of a drawing window on a print canvas in tenths
// of a millimetre, origin at the sheet's top left corner, y downward: the
// page's title frame, then every element that belongs on the sheet, each from
// the figure emitter (dimensions and annotations through their shared output
// layout) into a print sink, which draws with the patterned line painter. Nothing of the drawing changes.

#include "output/KVLine.h"

#include <cstdint>
#include <string_view>

namespace korvo {

class PrintCanvas;
class TChildForm;

// Print dash lengths in hundredths of an inch.
TKVLinePattern PrintDashPattern();

// The render context of one sheet, set by the print form before each sheet.
struct PrintRenderContext {
  TChildForm* Window = nullptr;  // the drawing printed
  std::int32_t PrintedPage = 0;  // whose origin, scales and title frame are used
  double ClipXMin = 0, ClipYMin = 0, ClipXMax = 0, ClipYMax = 0;  // the paper, canvas units
  double CanvasUnit = 0.1;       // millimetres per canvas unit
  double PageDrawScale = 1;
  double SheetHeight = 0;
  bool AllPages = false;  // one sheet per page: only the printed page's elements
  TKVLine Line;           // bound to the sheet's canvas
  double LastPolylineX = 0, LastPolylineY = 0;
  std::int64_t PolylineVertices = 0;  // taken by PrintPolylineTo: what stepped curves cost
};

// Binds the context to a sheet: the window, the printed page, the paper of
// width x height canvas units, and the line painter on canvas with the print
// dash pattern.
void BindSheet(PrintRenderContext& ctx, TChildForm* window, int page, double paperWidth,
               double paperHeight, PrintCanvas* canvas);

void PrintDrawPage(PrintRenderContext& ctx);
void PrintPenSelect(PrintRenderContext& ctx, int linetype, int paletteIndex, int widthFlag);
void WorldToPrint(const PrintRenderContext& ctx, double x, double y, double& px, double& py);
std::uint32_t PrintOutcode(const PrintRenderContext& ctx, double x, double y);
int PrintClipSegment(PrintRenderContext& ctx, double x1, double y1, double x2, double y2);
int PrintPolylineTo(PrintRenderContext& ctx, double x, double y, bool start);
int PrintCanvasCircle(PrintRenderContext& ctx, double cx, double cy, double r);
int PrintCanvasArc(PrintRenderContext& ctx, double cx, double cy, double r, double start, double end);
int PrintSegment(PrintRenderContext& ctx, double x1, double y1, double x2, double y2);
int PrintCircle(PrintRenderContext& ctx, double cx, double cy, double r);
int PrintArc(PrintRenderContext& ctx, double cx, double cy, double r, double start, double end);
// A text with its base line starting at (x, y): the stroke font, or the
// outline font PrnFont when PrnTrueType is set.
void PrintText(PrintRenderContext& ctx, double x, double y, double angle, double size, bool slant,
               std::string_view text);
void PrintStrokeText(PrintRenderContext& ctx, double x, double y, double angle, double size,
                     bool slant, std::string_view text);
void PrintOutlineText(PrintRenderContext& ctx, double x, double y, double angle, double size,
                      bool slant, std::string_view text);

}  // namespace korvo
