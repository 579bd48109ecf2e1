#include "output/plot/PlotFile.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/geometry/ArcReach.h"
#include "core/geometry/Geometry.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "core/view/AnnotationPainters.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigureEmitter.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/view/SheetWalk.h"
#include "core/view/StrokeText.h"
#include "core/view/TitleFrameLayout.h"
#include "core/view/ViewFit.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"
#include "platform/SjisLead.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>

namespace korvo {

namespace {

constexpr char ETX = '\x03';

// The numbers each command set carries (plotter units; IP-M hundredths of a
// millimetre), kept one unit inside for the rounding of a written value.
constexpr double kHpglNumbers = (1 << 30) - 2;
constexpr double kGpglNumbers = (1 << 23) - 2;
constexpr double kIpmNumbers = (1 << 23) - 2;
// An arc is written as a command only while its written angles (tenths of a
// degree in GP-GL, a sweep in hundredths in the others) put its ends within
// this many millimetres of where they lie; a larger one is drawn as chords.
constexpr double kArcEndSlack = 1.0;
// Chords of such an arc stay within this many millimetres of it.
constexpr double kChordSag = 0.01;
constexpr int kMaxChords = 100000;
// The file goes out in blocks of this size: a plot of many stroke-font
// texts runs to gigabytes, which memory need never hold.
constexpr std::size_t kBlock = 1 << 16;

// Text with its line feeds as CR LF, as plot files end their lines.
void AppendCrLf(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) {
      out.append(text.substr(at));
      break;
    }
    out.append(text.substr(at, lf - at));
    out.append("\r\n");
    at = lf + 1;
  }
}

// A text as a label can carry it: no control character (an ETX would end
// the label, a line feed the record), and no lead byte without its second
// byte, which would take the terminator as its own.
std::string LabelText(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(c)) {
      const auto t = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) clean.append(text.substr(i++, 2));
    } else if (c >= 0x20 && c != 0x7F) {
      clean += char(c);
    }
  }
  return clean;
}

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    at = next;
  }
  return lines;
}

// The line up to its first two consecutive spaces.
std::string CutAtDoubleSpace(std::string_view line) {
  const std::size_t two = line.find("  ");
  return std::string(two == std::string_view::npos ? line : line.substr(0, two));
}

std::string Replaced(std::string s, bool escapes) {
  for (char& c : s) {
    if (c == '$') c = ETX;
    else if (escapes && c == '[') c = '\x1B';
  }
  return s;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A block's lines from the first line that begins with header on, up to the
// next key line (or the end, for the exit block).
std::string Block(const std::vector<std::string_view>& lines, std::string_view header, bool raw,
                  bool toEnd) {
  std::string out;
  auto it = std::find_if(lines.begin(), lines.end(), [&](std::string_view l) { return StartsWith(l, header); });
  if (it == lines.end()) return out;
  for (++it; it != lines.end(); ++it) {
    if (!toEnd && StartsWith(*it, "#")) break;
    std::string line = raw ? std::string(*it) : Replaced(CutAtDoubleSpace(*it), true);
    if (line.empty()) continue;
    out += line;
    out += '\n';
  }
  return out;
}

}  // namespace

PlotterDefinition ParsePlotterDefinition(std::string_view bytes) {
  PlotterDefinition def;
  for (auto& s : def.LineTypes) s = "ERROR\n";
  for (auto& s : def.ArcTypes) s = "ERROR\n";
  const std::vector<std::string_view> lines = SplitLines(bytes);
  for (std::string_view raw : lines) {
    if (!StartsWith(raw, "#")) continue;
    std::string key = Replaced(CutAtDoubleSpace(raw.substr(0, 36)), false);
    if (StartsWith(key, "#COMMAND=")) {
      const std::string_view v = std::string_view(key).substr(9);
      if (StartsWith(v, "GP-GL")) def.Dialect = pdGpGl;
      else if (StartsWith(v, "HP-GL")) def.Dialect = pdHpGl;
      else if (StartsWith(v, "IP-M")) def.Dialect = pdIpM;
    } else if (key.find("#GDU=0.025") != std::string::npos) {
      def.Unit = 0.025;
    } else if (key.find("#GDU=0.1") != std::string::npos) {
      def.Unit = 0.1;
    } else if (key.size() >= 6 && (StartsWith(key, "#LLT") || StartsWith(key, "#CLT")) && key[4] >= '0' &&
               key[4] <= '4' && key[5] == '=') {
      (key[1] == 'L' ? def.LineTypes : def.ArcTypes)[key[4] - '0'] = key.substr(6) + "\n";
    }
  }
  def.Init = Block(lines, "#INIT", false, false);
  static const char* const papers[5] = {"#A0", "#A1", "#A2", "#A3", "#A4"};
  for (int p = 0; p < 5; ++p) def.Paper[p] = Block(lines, papers[p], true, false);
  def.Exit = Block(lines, "#EXIT", false, true);
  return def;
}

