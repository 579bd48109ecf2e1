#include "files/cadkit/CadKit.h"

#include "core/geometry/Geometry.h"
#include "files/cadkit/CadJww.h"
#include "files/cadkit/CadText.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace korvo::cadkit {

namespace {

constexpr std::uint32_t kAciColors[256] = {
    0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF,
    0x808080, 0xC0C0C0, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,
    0x00004C, 0x26264C, 0x000026, 0x131326, 0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5,
    0x001F7F, 0x3F4F7F, 0x00134C, 0x262F4C, 0x000926, 0x131726, 0x007FFF, 0x7FBFFF,
    0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26394C, 0x001326, 0x131C26,
    0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5, 0x005F7F, 0x3F6F7F, 0x00394C, 0x26424C,
    0x001C26, 0x132126, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,
    0x004C4C, 0x264C4C, 0x002626, 0x132626, 0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591,
    0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42, 0x00261C, 0x132621, 0x00FF7F, 0x7FFFBF,
    0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13261C,
    0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567, 0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F,
    0x002609, 0x132617, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,
    0x004C00, 0x264C26, 0x002600, 0x132613, 0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552,
    0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26, 0x092600, 0x175813, 0x7FFF00, 0xBFFF7F,
    0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C5813,
    0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552, 0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26,
    0x1C2600, 0x585813, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,
    0x4C4C00, 0x4C4C26, 0x262600, 0x585813, 0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152,
    0x7F5F00, 0x7F6F3F, 0x4C3900, 0x7E4226, 0x261C00, 0x585813, 0xFF7F00, 0xFFBF7F,
    0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x7E3926, 0x261300, 0x581C13,
    0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752, 0x7F1F00, 0x7F4F3F, 0x4C1300, 0x7E2F26,
    0x260900, 0x581713, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,
    0x4C0000, 0x7E2626, 0x260000, 0x581313, 0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267,
    0x7F001F, 0x7F3F4F, 0x4C0013, 0x7E262F, 0x260009, 0x581317, 0xFF007F, 0xFF7FBF,
    0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x7E2639, 0x260013, 0x58131C,
    0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291, 0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642,
    0x26001C, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,
    0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5,
    0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C, 0x1C0026, 0x581358, 0x7F00FF, 0xBF7FFF,
    0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39264C, 0x130026, 0x1C1358,
    0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5, 0x1F007F, 0x4F3F7F, 0x13004C, 0x2F264C,
    0x090026, 0x171358, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF
};

constexpr int kMaxDepth = 16;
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
  std::uint64_t work;  // work left
  bool stopped = false;
  CadWalkEnd end;
  std::vector<const CadBlock*> expanding;  // the blocks the walk is inside
  ByPlace<const CadLayer*> layers;
  ByPlace<LineTypeName> lineTypes;

  // Work about to be done; false (and the walk stopped) when there is not that much left.
  bool Charge(std::uint64_t amount) {
    if (amount <= work) {
      work -= amount;
      return true;
    }
    work = 0;
    stopped = end.cut = true;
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

  using TagValues = std::vector<std::pair<std::string, std::string>>;

  // The reference's colour, for BYBLOCK, and the dimension's it draws for.
  struct RefColor {
    std::uint32_t color = kWhite;
    int index = 7;
    int dimension = -1;
  };

  // ref and refLineType are the reference's, for BYBLOCK; values, the
  // reference's for the block's attribute definitions.
  void Walk(const std::vector<CadEntity>& entities, const CadIterate& it, int depth, std::string_view refLayer,
            const RefColor& ref, std::string_view refLineType, const TagValues* values = nullptr) {
    static const std::string none;
    for (const CadEntity& e : entities) {
      // Model space is visited once, as the file gives it: only what
      // references multiply costs work.
      if (stopped || (depth > 0 && !Charge(WalkWork(e)))) return;
      CadVisit v;
      v.entity = &e;
      v.layer = depth > 0 && e.layer == "0" ? refLayer : std::string_view(e.layer.str());
      std::string_view lineType = e.lineType.str();
      const LineTypeName& named = LineType(lineType);
      // The layer gives its colour and its line type: looked up once for both.
      const CadLayer* layer = e.colorIndex == kByLayer || named.byLayer ? Layer(v.layer) : nullptr;
      if (e.trueColor >= 0) v.color = std::uint32_t(e.trueColor) & 0xFFFFFF;
      else if (e.colorIndex == kByLayer) v.color = LayerColor(layer);
      else if (e.colorIndex == kByBlock) v.color = depth > 0 ? ref.color : kWhite;
      else v.color = AciColor(e.colorIndex);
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
        Insert(e, at, it, depth, v, lineType);
      } else if (e.kind == CadClass::Dimension) {
        // Dimension blocks are drawn where they stand.
        if (const CadBlock* block = Enter(e.Detail().block, depth)) {
          expanding.push_back(block);
          Walk(block->entities, it, depth + 1, v.layer, {v.color, v.colorIndex, v.colorIndex}, lineType);
          expanding.pop_back();
        }
      } else if (e.kind == CadClass::Attdef && depth > 0) {
        // Attribute definitions inside a block are templates, not drawn,
        // unless the reference gives one a value.
        if (values) Define(e, *values, at, v);
      } else if (e.kind != CadClass::Other || !e.text.empty()) {
        if (!callback(at, v)) stopped = true;
      }
    }
  }

