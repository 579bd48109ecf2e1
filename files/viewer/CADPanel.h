#pragma once
// The viewer component: a panel with an entity store of its own, apart from
// any drawing window's element store. The DXF text reader, the drawing and
// symbol file readers and the Add family fill it; it draws what it holds with
// its own mapping, clipping and renderings of dimensions and annotations, fits
// it into the panel, zooms about the cursor with the wheel and pans with the
// middle button. The DXF import reads it back entity by entity; the open
// dialogs show a preview in one.
//
// Texts are Shift-JIS bytes, as in drawings. Coordinates are drawing units;
// SX, SY are pixels.

#include "core/geometry/FigurePoints.h"
#include "files/import/CurveImport.h"
#include "platform/BigBlocks.h"

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QMenu;
class QPainter;

namespace korvo {

namespace cadkit {
struct CadLayerRename;
}

enum TEntitie : std::uint8_t {
  etPoint = 0,
  etLine = 1,
  etCircle = 2,
  etArc = 3,
  etElps = 4,
  etSolid = 5,
  etHatch = 6,
  etSpln = 7,
  etDim = 8,
  etDimPie = 9,
  etDimR = 10,
  etDimRin = 11,
  etDimAngl = 12,
  etDimCf = 13,
  etText = 14,
  etArrow = 15,
  etSecAr1 = 16,
  etSecAr2 = 17,
  etSecAr3 = 18,
  etBaln = 19,
};

// The program's plane point, so that the samples of a spline are fitted where
// the panel keeps them.
using TDPoint = PlanePoint;
using TArrayDPoint = std::vector<TDPoint>;

// One entity. The variant part holds, in the order of its Add member, point
// indices in P (for hatches and splines P[0] is the point list), doubles in V
// (a spline's placement of its list: xx, xy, yx, yy, dx, dy) and arrow or
// closed bytes in B.
struct TDrawBase {
  std::uint8_t Kind = 0;
  std::uint8_t Style = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  std::uint8_t Width = 0;  // 1 normal, 2 thick: kept for callers, not drawn
  std::uint8_t Color = 0;  // GetRGB index: pen number + 1
  std::int32_t Layer = 0;
  std::string Text;
  std::int32_t P[4] = {};
  double V[6] = {};
  std::uint8_t B[2] = {};
};

// Limits of Scale.
inline constexpr double kViewerMinScale = 0.00001;
inline constexpr double kViewerMaxScale = 10000.0;
// Geometry shorter than this is refused by the Add family.
inline constexpr double kViewerMinLength = 0.00005;
// What one paint may spend, in the units of an import's meter (WorkMeter.h)
// but a budget of its own: a drawing of millions of figures, or of figures
// reaching far beyond the panel, paints the first of them instead of holding
// its window for seconds. Each entity looked at, each point of a curve and
// each vertex worked out costs a unit whether it shows or not; each primitive
// drawn (a line, a point's mark, a text's character, a fill by its edges and
// area) costs kViewerPrimitiveUnits, a line one more for every
// kViewerLinePixelsPerUnit pixels of its length, a fill kViewerFillUnits more
// for its brush and a text kViewerFontUnits more for its font; a point of an
// ellipse, turned and mapped, costs two. Weighed so that a unit costs at most
// some 80 ns (bench/bench_preview_repaint.cpp), a repaint ends within about
// 0.3 s.
inline constexpr std::int64_t kViewerPaintBudget = 4000000;
inline constexpr std::int64_t kViewerPrimitiveUnits = 4;
inline constexpr double kViewerLinePixelsPerUnit = 6;
inline constexpr std::int64_t kViewerFillUnits = 16;
inline constexpr std::int64_t kViewerFontUnits = 64;

class TCADPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TCADPanel(QWidget* owner = nullptr);
  ~TCADPanel() override;

  // ---- published properties ----
  bool MouseAction = true;
  bool ShowGrid = true;
  QColor GridColor = QColor(192, 192, 192);
  double Scale = 1.0;
  std::int32_t DimRound = 2;
  float Version = 2.05f;
  // The background the panel paints (the preview dialogs set it).
  QColor Color = QColor(255, 255, 255);
  double DimScale() const { return dimScale_; }
  void SetDimScale(double value);