std::string PlotterDefinitionPath() { return ProgramPath("PLOTTER/", PlotterFile); }

// ---- the writer ----

PlotWriter::PlotWriter(const PlotterDefinition& def, const PageRecord& page, PlotOut out)
    : def_(def), page_(page), out_(std::move(out)) {
  block_.reserve(kBlock + 4096);
  const PaperSizeMm paper = PaperDimensions[std::min<int>(page.Paper, paA4)];
  ClipXMax = paper.Width - 5, ClipYMax = paper.Height - 5;
  if (page.Orientation == orPortrait) std::swap(ClipXMax, ClipYMax);
  for (int t = 0; t < 5; ++t) {
    AppendCrLf(lineTypes_[t], def.LineTypes[t]);
    AppendCrLf(arcTypes_[t], def.ArcTypes[t]);
  }
}

void PlotWriter::Raw(std::string_view text) {
  std::string crlf;
  AppendCrLf(crlf, text);
  Put(crlf);
}

void PlotWriter::Put(std::string_view bytes) {
  block_.append(bytes);
  if (block_.size() >= kBlock) {
    const bool taken = out_(block_);
    block_.clear();
    if (!taken) throw Refused{};
  }
}

bool PlotWriter::Finish() {
  const bool taken = block_.empty() || out_(block_);
  block_.clear();
  return taken;
}

double PlotWriter::NumberLimit() const {
  switch (def_.Dialect) {
    case pdGpGl: return kGpglNumbers * def_.Unit;
    case pdHpGl: return kHpglNumbers * def_.Unit;
    default: return kIpmNumbers / 100;
  }
}

long PlotWriter::U(double mm) const { return static_cast<long>(std::trunc(mm / def_.Unit + 0.5)); }

double PlotWriter::DrawScale() const { return page_.DrawScale; }

void PlotWriter::ToPaper(double x, double y, double& px, double& py) const {
  px = (x - page_.OriginX) * page_.DrawScale;
  py = (y - page_.OriginY) * page_.DrawScale;
}

std::uint32_t PlotWriter::Outcode(double x, double y) const {
  std::uint32_t c = 0;
  if (x < ClipXMin) c |= ocXMin;
  if (x > ClipXMax) c |= ocXMax;
  if (y < ClipYMin) c |= ocYMin;
  if (y > ClipYMax) c |= ocYMax;
  if (std::isnan(x) || std::isnan(y)) c = ocXMin | ocXMax | ocYMin | ocYMax;
  return c;
}

void PlotWriter::SelectPen(int pen) {
  if (pen == currentPen_) return;
  char buf[32];
  switch (def_.Dialect) {
    case pdGpGl: std::snprintf(buf, sizeof buf, "J%i\3\r\n", pen); break;
    case pdHpGl: std::snprintf(buf, sizeof buf, "SP%i;\r\n", pen); break;
    default: std::snprintf(buf, sizeof buf, "PC%i\3\r\n", pen); break;
  }
  Put(buf);
  currentPen_ = pen;
}

void PlotWriter::SelectLineType(int t, bool arc) {
  // The thick type is drawn as solid; types without a string of their own too.
  if (t == ltThick || t < 0 || t > 4) t = 0;
  int& current = arc ? currentArcType_ : currentLineType_;
  if (t != current) {
    Put((arc ? arcTypes_ : lineTypes_)[t]);
    (arc ? currentLineType_ : currentArcType_) = -1;
  }
  current = t;
}

void PlotWriter::MoveTo(double x, double y, bool always) {
  if (!always && x == lastX_ && y == lastY_) return;
  char buf[64];
  switch (def_.Dialect) {
    case pdGpGl: return Units("M", x, y, "");
    case pdHpGl: return Units("PU", x, y, ";");
    default: std::snprintf(buf, sizeof buf, "MA%.2f,%.2f\3", x, y); break;
  }
  Put(buf);
}