  // A definition showing the value its reference gives its tag, as a text where the definition stands.
  void Define(const CadEntity& definition, const TagValues& values, const CadIterate& at, CadVisit v) {
    if (!Charge(values.size())) return;
    const auto value =
        std::find_if(values.begin(), values.end(), [&](const auto& tv) { return tv.first == definition.text; });
    if (value == values.end() || value->second.empty()) return;
    CadEntity shown = definition;
    shown.kind = CadClass::Text;
    shown.text = value->second;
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

  // it places the block (flipped with the reference), outer its attributes.
  void Insert(const CadEntity& entity, const CadIterate& it, const CadIterate& outer, int depth, const CadVisit& v,
              std::string_view lineType) {
    const CadDetail& ref = entity.Detail();
    if (const CadBlock* block = Enter(ref.block, depth)) {
      expanding.push_back(block);
      // A turn of more than a million degrees by its remainder, which fmod gives exactly.
      const double a = AngleIntoOneTurn(entity.rotation, 1e6, 360) * M_PI / 180, c = std::cos(a), s = std::sin(a);
      const CadPoint& base = block->base;
      const int columns = std::clamp(ref.columns, 1, 1000), rows = std::clamp(ref.rows, 1, 1000);
      // Every cell costs work, so that an array of a block with nothing to draw still ends.
      for (int row = 0; row < rows && !stopped; ++row) {
        for (int col = 0; col < columns && !stopped && Charge(kWalkCellWork); ++col) {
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
          Walk(block->entities, inner, depth + 1, v.layer, {v.color, v.colorIndex, v.dimensionColorIndex}, lineType,
               ref.tagValues.empty() ? nullptr : &ref.tagValues);
        }
      }
      expanding.pop_back();
    }
    // Attributes stand in drawing coordinates beside the reference.
    if (!stopped && !ref.attribs.empty())
      Walk(ref.attribs, outer, depth, v.layer, {v.color, v.colorIndex, v.dimensionColorIndex}, lineType);
  }
};

}  // namespace

CadName::CadName(const std::string& text)
    : text_(text.empty() ? nullptr : std::make_shared<const std::string>(text)) {}

const std::string& CadName::str() const {
  static const std::string empty;
  return text_ ? *text_ : empty;
}

const CadDetail& CadEntity::Detail() const {
  static const CadDetail none;
  return detail_ ? *detail_ : none;
}

CadDetail& CadEntity::Detail() {
  if (!detail_) detail_.reset(new CadDetail());
  return *detail_;
}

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

std::uint64_t WalkWork(const CadEntity& e) {
  std::uint64_t work = 1 + e.text.size();
  if (!e.HasDetail()) return work;
  const CadDetail& d = e.Detail();
  work += d.vertices.size() + d.fitPoints.size() + d.knots.size() + d.attribs.size() + d.tagValues.size() +
          d.block.size();
  if (d.hatch) {
    work += d.hatch->pieces.size();
    for (const HatchLoop& loop : d.hatch->fill.loops) work += 1 + loop.edges.size();
  }
  return work;
}

// One visit of every entity the document holds.
std::uint64_t DocumentWork(const CadDocument& doc) {
  std::uint64_t work = 0;
  for (const CadEntity& e : doc.entities) work += WalkWork(e);
  for (const auto& [name, block] : doc.blocks)
    for (const CadEntity& e : block.entities) work += WalkWork(e);
  return work;
}

CadWalkEnd Iterate(const CadDocument& doc, const CadCallback& callback, std::uint64_t budget) {
  const std::uint64_t work = budget + kWalkWorkPerFileWork * DocumentWork(doc);
  Walker walker{doc, callback, work, false, {}, {}, {}, {}};
  static const std::string zero = "0", none;
  walker.Walk(doc.entities, CadIterate{}, 0, zero, {}, none);
  return walker.end;
}

bool WalkFits(const CadDocument& doc) {
  return !Iterate(doc, [](const CadIterate&, const CadVisit&) { return true; }).cut;
}

std::uint32_t AciColor(int index) { return index >= 0 && index < 256 ? kAciColors[index] : kWhite; }

int LayerColorIndex(int index) { return index > -256 && index < 256 ? index : 7; }

