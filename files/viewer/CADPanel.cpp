/*
 * Keeps the viewer's entity store: each Add member checks its figure, takes a fixed-size TDrawBase
 * record through NewEntity and stores coordinates as indices into one shared point vector, or one
 * index into a vector of point lists for hatches and splines. The matching Read member takes the
 * same fields back out by record index. Layers are interned into an indexed name list by AddLayer,
 * which caches its last answer and, for names LayerName handed out, goes by address so a long name
 * is not compared per entity. Clear and TakeStore reset or move the whole store, keeping these
 * caches consistent.
 */
#include "files/viewer/CADPanel.h"

#include "core/geometry/Geometry.h"
#include "files/cadkit/CadKit.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <charconv>
#include <utility>

namespace korvo {

namespace {

// The store grows in blocks, so that big files load without a reallocation per entity.
constexpr std::size_t kGrowBlock = 10000;

// Grows by at least a block, and by the size already held, so that a large
// file does not move its entities again every block.
template <typename T, typename A>
void Reserve(std::vector<T, A>& v, std::size_t used) {
  // Called with the current size before each append, so it only acts when the vector is full.
  // Growth is the larger of a block and the current capacity: capacity 0 reserves 10000, 10000
  // becomes 20000, then 40000, so past the first block the store doubles.
  if (used >= v.capacity()) v.reserve(v.capacity() + std::max<std::size_t>(kGrowBlock, v.capacity()));
}

// A spline record's placement of its point list, kept in its doubles.
void SetSplinePlace(TDrawBase& e, const PlanePlace& place) {
  // The same six slots, in the same order, are read back by SplinePlace; the two must stay in
  // step.
  e.V[0] = place.xx, e.V[1] = place.xy, e.V[2] = place.yx, e.V[3] = place.yy, e.V[4] = place.dx, e.V[5] = place.dy;
}

// True when two consecutive points are exactly equal; empty and one-point lists give false and are
// accepted by the callers that use this to refuse a list.
bool HasEqualNeighbours(const TArrayDPoint& points) {
  // Written as i + 1 < size so that an empty list does not underflow size() - 1.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (points[i].X == points[i + 1].X && points[i].Y == points[i + 1].Y) return true;
  return false;
}

}  // namespace

// Sets the dimension sizes to their base values, adds a one-item popup menu running
// AutoScaleToPaint, and turns on mouse tracking so moves arrive with no button held.
TCADPanel::TCADPanel(QWidget* owner) : QWidget(owner) {
  resize(145, 137);
  SetDimScale(1.0);
  popup_ = new QMenu(this);
  QAction* item = popup_->addAction(QStringLiteral("AutoScale(&A)"), this, [this] { AutoScaleToPaint(); });
  item->setObjectName(QStringLiteral("PopUpMenuItem0"));
  setMouseTracking(true);
  Resize();
}

TCADPanel::~TCADPanel() = default;

// Each dimension size is a fixed multiple of value; value 2 gives ExtGap 2, DimLineRun 8 and
// ArrowLength 5. The header's defaults equal the result for value 1.
void TCADPanel::SetDimScale(double value) {
  dimScale_ = value;
  ExtGap = 1.0 * value;
  DimLineRun = 4.0 * value;
  ExtOver = 2.5 * value;
  ArrowHalfWidth = 0.5 * value;
  ArrowLength = 2.5 * value;
  TextPitch = 1.6 * value;
  TextLift = 0.5 * value;
}

// Releases the memory of the entity and point vectors; the other containers are only emptied.
// Resetting lastLayer_ and lastName_ is required, as both caches would otherwise name a layer or a
// string that no longer exists. Extents, scale and view state are left as they are.
void TCADPanel::Clear() {
  entities_.clear();
  entities_.shrink_to_fit();
  points_.clear();
  points_.shrink_to_fit();
  lists_.clear();
  figures_.clear();
  count_ = 0;
  layers_.clear();
  layerIndex_.clear();
  lastLayer_ = -1;
  ownIndex_.clear();
  ownNames_.clear();
  lastName_ = nullptr;
  LeftOut.clear();
  TextDots.clear();
  OffLayers.clear();
  LayerRenames.clear();
}

// Clearing first means this panel's old contents are what the swaps hand to from, and from.Clear()
// at the end destroys them.
void TCADPanel::TakeStore(TCADPanel& from) {
  Clear();
  std::swap(entities_, from.entities_);
  std::swap(count_, from.count_);
  std::swap(points_, from.points_);
  std::swap(lists_, from.lists_);
  std::swap(figures_, from.figures_);
  std::swap(layers_, from.layers_);
  std::swap(layerIndex_, from.layerIndex_);
  std::swap(lastLayer_, from.lastLayer_);
  std::swap(ownNames_, from.ownNames_);
  std::swap(ownIndex_, from.ownIndex_);
  // Swapping unordered_sets keeps their nodes in place, so the swapped lastName_ and ownIndex_
  // keys still point at names inside the set they moved with.
  std::swap(lastName_, from.lastName_);
  std::swap(LeftOut, from.LeftOut);
  std::swap(TextDots, from.TextDots);
  std::swap(OffLayers, from.OffLayers);
  std::swap(LayerRenames, from.LayerRenames);
  // The extents are copied, not swapped; from.Clear() does not reset them, so from keeps its
  // values.
  ExtMinX = from.ExtMinX;
  ExtMinY = from.ExtMinY;
  from.Clear();
}

// count_ tracks entities_.size(); the post-increment returns the index of the record just
// appended.
std::int32_t TCADPanel::AddDBase() {
  Reserve(entities_, entities_.size());
  entities_.emplace_back();
  return count_++;
}

// Returns the new point's index in points_; records keep these indices in P.
std::int32_t TCADPanel::CreatePoint(double x, double y) {
  Reserve(points_, points_.size());
  points_.push_back({x, y});
  return std::int32_t(points_.size() - 1);
}

// Taken by value so that a caller can move a large list in without a copy.
std::int32_t TCADPanel::CreateMultiPoint(TArrayDPoint points) {
  lists_.push_back(std::move(points));
  return std::int32_t(lists_.size() - 1);
}

// No bounds check: index must come from CreatePoint.
void TCADPanel::GetPoint(std::int32_t index, double& x, double& y) const {
  const TDPoint& p = points_[std::size_t(index)];
  x = p.X;
  y = p.Y;
}

// Three paths. The same address as the last own name returns the cached answer with no lookup. An
// address LayerName handed out returns its stored index, listing the name on first use (-1 becomes
// the ListLayer result). Any other string is compared with the last layer's name, then searched.
// For example, r = LayerName("A"); the first AddLayer(r) lists "A" as 0 and caches it, and every
// later AddLayer(r) returns 0 at the first test.
std::int32_t TCADPanel::AddLayer(const std::string& name) {
  if (&name == lastName_) return lastLayer_;
  if (const auto own = ownIndex_.find(&name); own != ownIndex_.end()) {
    if (own->second < 0) own->second = ListLayer(name);
    lastName_ = &name;
    return lastLayer_ = own->second;
  }
  // Cleared here so that the first test only fires for an own name, never for a caller's string
  // that happens to sit at the same address.
  lastName_ = nullptr;
  // A run of entities on one layer given as ordinary strings costs one string comparison instead
  // of a hash lookup.
  if (lastLayer_ >= 0 && layers_[std::size_t(lastLayer_)] == name) return lastLayer_;
  return lastLayer_ = ListLayer(name);
}

// try_emplace only inserts a new name, so a duplicate returns its first index, and layers_ stays
// in step with layerIndex_.
std::int32_t TCADPanel::ListLayer(const std::string& name) {
  const auto [it, added] = layerIndex_.try_emplace(name, std::int32_t(layers_.size()));
  if (added) layers_.push_back(name);
  return it->second;
}

// Inserting an existing name returns the existing node, so equal names get the same reference;
// try_emplace keeps an index already set. The -1 keeps names that no entity uses out of
// GetLayerList.
const std::string& TCADPanel::LayerName(const std::string& name) {
  const std::string& own = *ownNames_.insert(name).first;
  ownIndex_.try_emplace(&own, -1);
  return own;
}

// Out-of-range indices, including a negative one, give the empty string.
std::string TCADPanel::QueryLayer(std::int32_t index) const {
  if (index < 0 || std::size_t(index) >= layers_.size()) return {};
  return layers_[std::size_t(index)];
}

QColor TCADPanel::GetRGB(int index) {
  static const QRgb table[16] = {
      qRgb(0, 0, 0),       qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(0, 0, 255),
      qRgb(255, 255, 0),   qRgb(255, 0, 255),   qRgb(0, 255, 255),   qRgb(255, 255, 255),
      qRgb(192, 0, 128),   qRgb(192, 128, 64),  qRgb(255, 128, 0),   qRgb(128, 192, 128),
      qRgb(0, 128, 255),   qRgb(128, 64, 255),  qRgb(192, 192, 192), qRgb(128, 128, 128),
  };
  // Indices are 1-based; anything outside 1..16 gives black.
  if (index < 1 || index > 16) return QColor(0, 0, 0);
  return QColor(table[index - 1]);
}

// style, width and color are narrowed to bytes, so values over 255 wrap. The returned reference
// lasts only until the next AddDBase; the callers' CreatePoint and CreateMultiPoint grow other
// vectors, so it stays valid while they fill it.
TDrawBase& TCADPanel::NewEntity(TEntitie kind, int style, int width, int color, const std::string& layer) {
  std::int32_t i = AddDBase();
  TDrawBase& e = entities_[std::size_t(i)];
  e.Kind = kind;
  e.Style = std::uint8_t(style);
  e.Width = std::uint8_t(width);
  e.Color = std::uint8_t(color);
  e.Layer = AddLayer(layer);
  return e;
}

// ---- the Add family ----

void TCADPanel::AddPoint(double x, double y, int color, const std::string& layer) {
  TDrawBase& e = NewEntity(etPoint, 0, 0, color, layer);
  e.P[0] = CreatePoint(x, y);
}

void TCADPanel::AddLine(double x1, double y1, double x2, double y2, int style, int width, int color,
                        const std::string& layer) {
  // Either side as long as the limit settles it without the root.
  const double dx = x2 - x1, dy = y2 - y1;
  // If either |dx| or |dy| reaches the limit, the length must too, so hypot is only computed for
  // short steps: dx = dy = 0.00003 gives a length of about 0.0000424, which is refused.
  if (!(std::fabs(dx) >= kViewerMinLength || std::fabs(dy) >= kViewerMinLength) &&
      std::hypot(dx, dy) < kViewerMinLength)
    return;
  TDrawBase& e = NewEntity(etLine, style, width, color, layer);
  e.P[0] = CreatePoint(x1, y1);
  e.P[1] = CreatePoint(x2, y2);
}

void TCADPanel::AddCircle(double x, double y, double r, int style, int width, int color,
                          const std::string& layer) {
  // The negated test also refuses a NaN radius.
  if (!(r >= kViewerMinLength)) return;
  TDrawBase& e = NewEntity(etCircle, style, width, color, layer);
  e.P[0] = CreatePoint(x, y);
  e.V[0] = r;
}

void TCADPanel::AddArc(double x, double y, double r, double start, double end, int style, int width,
                       int color, const std::string& layer) {
  if (!(r >= kViewerMinLength)) return;
  // An arc that crosses zero gets its start moved down one turn, in radians: start 6.1, end 0.2
  // becomes start -0.18. One that still starts after its end, say start 7 and end 0.1, is refused.
  if (start > end) start -= kTwoPi;
  if (start > end || std::isnan(start) || std::isnan(end)) return;
  TDrawBase& e = NewEntity(etArc, style, width, color, layer);
  e.P[0] = CreatePoint(x, y);
  e.V[0] = r;
  e.V[1] = start;
  e.V[2] = end;
}

void TCADPanel::AddElps(double x, double y, double angle, double a, double b, double start, double end,
                        int style, int width, int color, const std::string& layer) {
  // No wrap is tried here: an ellipse arc whose start exceeds its end is refused, and the negated
  // tests also refuse NaN.
  if (!(a >= kViewerMinLength) || !(b >= kViewerMinLength) || !(start <= end)) return;
  TDrawBase& e = NewEntity(etElps, style, width, color, layer);
  e.P[0] = CreatePoint(x, y);
  e.V[0] = angle;
  e.V[1] = a;
  e.V[2] = b;
  e.V[3] = start;
  e.V[4] = end;
}

void TCADPanel::AddSolid(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4, int color, const std::string& layer) {
  // Refused only when corner 1 equals corner 2 or corner 2 equals corner 3; corners 3 and 4 may
  // coincide, as in a triangle.
  if ((x1 == x2 && y1 == y2) || (x2 == x3 && y2 == y3)) return;
  TDrawBase& e = NewEntity(etSolid, 0, 0, color, layer);
  e.P[0] = CreatePoint(x1, y1);
  e.P[1] = CreatePoint(x2, y2);
  e.P[2] = CreatePoint(x3, y3);
  e.P[3] = CreatePoint(x4, y4);
}

void TCADPanel::AddHatch(const TArrayDPoint& points, int color, const std::string& layer) {
  if (HasEqualNeighbours(points)) return;
  TDrawBase& e = NewEntity(etHatch, 0, 0, color, layer);
  // The points are copied into a new list, since CreateMultiPoint takes its argument by value.
  e.P[0] = CreateMultiPoint(points);
}

// width is not used: the record's width is stored as 0.
void TCADPanel::AddSpline(TArrayDPoint points, bool closed, int style, int /*width*/, int color,
                          const std::string& layer) {
  if (HasEqualNeighbours(points)) return;
  TDrawBase& e = NewEntity(etSpln, style, 0, color, layer);
  e.P[0] = CreateMultiPoint(std::move(points));
  e.B[0] = closed ? 1 : 0;
  // Writes a value-initialised placement into V, which ReadSpline applies to each point.
  SetSplinePlace(e, {});
}

// Creates no record: only the list and its figure, keyed by the list index. Because lists_ only
// grows until Clear, each key is new. AddPlacedSpline then makes records that share the list.
std::int32_t TCADPanel::AddSplineShape(TArrayDPoint samples, SplineFigure figure) {
  if (HasEqualNeighbours(samples)) return -1;
  const std::int32_t list = CreateMultiPoint(std::move(samples));
  figures_.emplace(list, std::move(figure));
  return list;
}

void TCADPanel::AddPlacedSpline(std::int32_t list, const PlanePlace& place, int style, int color,
                                const std::string& layer) {
  // Only the -1 of a refused shape is screened; any other index must come from AddSplineShape.
  if (list < 0) return;
  TDrawBase& e = NewEntity(etSpln, style, 0, color, layer);
  e.P[0] = list;
  SetSplinePlace(e, place);
}

// No range or kind check: index must be a spline record.
PlanePlace TCADPanel::SplinePlace(std::int32_t index) const {
  const double* v = Entity(index).V;
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Null for lists that AddSpline or AddHatch made, which have no figure.
const SplineFigure* TCADPanel::ShapeFigure(std::int32_t list) const {
  const auto it = figures_.find(list);
  return it == figures_.end() ? nullptr : &it->second;
}

// P holds the three points, V[0] the angle and B the two arrow bytes, in the layout ReadDim
// expects.
void TCADPanel::AddDim(double x0, double y0, double x1, double y1, double x2, double y2, double angle,
                       std::uint8_t arrow1, std::uint8_t arrow2, int color, const std::string& text,
                       const std::string& layer) {
  TDrawBase& e = NewEntity(etDim, 0, 0, color, layer);
  e.Text = text;
  e.P[0] = CreatePoint(x0, y0);
  e.P[1] = CreatePoint(x1, y1);
  e.P[2] = CreatePoint(x2, y2);
  e.V[0] = angle;
  e.B[0] = arrow1;
  e.B[1] = arrow2;
}

void TCADPanel::AddDimPie(double x0, double y0, double x1, double y1, double r, std::uint8_t arrow1,
                          std::uint8_t arrow2, int color, const std::string& text, const std::string& layer) {
  TDrawBase& e = NewEntity(etDimPie, 0, 0, color, layer);
  e.Text = text;
  e.P[0] = CreatePoint(x0, y0);
  e.P[1] = CreatePoint(x1, y1);
  e.V[0] = r;
  e.B[0] = arrow1;
  e.B[1] = arrow2;
}

void TCADPanel::AddDimR(double x0, double y0, double x1, double y1, double r, double offset,
                        std::uint8_t arrow, int color, const std::string& text, const std::string& layer) {
  TDrawBase& e = NewEntity(etDimR, 0, 0, color, layer);
  e.Text = text;
  e.P[0] = CreatePoint(x0, y0);
  e.P[1] = CreatePoint(x1, y1);
  e.V[0] = r;
  e.V[1] = offset;
  e.B[0] = arrow;
}

// AddDimR never refuses, so the last record is the one it just made; retagging it gives the same
// layout under the etDimRin kind.
void TCADPanel::AddDimRin(double x0, double y0, double x1, double y1, double r, double offset,
                          std::uint8_t arrow, int color, const std::string& text, const std::string& layer) {
  AddDimR(x0, y0, x1, y1, r, offset, arrow, color, text, layer);
  entities_[std::size_t(count_ - 1)].Kind = etDimRin;
}

void TCADPanel::AddDimAngl(double x0, double y0, double x1, double y1, double start, double end,
                           double leg1, double leg2, std::uint8_t arrow1, std::uint8_t arrow2, int color,
                           const std::string& text, const std::string& layer) {
  TDrawBase& e = NewEntity(etDimAngl, 0, 0, color, layer);
  e.Text = text;
  e.P[0] = CreatePoint(x0, y0);
  e.P[1] = CreatePoint(x1, y1);
  e.V[0] = start;
  e.V[1] = end;
  e.V[2] = leg1;
  e.V[3] = leg2;
  e.B[0] = arrow1;
  e.B[1] = arrow2;
}

void TCADPanel::AddDimCf(double x0, double y0, double x1, double y1, double x2, double y2,
                         std::uint8_t arrow, int color, const std::string& text, const std::string& layer) {
  TDrawBase& e = NewEntity(etDimCf, 0, 0, color, layer);
  e.Text = text;
  e.P[0] = CreatePoint(x0, y0);
  e.P[1] = CreatePoint(x1, y1);
  e.P[2] = CreatePoint(x2, y2);
  // New records are already zeroed, so these writes only restate that the unused angle and second
  // arrow are 0.
  e.V[0] = 0.0;
  e.B[0] = arrow;
  e.B[1] = 0;
}

void TCADPanel::AddText(double x, double y, double angle, double height, int color, const std::string& text,
                        const std::string& layer) {
  TDrawBase& e = NewEntity(etText, 0, 0, color, layer);
  e.Text = text;
  e.P[0] = CreatePoint(x, y);
  e.V[0] = angle;
  e.V[1] = height;
}

void TCADPanel::AddTxArrow(double x1, double y1, double x2, double y2, std::uint8_t arrow, int color,
                           const std::string& text, const std::string& layer) {
  TDrawBase& e = NewEntity(etArrow, 0, 0, color, layer);
  e.Text = text;
  e.P[0] = CreatePoint(x1, y1);
  e.P[1] = CreatePoint(x2, y2);
  e.B[0] = arrow;
}

void TCADPanel::AddSecAr1(double x1, double y1, double x2, double y2, std::uint8_t arrow, int color,
                          const std::string& layer) {
  TDrawBase& e = NewEntity(etSecAr1, 0, 0, color, layer);
  e.P[0] = CreatePoint(x1, y1);
  e.P[1] = CreatePoint(x2, y2);
  e.B[0] = arrow;
}

void TCADPanel::AddSecAr2(double x1, double y1, double x2, double y2, double x3, double y3,
                          std::uint8_t arrow, int color, const std::string& layer) {
  TDrawBase& e = NewEntity(etSecAr2, 0, 0, color, layer);
  e.P[0] = CreatePoint(x1, y1);
  e.P[1] = CreatePoint(x2, y2);
  e.P[2] = CreatePoint(x3, y3);
  e.B[0] = arrow;
}

void TCADPanel::AddSecAr3(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                          double y4, std::uint8_t arrow, int color, const std::string& layer) {
  TDrawBase& e = NewEntity(etSecAr3, 0, 0, color, layer);
  e.P[0] = CreatePoint(x1, y1);
  e.P[1] = CreatePoint(x2, y2);
  e.P[2] = CreatePoint(x3, y3);
  e.P[3] = CreatePoint(x4, y4);
  e.B[0] = arrow;
}

void TCADPanel::AddBaln(double x0, double y0, double x1, double y1, double r, std::uint8_t arrow, int color,
                        const std::string& text, const std::string& layer) {
  TDrawBase& e = NewEntity(etBaln, 0, 0, color, layer);
  e.Text = text;
  e.P[0] = CreatePoint(x0, y0);
  e.P[1] = CreatePoint(x1, y1);
  e.V[0] = r;
  e.B[0] = arrow;
}

// ---- reading back ----

bool TCADPanel::ReadHeader(std::int32_t index, int& kind, int& style, int& width, int& color,
                           std::string& layer) const {
  // Unlike the Read members below, this one reports kind, so a caller can pick the matching Read
  // member; the layer comes back by name.
  if (index < 0 || index >= count_) return false;
  const TDrawBase& e = Entity(index);
  kind = e.Kind;
  style = e.Style;
  width = e.Width;
  color = e.Color;
  layer = QueryLayer(e.Layer);
  return true;
}

// Shared start of the Read members: an index outside the store returns false. X and Y read points
// through the record's P slots. Kind is not checked, so a record read with another kind's member
// returns whatever those slots hold.
#define KORVO_VIEWER_ENTITY                        \
  if (index < 0 || index >= count_) return false; \
  const TDrawBase& e = Entity(index);             \
  auto X = [&](int k) { return points_[std::size_t(e.P[k])].X; }; \
  auto Y = [&](int k) { return points_[std::size_t(e.P[k])].Y; }

bool TCADPanel::ReadPoint(std::int32_t index, double& x, double& y) const {
  KORVO_VIEWER_ENTITY;
  x = X(0), y = Y(0);
  return true;
}

bool TCADPanel::ReadLine(std::int32_t index, double& x1, double& y1, double& x2, double& y2) const {
  KORVO_VIEWER_ENTITY;
  x1 = X(0), y1 = Y(0), x2 = X(1), y2 = Y(1);
  return true;
}

bool TCADPanel::ReadCircle(std::int32_t index, double& x, double& y, double& r) const {
  KORVO_VIEWER_ENTITY;
  x = X(0), y = Y(0), r = e.V[0];
  return true;
}

// start comes back as stored, already moved down one turn by AddArc where it crossed zero.
bool TCADPanel::ReadArc(std::int32_t index, double& x, double& y, double& r, double& start,
                        double& end) const {
  KORVO_VIEWER_ENTITY;
  x = X(0), y = Y(0), r = e.V[0], start = e.V[1], end = e.V[2];
  return true;
}

bool TCADPanel::ReadElps(std::int32_t index, double& x, double& y, double& angle, double& a, double& b,
                         double& start, double& end) const {
  KORVO_VIEWER_ENTITY;
  x = X(0), y = Y(0), angle = e.V[0], a = e.V[1], b = e.V[2], start = e.V[3], end = e.V[4];
  return true;
}

bool TCADPanel::ReadSolid(std::int32_t index, double& x1, double& y1, double& x2, double& y2, double& x3,
                          double& y3, double& x4, double& y4) const {
  KORVO_VIEWER_ENTITY;
  x1 = X(0), y1 = Y(0), x2 = X(1), y2 = Y(1), x3 = X(2), y3 = Y(2), x4 = X(3), y4 = Y(3);
  return true;
}

// An empty list leaves the caller's points untouched; the call still returns true.
bool TCADPanel::ReadHatch(std::int32_t index, TArrayDPoint& points) const {
  if (index < 0 || index >= count_) return false;
  const TArrayDPoint& list = lists_[std::size_t(Entity(index).P[0])];
  if (!list.empty()) points = list;
  return true;
}

bool TCADPanel::ReadSpline(std::int32_t index, TArrayDPoint& points, bool& closed) const {
  if (!ReadHatch(index, points)) return false;
  const PlanePlace place = SplinePlace(index);
  // Each copy made by AddPlacedSpline reads its shared list through its own placement, so copies
  // of one shape come back where each is placed.
  for (TDPoint& p : points) p = place(p);
  closed = Entity(index).B[0] != 0;
  return true;
}

bool TCADPanel::ReadDim(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& x2,
                        double& y2, double& angle, std::uint8_t& arrow1, std::uint8_t& arrow2,
                        std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x0 = X(0), y0 = Y(0), x1 = X(1), y1 = Y(1), x2 = X(2), y2 = Y(2);
  angle = e.V[0], arrow1 = e.B[0], arrow2 = e.B[1], text = e.Text;
  return true;
}

bool TCADPanel::ReadDimPie(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& r,
                           std::uint8_t& arrow1, std::uint8_t& arrow2, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x0 = X(0), y0 = Y(0), x1 = X(1), y1 = Y(1), r = e.V[0], arrow1 = e.B[0], arrow2 = e.B[1], text = e.Text;
  return true;
}

bool TCADPanel::ReadDimR(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& r,
                         double& offset, std::uint8_t& arrow, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x0 = X(0), y0 = Y(0), x1 = X(1), y1 = Y(1), r = e.V[0], offset = e.V[1], arrow = e.B[0], text = e.Text;
  return true;
}

// etDimRin records use the DimR layout, so the same reader serves both.
bool TCADPanel::ReadDimRin(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& r,
                           double& offset, std::uint8_t& arrow, std::string& text) const {
  return ReadDimR(index, x0, y0, x1, y1, r, offset, arrow, text);
}

bool TCADPanel::ReadDimAngl(std::int32_t index, double& x0, double& y0, double& x1, double& y1,
                            double& start, double& end, double& leg1, double& leg2, std::uint8_t& arrow1,
                            std::uint8_t& arrow2, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x0 = X(0), y0 = Y(0), x1 = X(1), y1 = Y(1);
  start = e.V[0], end = e.V[1], leg1 = e.V[2], leg2 = e.V[3], arrow1 = e.B[0], arrow2 = e.B[1], text = e.Text;
  return true;
}

bool TCADPanel::ReadDimCf(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& x2,
                          double& y2, std::uint8_t& arrow, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x0 = X(0), y0 = Y(0), x1 = X(1), y1 = Y(1), x2 = X(2), y2 = Y(2), arrow = e.B[0], text = e.Text;
  return true;
}

bool TCADPanel::ReadText(std::int32_t index, double& x, double& y, double& angle, double& height,
                         std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x = X(0), y = Y(0), angle = e.V[0], height = e.V[1], text = e.Text;
  return true;
}

bool TCADPanel::ReadTxArrow(std::int32_t index, double& x1, double& y1, double& x2, double& y2,
                            std::uint8_t& arrow, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x1 = X(0), y1 = Y(0), x2 = X(1), y2 = Y(1), arrow = e.B[0], text = e.Text;
  return true;
}

// Text is returned, though AddSecAr1 never sets it, so it reads as empty for records it made.
bool TCADPanel::ReadSecAr1(std::int32_t index, double& x1, double& y1, double& x2, double& y2,
                           std::uint8_t& arrow, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x1 = X(0), y1 = Y(0), x2 = X(1), y2 = Y(1), arrow = e.B[0], text = e.Text;
  return true;
}

bool TCADPanel::ReadSecAr2(std::int32_t index, double& x1, double& y1, double& x2, double& y2, double& x3,
                           double& y3, std::uint8_t& arrow, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x1 = X(0), y1 = Y(0), x2 = X(1), y2 = Y(1), x3 = X(2), y3 = Y(2), arrow = e.B[0], text = e.Text;
  return true;
}

bool TCADPanel::ReadSecAr3(std::int32_t index, double& x1, double& y1, double& x2, double& y2, double& x3,
                           double& y3, double& x4, double& y4, std::uint8_t& arrow, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x1 = X(0), y1 = Y(0), x2 = X(1), y2 = Y(1), x3 = X(2), y3 = Y(2), x4 = X(3), y4 = Y(3);
  arrow = e.B[0], text = e.Text;
  return true;
}

bool TCADPanel::ReadBaln(std::int32_t index, double& x0, double& y0, double& x1, double& y1, double& r,
                         std::uint8_t& arrow, std::string& text) const {
  KORVO_VIEWER_ENTITY;
  x0 = X(0), y0 = Y(0), x1 = X(1), y1 = Y(1), r = e.V[0], arrow = e.B[0], text = e.Text;
  return true;
}

#undef KORVO_VIEWER_ENTITY

// DimRound outside 0..4 gives the empty text. The 400-byte buffer holds any finite double in fixed
// form with four decimals, and a failed conversion also gives the empty text. Trimming runs only
// when a decimal point is present: value 12.5 with DimRound 2 gives "12.50", trimmed to "12.5";
// 3.0 gives "3"; but 120 with DimRound 0 has no point and keeps its zeros.
std::string TCADPanel::Num2DimText(double value, bool trim) const {
  if (DimRound < 0 || DimRound > 4) return {};
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, int(DimRound));
  std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
  if (trim && s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace korvo
