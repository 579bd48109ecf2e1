#include "output/pdf/PdfExport.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/model/ElementStore.h"
#include "core/model/TitleFrame.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "core/view/TitleFrameLayout.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"
#include "platform/SjisLead.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace korvo {

namespace {

constexpr double kRadianToDegree = 180 / std::numbers::pi;
// libharu writes numbers clamped to +-32767: a stroke reaching beyond is cut
// there first, so that its direction stays.
constexpr double kCoordinateLimit = 32000;

// Points to a hundredth: finer than any printer, and short numbers keep the
// page's content, and the time to compress it, small.
HPDF_REAL Pt(double v) { return HPDF_REAL(std::round(v * 100) / 100); }

struct DashPattern {
  HPDF_UINT16 lengths[6];
  HPDF_UINT count;
};
// By line type: dashed, dotted, chain and double chain; every other type is solid.
constexpr DashPattern kDashes[5] = {
    {{}, 0}, {{7, 3}, 2}, {{4, 4}, 2}, {{8, 5, 2, 5}, 4}, {{8, 5, 2, 5, 2, 5}, 6}};

// The first error libharu reports; every call after it is moot.
void OnHpdfError(HPDF_STATUS error, HPDF_STATUS, void* data) {
  auto* first = static_cast<unsigned long*>(data);
  if (*first == 0) *first = error;
}

// Millimetres of paper per PDF unit: A0-A2 are reduced onto A3 by their long
// side, A3 and A4 come out at full size.
double PdfScaleOf(int paper) {
  constexpr double kLongSide[5] = {1189, 841, 594, 420, 420};
  return 25.4 / 72 * kLongSide[std::clamp(paper, 0, 4)] / 420;
}

// Liang-Barsky: cuts the segment to the square of +-limit; false when
// nothing of it is left.
bool ClipToLimit(double& x1, double& y1, double& x2, double& y2, double limit) {
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 + limit, limit - x1, y1 + limit, limit - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = ax, y1 = ay;
  return true;
}

class PdfSink final : public GeometrySink {
 public:
  PdfSink(HPDF_Page page, HPDF_Font font, const PageRecord& current, double pdfScale, double width,
          double height)
      : page_(page), font_(font), p_(current), k_(current.DrawScale / pdfScale), pdfScale_(pdfScale),
        width_(width), height_(height) {}

  void Pen(int linetype, int widthFlag) override {
    linetype_ = linetype;
    lineWidth_ = widthFlag != 0 ? 2 : 1;
  }
  bool Segment(double x1, double y1, double x2, double y2) override {
    double ax, ay, bx, by;
    Map(x1, y1, ax, ay);
    Map(x2, y2, bx, by);
    StrokeLine(ax, ay, bx, by);
    return Inside(x1, y1) || Inside(x2, y2);
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    StrokeArc(cx, cy, r, start * kRadianToDegree, end * kRadianToDegree);
    return Inside(cx, cy);
  }
  bool Circle(double cx, double cy, double r) override {
    StrokeArc(cx, cy, r, 0, 360);
    return Inside(cx, cy);
  }
  void Polyline(std::span<const SinkPoint> points) override {
    for (std::size_t i = 1; i < points.size(); ++i)
      Segment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  }
  // The paper outline is the screen's.
  void Rectangle(double, double, double, double) override {}
  bool Text(bool, std::string_view text, double x, double y, double angle, double height) override;
  bool RefMark(double, double) override { return false; }
  bool PointMark(double, double) override { return false; }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double x, double y) override {
    double px, py;
    Map(x, y, px, py);
    return px >= 0 && px <= width_ && py >= 0 && py <= height_;
  }

 private:
  void Map(double x, double y, double& px, double& py) const {
    px = (x - p_.OriginX) * k_;
    py = (y - p_.OriginY) * k_;
  }
  void SetStroke() {
    const int type = linetype_ >= 1 && linetype_ <= 4 ? linetype_ : 0;
    if (type != dashType_) {
      HPDF_Page_SetDash(page_, type ? kDashes[type].lengths : nullptr, kDashes[type].count, 0);
      dashType_ = type;
    }
    if (lineWidth_ != currentWidth_) {
      HPDF_Page_SetLineWidth(page_, HPDF_REAL(lineWidth_));
      currentWidth_ = lineWidth_;
    }
  }
  void StrokeLine(double x1, double y1, double x2, double y2);
  void StrokeArc(double cx, double cy, double r, double startDeg, double endDeg);

