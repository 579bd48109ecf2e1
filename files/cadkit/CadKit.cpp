/*
 * Holds the CAD document's shared helpers: entity detail stored out of line, work counts, colour
 * and line-weight mapping, layer naming, entity-plane transforms, hatch and composite
 * registration, and bulge arcs. An entity's rare fields live behind one tagged pointer, which
 * holds either a full CadDetail or a HatchOnly box. The const accessors read that pointer without
 * allocating, and the non-const Detail() allocates on first use. SetHatch, SetMultiLineFigure and
 * SetMultiLeaderFigure both change the entity and record the shared hatch or composite in the
 * document, so the walk can build each one once. CadLayerNaming keeps three maps across the calls
 * of one reading so that later layers never take a name already given.
 */
#include "files/cadkit/CadKit.h"

#include "platform/Sjis.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <sys/stat.h>

namespace korvo::cadkit {

namespace {

// Indexed by colour index 0-255 and read only through AciColor, which gives kWhite for any index
// outside the table.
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

constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace

// An empty text keeps a null pointer, so a default name and a name made from "" behave the same
// and share no allocation.
CadName::CadName(const std::string& text)
    : text_(text.empty() ? nullptr : std::make_shared<const std::string>(text)) {}

const std::string& CadName::str() const {
  // A static, so the reference returned for a null name outlives the call.
  static const std::string empty;
  return text_ ? *text_ : empty;
}

const CadDetail& CadEntity::Detail() const {
  // Lets the const Detail() hand out defaults by reference without allocating one per entity.
  static const CadDetail none;
  const CadDetail* d = detail_.Detail();
  return d ? *d : none;
}

CadDetail& CadEntity::Detail() {
  if (CadDetail* d = detail_.Detail()) return *d;
  // Moving the hatch out must come before Set, because Set deletes the HatchOnly box it replaces.
  auto* d = new CadDetail();
  // A hatch held alone moves into it.
  if (HatchOnly* h = detail_.Hatch()) d->hatch = std::move(h->hatch);
  detail_.Set(d);
  return *d;
}

const CadHatch* CadEntity::Hatch() const {
  if (const HatchOnly* h = detail_.Hatch()) return h->hatch.get();
  const CadDetail* d = detail_.Detail();
  return d ? d->hatch.get() : nullptr;
}

// Without a full detail, the hatch goes into a small HatchOnly box, and Set drops any box held
// before.
void CadEntity::SetHatch(std::shared_ptr<const CadHatch> hatch) {
  if (CadDetail* d = detail_.Detail()) d->hatch = std::move(hatch);
  else detail_.Set(new HatchOnly{std::move(hatch)});
}

std::uint64_t WalkWork(const CadEntity& e, std::uint64_t textBytes) {
  // Text costs one per textBytes bytes, rounded up: with textBytes 4, a 10-byte text gives 1 + (10
  // + 3) / 4 = 4, and an empty text gives 1.
  std::uint64_t work = 1 + (e.text.size() + textBytes - 1) / textBytes;
  if (const CadHatch* hatch = e.Hatch()) {
    work += hatch->pieces.size();
    for (const HatchLoop& loop : hatch->fill.loops) work += 1 + loop.edges.size();
  }
  if (!e.HasDetail()) return work;
  const CadDetail& d = e.Detail();
  // A figure of figures costs what they cost, once the walk has made them.
  if (d.composite) {
    std::uint64_t figures = 0;
    for (const CadEntity& figure : d.composite->figures) figures += WalkWork(figure, textBytes);
    // The composite's own text and hatch counts are discarded here, and only its figures are
    // summed, each recursively.
    return figures;
  }
  // block.size() counts the bytes of the block name, one unit for each byte.
  work += d.vertices.size() + d.fitPoints.size() + d.knots.size() + d.attribs.size() + d.tagValues.size() +
          d.block.size();
  return work;
}

std::uint32_t AciColor(int index) { return index >= 0 && index < 256 ? kAciColors[index] : kWhite; }

// Magnitudes from 0 to 255 pass unchanged with their sign, so -5 stays -5, while 256, 300 or -256
// become 7.
int LayerColorIndex(int index) { return index > -256 && index < 256 ? index : 7; }

std::uint8_t LineWeightOf(int weight) {
  if (weight >= 0 && weight <= 211) return std::uint8_t(weight);
  if (weight == -2) return kByBlockLineWeight;
  if (weight == -3) return kDefaultLineWeight;
  // This covers -1 (BYLAYER) and every other value outside the ones handled above.
  return kNoLineWeight;
}

// The order of these tests matters, because they match substrings: "DASHDOTDOT" is tested before
// "DASHDOT", and "DASHDOT" before "DOT". So "DASHDOT2" gives 3, not 2, and any name that matches
// nothing gives 0.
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
  // Works byte by byte, so the length of the result always equals the input's.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::u32string FoldedName(const QString& name) {
  std::u32string folded;
  // The UTF-16 length is an upper bound on the count of UTF-32 characters, so one reserve is
  // enough.
  folded.reserve(std::size_t(name.size()));
  for (const char32_t c : name.toUcs4()) folded += QChar::toCaseFolded(c);
  return folded;
}

const std::string& CadLayerNaming::Name(const QString& file, const std::string& shown) {
  // try_emplace inserts an empty entry only the first time; a later name equal once folded returns
  // the name given first.
  const auto [named, first] = byFileName_.try_emplace(FoldedName(file));
  if (!first) return named->second;
  std::string name = CutSjis(shown, kMaxStoredText);
  ++tried_;
  if (!taken_.insert(FoldedName(FromSjis(name))).second) {
    // The suffixes below a stem's next are all taken (names are only ever
    // added), so they are passed over; a stem changes only where the
    // suffix's digits grow and cut the name shorter.
    for (int n = 2;; ++n) {
      const std::string suffix = '_' + std::to_string(n);
      // The stem is cut shorter as the suffix grows, so the stem plus the suffix stays within
      // kMaxStoredText bytes.
      const std::string stem = CutSjis(shown, kMaxStoredText - suffix.size());
      // operator[] starts a new stem at 0, which never skips anything.
      int& next = nextSuffix_[FoldedName(FromSjis(stem))];
      if (next > n) {
        n = next - 1;
        continue;
      }
      name = stem + suffix;
      // next advances even if the insert below fails, for example when a layer already has exactly
      // that name, so the loop moves on to n + 1.
      next = n + 1;
      ++tried_;
      if (taken_.insert(FoldedName(FromSjis(name))).second) break;
    }
  }
  // A rename is recorded whenever reading the Shift-JIS name back does not give the file's name,
  // whether a character became "・" or the name was cut or given a suffix.
  if (FromSjis(name) != file) doc_.layerRenames.push_back({file.toStdString(), name});
  named->second = std::move(name);
  // The map's value is returned by reference; references to unordered_map elements stay valid
  // across rehashing.
  return named->second;
}

void SetMultiLine(CadEntity& e, int attachment, double lineSpacing) {
  e.attachment = std::uint8_t(attachment >= 1 && attachment <= 9 ? attachment : 1);
  // A NaN or out-of-range spacing fails this test, leaves the default 1, and allocates no detail.
  if (lineSpacing >= 0.25 && lineSpacing <= 4) e.Detail().lineSpacing = lineSpacing;
}

void SetTextDots(CadEntity& e, int dots) {
  // A zero count allocates nothing, but it still overwrites a count in a detail that already
  // exists.
  if (dots > 0 || e.HasDetail()) e.Detail().dots = dots;
}

namespace {

// The x and y axes of the system whose z axis is the normal.
bool OcsAxes(const CadPoint& normal, CadPoint& ax, CadPoint& ay) {
  double nx = normal.x, ny = normal.y, nz = normal.z;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // This refuses a zero or non-finite normal and an exact +z normal, which is the identity.
  // Callers then return their input unchanged.
  if (!(length > 0) || !std::isfinite(length) || (nx == 0 && ny == 0 && nz > 0)) return false;
  nx /= length, ny /= length, nz /= length;
  // x = (world y, or z when the normal is near it) x normal; y = normal x x.
  if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) ax = {nz, 0, -nx};
  else ax = {-ny, nx, 0};
  // lx is never zero: near the z axis it is at least |nz|, and otherwise (-ny, nx) has a length of
  // at least 1/64.
  const double lx = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
  ax = {ax.x / lx, ax.y / lx, ax.z / lx};
  // ay = n × ax; both are unit length and at right angles, so ay needs no normalising.
  ay = {ny * ax.z - nz * ax.y, nz * ax.x - nx * ax.z, nx * ax.y - ny * ax.x};
  return true;
}

}  // namespace

