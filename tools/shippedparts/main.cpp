// Makes the title frames and symbols that ship with the program, through the
// program's own writers: each title frame is drawn as a page of a drawing and
// saved as the frame saving command saves it; each symbol is a list of parts
// written as registration writes them.
//
//   korvo_shippedparts <folder>   writes <folder>/TITLE/*.WK4 and <folder>/SYMBOL/*.KVS
//
// Sizes are millimetres on the paper at scale 1. Sheets follow JIS Z 8311 and
// ISO 5457; the symbols are drawn for lettering 3.5 mm high.

#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace korvo {
namespace {

constexpr double kText = 3.5;   // lettering height of zone letters, cell labels and the symbols
constexpr double kSmall = 2.5;  // labels in the corner of a field left for the user
constexpr double kFill = 0.1;   // spacing of the strokes that fill a mark

// ---- title frames ----

struct Sheet {
  const char* file;
  double width, height;  // trimmed sheet as it lies on the page
  double border;         // frame inset on the top, right and bottom
};

// The sheets: A0-A3 and A4 lie landscape, A4TATE is A4 portrait.
constexpr Sheet kSheets[] = {
    {"A0.WK4", 1189, 841, 20}, {"A1.WK4", 841, 594, 20},  {"A2.WK4", 594, 420, 10},
    {"A3.WK4", 420, 297, 10},  {"A4.WK4", 297, 210, 10}, {"A4TATE.WK4", 210, 297, 10},
};
constexpr double kFilingMargin = 20;  // the left border, where the sheets are bound
constexpr double kTitleBlockWidth = 170;

// Page 0 of an in-memory drawing, drawn on by the element store as any command draws.
class FramePage {
 public:
  FramePage() {
    ElementCapacity = 4000;
    TextPoolCapacity = 400;
    drawing_.AllocateStore();
    drawing_.ClearDocument();
    CurrentPen = -1;
    TextSlantState = 0;
  }
  TDrawing* Drawing() { return &drawing_; }

  void Line(double x1, double y1, double x2, double y2, bool thick) {
    CurrentLineType = ltSolid;
    CurrentLineWidth = thick ? 1 : 0;
    AppendLine(&drawing_, false, x1, y1, x2, y2);
  }
  void Box(double x1, double y1, double x2, double y2, bool thick) {
    Line(x1, y1, x2, y1, thick);
    Line(x2, y1, x2, y2, thick);
    Line(x2, y2, x1, y2, thick);
    Line(x1, y2, x1, y1, thick);
  }
  void Circle(double cx, double cy, double r) {
    CurrentLineType = ltSolid;
    CurrentLineWidth = 0;
    AppendCircle(&drawing_, false, cx, cy, r);
  }
  void ChainLine(double x1, double y1, double x2, double y2) {
    CurrentLineType = ltChain;
    CurrentLineWidth = 0;
    AppendLine(&drawing_, false, x1, y1, x2, y2);
  }
  // A note whose lower left corner is at (x, y); utf8 becomes the drawing's code page.
  void Note(double x, double y, double size, const char* utf8) {
    ElementData r{};
    r.SetFloat(0, float(x));
    r.SetFloat(1, float(y));
    r.SetFloat(2, 0.0f);
    r.SetFloat(3, float(size));
    r.SetInt(4, AddPoolText(&drawing_, U8ToSjis(utf8)));
    AppendNote(&drawing_, false, ekNote, r);
  }
  // A note centred on (cx, cy): the stroke font gives every character a square cell.
  void CentredNote(double cx, double cy, double size, const char* utf8) {
    const double length = CharacterCount(utf8) * size;
    Note(cx - length / 2, cy - size / 2, size, utf8);
  }

