#include "core/model/DimensionValues.h"

#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace korvo {

double DimOutScale = 1.0;
bool DimSetCenterDown = false;
PickPairRecord PickPair;

namespace {

// Fixed notation; the buffer holds any double (about 310 integer digits).
std::string Fixed(double v, int decimals) {
  char buf[512];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

// v with d decimals, an exact half rounded away from zero. The shortest exact
// expansion of a double that lies half-way at decimal d + 1 has d + 1 places,
// and any other double near it differs within 25 places, so the expansion to
// d + 25 places tells a true half from a value merely close to one.
std::string FixedHalfAway(double v, int d) {
  const std::string exact = Fixed(v, d + 25);
  const std::size_t dot = exact.find('.');
  if (dot == std::string::npos) return Fixed(v, d);  // not a finite number
  const std::string_view tail = std::string_view(exact).substr(dot + 1 + d);
  if (tail.empty() || tail[0] != '5' || tail.find_first_not_of('0', 1) != std::string_view::npos)
    return Fixed(v, d);
  // A true half: cut after d places and add one unit of the last place.
  std::string text = exact.substr(0, dot + 1 + d);
  if (d == 0) text.pop_back();  // no point without decimals
  std::size_t i = text.size();
  while (i > 0) {
    --i;
    if (text[i] == '.') continue;
    if (text[i] == '-') {
      text.insert(i + 1, 1, '1');
      return text;
    }
    if (text[i] != '9') {
      ++text[i];
      return text;
    }
    text[i] = '0';
  }
  return "1" + text;
}

}  // namespace

bool TextPoolFull(const TDrawing* window) { return PoolRoom(window) == 0; }

int TextCharCount(std::string_view text) {
  int n = 0;
  for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(b, SjisLeads::TextWalk)) {
      if (i + 1 >= text.size() || text[i + 1] == '\0') break;
      i += 2;
    } else {
      i += 1;
    }
  }
  return n;
}

int TextByteCount(std::string_view text) {
  const std::size_t end = text.find('\0');
  return static_cast<int>(end == std::string_view::npos ? text.size() : end);
}

int DimRecordPrefixSize(std::int32_t kind) {
  switch (kind) {
    case ekDimLinear:
    case ekDimChamfer:
    case ekDimAngle: return 52;
    case ekDimRadius:
    case ekDimDiameter: return 44;
    case ekDimCoordinate: return 24;
    case ekDimAuto:
    case ekDimDatumX:
    case ekDimDatumY: return 48;
    default: return 0;
  }
}

std::string FormatDimValue(double value, bool strip) {
  const double v = value * DimOutScale;
  std::string text;
  if (DimDecimals == 0) {
    const double r = std::round(v);  // half away from zero
    if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
      text = std::to_string(static_cast<std::int32_t>(r));
    else
      text = Fixed(r, 0);  // beyond the 32-bit range: the rounded value as it is
  } else {
    const int d = DimDecimals >= 1 && DimDecimals <= 4 ? DimDecimals : 5;
    text = FixedHalfAway(v, d);
  }
  if (strip) StripTrailingZeros(text);
  return text;
}

double NearerValue(double reference, double a, double b) {
  return std::fabs(a - reference) < std::fabs(b - reference) ? a : b;
}

void LinearDimFeet(const DimensionRecord& record, double& f1x, double& f1y, double& f2x, double& f2y) {
  const double ux = record.Float(6), uy = record.Float(7);
  const double tx = record.Float(0), ty = record.Float(1);
  const double qx = tx + 100 * uy, qy = ty - 100 * ux;
  const double p1x = record.Float(2), p1y = record.Float(3);
  const double p2x = record.Float(4), p2y = record.Float(5);
  const double t1 = SignedLineDistance(qx, qy, tx, ty, p1x, p1y);
  const double t2 = SignedLineDistance(qx, qy, tx, ty, p2x, p2y);
  f1x = p1x + t1 * ux;
  f1y = p1y + t1 * uy;
  f2x = p2x + t2 * ux;
  f2y = p2y + t2 * uy;
}

void PlaceDimText(const TDrawing* window, DimensionRecord& record) {
  double f1x, f1y, f2x, f2y;
  LinearDimFeet(record, f1x, f1y, f2x, f2y);
  double dx, dy;
  const double length = UnitVector(f1x, f1y, f2x, f2y, dx, dy);
  const double mx = f1x + length / 2 * dx, my = f1y + length / 2 * dy;
  double a = PseudoAngleToRadian(DirectionToPseudoAngle(f1x, f1y, f2x, f2y));
  if (a > kPi / 2 && a <= 3 * kPi / 2) a -= kPi;
  const double h = 3.2 * window->Pages[window->CurrentPage].DimScale;
  const double half = TextCharCount(GetPoolText(window, record.Int(10))) * h * 0.5;
  record.SetFloat(0, static_cast<float>(mx - half * std::cos(a)));
  record.SetFloat(1, static_cast<float>(my - half * std::sin(a)));
}

std::string DimValueText(std::int32_t kind, double value, bool arcLength) {
  const std::string v = FormatDimValue(value, true);
  switch (kind) {
    case ekDimChamfer: return "C" + v;
    case ekDimRadius: return "R" + v;
    case ekDimDiameter: return U8ToSjis("φ") + v;
    case ekDimAngle: return arcLength ? U8ToSjis("弧") + v : v + U8ToSjis("ﾟ");
    default: return v;
  }
}

DimensionRecord LinearRecord(double px, double py, double ax, double ay, double bx, double by, double ux,
                             double uy, double value) {
  DimensionRecord r{};
  r.SetFloat(0, float(px));
  r.SetFloat(1, float(py));
  r.SetFloat(2, float(ax));
  r.SetFloat(3, float(ay));
  r.SetFloat(4, float(bx));
  r.SetFloat(5, float(by));
  r.SetFloat(6, float(ux));
  r.SetFloat(7, float(uy));
  r.SetDoubleAt(DimValueOffset(ekDimLinear), value);
  return r;
}

std::int32_t AddDimension(TDrawing* window, std::int32_t kind, DimensionRecord record,
                          const std::string& text) {
  const std::span<const int> textSlots = TextSlots(kind);
  // A dimension without its text would be lost on the drawing: a full pool
  // refuses it like a full store.
  if (!IsDimensionKind(kind) || textSlots.empty()) return -1;
  if (StoreFull(window) || (!text.empty() && TextPoolFull(window))) {
    WarnCapacity(window);
    return -1;
  }
  record.SetInt(textSlots[0], AddPoolText(window, text));
  for (std::size_t i = 1; i < textSlots.size(); ++i) record.SetInt(textSlots[i], -1);
  if (kind == ekDimLinear && DimSetCenterDown) PlaceDimText(window, record);
  const std::int32_t index = AppendDimension(window, true, kind, record);
  if (JournalElement(window, uaAdded, index)) CommitUndoStep(window);
  return index;
}

}  // namespace korvo
