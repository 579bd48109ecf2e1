#include "files/import/CadWalk.h"

#include "core/geometry/Geometry.h"
#include "files/import/CadFigures.h"
#include "files/import/CurveImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace korvo::cadkit {

namespace {

constexpr int kMaxDepth = 16;
// The work of placing one cell of a reference's array (a placement composed
// and its block entered), beside its block's entities.
constexpr std::uint64_t kCellWork = 4;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// out = a after b: out(p) = a(b(p)).
void Compose(const double a[12], const double b[12], double out[12]) {
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 4; ++k) {
      double v = k == 3 ? a[i + 9] : 0;
      for (int j = 0; j < 3; ++j) v += a[i + 3 * j] * b[j + 3 * k];
      out[i + 3 * k] = v;
    }
  }
}

// What a walk found for a name, kept by the place of the name's string:
// entities share their names' strings (a block's copies their reference's
// layer), so a long name is upper-cased and looked up once, not at every
// visit. The strings outlive the walk, so a place names one string.
template <class T>
class ByPlace {
 public:
  template <class Find>
  const T& Get(std::string_view name, Find find) {
    Slot& slot = slots_[(reinterpret_cast<std::uintptr_t>(name.data()) >> 4) % slots_.size()];
    if (slot.place != name.data() || !slot.known) slot = {name.data(), true, find(std::string(name))};
    return slot.value;
  }

 private:
  struct Slot {
    const char* place = nullptr;
    bool known = false;
    T value{};
  };
  std::array<Slot, 256> slots_{};
};

// A line type name: BYLAYER (or none), BYBLOCK, or its style code.
struct LineTypeName {
  bool byLayer = false, byBlock = false;
  int style = 0;
};

struct Walker {
  const CadDocument& doc;
  const CadCallback& callback;
  WorkMeter& meter;
  bool stopped = false;
  CadWalkEnd end;
  std::vector<const CadBlock*> expanding;  // the blocks the walk is inside
  ByPlace<const CadLayer*> layers;
  ByPlace<LineTypeName> lineTypes;
  MTextLayouts layouts;
  CurveShapes curves = {};

  // Work about to be done; false (and the walk stopped) when the meter has stopped.
  bool Charge(std::uint64_t amount) {
    if (meter.Charge(amount)) return true;
    stopped = true;
    return false;
  }
  // Work about to be done for the figure the walk meets next (WorkMeter::ChargeAhead).
  bool ChargeAhead(std::uint64_t amount) {
    if (meter.ChargeAhead(amount)) return true;
    stopped = true;
    return false;
  }

  // The block of a reference, or null; a block the walk is already inside, or
  // one nested past the depth the walk goes to, is counted and not entered.
  const CadBlock* Enter(const std::string& name, int depth) {
    const auto block = doc.blocks.find(UpperName(name));
    if (block == doc.blocks.end()) return nullptr;
    if (depth >= kMaxDepth || std::find(expanding.begin(), expanding.end(), &block->second) != expanding.end()) {
      ++end.selfInserts;
      return nullptr;
    }
    return &block->second;
  }

  const CadLayer* Layer(std::string_view name) {
    return layers.Get(name, [&](const std::string& n) -> const CadLayer* {
      const auto it = doc.layers.find(UpperName(n));
      return it == doc.layers.end() ? nullptr : &it->second;
    });
  }

  static std::uint32_t LayerColor(const CadLayer* layer) {
    if (!layer) return kWhite;
    if (layer->trueColor >= 0) return std::uint32_t(layer->trueColor);
    return AciColor(std::abs(layer->colorIndex));
  }

  const LineTypeName& LineType(std::string_view name) {
    return lineTypes.Get(name, [&](const std::string& n) {
      const std::string upper = UpperName(n);
      const bool construction = doc.constructionLines && upper == kConstructionLineType;
      return LineTypeName{upper.empty() || upper == "BYLAYER", upper == "BYBLOCK",
                          construction ? kConstructionStyle : LinetypeCode(n)};
    });
  }

  using TagValues = std::vector<TagValue>;

  // The reference's colour and weight, for BYBLOCK, and the colour of the dimension it draws for.
  struct RefColor {
    std::uint32_t color = kWhite;
    int index = 7;
    int dimension = -1;
    bool trueColor = false;
    std::uint8_t weight = kDefaultLineWeight;
    bool frozen = false;  // the reference is on a frozen layer, or placed by one that is
  };