 private:
  static int CharacterCount(const char* utf8) {
    int n = 0;
    for (const char* p = utf8; *p; ++p)
      if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
  }
  TDrawing drawing_;
};

// The zone boundaries along one side of the frame, from `low` to `high`, in
// fields of 50 mm counted outwards from the centre; what is left at an end
// becomes a field of its own unless it is too short to be one, when it widens
// the last field. This gives the counts of ISO 5457 (A0 24 x 16 ... A4 6 x 4).
std::vector<double> ZoneBoundaries(double low, double centre, double high) {
  constexpr double kField = 50, kShortest = 10;
  std::vector<double> marks;
  auto side = [&](double edge, double direction) {
    std::vector<double> out;
    for (double at = centre + direction * kField; (edge - at) * direction >= kShortest; at += direction * kField)
      out.push_back(at);
    return out;
  };
  std::vector<double> below = side(low, -1), above = side(high, +1);
  marks.push_back(low);
  marks.insert(marks.end(), below.rbegin(), below.rend());
  marks.push_back(centre);
  marks.insert(marks.end(), above.begin(), above.end());
  marks.push_back(high);
  return marks;
}

// The zone letters from the top: capitals without I and O.
std::string ZoneLetter(int i) {
  static const char kLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
  return std::string(1, kLetters[i]);
}

// The third-angle projection symbol of ISO 5456-2 centred on (cx, cy), the
// larger diameter d: the truncated cone with its small end towards the view of
// its ends, which stands on the right.
void ProjectionMark(FramePage& page, double cx, double cy, double d) {
  const double length = d, gap = d / 2, total = length + gap + d;
  const double x0 = cx - total / 2, x1 = x0 + length, circle = x1 + gap + d / 2;
  page.Line(x0, cy - d / 2, x1, cy - d / 4, false);
  page.Line(x1, cy - d / 4, x1, cy + d / 4, false);
  page.Line(x1, cy + d / 4, x0, cy + d / 2, false);
  page.Line(x0, cy + d / 2, x0, cy - d / 2, false);
  page.Circle(circle, cy, d / 2);
  page.Circle(circle, cy, d / 4);
}

// The title block whose lower right corner is (right, bottom), 170 mm wide
// (JIS Z 8311): the company along the bottom; on the left the approval rows
// with name and date, and the part's name and quantity; on the right the
// drawing number, as prominent as the drawing's name (ISO 7200), the
// projection and unit, the material and scale. The revision table stands on
// it. Fields are left empty for the user.
void TitleBlock(FramePage& page, double right, double bottom) {
  constexpr double kWidth = kTitleBlockWidth, kRow = 8, kHeight = 7 * kRow;
  constexpr double kLabel = 14, kName = 30, kDate = 26, kSplit = kLabel + kName + kDate;
  const double x = right - kWidth, y = bottom;
  auto row = [&](int n) { return y + n * kRow; };  // row lines counted from the bottom
  auto corner = [&](double cellLeft, double cellTop, const char* label) {
    page.Note(cellLeft + 1, cellTop - 1 - kSmall, kSmall, label);
  };
  page.Box(x, y, right, y + kHeight, true);
  page.Line(x, row(1), right, row(1), false);  // the company row
  corner(x, row(1), "会社名");

  // Approval: a header row and one row each with its name and date; above
  // them the part's name and the quantity.
  for (int n = 2; n <= 6; ++n) page.Line(x, row(n), x + kSplit, row(n), false);
  page.Line(x + kLabel, row(1), x + kLabel, row(6), false);
  page.Line(x + kLabel + kName, row(1), x + kLabel + kName, row(6), false);
  page.Line(x + kSplit, row(1), x + kSplit, row(7), false);
  page.CentredNote(x + kLabel + kName / 2, row(5) + kRow / 2, kSmall, "氏名");
  page.CentredNote(x + kSplit - kDate / 2, row(5) + kRow / 2, kSmall, "日付");
  const char* const roles[4] = {"設計", "製図", "検図", "承認"};
  for (int i = 0; i < 4; ++i) page.CentredNote(x + kLabel / 2, row(4 - i) + kRow / 2, kText, roles[i]);
  constexpr double kQuantity = 20;
  page.Line(x + kSplit - kQuantity, row(6), x + kSplit - kQuantity, row(7), false);
  corner(x, row(7), "品名");
  corner(x + kSplit - kQuantity, row(7), "数量");

  // The drawing's facts: number and name, projection and unit, material and scale.
  const double half = x + kSplit + (kWidth - kSplit) / 2;
  page.Line(x + kSplit, row(3), right, row(3), false);
  page.Line(x + kSplit, row(5), right, row(5), false);
  page.Line(x + kSplit, row(6), right, row(6), false);
  page.Line(half, row(5), half, row(7), false);
  corner(x + kSplit, row(7), "材質");
  corner(half, row(7), "尺度");
  corner(x + kSplit, row(6), "投影法");
  ProjectionMark(page, (x + kSplit + half) / 2 + 6, row(5) + kRow / 2, 5);
  corner(half, row(6), "単位");
  page.CentredNote((half + right) / 2 + 4, row(5) + kRow / 2, kText, "mm");
  corner(x + kSplit, row(5), "図名");
  corner(x + kSplit, row(3), "図番");

  // The revision table: a header over three rows for the changes.
  constexpr double kMark = 14, kWhen = 26, kWho = 30, kWhat = kWidth - kMark - kWhen - kWho;
  constexpr int kRevisions = 3;
  const double top = row(7), tableTop = top + (kRevisions + 1) * kRow;
  page.Box(x, top, right, tableTop, false);
  for (int n = 1; n <= kRevisions; ++n) page.Line(x, top + n * kRow, right, top + n * kRow, false);
  const double columns[3] = {x + kMark, x + kMark + kWhat, x + kMark + kWhat + kWhen};
  for (double at : columns) page.Line(at, top, at, tableTop, false);
  const double header = tableTop - kRow / 2;
  page.CentredNote(x + kMark / 2, header, kSmall, "記号");
  page.CentredNote((columns[0] + columns[1]) / 2, header, kSmall, "訂正内容");
  page.CentredNote((columns[1] + columns[2]) / 2, header, kSmall, "日付");
  page.CentredNote((columns[2] + right) / 2, header, kSmall, "氏名");
}

void DrawSheet(FramePage& page, const Sheet& s) {
  const double left = kFilingMargin, right = s.width - s.border;
  const double bottom = s.border, top = s.height - s.border;
  const double cx = s.width / 2, cy = s.height / 2;
  page.Box(left, bottom, right, top, true);

  // Centring marks: from the trimmed edge to about 5 mm inside the frame, the
  // bottom one only to the frame where the title block stands over it (A4).
  constexpr double kInside = 5;
  const bool underBlock = cx > right - kTitleBlockWidth;
  page.Line(cx, 0, cx, bottom + (underBlock ? 0 : kInside), true);
  page.Line(cx, s.height, cx, top - kInside, true);
  page.Line(0, cy, left + kInside, cy, true);
  page.Line(s.width, cy, right - kInside, cy, true);

  // Grid reference zones in the border: numbers from the left along the top
  // and bottom, letters from the top along both sides.
  const std::vector<double> xs = ZoneBoundaries(left, cx, right);
  const std::vector<double> ys = ZoneBoundaries(bottom, cy, top);
  for (std::size_t i = 1; i + 1 < xs.size(); ++i) {
    if (xs[i] == cx) continue;  // the centring mark stands there
    page.Line(xs[i], top, xs[i], s.height, false);
    page.Line(xs[i], bottom, xs[i], 0, false);
  }
  for (std::size_t i = 1; i + 1 < ys.size(); ++i) {
    if (ys[i] == cy) continue;
    page.Line(left, ys[i], 0, ys[i], false);
    page.Line(right, ys[i], s.width, ys[i], false);
  }
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const double mid = (xs[i] + xs[i + 1]) / 2;
    page.CentredNote(mid, (top + s.height) / 2, kText, number.c_str());
    page.CentredNote(mid, bottom / 2, kText, number.c_str());
  }
  const std::size_t rows = ys.size() - 1;
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string letter = ZoneLetter(int(rows - 1 - i));
    const double mid = (ys[i] + ys[i + 1]) / 2;
    page.CentredNote(left / 2, mid, kText, letter.c_str());
    page.CentredNote((right + s.width) / 2, mid, kText, letter.c_str());
  }
  TitleBlock(page, right, bottom);
}

