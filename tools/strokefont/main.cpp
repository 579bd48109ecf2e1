// Builds the stroke font tables of the program from two fonts of the system:
//
//   korvo_strokefont <kst32b.lff> <ipag.ttf> <out.cpp>
//
// The glyphs come from the KST32B stroke font (LibreCAD font format, GPL-2.0 or
// later like this program). For the JIS X 0208 kanji that KST32B lacks, the
// outline of the character in IPA Gothic (IPA Font License) is flattened into
// strokes. The result is written as C++ tables, compiled into the core library;
// it is build output and never kept in the repository.
//
// A character's table slot comes from its code in code page 932, so that a
// text shows the glyph of the character the program's own conversion gives.

#include "core/view/StrokeFont.h"
#include "platform/Sjis.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygonF>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using korvo::kStrokeFontSlots;
using Stroke = std::vector<QPointF>;  // cell units, y upwards
using Glyph = std::vector<Stroke>;

// KST32B draws on a 32-dot grid of 10 font units per cell.
constexpr double kLffScale = korvo::kStrokeCell / 10.0;

// IPA Gothic at an em of 100 pixels, scaled and placed so that its kanji fill
// the same box as KST32B's (x 0-88, y 6-94 of the cell).
constexpr double kIpaPixelSize = 100;
constexpr double kIpaScale = 0.96;
constexpr double kIpaOffsetX = -4.0;
constexpr double kIpaBaseline = 13.5;
// Outline points closer than this to the simplified line are dropped (cell units).
constexpr double kIpaTolerance = 0.6;

// Bulge arcs of the source become chords of at most this angle.
constexpr double kArcStep = 10 * std::numbers::pi / 180;

bool Fail(const std::string& message) {
  std::fprintf(stderr, "korvo_strokefont: %s\n", message.c_str());
  return false;
}

// Appends the arc from p to q with the given bulge (tangent of a quarter of the
// included angle, positive counter-clockwise) as points after p.
void AppendBulgeArc(Stroke& out, QPointF p, QPointF q, double bulge) {
  const double chord = std::hypot(q.x() - p.x(), q.y() - p.y());
  if (std::fabs(bulge) < 1e-9 || chord == 0) {
    out.push_back(q);
    return;
  }
  const double theta = 4 * std::atan(bulge);
  const QPointF mid = (p + q) / 2;
  const QPointF left(-(q.y() - p.y()) / chord, (q.x() - p.x()) / chord);
  const QPointF centre = mid + left * (chord * (1 - bulge * bulge) / (4 * bulge));
  const double r = std::hypot(p.x() - centre.x(), p.y() - centre.y());
  const double a0 = std::atan2(p.y() - centre.y(), p.x() - centre.x());
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(theta) / kArcStep)));
  for (int i = 1; i < n; ++i) {
    const double a = a0 + theta * i / n;
    out.emplace_back(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
  }
  out.push_back(q);
}

// Reads the glyphs of a LibreCAD font file by Unicode code point.
bool ReadLff(const char* path, std::map<char32_t, Glyph>& glyphs) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(std::string("cannot read ") + path);
  std::map<char32_t, std::vector<char32_t>> references;
  Glyph* current = nullptr;
  char32_t currentCode = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      current = nullptr;
      continue;
    }
    if (line[0] == '#') continue;
    if (line[0] == '[') {
      const auto close = line.find(']');
      if (close == std::string::npos) return Fail("bad glyph header: " + line);
      currentCode = static_cast<char32_t>(std::stoul(line.substr(1, close - 1), nullptr, 16));
      current = &glyphs[currentCode];
      continue;
    }
    if (!current) continue;
    if (line[0] == 'C') {  // the strokes of another glyph
      references[currentCode].push_back(static_cast<char32_t>(std::stoul(line.substr(1), nullptr, 16)));
      continue;
    }
    Stroke stroke;
    std::stringstream vertices(line);
    std::string vertex;
    while (std::getline(vertices, vertex, ';')) {
      double x = 0, y = 0, bulge = 0;
      const char* s = vertex.c_str();
      char* end = nullptr;
      x = std::strtod(s, &end);
      if (end == s || *end != ',') return Fail("bad vertex: " + line);
      s = end + 1;
      y = std::strtod(s, &end);
      if (end == s) return Fail("bad vertex: " + line);
      if (*end == ',' && end[1] == 'A') bulge = std::strtod(end + 2, nullptr);
      const QPointF p(x * kLffScale, y * kLffScale);
      if (bulge != 0 && !stroke.empty())
        AppendBulgeArc(stroke, stroke.back(), p, bulge);
      else
        stroke.push_back(p);
    }
    current->push_back(std::move(stroke));
  }
  for (const auto& [code, refs] : references)
    for (char32_t ref : refs) {
      const auto found = glyphs.find(ref);
      if (found == glyphs.end()) continue;
      const Glyph copy = found->second;
      glyphs[code].insert(glyphs[code].end(), copy.begin(), copy.end());
    }
  return true;
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF d = b - a;
  const double len2 = d.x() * d.x() + d.y() * d.y();
  double t = len2 == 0 ? 0 : ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x() - (a.x() + t * d.x()), p.y() - (a.y() + t * d.y()));
}