void PlotWriter::Units(std::string_view head, double x, double y, std::string_view tail) {
  char buf[64];
  char* p = std::copy(head.begin(), head.end(), buf);
  p = std::to_chars(p, buf + 30, U(x)).ptr;
  *p++ = ',';
  p = std::to_chars(p, buf + 55, U(y)).ptr;
  p = std::copy(tail.begin(), tail.end(), p);
  Put({buf, std::size_t(p - buf)});
}

void PlotWriter::Line(int pen, int linetype, double x1, double y1, double x2, double y2) {
  if (pen != PassPen) return;
  SelectPen(pen);
  for (int guard = 0;; ++guard) {
    std::uint32_t c1 = Outcode(x1, y1), c2 = Outcode(x2, y2);
    if ((c1 | c2) == 0) break;
    if ((c1 & c2) || guard > 8) return;
    // The outside point is always the second.
    if (c2 == 0) std::swap(x1, x2), std::swap(y1, y2), std::swap(c1, c2);
    if (c2 & ocXMin) y2 += (y1 - y2) * (ClipXMin - x2) / (x1 - x2), x2 = ClipXMin;
    else if (c2 & ocXMax) y2 += (y1 - y2) * (ClipXMax - x2) / (x1 - x2), x2 = ClipXMax;
    else if (c2 & ocYMin) x2 += (x1 - x2) * (ClipYMin - y2) / (y1 - y2), y2 = ClipYMin;
    else x2 += (x1 - x2) * (ClipYMax - y2) / (y1 - y2), y2 = ClipYMax;
  }
  SelectLineType(linetype, false);
  MoveTo(x1, y1);
  char buf[64];
  switch (def_.Dialect) {
    case pdGpGl: Units("D", x2, y2, "\3\r\n"); break;
    case pdHpGl: Units("PD", x2, y2, ";\r\n"); break;
    default:
      std::snprintf(buf, sizeof buf, "DA%.2f,%.2f\3\r\n", x2, y2);
      Put(buf);
      break;
  }
  lastX_ = x2, lastY_ = y2;
}

void PlotWriter::WholeArc(double cx, double cy, double r, double start, double end) {
  char buf[128];
  // The end points by the kernel's angle routines, as every arc's are, so
  // that a stroke from an arc's end meets LastPlotPoint exactly.
  double sx, sy, ex, ey;
  PointOnCircleAt(cx, cy, r, RadianToPseudoAngle(start), sx, sy);
  PointOnCircleAt(cx, cy, r, RadianToPseudoAngle(end), ex, ey);
  switch (def_.Dialect) {
    case pdGpGl:
      std::snprintf(buf, sizeof buf, "W%ld,%ld,%ld,%ld,%ld,%ld\3\r\n", U(cx), U(cy), U(r), U(r),
                    long(std::trunc(start * 180 / std::numbers::pi / 0.1 + 0.5)),
                    long(std::trunc(end * 180 / std::numbers::pi / 0.1 + 0.5)));
      Put(buf);
      break;
    case pdHpGl:
      if (sx != lastX_ || sy != lastY_) {
        std::snprintf(buf, sizeof buf, "PU%ld,%ld;PD;", U(sx), U(sy));
        Put(buf);
      }
      std::snprintf(buf, sizeof buf, "AA%ld,%ld,%.2f;\r\n", U(cx), U(cy), (end - start) * 180 / std::numbers::pi);
      Put(buf);
      break;
    default:
      MoveTo(sx, sy);
      std::snprintf(buf, sizeof buf, "AA%.2f,%.2f,%.2f\3\r\n", cx, cy, (end - start) * 180 / std::numbers::pi);
      Put(buf);
      break;
  }
  lastX_ = ex, lastY_ = ey;
}