  HPDF_Page page_;
  HPDF_Font font_;
  const PageRecord& p_;
  double k_;  // PDF units per drawing unit
  double pdfScale_;
  double width_, height_;
  int linetype_ = 0, lineWidth_ = 1;
  int dashType_ = 0, currentWidth_ = -1;
};

void PdfSink::StrokeLine(double x1, double y1, double x2, double y2) {
  // Shorter than a tenth of a unit, or no number: nothing to see.
  if (!(std::hypot(x2 - x1, y2 - y1) >= 0.1)) return;
  if (!ClipToLimit(x1, y1, x2, y2, kCoordinateLimit)) return;
  SetStroke();
  HPDF_Page_MoveTo(page_, Pt(x1), Pt(y1));
  HPDF_Page_LineTo(page_, Pt(x2), Pt(y2));
  HPDF_Page_Stroke(page_);
}

void PdfSink::StrokeArc(double cx, double cy, double r, double startDeg, double endDeg) {
  if (!std::isfinite(startDeg) || !std::isfinite(endDeg)) return;
  double px, py;
  Map(cx, cy, px, py);
  const double pr = r * k_;
  // libharu divides by the radius: none gives no numbers.
  if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pr) || std::fabs(pr) < 1e-4) return;
  // libharu counts degrees clockwise from the top and refuses a sweep of 0
  // or of a turn and more: the counter-clockwise arc from start to end runs
  // from 90 - end to 90 - start, and a whole turn is drawn in two halves.
  double sweep = endDeg - startDeg;
  if (sweep < 0) {
    sweep = std::fmod(sweep, 360.0);
    if (sweep < 0) sweep += 360;
  }
  const float a1 = float(90 - std::fmod(endDeg, 360.0));
  const float a2 = float(a1 + sweep);
  if (!(a2 > a1)) return;
  const bool whole = a2 - a1 >= 360;
  if (std::fabs(px) + std::fabs(pr) > kCoordinateLimit || std::fabs(py) + std::fabs(pr) > kCoordinateLimit) {
    // Beyond what libharu writes: chords fine enough to stay within a tenth
    // of a unit of the arc, each cut like a line.
    const double from = whole ? 0 : (90 - a2) / kRadianToDegree;
    const double span = whole ? 2 * std::numbers::pi : double(a2 - a1) / kRadianToDegree;
    const double step = std::max(std::sqrt(0.8 / std::fabs(pr)), span / 100000);
    const int n = std::max(1, int(std::ceil(span / step)));
    double ax = px + pr * std::cos(from), ay = py + pr * std::sin(from);
    for (int i = 1; i <= n; ++i) {
      const double t = from + span * i / n;
      const double bx = px + pr * std::cos(t), by = py + pr * std::sin(t);
      StrokeLine(ax, ay, bx, by);
      ax = bx, ay = by;
    }
    return;
  }
  SetStroke();
  if (whole) {
    HPDF_Page_Arc(page_, Pt(px), Pt(py), HPDF_REAL(pr), 0, 180);
    HPDF_Page_Arc(page_, Pt(px), Pt(py), HPDF_REAL(pr), 180, 360);
  } else {
    HPDF_Page_Arc(page_, Pt(px), Pt(py), HPDF_REAL(pr), a1, a2);
  }
  HPDF_Page_Stroke(page_);
}

bool PdfSink::Text(bool, std::string_view text, double x, double y, double angle, double height) {
  const double size = height * p_.DimScale * k_;
  // Below a thousandth of a unit a size would reach libharu as zero.
  if (!(size >= 0.001) || !std::isfinite(size) || !std::isfinite(angle)) return false;
  std::string wide = ToFullWidth(std::string(text));
  // A lead byte without its second byte is no character.
  std::size_t whole = 0;
  for (std::size_t i = 0; i < wide.size();) {
    const std::size_t n = IsSjisLeadByte(static_cast<unsigned char>(wide[i])) ? 2 : 1;
    if (i + n > wide.size()) break;
    whole = i += n;
  }
  wide.resize(whole);
  const bool inside = Inside(x, y);
  double px, py;
  Map(x, y, px, py);
  if (wide.empty() || !std::isfinite(px) || !std::isfinite(py)) return inside;
  // libharu's font size ends at 600: a larger text keeps its size through the
  // text matrix.
  const double fontSize = std::min(size, double(HPDF_MAX_FONTSIZE));
  const double m = size / fontSize;
  const double c = std::cos(angle) * m, s = std::sin(angle) * m;
  HPDF_Page_BeginText(page_);
  HPDF_Page_SetFontAndSize(page_, font_, HPDF_REAL(fontSize));
  HPDF_Page_SetTextMatrix(page_, HPDF_REAL(c), HPDF_REAL(s), HPDF_REAL(-s), HPDF_REAL(c),
                          Pt(std::clamp(px, -kCoordinateLimit, kCoordinateLimit)),
                          Pt(std::clamp(py, -kCoordinateLimit, kCoordinateLimit)));
  HPDF_Page_ShowText(page_, wide.c_str());
  HPDF_Page_EndText(page_);
  return inside;
}