// ---- symbols ----

class Symbol {
 public:
  void Line(double x1, double y1, double x2, double y2, int linetype = ltSolid, bool thick = false) {
    parts_.push_back({spLine, linetype, thick ? 1 : 0, {x1, y1, x2, y2, 0}});
  }
  void Polyline(std::initializer_list<std::pair<double, double>> points, bool closed = false) {
    const auto* p = points.begin();
    for (std::size_t i = 1; i < points.size(); ++i) Line(p[i - 1].first, p[i - 1].second, p[i].first, p[i].second);
    if (closed) Line(p[points.size() - 1].first, p[points.size() - 1].second, p[0].first, p[0].second);
  }
  void Circle(double cx, double cy, double r) { parts_.push_back({spCircle, ltSolid, 0, {cx, cy, r, 0, 2 * kPi}}); }
  void Arc(double cx, double cy, double r, double start, double end) {
    parts_.push_back({spArc, ltSolid, 0, {cx, cy, r, start, end}});
  }
  // A filled convex polygon: its outline and strokes kFill apart, parallel to
  // the direction `angle`.
  void Filled(std::vector<std::pair<double, double>> points, double angle) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const auto& a = points[i];
      const auto& b = points[(i + 1) % points.size()];
      Line(a.first, a.second, b.first, b.second);
    }
    const double c = std::cos(angle), s = std::sin(angle);
    // In the turned frame the strokes are horizontal.
    std::vector<std::pair<double, double>> local;
    double lo = 1e9, hi = -1e9;
    for (const auto& [x, y] : points) {
      local.push_back({x * c + y * s, -x * s + y * c});
      lo = std::min(lo, local.back().second);
      hi = std::max(hi, local.back().second);
    }
    for (double v = lo + kFill / 2; v < hi; v += kFill) {
      double from = 1e9, to = -1e9;
      for (std::size_t i = 0; i < local.size(); ++i) {
        const auto& a = local[i];
        const auto& b = local[(i + 1) % local.size()];
        if ((a.second - v) * (b.second - v) > 0 || a.second == b.second) continue;
        const double u = a.first + (b.first - a.first) * (v - a.second) / (b.second - a.second);
        from = std::min(from, u);
        to = std::max(to, u);
      }
      if (to - from < 1e-3) continue;
      Line(from * c - v * s, from * s + v * c, to * c - v * s, to * s + v * c);
    }
  }
  // A filled arrowhead with its tip at (x, y) pointing in the direction `angle`.
  void ArrowHead(double x, double y, double angle, double length = 3, double width = 1) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double bx = x - length * c, by = y - length * s;
    Filled({{x, y}, {bx - width / 2 * s, by + width / 2 * c}, {bx + width / 2 * s, by - width / 2 * c}}, angle);
  }
  const std::vector<SymbolPart>& Parts() const { return parts_; }

 private:
  std::vector<SymbolPart> parts_;
};