void PlotWriter::Arc(int pen, int linetype, double cx, double cy, double r, double start, double end) {
  if (pen != PassPen || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(r) || !std::isfinite(cx) ||
      !std::isfinite(cy))
    return;
  // Within one turn, start first (an arc of the drawing's own is so already
  // but may start above its end). A damaged record's angles may lie many
  // turns out: its start is taken within a turn of zero, so that the split
  // below ends at once.
  ArcIntoOneTurn(start, end);
  if (const double near = AngleIntoOneTurn(start, kTwoPi); near != start) {
    end = near + (end - start);
    start = near;
  }
  SelectPen(pen);
  // The tight box: the end points and every axis direction the sweep passes.
  double xmin = std::min(cx + r * std::cos(start), cx + r * std::cos(end));
  double xmax = std::max(cx + r * std::cos(start), cx + r * std::cos(end));
  double ymin = std::min(cy + r * std::sin(start), cy + r * std::sin(end));
  double ymax = std::max(cy + r * std::sin(start), cy + r * std::sin(end));
  for (int k = 0; k < 4; ++k) {
    const double a = k * std::numbers::pi / 2;
    if (end - start >= kTwoPi || std::fmod(std::fmod(a - start, kTwoPi) + kTwoPi, kTwoPi) <= end - start) {
      if (k == 0) xmax = cx + r;
      if (k == 1) ymax = cy + r;
      if (k == 2) xmin = cx - r;
      if (k == 3) ymin = cy - r;
    }
  }
  if (xmax < ClipXMin || xmin > ClipXMax || ymax < ClipYMin || ymin > ClipYMax) return;
  if (!ArcCommandFits(cx, cy, r)) {
    Chords(pen, linetype, cx, cy, r, start, end);
    return;
  }
  // A box touching the window's edge lies inside, as for circles.
  if (ClipXMin <= xmin && xmax <= ClipXMax && ClipYMin <= ymin && ymax <= ClipYMax) {
    SelectLineType(linetype, true);
    WholeArc(cx, cy, r, start, end);
    return;
  }
  if (start < 0) {
    if (end < 0) {
      ClippedArc(linetype, cx, cy, r, start + kTwoPi, end + kTwoPi);
    } else {
      Arc(pen, linetype, cx, cy, r, start + kTwoPi, kTwoPi);
      Arc(pen, linetype, cx, cy, r, 0, end);
    }
    return;
  }
  ClippedArc(linetype, cx, cy, r, start, end);
}

void PlotWriter::Circle(int pen, int linetype, double cx, double cy, double r) {
  if (pen != PassPen || !std::isfinite(r) || !std::isfinite(cx) || !std::isfinite(cy)) return;
  SelectPen(pen);
  if (cx + r < ClipXMin || cx - r > ClipXMax || cy + r < ClipYMin || cy - r > ClipYMax) return;
  if (ClipXMin <= cx - r && cx + r <= ClipXMax && ClipYMin <= cy - r && cy + r <= ClipYMax) {
    SelectLineType(linetype, true);
    char buf[128];
    switch (def_.Dialect) {
      case pdGpGl:
        std::snprintf(buf, sizeof buf, "W%ld,%ld,%ld,%ld,0,3600\3\r\n", U(cx), U(cy), U(r), U(r));
        break;
      case pdHpGl:
        std::snprintf(buf, sizeof buf, "PU%ld,%ld;PD;AA%ld,%ld,360;PU\r\n", U(cx + r), U(cy), U(cx), U(cy));
        break;
      default:
        std::snprintf(buf, sizeof buf, "MA%.2f,%.2f\3AA%.2f,%.2f,0\3\r\n", cx + r, cy, cx, cy);
        break;
    }
    Put(buf);
    lastX_ = cx + r, lastY_ = cy;
    return;
  }
  if (ArcCommandFits(cx, cy, r)) ClippedArc(linetype, cx, cy, r, 0, kTwoPi);
  else Chords(pen, linetype, cx, cy, r, 0, kTwoPi);
}

bool PlotWriter::ArcCommandFits(double cx, double cy, double r) const {
  // The centre, the radius and the start point the pen moves to.
  const double limit = NumberLimit();
  if (!(std::fabs(cx) + std::fabs(r) <= limit && std::fabs(cy) + std::fabs(r) <= limit)) return false;
  // Half the last written step of an angle, as a distance along the arc.
  const double step = (def_.Dialect == pdGpGl ? 0.1 : 0.01) * std::numbers::pi / 180;
  return std::fabs(r) * step / 2 <= kArcEndSlack;
}

void PlotWriter::Chords(int pen, int linetype, double cx, double cy, double r, double start, double end) {
  if (r < 0) r = -r, start += std::numbers::pi, end += std::numbers::pi;
  const double step = std::min(std::sqrt(8 * kChordSag / r), 0.1);
  // Only the part of the arc that can reach the window, a chord further on
  // either side: far off, a few chords however large the radius.
  AngleSpan spans[2];
  const int count = ArcSpansNearWindow(cx, cy, r, start, end, ClipXMin, ClipYMin, ClipXMax, ClipYMax, step, spans);
  for (int s = 0; s < count; ++s) {
    const double from = spans[s].from, to = spans[s].to;
    const int n = int(std::clamp(std::ceil((to - from) / step), 1.0, double(kMaxChords)));
    double ax = cx + r * std::cos(from), ay = cy + r * std::sin(from);
    for (int i = 1; i <= n; ++i) {
      const double t = i == n ? to : from + (to - from) * i / n;
      const double bx = cx + r * std::cos(t), by = cy + r * std::sin(t);
      Line(pen, linetype, ax, ay, bx, by);
      ax = bx, ay = by;
    }
  }
}