int LinetypeCode(const std::string& name) {
  const std::string n = UpperName(name);
  auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
  if (has("SOLID") || has("CONTINUOUS")) return 0;
  if (has("HIDDEN") || has("DASHED")) return 1;
  if (has("DASHDOTDOT")) return 4;
  if (has("DASHDOT")) return 3;
  if (has("DASHE")) return 1;
  if (has("CENTER")) return 3;
  if (has("DOT")) return 2;
  if (has("DIVIDE") || has("PHANTOM")) return 4;
  return 0;
}

std::string UpperName(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void SetMultiLine(CadEntity& e, int attachment, double lineSpacing) {
  e.attachment = std::uint8_t(attachment >= 1 && attachment <= 9 ? attachment : 1);
  if (lineSpacing >= 0.25 && lineSpacing <= 4) e.Detail().lineSpacing = lineSpacing;
}

namespace {

// The x and y axes of the system whose z axis is the normal.
bool OcsAxes(const CadPoint& normal, CadPoint& ax, CadPoint& ay) {
  double nx = normal.x, ny = normal.y, nz = normal.z;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0) || !std::isfinite(length) || (nx == 0 && ny == 0 && nz > 0)) return false;
  nx /= length, ny /= length, nz /= length;
  // x = (world y, or z when the normal is near it) x normal; y = normal x x.
  if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) ax = {nz, 0, -nx};
  else ax = {-ny, nx, 0};
  const double lx = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
  ax = {ax.x / lx, ax.y / lx, ax.z / lx};
  ay = {ny * ax.z - nz * ax.y, nz * ax.x - nx * ax.z, nx * ax.y - ny * ax.x};
  return true;
}

}  // namespace

CadPoint OcsToWcs(const CadPoint& normal, const CadPoint& p) {
  CadPoint ax, ay;
  if (!OcsAxes(normal, ax, ay)) return p;
  const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  const CadPoint n{normal.x / length, normal.y / length, normal.z / length};
  return {p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y,
          p.x * ax.z + p.y * ay.z + p.z * n.z};
}

double OcsAngleToWcs(const CadPoint& normal, double radians) {
  CadPoint ax, ay;
  if (!OcsAxes(normal, ax, ay)) return radians;
  const double c = std::cos(radians), s = std::sin(radians);
  return std::atan2(c * ax.y + s * ay.y, c * ax.x + s * ay.x);
}

void SetSingleLineText(CadEntity& e, const CadPoint& normal, const CadPoint& first, const CadPoint& second,
                       double radians, int horizontal, int vertical, int generation) {
  const TextRun run = GeneratedRun(generation, horizontal, radians, first, second);
  e.points[0] = OcsToWcs(normal, run.first);
  e.rotation = OcsAngleToWcs(normal, run.angle) * 180 / M_PI;
  const bool mirrored = FlippedExtrusion(normal.z) != run.mirrored;
  if (horizontal == 0 && vertical == 0 && !mirrored) return;
  e.points[1] = OcsToWcs(normal, run.second);
  CadDetail& text = e.Detail();
  text.horizontal = horizontal, text.vertical = vertical;
  text.mirroredText = mirrored;
}

void SetHatch(CadEntity& e, HatchFill fill, bool fromBelow, HatchBudget& budget) {
  if (fill.loops.empty()) return;
  if (fromBelow) MirrorHatchX(fill);
  auto hatch = std::make_shared<CadHatch>();
  hatch->fill = std::move(fill);
  hatch->overBudget = !ClipHatchPattern(hatch->fill, hatch->pieces, budget);
  e.kind = CadClass::Hatch;
  e.Detail().hatch = std::move(hatch);
}

void AppendBulge(std::vector<CadPoint>& out, const CadPoint& from, const CadPoint& to, double bulge) {
  const double dx = to.x - from.x, dy = to.y - from.y, chord = std::hypot(dx, dy);
  if (std::fabs(bulge) < 1e-9 || chord < 1e-12 || !std::isfinite(bulge)) {
    out.push_back(to);
    return;
  }
  const double sweep = 4 * std::atan(bulge);
  const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
  // The centre lies to the left of the chord for a positive bulge.
  const double h = radius * std::cos(sweep / 2) * (bulge > 0 ? 1 : -1);
  const double mx = (from.x + to.x) / 2, my = (from.y + to.y) / 2;
  const double cx = mx - dy / chord * h, cy = my + dx / chord * h;
  const double start = std::atan2(from.y - cy, from.x - cx);
  const int steps = std::max(2, int(std::ceil(std::fabs(sweep) / (M_PI / 36))));
  for (int i = 1; i < steps; ++i) {
    const double a = start + sweep * i / steps;
    out.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), from.z});
  }
  out.push_back(to);
}

CadLoad LoadCadFile(const std::string& path) {
  const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  if (suffix == "dwg") return LoadDwg(path);
  if (suffix == "dxf") return LoadDxf(path);
  if (suffix == "jww") return LoadJww(path);
  CadLoad load;
  load.reason = "DXF でも DWG でも JWW でもないファイルです";
  return load;
}

}  // namespace korvo::cadkit
