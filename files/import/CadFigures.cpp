#include "files/import/CadFigures.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace korvo::cadkit {

namespace {

CadPoint Along(const CadPoint& at, const CadPoint& direction, double distance) {
  return {at.x + direction.x * distance, at.y + direction.y * distance, at.z + direction.z * distance};
}

CadPoint Middle(const CadPoint& a, const CadPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

MLinePiece Line(const CadPoint& a, const CadPoint& b, int element) {
  MLinePiece p;
  p.a = a;
  p.b = b;
  p.element = element;
  return p;
}

struct Decomposer {
  const MLine& mline;
  const MLineStyle& style;
  std::vector<std::vector<CadPoint>> miters;  // per vertex, per element; closed: the first again at the end
  int bottom = 0, top = 0;                    // the elements of the least and greatest offset
  std::vector<int> ordered;                   // element indices by offset
  std::vector<MLinePiece> out;

  bool Has(int flag) const { return (style.flags & flag) != 0; }

  // The square cap or displayed miter: from each outer element to the middle.
  void Miter(const std::vector<CadPoint>& m) {
    const CadPoint zero = Middle(m[std::size_t(bottom)], m[std::size_t(top)]);
    out.push_back(Line(m[std::size_t(top)], zero, top));
    out.push_back(Line(m[std::size_t(bottom)], zero, bottom));
  }

  // Half a turn from element `from` to element `to` about their middle, on
  // the side away from the line; two quarter turns when their colours differ.
  void RoundCap(const std::vector<CadPoint>& m, int from, int to) {
    const CadPoint& a = m[std::size_t(from)];
    const CadPoint& b = m[std::size_t(to)];
    const CadPoint centre = Middle(a, b);
    const double radius = std::hypot(b.x - a.x, b.y - a.y) / 2;
    const double angle = std::atan2(a.y - centre.y, a.x - centre.x) * 180 / M_PI;
    const MLineElement& first = style.elements[std::size_t(from)];
    const MLineElement& second = style.elements[std::size_t(to)];
    const bool one = first.colorIndex == second.colorIndex;
    // Counter-clockwise in the multi-line's own plane: clockwise seen from above when it is seen from below.
    const double turn = mline.fromBelow ? -1 : 1;
    auto arc = [&](double from, double sweep, int element) {
      MLinePiece p;
      p.arc = true;
      p.a = centre;
      p.radius = radius;
      p.start = turn > 0 ? from : from - sweep;
      p.end = turn > 0 ? from + sweep : from;
      p.element = element;
      out.push_back(p);
    };
    if (one) {
      arc(angle, 180, from);
    } else {
      arc(angle, 90, from);
      arc(angle + 90 * turn, 90, to);
    }
  }

  void Cap(const std::vector<CadPoint>& m, bool start) {
    if (Has(start ? 16 : 256)) Miter(m);
    if (Has(start ? 64 : 1024)) RoundCap(m, start ? top : bottom, start ? bottom : top);
    if (Has(start ? 32 : 512) && ordered.size() > 3) {
      const int outer = ordered[ordered.size() - 2], inner = ordered[1];
      RoundCap(m, start ? outer : inner, start ? inner : outer);
    }
    // A filled multi-line's fill closes its end where no cap does.
    if (Has(1) && !Has(start ? 16 | 64 : 256 | 1024))
      out.push_back(Line(m[std::size_t(bottom)], m[std::size_t(top)], MLinePiece::kFillPen));
  }

  void Run() {
    const std::size_t count = style.elements.size();
    for (std::size_t i = 0; i < count; ++i) ordered.push_back(int(i));
    std::stable_sort(ordered.begin(), ordered.end(), [&](int a, int b) {
      return style.elements[std::size_t(a)].offset < style.elements[std::size_t(b)].offset;
    });
    bottom = ordered.front();
    top = ordered.back();
    for (const MLineVertex& v : mline.vertices) {
      std::vector<CadPoint> m;
      for (std::size_t i = 0; i < count; ++i) m.push_back(Along(v.at, v.miter, v.params[i]));
      miters.push_back(std::move(m));
    }
    if (mline.closed) miters.push_back(miters.front());
    if (!mline.closed) Cap(miters.front(), true);
    for (std::size_t k = 1; k < miters.size(); ++k)
      for (std::size_t i = 0; i < count; ++i) out.push_back(Line(miters[k - 1][i], miters[k][i], int(i)));
    if (Has(2)) {
      // At the inner vertices; a closed one's first vertex is inner too.
      for (std::size_t k = mline.closed ? 0 : 1; k + 1 < miters.size(); ++k) Miter(miters[k]);
    }
    if (!mline.closed) Cap(miters.back(), false);
  }
};

}  // namespace

void MakeFigures(const CadDocument& doc) {
  if (!doc.figuresMade) return;  // a document moved from holds nothing to make
  std::call_once(*doc.figuresMade, [&] {
    // The file's record is let go once its figures are made.
    for (const std::shared_ptr<CadComposite>& composite : doc.composites) {
      if (composite->mline)
        AppendMLine(*composite->mline, composite->style.get(), composite->common, composite->figures);
      else if (composite->mleader)
        AppendMLeader(*composite->mleader, composite->common, composite->figures);
      composite->mline = nullptr, composite->style = nullptr, composite->mleader = nullptr;
      composite->common = CadEntity{};
    }
  });
}

void ClipHatch(const CadHatch& hatch, WorkMeter& meter) {
  if (hatch.clipped) return;
  hatch.clipped = true;
  hatch.clip = ClipHatchPattern(hatch.fill, hatch.pieces, meter);
}

std::vector<MLinePiece> MLinePieces(const MLine& mline, const MLineStyle* style) {
  if (mline.vertices.size() < 2) return {};
  const std::size_t count = mline.vertices.front().params.size();
  const bool even = std::all_of(mline.vertices.begin(), mline.vertices.end(),
                                [&](const MLineVertex& v) { return v.params.size() == count; });
  if (count == 0 || !even) return {};
  if (style && style->elements.size() == count) {
    Decomposer d{mline, *style, {}, 0, 0, {}, {}};
    d.Run();
    return std::move(d.out);
  }
  // The parameters alone: each element a line in the multi-line's pen.
  std::vector<MLinePiece> out;
  const std::size_t n = mline.vertices.size(), segments = mline.closed ? n : n - 1;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t k = 0; k < segments; ++k) {
      const MLineVertex& a = mline.vertices[k];
      const MLineVertex& b = mline.vertices[(k + 1) % n];
      out.push_back(Line(Along(a.at, a.miter, a.params[i]), Along(b.at, b.miter, b.params[i]), MLinePiece::kOwnPen));
    }
  }
  return out;
}