void PlotWriter::ClippedArc(int linetype, double cx, double cy, double r, double start, double end) {
  std::vector<double> cuts;
  auto crossing = [&](double x, double y) {
    double a = std::atan2(y - cy, x - cx);
    if (a < 0) a += kTwoPi;
    if (a <= start) a += kTwoPi;
    if (a > start && a < end) cuts.push_back(a);
  };
  // Vertical edges, then horizontal ones; a touching edge is no crossing.
  for (double xe : {ClipXMin, ClipXMax}) {
    const double dx = xe - cx;
    if (std::fabs(dx) >= r) continue;
    const double dy = std::sqrt(r * r - dx * dx);
    for (double y : {cy + dy, cy - dy})
      if (y > ClipYMin && y < ClipYMax) crossing(xe, y);
  }
  for (double ye : {ClipYMin, ClipYMax}) {
    const double dy = ye - cy;
    if (std::fabs(dy) >= r) continue;
    const double dx = std::sqrt(r * r - dy * dy);
    for (double x : {cx + dx, cx - dx})
      if (x > ClipXMin && x < ClipXMax) crossing(x, ye);
  }
  cuts.push_back(end);
  std::sort(cuts.begin(), cuts.end());
  double prev = start;
  for (double a : cuts) {
    const double m = prev + (a - prev) / 2;
    if (a > prev && Outcode(cx + r * std::cos(m), cy + r * std::sin(m)) == 0) {
      SelectLineType(linetype, true);
      WholeArc(cx, cy, r, prev, a);
    }
    prev = a;
  }
}

void PlotWriter::Label(int pen, double x, double y, double angle, double height, bool slant,
                       std::string_view text) {
  // Written wherever its anchor lies: the plotter clips. An anchor or a
  // size (centimetres) beyond the numbers HP-GL takes, or a figure that is
  // no number, is not.
  if (pen != PassPen || def_.Dialect != pdHpGl) return;
  const double limit = NumberLimit();
  double size = height * 0.1 * StrFac;
  if (!(std::fabs(x) <= limit && std::fabs(y) <= limit && std::fabs(size) * 10 <= limit && std::isfinite(angle)))
    return;
  // The size field has three places: a size that would read zero there,
  // which plotters refuse, is written as the least size the field holds.
  if (std::fabs(size) < 0.001) size = std::copysign(0.001, size);
  SelectPen(pen);
  char buf[160];
  std::snprintf(buf, sizeof buf, "PU%ld,%ld;SI%.3f,%.3f;DI%.3f,%.3f;", U(x), U(y), size, size, std::cos(angle),
                std::sin(angle));
  Put(buf);
  if (slant) {
    std::snprintf(buf, sizeof buf, "SL%.3f;", TextSlantFactor);
    Put(buf);
  } else {
    Put("SL0;");
  }
  Put("LB");
  Put(LabelText(text));
  Put("\3;\r\n");
}

// ---- the sink ----

bool PlotSink::Segment(double x1, double y1, double x2, double y2) {
  double a, b, c, d;
  w_.ToPaper(x1, y1, a, b);
  w_.ToPaper(x2, y2, c, d);
  w_.Line(PlotPen, linetype_, a, b, c, d);
  return true;
}

bool PlotSink::Arc(double cx, double cy, double r, double start, double end) {
  double a, b;
  w_.ToPaper(cx, cy, a, b);
  w_.Arc(PlotPen, linetype_, a, b, r * w_.DrawScale(), start, end);
  return true;
}

bool PlotSink::Circle(double cx, double cy, double r) {
  double a, b;
  w_.ToPaper(cx, cy, a, b);
  w_.Circle(PlotPen, linetype_, a, b, r * w_.DrawScale());
  return true;
}

bool PlotSink::Inside(double x, double y) {
  double a, b;
  w_.ToPaper(x, y, a, b);
  return w_.Outcode(a, b) == 0;
}