CadPoint OcsToWcs(const CadPoint& normal, const CadPoint& p) {
  CadPoint ax, ay;
  if (!OcsAxes(normal, ax, ay)) return p;
  // The length is recomputed because OcsAxes normalised only its own copy; its success guarantees
  // that the length is positive.
  const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  const CadPoint n{normal.x / length, normal.y / length, normal.z / length};
  return {p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y,
          p.x * ax.z + p.y * ay.z + p.z * n.z};
}

double OcsAngleToWcs(const CadPoint& normal, double radians) {
  CadPoint ax, ay;
  if (!OcsAxes(normal, ax, ay)) return radians;
  const double c = std::cos(radians), s = std::sin(radians);
  // Only the world xy part of the direction is kept. Example: for normal (0,0,-1), ax = (-1,0,0)
  // and ay = (0,1,0), so 0 becomes π and 90° stays 90°.
  return std::atan2(c * ax.y + s * ay.y, c * ax.x + s * ay.x);
}

void SetHatch(CadDocument& doc, CadEntity& e, HatchFill fill) {
  // A fill with no loops leaves the entity's kind and detail untouched.
  if (fill.loops.empty()) return;
  auto hatch = std::make_shared<CadHatch>();
  hatch->fill = std::move(fill);
  doc.hatches.push_back(hatch);
  e.kind = CadClass::Hatch;
  e.SetHatch(std::move(hatch));
}