// Douglas-Peucker: keeps the points of [first, last] that stray from the chord.
void Simplify(const QPolygonF& poly, int first, int last, std::vector<bool>& keep) {
  double worst = 0;
  int index = -1;
  for (int i = first + 1; i < last; ++i) {
    const double d = DistanceToSegment(poly[i], poly[first], poly[last]);
    if (d > worst) worst = d, index = i;
  }
  if (index < 0 || worst <= kIpaTolerance) return;
  keep[index] = true;
  Simplify(poly, first, index, keep);
  Simplify(poly, index, last, keep);
}

// The outline of a character in the system font, as closed strokes in the cell.
Glyph OutlineGlyph(const QRawFont& font, char32_t code) {
  Glyph glyph;
  const QList<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(&code, 1));
  if (indexes.size() != 1 || indexes[0] == 0) return glyph;
  const QPainterPath path = font.pathForGlyph(indexes[0]);
  const double k = kIpaScale;
  const QTransform toCell(k, 0, 0, -k, kIpaOffsetX, kIpaBaseline);
  for (const QPolygonF& poly : path.toSubpathPolygons(toCell)) {
    if (poly.size() < 2) continue;
    std::vector<bool> keep(poly.size(), false);
    keep.front() = keep.back() = true;
    Simplify(poly, 0, static_cast<int>(poly.size()) - 1, keep);
    Stroke stroke;
    for (int i = 0; i < poly.size(); ++i)
      if (keep[i]) stroke.push_back(poly[i]);
    if (stroke.front() != stroke.back()) stroke.push_back(stroke.front());
    glyph.push_back(std::move(stroke));
  }
  return glyph;
}

// The glyph as stored points; empty when nothing would be drawn.
std::vector<std::uint8_t> Encode(const Glyph& glyph) {
  struct Point {
    int x, y;
    bool move;
  };
  std::vector<Point> points;
  for (const Stroke& stroke : glyph) {
    std::vector<Point> run;
    for (const QPointF& p : stroke) {
      const int x = std::clamp(static_cast<int>(std::lround(p.x())), 0, korvo::kStrokeMaxX);
      const int y = std::clamp(static_cast<int>(std::lround(p.y())), 0, korvo::kStrokeMaxY);
      if (run.empty() || run.back().x != x || run.back().y != y) run.push_back({x, y, false});
    }
    if (run.size() < 2) continue;  // a stroke of no length draws nothing
    // A stroke that starts where the last one ended goes on without a move.
    const bool joined = !points.empty() && points.back().x == run[0].x && points.back().y == run[0].y;
    run[0].move = true;
    points.insert(points.end(), run.begin() + (joined ? 1 : 0), run.end());
  }
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const bool last = i + 1 == points.size();
    bytes.push_back(static_cast<std::uint8_t>(points[i].x | (last ? 0x80 : 0)));
    bytes.push_back(static_cast<std::uint8_t>(points[i].y | (points[i].move ? 0x80 : 0)));
  }
  return bytes;
}

// The character a code stands for in code page 932, or 0.
char32_t CodePageCharacter(std::uint16_t code) {
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  const QList<uint> ucs = korvo::FromSjis(std::string_view(bytes, 2)).toUcs4();
  if (ucs.size() != 1 || ucs[0] == 0xFFFD || ucs[0] < 0x80) return 0;
  return ucs[0];
}