struct NamedSymbol {
  std::string file;
  Symbol symbol;
};

// Surface texture (JIS B 0031, ISO 1302) for h = 3.5: the legs at 60 degrees
// to the surface, the short one H1 = 5 high, the long one H2 = 10.5; the
// insertion point is the tip on the surface.
void SurfaceSymbols(std::vector<NamedSymbol>& out) {
  constexpr double kH1 = 5, kH2 = 10.5, kTail = 12, kAround = 1.5;
  const double t60 = std::tan(kPi / 3);
  enum Kind { basic, removal, noRemoval };
  const char* const names[3] = {"BASIC", "REMOVE", "NOREMOVE"};
  for (int variant = 0; variant < 3; ++variant) {  // bare, with the line for the indications, all around
    for (int kind = basic; kind <= noRemoval; ++kind) {
      Symbol s;
      const double shortX = -kH1 / t60, longX = kH2 / t60;
      s.Line(0, 0, shortX, kH1);
      s.Line(0, 0, longX, kH2);
      if (kind == removal) s.Line(shortX, kH1, -shortX, kH1);
      // Inscribed in the equilateral triangle of height H1.
      if (kind == noRemoval) s.Circle(0, kH1 * 2 / 3, kH1 / 3);
      if (variant >= 1) s.Line(longX, kH2, longX + kTail, kH2);
      if (variant == 2) s.Circle(longX, kH2, kAround);
      const char* suffix = variant == 0 ? "" : variant == 1 ? "_L" : "_ALL";
      out.push_back({std::string("SURF_") + names[kind] + suffix + ".KVS", s});
    }
  }
}