namespace {

void SetComposite(CadDocument& doc, CadEntity& e, std::shared_ptr<CadComposite> composite) {
  // common is copied before the kind and composite are set, so it keeps the entity's original kind
  // and holds no pointer to its own composite.
  composite->common = e;
  doc.composites.push_back(composite);
  e.kind = CadClass::Composite;
  e.Detail().composite = std::move(composite);
}

}  // namespace

void SetMultiLineFigure(CadDocument& doc, CadEntity& e, std::shared_ptr<const MLine> mline,
                        std::shared_ptr<const MLineStyle> style) {
  auto composite = std::make_shared<CadComposite>();
  composite->mline = std::move(mline);
  composite->style = std::move(style);
  SetComposite(doc, e, std::move(composite));
}

void SetMultiLeaderFigure(CadDocument& doc, CadEntity& e, std::shared_ptr<const MLeaderContent> content) {
  auto composite = std::make_shared<CadComposite>();
  composite->mleader = std::move(content);
  SetComposite(doc, e, std::move(composite));
}

void AppendBulge(std::vector<CadPoint>& out, const CadPoint& from, const CadPoint& to, double bulge) {
  const double dx = to.x - from.x, dy = to.y - from.y, chord = std::hypot(dx, dy);
  if (std::fabs(bulge) < 1e-9 || chord < 1e-12 || !std::isfinite(bulge)) {
    out.push_back(to);
    return;
  }
  // A bulge is the tangent of a quarter of the sweep. For example, bulge 1 gives a sweep of π,
  // which is a semicircle whose centre is the chord's midpoint (h = 0).
  const double sweep = 4 * std::atan(bulge);
  const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
  // The centre lies to the left of the chord for a positive bulge.
  const double h = radius * std::cos(sweep / 2) * (bulge > 0 ? 1 : -1);
  const double mx = (from.x + to.x) / 2, my = (from.y + to.y) / 2;
  const double cx = mx - dy / chord * h, cy = my + dx / chord * h;
  const double start = std::atan2(from.y - cy, from.x - cx);
  // Steps are at most 5° (π/36), and there are at least 2, so even a small arc gains one point
  // between the ends. The semicircle above takes 36 steps.
  const int steps = std::max(2, int(std::ceil(std::fabs(sweep) / (M_PI / 36))));
  for (int i = 1; i < steps; ++i) {
    const double a = start + sweep * i / steps;
    // Every point between the ends takes from.z; `from` itself is never appended.
    out.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), from.z});
  }
  out.push_back(to);
}

std::string WhyNoFile(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, and any failure, including denied access, is reported as nothing
  // there.
  if (::stat(path.c_str(), &st) != 0) return "ファイルがありません";
  return S_ISREG(st.st_mode) ? std::string() : "ファイルではありません";
}

}  // namespace korvo::cadkit
