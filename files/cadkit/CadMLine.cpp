/*
 * Reads the DXF group pairs of MLINESTYLE and MLINE records into MLineStyle and MLine, and keeps a
 * file's styles so that a multi-line can find its own. Both parsers walk the pairs once, in order,
 * so the field a code fills depends on what came before it. For example, a 49 adds an element only
 * after a 71, and a 62 or 6 goes to the last element read. MLineStyles::Add files each style under
 * its handle, or under "#" plus its upper-cased name when it has none. Find tries the multi-line's
 * handle first, then its name.
 */
#include "files/cadkit/CadMLine.h"

#include "platform/Numbers.h"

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

// Blanks and one leading '+' are ignored. Anything unreadable, infinite or NaN reads as 0, so a
// damaged value never stops a record's parse.
double Real(std::string_view value) {
  value = Trim(value);
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  double v = 0;
  const auto r = DecimalFromChars(value.data(), value.data() + value.size(), v);
  return r.ec == std::errc() && std::isfinite(v) ? v : 0;
}

// The value is clamped before the conversion, because converting a double outside int's range is
// undefined. For example, "1e12" gives 2147483647.
int Int(std::string_view value) { return int(std::clamp(Real(value), -2147483647.0, 2147483647.0)); }

}  // namespace

MLineStyle ParseDxfMLineStyle(const std::vector<DxfPair>& pairs) {
  MLineStyle style;
  bool elements = false;  // after the count 71: each element's offset, colour and line type
  for (const DxfPair& p : pairs) {
    // Handles are upper-cased so that they meet the multi-line's code 340, which is upper-cased
    // the same way.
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
    // This is taken afresh for each pair because the emplace_back of a code 11 can move the
    // vertices. Codes 21 to 41 that come before the first 11 find no vertex and are dropped.
    MLineVertex* v = mline.vertices.empty() ? nullptr : &mline.vertices.back();
    switch (p.code) {
      case 2: mline.styleName = std::string(Trim(p.value)); break;
      case 340: mline.styleHandle = UpperName(std::string(Trim(p.value))); break;
      // Only bit 2 of the flags closes the multi-line: 3 is closed, 1 is not.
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
      // Each 74 opens a list with a 0 that the next 41 replaces. Any further 41s of that list, and
      // the 42s, are not kept, so each element keeps its first parameter only.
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
  // A style without a handle is keyed "#NAME", so it can still be found through its name.
  const std::string key = style.handle.empty() ? "#" + UpperName(style.name) : style.handle;
  // emplace keeps the first style of a name. Two handle-less styles "Std" share the key "#STD", so
  // the second one replaces the first in byHandle_.
  handleOfName_.emplace(UpperName(style.name), key);
  byHandle_[key] = std::make_shared<const MLineStyle>(std::move(style));
}

std::shared_ptr<const MLineStyle> MLineStyles::Find(const MLine& mline) const {
  // An empty styleHandle never matches, because no key is empty, and the search falls to the name.
  auto it = byHandle_.find(mline.styleHandle);
  if (it != byHandle_.end()) return it->second;
  const auto name = handleOfName_.find(UpperName(mline.styleName));
  if (name == handleOfName_.end()) return nullptr;
  it = byHandle_.find(name->second);
  return it == byHandle_.end() ? nullptr : it->second;
}

}  // namespace korvo::cadkit