  // The lower-left corner of the drawing extents, from a DXF header.
  double ExtMinX = 0.0, ExtMinY = 0.0;
  // What a DXF read passed over for want of a kind of its own, by the file's
  // type name, each placed entity once.
  std::map<std::string, std::int64_t> LeftOut;
  // The characters of a text record's text read "・" (CadDetail::dots), by
  // the record's index: told as the record lands in a drawing.
  std::unordered_map<std::int32_t, int> TextDots;
  // The layers a DXF read found hidden (off or frozen), by their upper-cased names.
  std::set<std::string> OffLayers;
  // The layers a DXF read renamed (cadkit::CadDocument::layerRenames).
  std::vector<cadkit::CadLayerRename> LayerRenames;
  // What one paint may spend, in units (kViewerPaintBudget); past it the
  // paint stops with what it has.
  std::int64_t PaintBudget = kViewerPaintBudget;
  // The primitives the last paint drew, the units it spent, and whether it
  // stopped at its budget with figures left undrawn.
  std::int64_t PaintedPrimitives() const { return painted_; }
  std::int64_t PaintWork() const { return paintWork_; }
  bool PaintCut() const { return paintCut_; }

  // ---- store ----
  void Clear();
  // Takes over the other panel's store (entities, layers, extents, what was
  // left out), leaving it empty.
  void TakeStore(TCADPanel& from);
  std::int32_t AddDBase();
  std::int32_t CreatePoint(double x, double y);
  // The points are taken, moved where the caller gives them up.
  std::int32_t CreateMultiPoint(TArrayDPoint points);
  TDPoint GetPoint(std::int32_t index) const { return points_[std::size_t(index)]; }
  void GetPoint(std::int32_t index, double& x, double& y) const;
  std::int32_t AddLayer(const std::string& name);
  // The panel's own copy of a layer name, for a reader to hand back to the Add
  // family: the panel knows its own names by where they are, so a long name
  // costs no comparison per entity. It joins the layer list when an entity
  // first uses it.
  const std::string& LayerName(const std::string& name);
  std::string QueryLayer(std::int32_t index) const;
  const std::vector<std::string>& GetLayerList() const { return layers_; }
  std::int32_t RecordLength() const { return count_; }
  const TDrawBase& Entity(std::int32_t index) const { return entities_[std::size_t(index)]; }
  const TArrayDPoint& PointList(std::int32_t index) const { return lists_[std::size_t(index)]; }
  // The placement a spline record gives its point list.
  PlanePlace SplinePlace(std::int32_t index) const;
  // The store's figure of a point list kept by AddSplineShape, or null.
  const SplineFigure* ShapeFigure(std::int32_t list) const;
  static QColor GetRGB(int index);

  void AddPoint(double x, double y, int color, const std::string& layer);
  void AddLine(double x1, double y1, double x2, double y2, int style, int width, int color,
               const std::string& layer);
  void AddCircle(double x, double y, double r, int style, int width, int color, const std::string& layer);
  void AddArc(double x, double y, double r, double start, double end, int style, int width, int color,
              const std::string& layer);
  void AddElps(double x, double y, double angle, double a, double b, double start, double end, int style,
               int width, int color, const std::string& layer);
  void AddSolid(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                int color, const std::string& layer);
  void AddHatch(const TArrayDPoint& points, int color, const std::string& layer);
  void AddSpline(TArrayDPoint points, bool closed, int style, int width, int color,
                 const std::string& layer);
  // A spline's samples and the store's figure of them, kept once for the
  // copies that place them (AddPlacedSpline): the list's index, or -1 for
  // samples the panel refuses (two neighbours alike).
  std::int32_t AddSplineShape(TArrayDPoint samples, SplineFigure figure);
  // A copy of a kept shape, its samples placed where it is drawn and read.
  void AddPlacedSpline(std::int32_t list, const PlanePlace& place, int style, int color, const std::string& layer);
  void AddDim(double x0, double y0, double x1, double y1, double x2, double y2, double angle,
              std::uint8_t arrow1, std::uint8_t arrow2, int color, const std::string& text,
              const std::string& layer);
  void AddDimPie(double x0, double y0, double x1, double y1, double r, std::uint8_t arrow1,
                 std::uint8_t arrow2, int color, const std::string& text, const std::string& layer);
  void AddDimR(double x0, double y0, double x1, double y1, double r, double offset, std::uint8_t arrow,
               int color, const std::string& text, const std::string& layer);
  void AddDimRin(double x0, double y0, double x1, double y1, double r, double offset, std::uint8_t arrow,
                 int color, const std::string& text, const std::string& layer);
  void AddDimAngl(double x0, double y0, double x1, double y1, double start, double end, double leg1,
                  double leg2, std::uint8_t arrow1, std::uint8_t arrow2, int color, const std::string& text,
                  const std::string& layer);
  void AddDimCf(double x0, double y0, double x1, double y1, double x2, double y2, std::uint8_t arrow,
                int color, const std::string& text, const std::string& layer);
  void AddText(double x, double y, double angle, double height, int color, const std::string& text,
               const std::string& layer);
  void AddTxArrow(double x1, double y1, double x2, double y2, std::uint8_t arrow, int color,
                  const std::string& text, const std::string& layer);
  void AddSecAr1(double x1, double y1, double x2, double y2, std::uint8_t arrow, int color,
                 const std::string& layer);
  void AddSecAr2(double x1, double y1, double x2, double y2, double x3, double y3, std::uint8_t arrow,
                 int color, const std::string& layer);
  void AddSecAr3(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                 std::uint8_t arrow, int color, const std::string& layer);
  void AddBaln(double x0, double y0, double x1, double y1, double r, std::uint8_t arrow, int color,
               const std::string& text, const std::string& layer);

