#pragma once
// The walk over a sheet's elements that every hard-copy output makes (print,
// plot file, PDF, DXF): in store order, leaving out what the output's filter
// leaves out and the rest of a left-out chain, each element taken into the
// sink its output chooses for it, in the element's line type and width
// (solid and normal for dimensions and annotations), through the figure
// emitter. The filters below are the whole difference in what each output
// takes.

#include "core/model/ElementRecords.h"

#include <cstdint>
#include <functional>

namespace korvo {

class GeometrySink;
class TDrawing;
struct DimLayout;
struct FigureParams;

constexpr std::uint16_t KindBit(int kind) { return std::uint16_t(1u << kind); }

struct SheetFilter {
  // Only elements of the pages the drawing window shows.
  bool ShownPagesOnly;
  // Dimensions and annotations follow the view menu's display switches.
  bool DisplaySwitches;
  // Figure kinds left out at the construction line type (KindBit of each).
  std::uint16_t ConstructionKinds;
  // Whole families; the DXF export's options choose them.
  bool Figures = true;
  bool Dimensions = true;
  bool Annotations = true;
};

// Construction lines, circles and arcs are working lines that no output shows.
inline constexpr std::uint16_t kConstructionLines = KindBit(ekLine) | KindBit(ekCircle) | KindBit(ekArc);
inline constexpr std::uint16_t kEveryFigureKind = 0xFFFF;

// Print and plotter show what the window shows. The print leaves out every
// construction figure; the plotter, and DXF, only lines, circles, arcs and
// ellipses: construction curves and hatching come only from files (the
// commands make none), where they are drawn figures, and a symbol's parts
// keep their own types.
inline constexpr SheetFilter kPrintSheet{true, true, kEveryFigureKind};
inline constexpr SheetFilter kPlotSheet{true, true, kConstructionLines | KindBit(ekEllipse)};
// The exported files take the pages asked for, whatever the window shows.
// PDF keeps construction ellipses, as its files always have.
inline constexpr SheetFilter kPdfSheet{false, false, kConstructionLines};
inline constexpr SheetFilter kDxfSheet{false, false, kConstructionLines | KindBit(ekEllipse)};

// Chooses the sink of a taken element and sets its colour or pen there.
using SheetPen = std::function<GeometrySink&(const ElementHeader&)>;

// Visits the index of each element of page (-1: of every page) that filter
// takes, in store order; the visit may move the index on to the last slot of
// a chain it took whole, and a left-out chain is passed over whole.
void WalkSheetElements(const TDrawing* drawing, const SheetFilter& filter, int page,
                       const std::function<void(std::int32_t& index)>& visit);

// Walks the elements of page (-1: of every page) that filter takes, each
// into the sink pen chooses for it, with params for the figures and layout
// for dimensions and annotations.
void WalkSheet(const TDrawing* drawing, const SheetFilter& filter, int page, const FigureParams& params,
               const DimLayout* layout, const SheetPen& pen);

}  // namespace korvo
