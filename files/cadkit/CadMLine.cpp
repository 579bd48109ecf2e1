#include "files/cadkit/CadMLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvo::cadkit {

namespace {

std::string_view Trim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
  return v;
}

double Real(std::string_view value) {
  value = Trim(value);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
  return r.ec == std::errc() && std::isfinite(v) ? v : 0;
}

int Int(std::string_view value) { return int(std::clamp(Real(value), -2147483647.0, 2147483647.0)); }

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

MLineStyle ParseDxfMLineStyle(const std::vector<DxfPair>& pairs) {
  MLineStyle style;
  bool elements = false;  // after the count 71: each element's offset, colour and line type
  for (const DxfPair& p : pairs) {
    if (p.code == 5) style.handle = UpperName(std::string(Trim(p.value)));
    else if (p.code == 2) style.name = std::string(Trim(p.value));
    else if (p.code == 70) style.flags = Int(p.value);
    else if (p.code == 71) elements = true;
    else if (p.code == 49 && elements) style.elements.push_back({Real(p.value), 0, -1, "BYLAYER"});
    else if (p.code == 62 && !elements) style.fillColor = Int(p.value);
    else if (p.code == 62 && !style.elements.empty()) style.elements.back().colorIndex = Int(p.value);
    else if (p.code == 6 && !style.elements.empty()) style.elements.back().lineType = std::string(Trim(p.value));
  }
  return style;
}

MLine ParseDxfMLine(const std::vector<DxfPair>& pairs) {
  MLine mline;
  bool params = false;  // the last count 74 opened an element whose first parameter is still to come
  for (const DxfPair& p : pairs) {
    MLineVertex* v = mline.vertices.empty() ? nullptr : &mline.vertices.back();
    switch (p.code) {
      case 2: mline.styleName = std::string(Trim(p.value)); break;
      case 340: mline.styleHandle = UpperName(std::string(Trim(p.value))); break;
      case 71: mline.closed = (Int(p.value) & 2) != 0; break;
      case 230: mline.fromBelow = FlippedExtrusion(Real(p.value)); break;
      case 11:
        // A vertex begins its own parameter lists: a 41 after it waits for its 74.
        mline.vertices.emplace_back().at.x = Real(p.value);
        params = false;
        break;
      case 21: if (v) v->at.y = Real(p.value); break;
      case 31: if (v) v->at.z = Real(p.value); break;
      case 13: if (v) v->miter.x = Real(p.value); break;
      case 23: if (v) v->miter.y = Real(p.value); break;
      case 33: if (v) v->miter.z = Real(p.value); break;
      case 74:
        if (v) v->params.push_back(0);
        params = v != nullptr;
        break;
      case 41:
        if (params && v && !v->params.empty()) v->params.back() = Real(p.value);
        params = false;
        break;
      default: break;
    }
  }
  return mline;
}

void MLineStyles::Add(MLineStyle style) {
  const std::string key = style.handle.empty() ? "#" + UpperName(style.name) : style.handle;
  handleOfName_.emplace(UpperName(style.name), key);
  byHandle_[key] = std::move(style);
}

const MLineStyle* MLineStyles::Find(const MLine& mline) const {
  auto it = byHandle_.find(mline.styleHandle);
  if (it != byHandle_.end()) return &it->second;
  const auto name = handleOfName_.find(UpperName(mline.styleName));
  if (name == handleOfName_.end()) return nullptr;
  it = byHandle_.find(name->second);
  return it == byHandle_.end() ? nullptr : &it->second;
}

void AppendMLine(const MLine& mline, const MLineStyle* style, const CadEntity& common, std::vector<CadEntity>& out) {
  for (const MLinePiece& piece : MLinePieces(mline, style)) {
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

}  // namespace korvo::cadkit