void AppendMLine(const MLine& mline, const MLineStyle* style, const CadEntity& common, CadEntityList& out) {
  const std::vector<MLinePiece> pieces = MLinePieces(mline, style);
  out.reserve(out.size() + pieces.size());
  for (const MLinePiece& piece : pieces) {
    CadEntity e = common;
    if (piece.element >= 0) {
      const MLineElement& element = style->elements[std::size_t(piece.element)];
      if (element.colorIndex != kByBlock) {
        e.colorIndex = element.colorIndex;
        e.trueColor = element.trueColor;
      }
      if (UpperName(element.lineType) != "BYBLOCK") e.lineType = CadName(element.lineType);
    } else if (piece.element == MLinePiece::kFillPen) {
      if (style->fillColor != kByBlock) e.colorIndex = style->fillColor, e.trueColor = -1;
    }
    if (piece.arc) {
      e.kind = CadClass::Arc;
      e.points[0] = piece.a;
      e.radius = piece.radius;
      e.startAngle = piece.start;
      e.endAngle = piece.end;
    } else {
      e.kind = CadClass::Line;
      e.points[0] = piece.a;
      e.points[1] = piece.b;
    }
    out.push_back(std::move(e));
  }
}

void AppendMLeader(const MLeaderContent& content, const CadEntity& common, CadEntityList& out) {
  out.reserve(out.size() + content.leaders.size() + 2);
  for (const std::vector<CadPoint>& line : content.leaders) out.push_back(MakeLeader(common, line, content.arrowSize));
  if (content.hasBlock && !content.block.empty()) {
    CadEntity e = common;
    e.kind = CadClass::Insert;
    e.points[0] = content.blockAt;
    e.rotation = content.blockRotation * 180 / M_PI;
    SetRawColor(content.blockColor, e);
    CadDetail& ref = e.Detail();
    ref.block = content.block;
    ref.xScale = content.blockScale.x;
    ref.yScale = content.blockScale.y;
    ref.zScale = content.blockScale.z;
    ref.tagValues = content.tagValues;
    out.push_back(std::move(e));
  }
  if (!content.hasText || content.text.empty()) return;
  CadEntity t = common;
  t.kind = CadClass::Text;
  t.points[0] = content.textAt;
  t.height = content.textHeight;
  t.rotation = content.textRotation * 180 / M_PI;
  t.text = content.text;
  SetMultiLine(t, content.attachment, content.lineSpacing);
  SetTextDots(t, content.textDots);
  out.push_back(std::move(t));
}

std::array<CadPoint, 3> ArrowHead(const CadPoint& tip, const CadPoint& from, double size) {
  const double dx = from.x - tip.x, dy = from.y - tip.y, length = std::hypot(dx, dy);
  if (!(length > 0) || !(size > 0)) return {tip, tip, tip};
  const double ux = dx / length * size, uy = dy / length * size;
  const CadPoint base{tip.x + ux, tip.y + uy, tip.z};
  return {tip, CadPoint{base.x - uy / 6, base.y + ux / 6, tip.z}, CadPoint{base.x + uy / 6, base.y - ux / 6, tip.z}};
}

}  // namespace korvo::cadkit