  bool ReadHeader(std::int32_t index, int& kind, int& style, int& width, int& color, std::string& layer) const;
  bool ReadPoint(std::int32_t index, double& x, double& y) const;
  bool ReadLine(std::int32_t index, double& x1, double& y1, double& x2, double& y2) const;
  bool ReadCircle(std::int32_t index, double& x, double& y, double& r) const;
  bool ReadArc(std::int32_t index, double& x, double& y, double& r, double& start, double& end) const;
  bool ReadElps(std::int32_t index, double& x, double& y, double& angle, double& a, double& b,
                double& start, double& end) const;
  bool ReadSolid(std::int32_t index, double& x1, double& y1, double& x2, double& y2, double& x3,
                 double& y3, double& x4, double& y4) const;
  bool ReadHatch(std::int32_t index, TArrayDPoint& points) const;
  bool ReadSpline(std::int32_t index, TArrayDPoint& points, bool& closed) const;
  bool ReadDim(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& x2, double& y2,
               double& angle, std::uint8_t& arrow1, std::uint8_t& arrow2, std::string& text) const;
  bool ReadDimPie(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& r,
                  std::uint8_t& arrow1, std::uint8_t& arrow2, std::string& text) const;
  bool ReadDimR(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& r,
                double& offset, std::uint8_t& arrow, std::string& text) const;
  bool ReadDimRin(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& r,
                  double& offset, std::uint8_t& arrow, std::string& text) const;
  bool ReadDimAngl(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& start,
                   double& end, double& leg1, double& leg2, std::uint8_t& arrow1, std::uint8_t& arrow2,
                   std::string& text) const;
  bool ReadDimCf(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& x2,
                 double& y2, std::uint8_t& arrow, std::string& text) const;
  bool ReadText(std::int32_t index, double& x, double& y, double& angle, double& height,
                std::string& text) const;
  bool ReadTxArrow(std::int32_t index, double& x1, double& y1, double& x2, double& y2, std::uint8_t& arrow,
                   std::string& text) const;
  bool ReadSecAr1(std::int32_t index, double& x1, double& y1, double& x2, double& y2, std::uint8_t& arrow,
                  std::string& text) const;
  bool ReadSecAr2(std::int32_t index, double& x1, double& y1, double& x2, double& y2, double& x3,
                  double& y3, std::uint8_t& arrow, std::string& text) const;
  bool ReadSecAr3(std::int32_t index, double& x1, double& y1, double& x2, double& y2, double& x3,
                  double& y3, double& x4, double& y4, std::uint8_t& arrow, std::string& text) const;
  bool ReadBaln(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& r,
                std::uint8_t& arrow, std::string& text) const;

  // ---- readers (DxfReader.cpp, DrawingPreview.cpp) ----
  // Reads a DXF file; the error text is empty after a clean read. What it
  // keeps is paid into a store of `room` elements, the one its records go on
  // into (0: the window's store setting).
  void ReadDXF(const std::string& path, std::string& error, std::int64_t room = 0);
  // Room for this many more records and two points each, taken at once so
  // that the store does not move as it grows; where the memory cannot be
  // had, the store grows as it goes instead.
  void ReserveRecords(std::size_t records);
  // Reads a drawing file (page 0 only with page0Only); an error text or empty.
  std::string ReadDG4(const std::string& fileName, bool page0Only);
  // Reads a symbol file; always the empty text.
  std::string ReadKVS(const std::string& fileName);
  // A dimension value with DimRound decimals; trim drops trailing zeros.
  std::string Num2DimText(double value, bool trim) const;