// Datum feature indicators (JIS B 0021, ISO 5459): the triangle on the feature
// (the insertion point is the middle of its base), its leader and the square
// frame 2h wide for the datum letter.
void DatumSymbols(std::vector<NamedSymbol>& out) {
  constexpr double kBase = 3.5, kLeader = 5, kFrame = 2 * kText;
  const double height = kBase * std::sqrt(3.0) / 2;
  for (bool filled : {true, false}) {
    Symbol s;
    if (filled)
      s.Filled({{-kBase / 2, 0}, {kBase / 2, 0}, {0, height}}, 0);
    else
      s.Polyline({{-kBase / 2, 0}, {kBase / 2, 0}, {0, height}}, true);
    s.Line(0, height, 0, height + kLeader);
    const double y = height + kLeader;
    s.Polyline({{-kFrame / 2, y}, {kFrame / 2, y}, {kFrame / 2, y + kFrame}, {-kFrame / 2, y + kFrame}}, true);
    out.push_back({filled ? "DATUM_FILLED.KVS" : "DATUM_OPEN.KVS", s});
  }
}

// The fourteen geometric characteristics (JIS B 0021, ISO 1101), each centred
// on its insertion point, to stand in the middle of a tolerance frame's first
// compartment (2h = 7 mm square).
void ToleranceSymbols(std::vector<NamedSymbol>& out) {
  const double t60 = std::tan(kPi / 3);
  auto add = [&](const char* name, const Symbol& s) { out.push_back({std::string("GT_") + name + ".KVS", s}); };
  {
    Symbol s;
    s.Line(-2.5, 0, 2.5, 0);
    add("STRAIGHTNESS", s);
  }
  {
    Symbol s;  // a parallelogram leaning at 60 degrees
    const double d = 2.5 / t60;
    s.Polyline({{-2.5 - d / 2, -1.25}, {1.5 - d / 2, -1.25}, {1.5 + d / 2, 1.25}, {-2.5 + d / 2, 1.25}}, true);
    add("FLATNESS", s);
  }
  {
    Symbol s;
    s.Circle(0, 0, 2);
    add("CIRCULARITY", s);
  }
  {
    Symbol s;  // a circle between two tangents at 60 degrees
    constexpr double r = 1.5, half = 2.5;
    const double off = r / std::sin(kPi / 3), d = half / t60;
    s.Circle(0, 0, r);
    s.Line(-off - d, -half, -off + d, half);
    s.Line(off - d, -half, off + d, half);
    add("CYLINDRICITY", s);
  }
  {
    Symbol s;
    s.Arc(0, -1.25, 2.5, 0, kPi);
    add("LINE_PROFILE", s);
  }
  {
    Symbol s;
    s.Arc(0, -1.25, 2.5, 0, kPi);
    s.Line(-2.5, -1.25, 2.5, -1.25);
    add("SURFACE_PROFILE", s);
  }
  {
    Symbol s;  // two lines at 60 degrees
    const double d = 2.5 / t60;
    s.Line(-1.5 - d, -2.5, -1.5 + d, 2.5);
    s.Line(1.5 - d, -2.5, 1.5 + d, 2.5);
    add("PARALLELISM", s);
  }
  {
    Symbol s;
    s.Line(-2.5, -2, 2.5, -2);
    s.Line(0, -2, 0, 2.5);
    add("PERPENDICULARITY", s);
  }
  {
    Symbol s;  // two lines 30 degrees apart
    s.Line(-2.5, -1.5, 2.5, -1.5);
    s.Line(-2.5, -1.5, -2.5 + 5 * std::cos(kPi / 6), -1.5 + 5 * std::sin(kPi / 6));
    add("ANGULARITY", s);
  }
  {
    Symbol s;
    s.Circle(0, 0, 1.5);
    s.Line(-2.5, 0, 2.5, 0);
    s.Line(0, -2.5, 0, 2.5);
    add("POSITION", s);
  }
  {
    Symbol s;
    s.Circle(0, 0, 1);
    s.Circle(0, 0, 2);
    add("CONCENTRICITY", s);
  }
  {
    Symbol s;
    s.Line(-2.5, 0, 2.5, 0);
    s.Line(-1.5, 1.25, 1.5, 1.25);
    s.Line(-1.5, -1.25, 1.5, -1.25);
    add("SYMMETRY", s);
  }
  // Run-out: arrows at 45 degrees; total run-out two of them on a base line.
  const double a45 = kPi / 4;
  {
    Symbol s;
    s.Line(-2, -2.5, 1.2, 0.7);
    s.ArrowHead(2, 2.5, a45, 2.5, 1.2);
    add("RUNOUT", s);
  }
  {
    Symbol s;
    s.Line(-3, -2.5, 2, -2.5);
    for (double x0 : {-3.0, -0.5}) {
      s.Line(x0, -2.5, x0 + 3.2, 0.7);
      s.ArrowHead(x0 + 4, 2.5, a45, 2.5, 1.2);
    }
    add("TOTAL_RUNOUT", s);
  }
}

