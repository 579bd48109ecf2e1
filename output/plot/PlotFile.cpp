#include "output/plot/PlotFile.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>

namespace korvo {

namespace {

constexpr char ETX = '\x03';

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

PlotWriter::PlotWriter(const PlotterDefinition& def, const PageRecord& page) : def_(def), page_(page) {
  const PaperSizeMm paper = PaperDimensions[std::min<int>(page.Paper, paA4)];
  ClipXMax = paper.Width - 5, ClipYMax = paper.Height - 5;
  if (page.Orientation == orPortrait) std::swap(ClipXMax, ClipYMax);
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
    case pdGpGl: std::snprintf(buf, sizeof buf, "J%i\3\n", pen); break;
    case pdHpGl: std::snprintf(buf, sizeof buf, "SP%i;\n", pen); break;
    default: std::snprintf(buf, sizeof buf, "PC%i\3\n", pen); break;
  }
  out_ += buf;
  currentPen_ = pen;
}

void PlotWriter::SelectLineType(int t, bool arc) {
  // The thick type is drawn as solid; types without a string of their own too.
  if (t == ltThick || t < 0 || t > 4) t = 0;
  int& current = arc ? currentArcType_ : currentLineType_;
  if (t != current) {
    out_ += (arc ? def_.ArcTypes : def_.LineTypes)[t];
    (arc ? currentLineType_ : currentArcType_) = -1;
  }
  current = t;
}

void PlotWriter::MoveTo(double x, double y, bool always) {
  if (!always && x == lastX_ && y == lastY_) return;
  char buf[64];
  switch (def_.Dialect) {
    case pdGpGl: std::snprintf(buf, sizeof buf, "M%ld,%ld", U(x), U(y)); break;
    case pdHpGl: std::snprintf(buf, sizeof buf, "PU%ld,%ld;", U(x), U(y)); break;
    default: std::snprintf(buf, sizeof buf, "MA%.2f,%.2f\3", x, y); break;
  }
  out_ += buf;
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
    case pdGpGl: std::snprintf(buf, sizeof buf, "D%ld,%ld\3\n", U(x2), U(y2)); break;
    case pdHpGl: std::snprintf(buf, sizeof buf, "PD%ld,%ld;\n", U(x2), U(y2)); break;
    default: std::snprintf(buf, sizeof buf, "DA%.2f,%.2f\3\n", x2, y2); break;
  }
  out_ += buf;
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
      std::snprintf(buf, sizeof buf, "W%ld,%ld,%ld,%ld,%ld,%ld\3\n", U(cx), U(cy), U(r), U(r),
                    long(std::trunc(start * 180 / std::numbers::pi / 0.1 + 0.5)),
                    long(std::trunc(end * 180 / std::numbers::pi / 0.1 + 0.5)));
      out_ += buf;
      break;
    case pdHpGl:
      if (sx != lastX_ || sy != lastY_) {
        std::snprintf(buf, sizeof buf, "PU%ld,%ld;PD;", U(sx), U(sy));
        out_ += buf;
      }
      std::snprintf(buf, sizeof buf, "AA%ld,%ld,%.2f;\n", U(cx), U(cy), (end - start) * 180 / std::numbers::pi);
      out_ += buf;
      break;
    default:
      MoveTo(sx, sy);
      std::snprintf(buf, sizeof buf, "AA%.2f,%.2f,%.2f\3\n", cx, cy, (end - start) * 180 / std::numbers::pi);
      out_ += buf;
      break;
  }
  lastX_ = ex, lastY_ = ey;
}

void PlotWriter::Arc(int pen, int linetype, double cx, double cy, double r, double start, double end) {
  if (pen != PassPen || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(r)) return;
  // Within one turn, start first (an arc of the drawing's own is so already
  // but may start above its end). A damaged record's angles may lie many
  // turns out: its start is taken within a turn of zero, so that the split
  // below ends at once.
  ArcIntoOneTurn(start, end);
  if (std::fabs(start) > kTwoPi) {
    const double span = end - start;
    start = std::fmod(start, kTwoPi);
    end = start + span;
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
  if (pen != PassPen || !std::isfinite(r)) return;
  SelectPen(pen);
  if (cx + r < ClipXMin || cx - r > ClipXMax || cy + r < ClipYMin || cy - r > ClipYMax) return;
  if (ClipXMin <= cx - r && cx + r <= ClipXMax && ClipYMin <= cy - r && cy + r <= ClipYMax) {
    SelectLineType(linetype, true);
    char buf[128];
    switch (def_.Dialect) {
      case pdGpGl:
        std::snprintf(buf, sizeof buf, "W%ld,%ld,%ld,%ld,0,3600\3\n", U(cx), U(cy), U(r), U(r));
        break;
      case pdHpGl:
        std::snprintf(buf, sizeof buf, "PU%ld,%ld;PD;AA%ld,%ld,360;PU\n", U(cx + r), U(cy), U(cx), U(cy));
        break;
      default:
        std::snprintf(buf, sizeof buf, "MA%.2f,%.2f\3AA%.2f,%.2f,0\3\n", cx + r, cy, cx, cy);
        break;
    }
    out_ += buf;
    lastX_ = cx + r, lastY_ = cy;
    return;
  }
  ClippedArc(linetype, cx, cy, r, 0, kTwoPi);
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
  // Written wherever its anchor lies: the plotter clips. An anchor beyond
  // the 2^30 units HP-GL takes, or a figure that is no number, is not.
  constexpr double kHpglRange = 1 << 30;
  if (pen != PassPen || def_.Dialect != pdHpGl) return;
  if (!(std::fabs(x / def_.Unit) < kHpglRange && std::fabs(y / def_.Unit) < kHpglRange && std::isfinite(angle)))
    return;
  SelectPen(pen);
  std::string clean;
  // A control byte (an ETX above all) would end the label early.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  char buf[160];
  const double size = height * 0.1 * StrFac;
  std::snprintf(buf, sizeof buf, "PU%ld,%ld;SI%.3f,%.3f;DI%.3f,%.3f;", U(x), U(y), size, size, std::cos(angle),
                std::sin(angle));
  out_ += buf;
  if (slant) {
    std::snprintf(buf, sizeof buf, "SL%.3f;", TextSlantFactor);
    out_ += buf;
  } else {
    out_ += "SL0;";
  }
  out_ += "LB" + clean + "\3;\n";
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

std::string PlotFileBytes(TChildForm* form, const PlotterDefinition& def) {
  const PageRecord& page = form->Pages[std::clamp(form->CurrentPage, 0, kPageCount - 1)];
  PlotWriter w(def, page);
  std::string& out = w.Out();
  out += def.Init;
  out += def.Paper[std::min<int>(page.Paper, paA4)];
  char buf[48];
  std::snprintf(buf, sizeof buf, "ES%.2f;\n", StrSpace);
  out += buf;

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
  out += def.Exit;
  // Plot files end their lines with CR LF.
  std::string crlf;
  crlf.reserve(out.size() + out.size() / 16);
  for (char c : out) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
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
  if (!WriteFileSafely(path, PlotFileBytes(form, def))) {
    WarningBox(QString("%1 に書き込めません。").arg(QString::fromStdString(path)));
    return false;
  }
  return true;
}

}  // namespace korvo