bool PlotSink::Text(bool slant, std::string_view text, double x, double y, double angle, double height) {
  const double h = height * dimScale_;
  if (!(h > 0) || !std::isfinite(h)) return false;
  if (FontType == 1) {
    double a, b;
    w_.ToPaper(x, y, a, b);
    w_.Label(TextPen, a, b, angle, h * w_.DrawScale(), slant, text);
  } else {
    ForEachStrokeSegment(text, x, y, angle, h, slant ? TextSlantFactor : 0.0,
                         [&](double x1, double y1, double x2, double y2) {
                           double a, b, c, d;
                           w_.ToPaper(x1, y1, a, b);
                           w_.ToPaper(x2, y2, c, d);
                           w_.Line(TextPen, 0, a, b, c, d);
                         });
  }
  return Inside(x, y);
}

// ---- the file ----

namespace {

bool WritePlotPasses(TChildForm* form, const PlotterDefinition& def, const PlotOut& out) {
  const PageRecord& page = form->Pages[std::clamp(form->CurrentPage, 0, kPageCount - 1)];
  PlotWriter w(def, page, out);
  w.Raw(def.Init);
  w.Raw(def.Paper[std::min<int>(page.Paper, paA4)]);
  char buf[48];
  std::snprintf(buf, sizeof buf, "ES%.2f;\r\n", StrSpace);
  w.Put(buf);

  std::shared_ptr<const TitleFrame> frame;
  if (page.TitleIndex != -1) frame = CachedTitleFrame(GetPoolText(form, page.TitleIndex));
  const SymbolReadScope symbolFiles;
  const DimLayout layout = HardCopyDimLayout(form, page.DimScale);

  // Which plotter pens anything may draw in: passes of no other pen write nothing.
  bool used[17] = {};
  for (std::int32_t i = 0; i < form->ElementCount; ++i) used[form->ElementHeaders[i].Pen() + 1] = true;
  if (SpecialDimTextPen) used[std::clamp<int>(SpecialDimTextPenNo, 1, 16)] = true;
  bool anySymbol = frame != nullptr;
  for (std::int32_t i = 0; i < form->ElementCount && !anySymbol; ++i)
    anySymbol = form->ElementHeaders[i].Kind() == ekSymbol;
  if (anySymbol) std::fill(std::begin(used), std::end(used), true);

  for (int pass = 1; pass <= 16; ++pass) {
    if (!used[pass]) continue;
    w.PassPen = pass;
    PlotSink sink(w, page.DimScale);
    if (frame) LayoutTitleFrame(sink, page, page.DimScale, frame.get(), tnOwnPen);
    WalkSheet(form, kPlotSheet, -1, kPlotFigures, &layout, [&](const ElementHeader& h) -> GeometrySink& {
      sink.PlotPen = sink.TextPen = h.Pen() + 1;
      const int kind = h.Kind();
      if (SpecialDimTextPen && (IsDimensionKind(kind) || kind == ekLeaderNote || kind == ekBalloon))
        sink.TextPen = std::clamp<int>(SpecialDimTextPenNo, 1, 16);
      return sink;
    });
  }
  w.SelectPen(0);
  w.Raw(def.Exit);
  return w.Finish();
}

}  // namespace

bool WritePlotFileTo(TChildForm* form, const PlotterDefinition& def, const PlotOut& out) {
  try {
    return WritePlotPasses(form, def, out);
  } catch (const PlotWriter::Refused&) {
    return false;
  }
}

std::string PlotFileBytes(TChildForm* form, const PlotterDefinition& def) {
  std::string bytes;
  WritePlotFileTo(form, def, [&](std::string_view block) {
    bytes.append(block);
    return true;
  });
  return bytes;
}

bool WritePlotFile(TChildForm* form, const std::string& path, bool hpglOnly) {
  const std::string defPath = PlotterDefinitionPath();
  std::string bytes;
  if (!ReadRegularFile(defPath, bytes)) {
    WarningBox(QString("[%1] が見つかりません").arg(QString::fromStdString(defPath)));
    return false;
  }
  const PlotterDefinition def = ParsePlotterDefinition(bytes);
  if (hpglOnly && def.Dialect != pdHpGl) {
    MessageBox(QStringLiteral("プロッター定義ファイルがＨＰ－ＧＬと違います\n出力を中止します。"), MessageCaption,
               MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  const bool written = WriteFileSafely(path, [&](std::FILE* file) {
    return WritePlotFileTo(form, def, [file](std::string_view block) {
      return std::fwrite(block.data(), 1, block.size(), file) == block.size();
    });
  });
  if (!written) UnwritableBox(path, errno);
  return written;
}

}  // namespace korvo