// Projection methods (ISO 5456-2), h = 3.5: the truncated cone H = 2h across
// its large end and h across its small end, 2h long, its large end on the
// left, and the view of its ends h apart from it: on the right (the side of
// the small end) for the third angle, on the left for the first. The
// insertion point is the middle of the symbol.
void ProjectionSymbols(std::vector<NamedSymbol>& out) {
  constexpr double H = 2 * kText, h = kText, gap = kText;
  constexpr double total = H + gap + H;
  for (bool third : {true, false}) {
    Symbol s;
    const double x0 = third ? -total / 2 : total / 2 - H, x1 = x0 + H;
    const double cx = third ? x1 + gap + H / 2 : x0 - gap - H / 2;
    s.Polyline({{x0, -H / 2}, {x1, -h / 2}, {x1, h / 2}, {x0, H / 2}}, true);
    s.Circle(cx, 0, H / 2);
    s.Circle(cx, 0, h / 2);
    s.Line(x0 - 1, 0, x1 + 1, 0, ltChain);
    s.Line(cx - H / 2 - 1, 0, cx + H / 2 + 1, 0, ltChain);
    s.Line(cx, -H / 2 - 1, cx, H / 2 + 1, ltChain);
    out.push_back({third ? "PROJ_THIRD.KVS" : "PROJ_FIRST.KVS", s});
  }
}

// Welding (JIS Z 3021, ISO 2553): the arrow at the insertion point, its line
// at 60 degrees to the reference line, and the basic symbol on the arrow side
// (below the line), the spot and seam welds centred on it.
void WeldingSymbols(std::vector<NamedSymbol>& out) {
  constexpr double kArrow = 10, kReference = 20, kSize = 4;
  const double ky = kArrow * std::sin(kPi / 3), kx = kArrow * std::cos(kPi / 3);
  const double mid = kx + kReference / 2;
  auto base = [&] {
    Symbol s;
    s.Line(3 * std::cos(kPi / 3), 3 * std::sin(kPi / 3), kx, ky);  // from the arrowhead's base
    s.ArrowHead(0, 0, kPi / 3 + kPi, 3, 1);
    s.Line(kx, ky, kx + kReference, ky);
    return s;
  };
  auto add = [&](const char* name, const Symbol& s) { out.push_back({std::string("WELD_") + name + ".KVS", s}); };
  const double y = ky, b = ky - kSize;
  {
    Symbol s = base();  // a right triangle, its upright leg on the left
    s.Polyline({{mid - kSize / 2, y}, {mid - kSize / 2, b}, {mid + kSize / 2, y}});
    add("FILLET", s);
  }
  {
    Symbol s = base();
    s.Line(mid - 1, y, mid - 1, b);
    s.Line(mid + 1, y, mid + 1, b);
    add("SQUARE", s);
  }
  {
    Symbol s = base();  // the groove's root on the line, 60 degrees open
    const double d = kSize * std::tan(kPi / 6);
    s.Line(mid, y, mid - d, b);
    s.Line(mid, y, mid + d, b);
    add("V", s);
  }
  {
    Symbol s = base();  // the upright side on the left
    s.Line(mid - 1, y, mid - 1, b);
    s.Line(mid - 1, y, mid - 1 + kSize, b);  // 45 degrees
    add("BEVEL", s);
  }
  {
    Symbol s = base();  // a root stem, the rounded bottom and the straight sides
    constexpr double r = 1.5;
    s.Line(mid, y, mid, y - 1);
    s.Arc(mid, y - 1 - r, r, 0, kPi);
    s.Line(mid - r, y - 1 - r, mid - r, b);
    s.Line(mid + r, y - 1 - r, mid + r, b);
    add("U", s);
  }
  {
    Symbol s = base();  // the upright side on the left, the rounded side on the right
    constexpr double r = 1.5;
    const double x = mid - r / 2;
    s.Line(x, y, x, b);
    s.Arc(x, y - 1 - r, r, 0, kPi / 2);
    s.Line(x + r, y - 1 - r, x + r, b);
    add("J", s);
  }
  {
    Symbol s = base();
    s.Circle(mid, y, kSize / 2);
    add("SPOT", s);
  }
  {
    Symbol s = base();  // the circle with two lines through it
    s.Circle(mid, y, kSize / 2);
    s.Line(mid - kSize * 0.8, y + 0.7, mid + kSize * 0.8, y + 0.7);
    s.Line(mid - kSize * 0.8, y - 0.7, mid + kSize * 0.8, y - 0.7);
    add("SEAM", s);
  }
}