  // ---- display (CADPanelPaint.cpp) ----
  void DispPos(double x, double y, double& sx, double& sy) const;
  void RealPos(int px, int py, double& x, double& y) const;
  void GridPos(int px, int py, double& x, double& y) const;
  int Bit4(double sx, double sy) const;
  bool ScaleCalc(double newScale);
  void AutoScale();
  void AutoScaleToPaint();
  // Paints the panel at once.
  void Paint();
  // Draws the whole panel (background, grid, entities) with a painter of the panel's size.
  void Render(QPainter& painter);
  bool SaveToBmp(const QString& fileName);
  // The grid pitch of the last paint and the view offsets.
  double GridPitch() const { return gridPitch_; }
  std::int32_t ViewOffsetX = 0, ViewOffsetY = 0;
  std::int32_t ViewCentreX() const {
    SyncSize();
    return centreX_;
  }
  std::int32_t ViewCentreY() const {
    SyncSize();
    return centreY_;
  }
  // Mouse handlers as the viewer's panning and zooming need them; the Qt events call them.
  bool DoMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta, QPoint globalPos);
  void MouseDown(Qt::MouseButton button, int x, int y);
  void MouseMove(Qt::MouseButtons buttons, int x, int y);
  void MouseUp(Qt::MouseButton button);
  // The circle step in radians for a pixel radius.
  static double CircleStep(double pixelRadius);
  // The last hint text ("X.. Y..").
  QString Hint() const { return hint_; }
  QMenu* PopupMenu() const { return popup_; }

 signals:
  // Fired after a wheel notification; a slot may set handled.
  void MouseWheelNotified(int delta, bool& handled);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  friend class ViewerPainter;
  void Resize();
  // Takes a size the widget got while hidden (no resize event reaches it then).
  void SyncSize() const;
  TDrawBase& NewEntity(TEntitie kind, int style, int width, int color, const std::string& layer);

  QMenu* popup_ = nullptr;
  std::vector<TDrawBase, BigBlockAllocator<TDrawBase>> entities_;
  std::int32_t count_ = 0;
  std::vector<TDPoint, BigBlockAllocator<TDPoint>> points_;
  std::vector<TArrayDPoint> lists_;
  std::unordered_map<std::int32_t, SplineFigure> figures_;  // of the lists AddSplineShape kept
  std::vector<std::string> layers_;
  std::unordered_map<std::string, std::int32_t> layerIndex_;  // the index of each name in layers_
  std::int32_t lastLayer_ = -1;  // AddLayer's last answer, to spare the search for runs on one layer
  // The names LayerName handed out (node-based: a name stays where it is),
  // each with its place in the list once an entity used it (else -1).
  std::unordered_set<std::string> ownNames_;
  std::unordered_map<const std::string*, std::int32_t> ownIndex_;
  const std::string* lastName_ = nullptr;  // the own name of lastLayer_, if it was one
  std::int32_t ListLayer(const std::string& name);
  mutable QSize synced_;
  mutable double clipLeft_ = 2, clipTop_ = 2, clipRight_ = 0, clipBottom_ = 0;
  double gridPitch_ = 10.0;
  mutable std::int32_t centreX_ = 0, centreY_ = 0;
  std::int32_t panLastX_ = 0, panLastY_ = 0;
  std::uint8_t wheelToggle_ = 0;
  bool panning_ = false;
  double dimScale_ = 1.0;
  std::int64_t painted_ = 0, paintWork_ = 0;
  bool paintCut_ = false;
  QString hint_;

 public:
  // Dimension sizes from DimScale.
  double DimLineRun = 4.0, ExtGap = 1.0, ExtOver = 2.5, TextPitch = 1.6, TextLift = 0.5, ArrowHalfWidth = 0.5,
         ArrowLength = 2.5;
};

// A Shift-JIS text with its half-width characters made full-width, at most 255 bytes.
std::string FullWidthText(const std::string& text);
// The viewer's line style of a drawing element's line type.
int StyleOfLinetype(int linetype);

// The bevel of the panel: everything is clipped inside it.
inline constexpr int kViewerBevelWidth = 1;

}  // namespace korvo