  // ref and refLineType are the reference's, for BYBLOCK; values, the
  // reference's for the block's attribute definitions.
  void Walk(const CadEntityList& entities, const CadIterate& it, int depth, std::string_view refLayer,
            const RefColor& ref, std::string_view refLineType, const TagValues* values = nullptr) {
    static const std::string none;
    for (const CadEntity& e : entities) {
      if (stopped) return;
      // A figure of figures is visited as the figures the walk made of it.
      if (e.kind == CadClass::Composite) {
        Walk(e.Detail().composite->figures, it, depth, refLayer, ref, refLineType, values);
        continue;
      }
      // Model space is visited once, as the file gives it: only what
      // references multiply costs work, a text's bytes in the meter's unit.
      // What the visit charges from here is the figure's making, which what
      // it lands gives back; a reference or a dimension lands nothing of its
      // own, so its visit is the making of the first figure it places.
      const bool places = e.kind == CadClass::Insert || e.kind == CadClass::Dimension;
      if (!places) meter.BeginFigure();
      if (depth > 0 && !(places ? ChargeAhead(WalkWork(e, kUnitBytes)) : Charge(WalkWork(e, kUnitBytes)))) return;
      // A hatch's pattern is clipped where it is first met; one the meter
      // stopped is still visited, for the import to tell it left out.
      if (e.kind == CadClass::Hatch) ClipHatch(*e.Hatch(), meter);
      CadVisit v(meter);
      v.entity = &e;
      // Only a block's figures are met again: model space keeps no shapes.
      if (depth > 0) v.layouts = &layouts, v.curves = &curves;
      v.layer = depth > 0 && e.layer.str() == "0" ? refLayer : std::string_view(e.layer.str());
      std::string_view lineType = e.lineType.str();
      const LineTypeName& named = LineType(lineType);
      // The layer gives its colour, line type and weight, and whether it is off: looked up once for all.
      const CadLayer* layer = Layer(v.layer);
      v.layerOff = layer && layer->Hidden();
      v.placedFrozen = ref.frozen;
      // What a reference on a frozen layer places is hidden, as DXF readers leave it undrawn.
      const bool frozen = v.placedFrozen || (layer && layer->frozen);
      if (e.trueColor >= 0) v.color = std::uint32_t(e.trueColor) & 0xFFFFFF;
      else if (e.colorIndex == kByLayer) v.color = LayerColor(layer);
      else if (e.colorIndex == kByBlock) v.color = depth > 0 ? ref.color : kWhite;
      else v.color = AciColor(e.colorIndex);
      v.trueColor = e.trueColor >= 0 || (e.colorIndex == kByLayer && layer && layer->trueColor >= 0) ||
                    (e.colorIndex == kByBlock && depth > 0 && ref.trueColor);
      if (e.lineWeight == kNoLineWeight) v.lineWeight = layer ? layer->lineWeight : kDefaultLineWeight;
      else if (e.lineWeight == kByBlockLineWeight) v.lineWeight = depth > 0 ? ref.weight : kDefaultLineWeight;
      else v.lineWeight = e.lineWeight;
      if (e.colorIndex == kByLayer) v.colorIndex = layer ? std::abs(layer->colorIndex) : kByLayer;
      else if (e.colorIndex == kByBlock) v.colorIndex = depth > 0 ? ref.index : kByBlock;
      else v.colorIndex = e.colorIndex;
      v.dimensionColorIndex = ref.dimension;
      if (named.byLayer) lineType = layer ? layer->lineType : none;
      else if (named.byBlock) lineType = refLineType;
      v.style = LineType(lineType).style;

      CadIterate flipped;
      const CadIterate& at = e.flipped ? Flip(it, flipped) : it;
      if (e.kind == CadClass::Insert) {
        Insert(e, at, it, depth, v, lineType, frozen);
      } else if (e.kind == CadClass::Dimension) {
        // Dimension blocks are drawn where they stand.
        if (const CadBlock* block = Enter(e.Detail().block, depth)) {
          expanding.push_back(block);
          Walk(block->entities, it, depth + 1, v.layer,
               {v.color, v.colorIndex, v.colorIndex, v.trueColor, v.lineWeight, frozen}, lineType);
          expanding.pop_back();
        }
      } else if (e.kind == CadClass::Attdef && depth > 0) {
        // Attribute definitions inside a block are templates, not drawn,
        // unless the reference gives one a value.
        if (values) Define(e, *values, at, v);
      } else if (e.kind != CadClass::Other || !e.text.empty()) {
        if (!callback(at, v) || meter.stopped()) stopped = true;
      }
    }
  }

  // A definition showing the value its reference gives its tag, as a text where the definition stands.
  void Define(const CadEntity& definition, const TagValues& values, const CadIterate& at, CadVisit v) {
    if (!Charge(values.size())) return;
    const auto value =
        std::find_if(values.begin(), values.end(), [&](const TagValue& tv) { return tv.tag == definition.text; });
    if (value == values.end() || value->value.empty() || !Charge(BytesWork(value->value.size()))) return;
    CadEntity shown = definition;
    shown.kind = CadClass::Text;
    shown.text = value->value;
    SetTextDots(shown, value->dots);
    v.entity = &shown;
    if (!callback(at, v)) stopped = true;
  }

  // The placement of an entity seen from below: its x runs along -x, its z down.
  static const CadIterate& Flip(const CadIterate& it, CadIterate& out) {
    const double mirror[12] = {-1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0};
    Compose(it.matrix, mirror, out.matrix);
    out.rotation = it.rotation;
    return out;
  }

  // What a reference's visit gives the figures of its block.
  static RefColor Ref(const CadVisit& v, bool frozen) {
    return {v.color, v.colorIndex, v.dimensionColorIndex, v.trueColor, v.lineWeight, frozen};
  }