// Code page 932 and KST32B may name a few JIS X 0208 characters by different
// code points; the glyph is the same.
char32_t Alternative(char32_t c) {
  switch (c) {
    case 0xFF5E: return 0x301C;  // wave dash
    case 0x2225: return 0x2016;  // double vertical line
    case 0xFF0D: return 0x2212;  // minus
    case 0xFFE0: return 0x00A2;  // cent
    case 0xFFE1: return 0x00A3;  // pound
    case 0xFFE2: return 0x00AC;  // not
    case 0x2015: return 0x2014;  // horizontal bar
    case 0xFF3C: return 0x005C;  // reverse solidus
    default: return 0;
  }
}

bool WriteTables(const char* path, const std::vector<std::int32_t>& index,
                 const std::vector<std::uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Fail(std::string("cannot write ") + path);
  out << "// Generated by korvo_strokefont from KST32B and IPA Gothic; do not edit.\n"
         "#include \"core/view/StrokeFont.h\"\n\nnamespace korvo {\n\n"
         "const std::int32_t StrokeFontIndex[kStrokeFontSlots] = {\n";
  char buffer[32];
  for (std::size_t i = 0; i < index.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%d,%s", index[i], (i % 12 == 11) ? "\n" : " ");
    out << buffer;
  }
  out << "};\n\nconst std::uint8_t StrokeFontData[] = {\n";
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "0x%02x,%s", data[i], (i % 16 == 15) ? "\n" : "");
    out << buffer;
  }
  out << "};\n\nconst std::size_t StrokeFontDataSize = sizeof StrokeFontData;\n\n}  // namespace korvo\n";
  out.close();
  if (!out) return Fail(std::string("cannot write ") + path);
  return true;
}

bool Run(const char* lffPath, const char* ttfPath, const char* outPath) {
  std::map<char32_t, Glyph> strokes;
  if (!ReadLff(lffPath, strokes)) return false;
  const QRawFont outlines(QString::fromLocal8Bit(ttfPath), kIpaPixelSize, QFont::PreferNoHinting);
  if (!outlines.isValid()) return Fail(std::string("cannot read ") + ttfPath);

  std::vector<std::int32_t> index(kStrokeFontSlots, 0);
  std::vector<std::uint8_t> data = {0x80, 0x80};  // the empty glyph at offset 0
  std::map<std::vector<std::uint8_t>, std::int32_t> stored;
  int own = 0, outlined = 0, missing = 0;
  for (unsigned code = 0x8140; code <= 0xEAFC; ++code) {
    if (!korvo::IsStrokeFontCode(static_cast<std::uint16_t>(code))) continue;
    const char32_t c = CodePageCharacter(static_cast<std::uint16_t>(code));
    if (c == 0 || c == 0x3000) continue;  // nothing to draw
    std::vector<std::uint8_t> bytes;
    auto found = strokes.find(c);
    if (found == strokes.end() && Alternative(c)) found = strokes.find(Alternative(c));
    if (found != strokes.end()) bytes = Encode(found->second);
    const bool assigned = korvo::IsJisX0208Assigned(static_cast<std::uint16_t>(code));
    if (bytes.empty() && assigned) {
      bytes = Encode(OutlineGlyph(outlines, c));
      if (!bytes.empty()) ++outlined;
    }
    if (bytes.empty()) {
      if (assigned) {
        std::fprintf(stderr, "korvo_strokefont: no glyph for 0x%04X (U+%04X)\n", code,
                     static_cast<unsigned>(c));
        ++missing;
      }
      continue;
    }
    auto [at, fresh] = stored.emplace(bytes, static_cast<std::int32_t>(data.size()));
    if (fresh) data.insert(data.end(), bytes.begin(), bytes.end());
    index[korvo::StrokeFontSlot(static_cast<std::uint16_t>(code))] = at->second;
    ++own;
  }
  if (missing) return Fail(std::to_string(missing) + " characters of JIS X 0208 have no glyph");
  std::printf("korvo_strokefont: %d characters (%d from outlines), %zu bytes of glyphs\n", own,
              outlined, data.size());
  return WriteTables(outPath, index, data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: korvo_strokefont <kst32b.lff> <ipag.ttf> <out.cpp>\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  bool done = false;
  try {
    done = Run(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {  // a number the source font spells wrongly
    Fail(std::string("bad source font: ") + e.what());
  }
  if (!done) {
    QFile::remove(QString::fromLocal8Bit(argv[3]));
    return 1;
  }
  return 0;
}