// Centre holes (JIS B 0041, ISO 6411): the leader's arrow at the insertion
// point on the hole, the leader at 60 degrees and its reference line for the
// designation; at the knee a 60-degree angle where the hole is to remain, the
// same crossed by a line where it must not remain, nothing where it may.
void CentreHoleSymbols(std::vector<NamedSymbol>& out) {
  constexpr double kLeader = 8, kReference = 20, kLeg = 3.5;
  const double kx = kLeader * std::cos(kPi / 3), ky = kLeader * std::sin(kPi / 3);
  const char* const names[3] = {"CENTER_REMAIN.KVS", "CENTER_MAY_REMAIN.KVS", "CENTER_NOT_REMAIN.KVS"};
  for (int kind = 0; kind < 3; ++kind) {
    Symbol s;
    s.Line(1.5, 3 * std::sin(kPi / 3), kx, ky);
    s.ArrowHead(0, 0, kPi / 3 + kPi, 3, 1);
    s.Line(kx, ky, kx + kReference, ky);
    if (kind != 1) {
      const double vx = kx + 2, dx = kLeg * std::cos(kPi / 6), dy = kLeg * std::sin(kPi / 6);
      s.Line(vx, ky, vx + dx, ky + dy);
      s.Line(vx, ky, vx + dx, ky - dy);
      if (kind == 2) s.Line(vx, ky - dy, vx, ky + dy);
    }
    out.push_back({names[kind], s});
  }
}

// The end of a cutting plane (JIS Z 8316, ISO 128-40): the thick end stroke,
// from the insertion point along the plane, and the arrow of the viewing
// direction at its outer end.
void SectionArrow(std::vector<NamedSymbol>& out) {
  constexpr double kStroke = 8, kShaft = 8;
  Symbol s;
  s.Line(0, 0, 0, kStroke, ltSolid, true);
  s.Line(0, kStroke, kShaft - 3, kStroke);
  s.ArrowHead(kShaft, kStroke, 0, 3, 1);
  out.push_back({"SECTION_ARROW.KVS", s});
}