  // it places the block (flipped with the reference), outer its attributes.
  void Insert(const CadEntity& entity, const CadIterate& it, const CadIterate& outer, int depth, const CadVisit& v,
              std::string_view lineType, bool frozen) {
    const CadDetail& ref = entity.Detail();
    if (const CadBlock* block = Enter(ref.block, depth)) {
      expanding.push_back(block);
      // A turn of more than a million degrees by its remainder, which fmod gives exactly.
      const double a = AngleIntoOneTurn(entity.rotation, 1e6, 360) * M_PI / 180, c = std::cos(a), s = std::sin(a);
      const CadPoint& base = block->base;
      const int columns = std::max(ref.columns, 1), rows = std::max(ref.rows, 1);
      // Every cell costs work, so that an array of a block with nothing to
      // draw still ends; the cells of an empty block are paid at once, with
      // nothing placed (below 2^64 units: each count is below 2^31).
      if (block->entities.empty()) Charge(kCellWork * std::uint64_t(columns) * std::uint64_t(rows));
      // A cell is the making of its first figure, given back as that lands,
      // so that an array whose copies land is bounded by the store alone.
      for (int row = 0; row < rows && !stopped && !block->entities.empty(); ++row) {
        for (int col = 0; col < columns && !stopped && ChargeAhead(kCellWork); ++col) {
          const double ox = col * ref.columnSpacing, oy = row * ref.rowSpacing;
          double local[12] = {ref.xScale * c, ref.xScale * s, 0, -ref.yScale * s, ref.yScale * c, 0,
                              0,                0,                ref.zScale, 0, 0, 0};
          const CadPoint& at = entity.points[0];
          local[9] = at.x + ox * c - oy * s - (local[0] * base.x + local[3] * base.y);
          local[10] = at.y + ox * s + oy * c - (local[1] * base.x + local[4] * base.y);
          local[11] = at.z - ref.zScale * base.z;
          CadIterate inner;
          Compose(it.matrix, local, inner.matrix);
          inner.rotation = it.rotation + entity.rotation;
          Walk(block->entities, inner, depth + 1, v.layer, Ref(v, frozen), lineType,
               ref.tagValues.empty() ? nullptr : &ref.tagValues);
        }
      }
      expanding.pop_back();
    }
    // Attributes stand in drawing coordinates beside the reference.
    if (!stopped && !ref.attribs.empty())
      Walk(ref.attribs, outer, depth, v.layer, Ref(v, frozen), lineType);
  }
};

}  // namespace

double CadIterate::Scale2D() const { return std::sqrt(std::fabs(matrix[0] * matrix[4] - matrix[1] * matrix[3])); }

bool CadIterate::Mirrored() const { return matrix[0] * matrix[4] - matrix[1] * matrix[3] < 0; }

bool CadIterate::Similar() const {
  const double xx = matrix[0] * matrix[0] + matrix[1] * matrix[1], yy = matrix[3] * matrix[3] + matrix[4] * matrix[4];
  const double xy = matrix[0] * matrix[3] + matrix[1] * matrix[4];
  return std::fabs(xx - yy) <= 1e-12 * std::max(xx, yy) && std::fabs(xy) <= 1e-12 * std::max(xx, yy);
}

CadPoint TransformCadPoint(const CadIterate& it, const CadPoint& p) {
  const double* m = it.matrix;
  return {p.x * m[0] + p.y * m[3] + p.z * m[6] + m[9], p.x * m[1] + p.y * m[4] + p.z * m[7] + m[10],
          p.x * m[2] + p.y * m[5] + p.z * m[8] + m[11]};
}

CadWalkEnd Iterate(const CadDocument& doc, const CadCallback& callback, WorkMeter& meter) {
  MakeFigures(doc);
  Walker walker{doc, callback, meter, false, {}, {}, {}, {}, {}};
  static const std::string zero = "0", none;
  walker.Walk(doc.entities, CadIterate{}, 0, zero, {}, none);
  walker.end.stop = walker.meter.stop();
  return walker.end;
}

const std::vector<MTextLine>* MTextLayouts::Lines(const void* source, const std::string& text, int attachment,
                                                  double height, double lineSpacing, WorkMeter& meter) {
  Layout& kept = kept_[source];
  if (!kept.text.empty() && kept.text == text && kept.attachment == attachment && kept.height == height &&
      kept.lineSpacing == lineSpacing)
    return &kept.lines;
  std::vector<MTextLine> lines = LayOutMText(text, attachment, height, lineSpacing);
  std::erase_if(lines, [](const MTextLine& line) { return line.text.empty(); });
  // Kept for the rest of the read: its text, its lines' and their places.
  std::uint64_t bytes = text.size() + sizeof(Layout);
  for (const MTextLine& line : lines) bytes += sizeof(MTextLine) + line.text.size();
  if (!meter.Charge(BytesWork(bytes))) {
    kept_.erase(source);
    return nullptr;
  }
  kept = {text, attachment, height, lineSpacing, std::move(lines)};
  return &kept.lines;
}

}  // namespace korvo::cadkit
