#include "files/DxfImport.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/view/Repaint.h"
#include "core/view/ViewFit.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CurveImport.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/PanelSink.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace korvo {

namespace {

// The DXF type a viewer record of a kind with no element came from.
const char* RecordType(int kind) {
  switch (kind) {
    case etElps: return "ELLIPSE";
    case etHatch: return "HATCH";
    case etSpln: return "SPLINE";
    default: return "DIMENSION";  // the viewer's own dimension and annotation records
  }
}

}  // namespace

bool ConvertPanelRecords(TDrawing* drawing, const TCADPanel& panel, bool layersToPages, ImportLeftOut* leftOut,
                         bool converter) {
  const std::int32_t lineType = CurrentLineType, pen = CurrentPen, width = CurrentLineWidth;
  CurrentLineType = CurrentPen = CurrentLineWidth = 0;
  ClearImportLayers();
  drawing->CurrentPage = 0;
  if (layersToPages)
    for (const std::string& layer : panel.GetLayerList()) LayerPage(drawing, layer);
  const double ox = ExtentOffset(panel.ExtMinX), oy = ExtentOffset(panel.ExtMinY);
  bool complete = true;
  const std::string pageZero = "0";
  // The page each viewer layer came to, once it has one: a layer keeps its
  // page, so the names are not searched again entity by entity.
  constexpr std::int32_t kLeftOut = -2;  // a hidden layer's past the limit
  const LayersPast past = converter ? LayersPast::SparePage : LayersPast::PageBefore;
  std::vector<std::int32_t> layerPages(panel.GetLayerList().size(), -1);
  std::int32_t zeroPage = -1;
  MovedSplineFits fits;
  for (std::int32_t i = 0; i < panel.RecordLength(); ++i) {
    if (StoreFull(drawing)) {
      complete = false;
      break;
    }
    const TDrawBase& e = panel.Entity(i);
    const int kind = e.Kind;
    int color = e.Color;
    CurrentLineType = e.Style;
    CurrentLineWidth = e.Width == 2 ? 1 : 0;  // thick only where the panel was read with its widths
    if (BlackConvert && color == 1) color = AutoPenLine + 1;
    if (WhiteConvert && color == 8) color = AutoPenLine + 1;
    CurrentPen = color - 1;
    std::int32_t* known = &zeroPage;
    if (layersToPages) known = std::size_t(e.Layer) < layerPages.size() ? &layerPages[std::size_t(e.Layer)] : nullptr;
    if (known && *known >= 0) {
      drawing->CurrentPage = *known;
    } else {
      const std::string layer = layersToPages ? panel.QueryLayer(e.Layer) : pageZero;
      if ((known && *known == kLeftOut) ||
          !LayerPage(drawing, layer, past, converter && panel.OffLayers.count(cadkit::UpperName(layer)) > 0)) {
        if (known) *known = kLeftOut;
        if (leftOut) ++(*leftOut)[cadkit::kHiddenLayerKind];
        continue;
      }
      // A layer past the limit keeps the page before it only where it lands on the page before.
      if (known && !layer.empty() && (past == LayersPast::SparePage || ImportLayerNames[drawing->CurrentPage] == layer))
        *known = drawing->CurrentPage;
    }
    double x1, y1, x2, y2, x3, y3, x4, y4, r, start, end;
    switch (kind) {
      case etPoint:
        panel.ReadPoint(i, x1, y1);
        AppendPoint(drawing, false, x1 - ox, y1 - oy);
        break;
      case etLine:
        panel.ReadLine(i, x1, y1, x2, y2);
        AppendLine(drawing, false, x1 - ox, y1 - oy, x2 - ox, y2 - oy);
        break;
      case etCircle:
        panel.ReadCircle(i, x1, y1, r);
        AppendCircle(drawing, false, x1 - ox, y1 - oy, r);
        break;
      case etArc:
        panel.ReadArc(i, x1, y1, r, start, end);
        AppendArc(drawing, false, x1 - ox, y1 - oy, r, start, end);
        break;
      case etElps: {
        double angle, a, b;
        panel.ReadElps(i, x1, y1, angle, a, b, start, end);
        AppendEllipse(drawing, false, {x1 - ox, y1 - oy, angle, a, b, start, end});
        break;
      }
      case etSpln: {
        // A copy of a shape the read kept takes its figure, fitted once,
        // placed as the copy and moved by the corner. Other samples are read
        // in place, where the panel keeps them all along (a large drawing's
        // run to tens of megabytes), the copies of a figure known again by them.
        const std::int32_t list = panel.Entity(i).P[0];
        PlanePlace move = panel.SplinePlace(i);
        const SplineFigure* figure = panel.ShapeFigure(list);
        if (!figure) figure = &fits.Fit(panel.PointList(list), move);
        move.dx -= ox, move.dy -= oy;
        if (!AppendSplineFigure(drawing, *figure, move)) complete = false;
        break;
      }
      case etSolid:
        panel.ReadSolid(i, x1, y1, x2, y2, x3, y3, x4, y4);
        AppendLine(drawing, false, x1 - ox, y1 - oy, x2 - ox, y2 - oy);
        AppendLine(drawing, false, x2 - ox, y2 - oy, x3 - ox, y3 - oy);
        AppendLine(drawing, false, x3 - ox, y3 - oy, x4 - ox, y4 - oy);
        AppendLine(drawing, false, x4 - ox, y4 - oy, x1 - ox, y1 - oy);
        if (leftOut) ++(*leftOut)[kOutlineFillKind];
        break;
      case etText: {
        double angle = 0, height = 0;
        std::string text;
        panel.ReadText(i, x1, y1, angle, height, text);
        ElementData d{};
        d.SetFloat(0, float(x1 - ox));
        d.SetFloat(1, float(y1 - oy));
        d.SetFloat(2, float(angle));
        d.SetFloat(3, float(height));
        if (converter && PoolRoom(drawing) <= 0) {
          complete = false;
          break;
        }
        const std::int32_t index = AddPoolText(drawing, text);
        d.SetInt(4, index);
        if (AppendNote(drawing, false, ekNote, d) < 0) break;
        const auto dots = panel.TextDots.find(i);
        CountNoteText(text, index, dots == panel.TextDots.end() ? 0 : dots->second, leftOut);
        break;
      }
      default:
        if (leftOut) ++(*leftOut)[RecordType(kind)];
        break;
    }
    // A spline the store had no room for, or a text the pool had none for
    // where texts land whole, ends the import as a full store does.
    if (!complete) break;
  }
  CurrentLineType = lineType;
  CurrentPen = pen;
  CurrentLineWidth = width;
  drawing->CurrentPage = 0;
  return complete;
}

std::int64_t PanelRecordsNeed(const TCADPanel& panel) {
  std::int64_t texts = 0;
  for (std::int32_t i = 0; i < panel.RecordLength(); ++i) {
    const int kind = panel.Entity(i).Kind;
    texts += kind == etText;
    if (kind != etPoint && kind != etLine && kind != etCircle && kind != etArc && kind != etElps && kind != etText)
      return 0;
  }
  // A store holds texts for 3 in 10 of its elements.
  return std::max<std::int64_t>(panel.RecordLength(), 4 * texts);
}

std::int32_t PanelRecordsForImport() { return ElementCapacity > 0 ? ElementCapacity + 1 : 0; }

bool ImportPanelRecords(TChildForm* window, const TCADPanel& panel, bool layersToPages, ImportLeftOut* leftOut) {
  bool complete = ConvertPanelRecords(window, panel, layersToPages, leftOut);
  FitPaperView(window);
  RepaintDrawing(window, false);
  Shell().RefreshPageView();
  return complete;
}

}  // namespace korvo