// The symbols' file names as a Japanese draftsman looks for them: the family,
// then the characteristic or variant, in the terms of the JIS standards.
constexpr std::pair<const char*, const char*> kJapaneseNames[] = {
    {"SURF_BASIC", "表面性状_基本"},
    {"SURF_BASIC_L", "表面性状_基本_指示線"},
    {"SURF_BASIC_ALL", "表面性状_基本_全周"},
    {"SURF_REMOVE", "表面性状_除去加工"},
    {"SURF_REMOVE_L", "表面性状_除去加工_指示線"},
    {"SURF_REMOVE_ALL", "表面性状_除去加工_全周"},
    {"SURF_NOREMOVE", "表面性状_除去加工不可"},
    {"SURF_NOREMOVE_L", "表面性状_除去加工不可_指示線"},
    {"SURF_NOREMOVE_ALL", "表面性状_除去加工不可_全周"},
    {"DATUM_FILLED", "データム_塗りつぶし"},
    {"DATUM_OPEN", "データム_白抜き"},
    {"GT_STRAIGHTNESS", "幾何公差_真直度"},
    {"GT_FLATNESS", "幾何公差_平面度"},
    {"GT_CIRCULARITY", "幾何公差_真円度"},
    {"GT_CYLINDRICITY", "幾何公差_円筒度"},
    {"GT_LINE_PROFILE", "幾何公差_線の輪郭度"},
    {"GT_SURFACE_PROFILE", "幾何公差_面の輪郭度"},
    {"GT_PARALLELISM", "幾何公差_平行度"},
    {"GT_PERPENDICULARITY", "幾何公差_直角度"},
    {"GT_ANGULARITY", "幾何公差_傾斜度"},
    {"GT_POSITION", "幾何公差_位置度"},
    {"GT_CONCENTRICITY", "幾何公差_同軸度"},
    {"GT_SYMMETRY", "幾何公差_対称度"},
    {"GT_RUNOUT", "幾何公差_円周振れ"},
    {"GT_TOTAL_RUNOUT", "幾何公差_全振れ"},
    {"PROJ_FIRST", "投影法_第一角法"},
    {"PROJ_THIRD", "投影法_第三角法"},
    {"WELD_FILLET", "溶接_すみ肉"},
    {"WELD_SQUARE", "溶接_I形"},
    {"WELD_V", "溶接_V形"},
    {"WELD_BEVEL", "溶接_レ形"},
    {"WELD_U", "溶接_U形"},
    {"WELD_J", "溶接_J形"},
    {"WELD_SPOT", "溶接_スポット"},
    {"WELD_SEAM", "溶接_シーム"},
    {"CENTER_REMAIN", "センタ穴_残す"},
    {"CENTER_MAY_REMAIN", "センタ穴_残してもよい"},
    {"CENTER_NOT_REMAIN", "センタ穴_残さない"},
    {"SECTION_ARROW", "切断線_矢印"},
};

// The file's name on disk (UTF-8, as the program's file names are).
std::string JapaneseFileName(const std::string& file) {
  const std::string stem = file.substr(0, file.rfind('.'));
  for (const auto& [code, name] : kJapaneseNames)
    if (stem == code) return std::string(name) + file.substr(stem.size());
  std::fprintf(stderr, "no Japanese name for %s\n", file.c_str());
  std::exit(1);
}

bool Write(const std::filesystem::path& path, const std::string& bytes) {
  if (WriteFileSafely(path.string(), bytes)) return true;
  std::fprintf(stderr, "korvo_shippedparts: cannot write %s\n", path.string().c_str());
  return false;
}

}  // namespace
}  // namespace korvo

int main(int argc, char** argv) {
  using namespace korvo;
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvo_shippedparts <folder>\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder / "TITLE", ec);
  std::filesystem::create_directories(folder / "SYMBOL", ec);
  bool ok = true;
  for (const Sheet& sheet : kSheets) {
    FramePage page;
    DrawSheet(page, sheet);
    ok = Write(folder / "TITLE" / sheet.file, EncodeTitleFrame(page.Drawing())) && ok;
  }
  std::vector<NamedSymbol> symbols;
  SurfaceSymbols(symbols);
  DatumSymbols(symbols);
  ToleranceSymbols(symbols);
  ProjectionSymbols(symbols);
  WeldingSymbols(symbols);
  CentreHoleSymbols(symbols);
  SectionArrow(symbols);
  for (const NamedSymbol& s : symbols)
    ok = Write(folder / "SYMBOL" / JapaneseFileName(s.file), EncodeSymbolFile(s.symbol.Parts())) && ok;
  return ok ? 0 : 1;
}