void DrawPage(PdfSink& sink, TChildForm* form, const DimLayout& layout, int page) {
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    const ElementHeader& h = form->ElementHeaders[i];
    const int kind = h.Kind();
    const bool skip = h.Page() != page || (form->ElementStates[i] & esDeleted) ||
                      ((kind == ekLine || kind == ekCircle || kind == ekArc) && h.LineType() == ltConstruction);
    if (skip) {
      if (kind == ekCurve || kind == ekHatch) i = ChainEnd(form, i);
      continue;
    }
    if (IsFigureKind(kind))
      sink.Pen(h.LineType(), h.Thick() ? 1 : 0);
    else
      sink.Pen(ltSolid, 0);
    EmitElement(sink, kPdfFigures, &layout, form, i);
  }
}

}  // namespace

std::optional<std::string> PdfDocumentBytes(TChildForm* form, unsigned long& error) {
  error = 0;
  std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> doc(HPDF_New(OnHpdfError, &error),
                                                                            &HPDF_Free);
  if (!doc) return std::nullopt;
  HPDF_Doc pdf = doc.get();
  HPDF_UseJPEncodings(pdf);
  HPDF_UseJPFonts(pdf);
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_Font font = HPDF_GetFont(pdf, "MS-Gothic", "90ms-RKSJ-H");

  const PageRecord& current = form->Pages[std::clamp(form->CurrentPage, 0, kPageCount - 1)];
  const int paper = std::min<int>(current.Paper, paA4);
  const HPDF_PageDirection direction =
      current.Orientation == orPortrait ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE;
  HPDF_Page page = HPDF_AddPage(pdf);
  HPDF_Page_SetSize(page, paper == paA4 ? HPDF_PAGE_SIZE_A4 : HPDF_PAGE_SIZE_A3, direction);
  if (error) return std::nullopt;

  PdfSink sink(page, font, current, PdfScaleOf(paper), HPDF_Page_GetWidth(page), HPDF_Page_GetHeight(page));
  const SymbolReadScope symbolFiles;
  if (current.TitleIndex != -1) {
    if (std::shared_ptr<const TitleFrame> frame = CachedTitleFrame(GetPoolText(form, current.TitleIndex)))
      LayoutTitleFrame(sink, current, current.DimScale, frame.get(), tnOwnPen);
  }
  // Every page is laid out with the current page's sizes and mapping.
  const DimLayout layout = ExportDimLayout(form, current.DimScale);
  for (int p = 0; p < kPageCount; ++p)
    if (form->PageUsed[p] && form->PageShown[p]) DrawPage(sink, form, layout, p);

  if (error || HPDF_SaveToStream(pdf) != HPDF_OK || error) return std::nullopt;
  std::string bytes(HPDF_GetStreamSize(pdf), '\0');
  HPDF_UINT32 size = HPDF_UINT32(bytes.size());
  if (HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size) != HPDF_OK &&
      size != bytes.size())
    return std::nullopt;
  bytes.resize(size);
  return bytes;
}

bool ExportPdf(TChildForm* form, const std::string& path) {
  std::optional<std::string> bytes;
  unsigned long error = 0;
  bool written = false;
  {
    const BusyCursor busy;
    bytes = PdfDocumentBytes(form, error);
    written = bytes && WriteFileSafely(path, *bytes);
  }
  if (written) return true;
  QString text = QString("%1 に書き込めません。").arg(QString::fromStdString(path));
  if (error) text += QString("\n(libharu 0x%1)").arg(error, 4, 16, QChar('0'));
  WarningBox(text);
  return false;
}

}  // namespace korvo
