/*
 * Spells DXF group codes and values into an in-memory text as lines ending in CR LF. It also holds
 * the helpers both forms share: the finiteness check, text values with carets escaped, table-name
 * cleaning, and case-blind unique names. The rest choose the pages, layer names, dimension layout
 * and sheet filter of an export. DxfLayerNames runs each page name through DxfTableName and then
 * DxfUniqueNames.
 */
#include "files/dxf/DxfPairs.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/model/ElementStore.h"
#include "core/view/DimensionPainters.h"
#include "core/view/GeometrySink.h"
#include "core/view/Pens.h"
#include "core/view/SheetWalk.h"
#include "files/dxf/DxfWriter.h"
#include "platform/CaretNotation.h"
#include "platform/Sjis.h"
#include "platform/SjisLead.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvo {

void DxfPairs::Line(std::string_view text) {
  out_.append(text);
  out_.append("\r\n");
}

void DxfPairs::Pair(std::string_view code, std::string_view value) {
  Line(code);
  Line(value);
}

void DxfPairs::Real(std::string_view code, double v) {
  Line(code);
  char buf[48];
  // Below 1e15 a value gets twelve fixed decimals, e.g. 2.5 gives "2.500000000000"; from 1e15 on
  // it is scientific, so 1e20 gives "1.000000000000e+20", which the next lines turn into
  // "1.000000000000E+20".
  const bool fixed = std::fabs(v) < 1e15;
  const auto r = std::to_chars(buf, buf + sizeof buf, v,
                               fixed ? std::chars_format::fixed : std::chars_format::scientific, 12);
  // Where to_chars reports an error, the value line is written empty.
  std::size_t n = r.ec == std::errc() ? std::size_t(r.ptr - buf) : 0;
  if (!fixed) std::replace(buf, buf + n, 'e', 'E');
  Line(std::string_view(buf, n));
}

void DxfPairs::Int(std::string_view code, int v) {
  Line(code);
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  Line(std::string_view(buf, std::size_t(r.ptr - buf)));
}

void DxfPairs::Point(int code, double x, double y) {
  const double values[3] = {x, y, 0};
  for (int k = 0; k < 3; ++k) {
    char buf[8];
    // "%3d" right-aligns each code in three columns, so code 10 gives " 10", " 20" and " 30"; z is
    // written through Real as twelve zero decimals.
    std::snprintf(buf, sizeof buf, "%3d", code + 10 * k);
    Real(buf, values[k]);
  }
}

void DxfPairs::Handle(std::string_view code, unsigned handle) {
  Line(code);
  char buf[16];
  // Base 16 comes out in lower case and is raised after, e.g. 255 gives "ff" and then "FF".
  auto r = std::to_chars(buf, buf + sizeof buf, handle, 16);
  std::transform(buf, r.ptr, buf, [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); });
  Line(std::string_view(buf, std::size_t(r.ptr - buf)));
}

bool DxfFinite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

namespace {

// A double-byte pair that the code page leaves unassigned is no character to
// a reader that decodes the code page: its second byte 0x5E reads as a caret,
// which with the next character spells a control character ("^@" a NUL). Such
// a pair is written as the sign for a character the code page lacks.
std::string NoBareCarets(std::string_view text) {
  // The replacement is converted once and kept for every later call.
  static const std::string missing = U8ToSjis("・");
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A lead byte in the last position has no second byte and is copied alone.
    const bool pair = IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    if (pair && text[i + 1] == '^') {
      const std::string_view bytes = text.substr(i, 2);
      // A pair counts as assigned when decoding and re-encoding gives back the same two bytes;
      // otherwise the missing-character sign takes its place.
      out += ToSjis(FromSjis(bytes)) == bytes ? std::string(bytes) : missing;
      i += 2;
      continue;
    }
    const std::size_t step = pair ? 2 : 1;
    out.append(text.substr(i, step));
    i += step;
  }
  return out;
}

}  // namespace

std::string DxfTextValue(std::string_view text) { return EncodeCarets(NoBareCarets(text)); }

std::string DxfTableName(std::string_view name) {
  constexpr std::string_view kRefused = "<>/\\\":;?*|=,`";
  std::string out;
  bool blank = true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0u;
    // A pair is kept whole only when its second byte lies from 0x40 to 0xFC and is not 0x7F; a
    // lead byte with any other follower falls to the next branch and becomes '_'.
    if (IsSjisLeadByte(c) && next >= 0x40 && next <= 0xFC && next != 0x7F) {
      // blank stays true only while every character is an ASCII space or the full-width blank 0x81
      // 0x40, so "  " yields an empty name.
      blank = blank && c == 0x81 && next == 0x40;  // the full-width blank
      out.append(name.substr(i++, 2));
    } else if (c < 0x20 || c == 0x7F || IsSjisLeadByte(c) || kRefused.find(char(c)) != kRefused.npos) {
      out += '_';
    } else {
      blank = blank && c == ' ';
      out += char(c);
    }
  }
  return blank ? std::string() : out;
}

std::string DxfUniqueNames::Take(const std::string& name) {
  std::string unique = name;
  for (int n = 2;; ++n) {
    // Names are compared decoded and lower-cased, so "Layer" after "LAYER" becomes "Layer_2".
    // Every retry is built from the original name, so the next tries are "Layer_2" and then
    // "Layer_3".
    const std::string key = FromSjis(unique).toLower().toStdString();
    if (taken_.insert(key).second) return unique;
    unique = name + '_' + std::to_string(n);
  }
}

std::vector<int> DxfExportedPages(const TChildForm* form, const DxfOptions& options) {
  bool all = false;
  if (options.AllPages)
    for (int p = 1; p < kPageCount && !all; ++p) all = form->PageUsed[p] != 0;
  // Clamping keeps an out-of-range current page index within the page table.
  const int current = std::clamp(int(form->CurrentPage), 0, kPageCount - 1);
  std::vector<int> pages;
  for (int p = 0; p < kPageCount; ++p)
    if (all ? form->PageUsed[p] != 0 : p == current) pages.push_back(p);
  return pages;
}

std::vector<std::string> DxfLayerNames(const TChildForm* form, const std::vector<int>& pages, bool pageNames) {
  std::vector<std::string> names;
  DxfUniqueNames taken;
  for (const int page : pages) {
    std::string name = pageNames ? DxfTableName(GetPoolText(form, form->Pages[page].NameIndex)) : std::string();
    // A name that is not asked for, or comes out blank, falls back to the page number, e.g. page 0
    // gives "0".
    if (name.empty()) name = std::to_string(page);
    names.push_back(taken.Take(name));
  }
  return names;
}

DimLayout DxfPageDimLayout(const TChildForm* form, double dimScale) {
  // The export layout's sizes are replaced by the seven page-scale sizes; OverLen and ArcRunOut
  // both take the fourth.
  DimLayout layout = ExportDimLayout(form, dimScale);
  double sizes[7];
  ScaleDimSizes(sizes, dimScale);
  layout.ArrowLength = sizes[0];
  layout.ArrowHalfWidth = sizes[1];
  layout.OutLen = sizes[2];
  layout.OverLen = layout.ArcRunOut = sizes[3];
  layout.Gap = sizes[4];
  layout.TextShift = sizes[5];
  layout.Pitch = sizes[6];
  return layout;
}

SheetFilter DxfSheetFilter(const DxfOptions& options) {
  // Only the three families follow the options; every other setting stays as kDxfSheet has it.
  SheetFilter filter = kDxfSheet;
  filter.Figures = options.Draw;
  filter.Dimensions = options.Dim;
  filter.Annotations = options.Text;
  return filter;
}

}  // namespace korvo
