/*
 * Builds the texts of the Calc page's reports. Numbers are written with std::to_chars, so the
 * output never depends on the locale, and they feed the one-line label helpers. ElementReport
 * picks the fields to show by the element's kind, reading them from its header and its record
 * slots. Symbol names are read from the page's text pool as Shift-JIS, compared with ASCII letters
 * folded when placements are counted, and converted to UTF-8 only for display. ShowReport hands a
 * finished text to the shell's information panel; the other functions only read the page and build
 * strings.
 */
#include "commands/calc/CalcReports.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/ShellLink.h"
#include "core/geometry/Geometry.h"
#include "core/model/ElementStore.h"
#include "platform/Sjis.h"

#include <charconv>
#include <cmath>

namespace korvo {

namespace {

// std::to_chars in fixed form writes no locale-dependent separators. With five decimals, 400 bytes
// hold even the widest double: 309 integer digits plus sign, point and decimals.
std::string Fixed(double value, int decimals) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

// Takes radians and shows degrees in the calc number format, so pi/2 gives "90°" once the trailing
// zeros are stripped.
std::string Deg(double radians) { return FormatCalcNumber(RadianToDeg(radians)) + "°"; }

// Every report line but the last is built here. Each kind's final field is appended without CR LF,
// because ElementReport adds "\r\nページ" after it.
std::string Line(std::string_view label, const std::string& value) {
  return std::string(label) + " : " + value + "\r\n";
}

std::string PenText(const ElementHeader& h) { return IntToText(h.Pen() + 1); }

// Folds only a-z, byte by byte, so no locale or multibyte rule is involved.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Live symbols of the current page, when it is shown, with the same name.
int CountPlacements(const TChildForm* window, std::string_view name) {
  const int page = window->CurrentPage;
  // A hidden current page reports zero placements without scanning its elements.
  if (!window->PageShown[page]) return 0;
  int count = 0;
  for (std::int32_t i = 0; i < window->ElementCount; ++i) {
    const ElementHeader& h = window->ElementHeaders[i];
    if (h.Kind() != ekSymbol || h.Page() != page || (window->ElementStates[i] & esDeleted)) continue;
    // The live symbol being reported matches its own name, so it is part of the count.
    if (SameSymbolName(GetPoolText(window, window->ElementRecords[i].Int(kSymbolNameSlot)), name)) ++count;
  }
  return count;
}

}  // namespace

std::string FormatCalcNumber(double value) {
  std::string text = Fixed(value, 5);
  StripTrailingZeros(text);
  return text;
}

std::string FormatFixed5(double value) { return Fixed(value, 5); }

std::string FormatGrouped5(double value) {
  std::string text = Fixed(value, 5);
  // The sign is skipped so that no comma lands right after the minus.
  const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  std::size_t point = text.find('.');
  if (point == std::string::npos) point = text.size();
  // Inserts leftwards from the point, three digits at a time, so later insert positions do not
  // shift. "4000000.00000" gets commas at 4 and then 1. "-1234.50000" (sign 1, point 5) gets one
  // only at 2, giving "-1,234.50000".
  for (std::size_t k = point; k > sign + 3; k -= 3) text.insert(k - 3, 1, ',');
  return text;
}

std::string LinetypeLabel(int linetype) {
  switch (linetype) {
    case 1: return "破線";
    case 2: return "点線";
    case 3: return "一点鎖線";
    case 4: return "二点鎖線";
    case 5: return "太線";
    case 6: return "作図線";
    default: return "実線";
  }
}

std::string IntToText(std::int64_t value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

bool SameSymbolName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    // The lead byte and the next byte are compared exactly, because a Shift-JIS trail byte can
    // fall in the a-z range and must not be folded. A lead byte in the last position falls through
    // to the single-byte comparison.
    if (IsSjisLeadByte(static_cast<unsigned char>(a[k])) && k + 1 < a.size()) {
      if (a[k] != b[k] || a[k + 1] != b[k + 1]) return false;
      ++k;
      continue;
    }
    if (FoldAscii(a[k]) != FoldAscii(b[k])) return false;
  }
  return true;
}

std::string ElementReport(const TChildForm* window, std::int32_t index) {
  const ElementHeader& h = window->ElementHeaders[index];
  const ElementData& d = window->ElementRecords[index];
  // Records are read by slot: doubles for most kinds, floats for notes, and pool indexes for names
  // and text.
  const std::string id = Line("ID", IntToText(index));
  const std::string type = LinetypeLabel(h.LineType());
  std::string r;
  switch (h.Kind()) {
    case ekPoint:
      r = "要素 : 点\r\n" + id + Line("X", FormatCalcNumber(d.Double(0))) + Line("Y", FormatCalcNumber(d.Double(1))) +
          "ペン番号 : " + PenText(h);
      break;
    case ekLine: {
      const double x1 = d.Double(0), y1 = d.Double(1), x2 = d.Double(2), y2 = d.Double(3);
      r = "要素 : 直線\r\n" + id + Line("X1", FormatCalcNumber(x1)) + Line("Y1", FormatCalcNumber(y1)) +
          Line("X2", FormatCalcNumber(x2)) + Line("Y2", FormatCalcNumber(y2)) +
          Line("角度", Deg(PseudoAngleToRadian(DirectionToPseudoAngle(x1, y1, x2, y2)))) +
          Line("長さ", FormatCalcNumber(PointDistance(x1, y1, x2, y2))) + Line("ペン番号", PenText(h)) +
          "線種 : " + type;
      break;
    }
    case ekCircle:
      r = "要素 : 円\r\n" + id + Line("中心X", FormatCalcNumber(d.Double(0))) +
          Line("中心Y", FormatCalcNumber(d.Double(1))) + Line("半径", FormatCalcNumber(d.Double(2))) +
          Line("直径", FormatCalcNumber(2 * d.Double(2))) + Line("ペン番号", PenText(h)) + "線種 : " + type;
      break;
    case ekArc: {
      // Start and end angles are radians in slots 3 and 4. The arc length is the sweep in degrees
      // times radius times pi/180: a sweep of pi/2 on radius 10 gives 15.70796.
      const double radius = d.Double(2), start = d.Double(3), end = d.Double(4);
      r = "要素 : 円弧\r\n" + id + Line("中心X", FormatCalcNumber(d.Double(0))) +
          Line("中心Y", FormatCalcNumber(d.Double(1))) + Line("半径", FormatCalcNumber(radius)) +
          Line("直径", FormatCalcNumber(2 * radius)) + Line("開始角度", Deg(start)) + Line("終了角度", Deg(end)) +
          Line("弧長", FormatCalcNumber(RadianToDeg(std::fabs(end - start)) * radius * kPi / 180.0)) +
          Line("ペン番号", PenText(h)) + "線種 : " + type;
      break;
    }
    case ekSymbol: {
      const std::string& name = GetPoolText(window, d.Int(kSymbolNameSlot));
      r = "要素 : シンボル\r\n" + id + Line("名前", SjisToU8(name)) + Line("配置X", FormatCalcNumber(d.Double(0))) +
          Line("配置Y", FormatCalcNumber(d.Double(1))) + Line("倍率", FormatCalcNumber(d.Double(3))) +
          Line("配置角度", Deg(d.Double(2)));
      // Placements are counted only for a symbol on the current page, because CountPlacements
      // scans that page alone.
      if (h.Page() == window->CurrentPage)
        r += "配置数 : " + IntToText(CountPlacements(window, name));
      else
        r += "他ページ要素\r\n";
      break;
    }
    case ekEllipse:
      r = "要素 : 楕円\r\n" + id + Line("中心X", FormatCalcNumber(d.Double(0))) +
          Line("中心Y", FormatCalcNumber(d.Double(1))) + Line("配置角度", Deg(d.Double(2))) +
          Line("長径", FormatCalcNumber(2 * d.Double(3))) + Line("短径", FormatCalcNumber(2 * d.Double(4))) +
          Line("開始角度", Deg(d.Double(5))) + Line("終了角度", Deg(d.Double(6))) + Line("ペン番号", PenText(h)) +
          "線種: " + type;
      break;
    case ekNote:
      // Notes keep their values as floats, not doubles, and their text's pool index in int slot 4.
      r = "要素 : 注記\r\n" + id + Line("配置X", FormatCalcNumber(d.Float(0))) +
          Line("配置Y", FormatCalcNumber(d.Float(1))) + Line("配置角度", Deg(d.Float(2))) +
          Line("文字サイズ", FormatCalcNumber(d.Float(3))) + (h.Slant() ? "スラント : On" : "スラント : Off") +
          "\r\n文字 : " + SjisToU8(GetPoolText(window, d.Int(4))) + "\r\n" + "ペン番号 : " + PenText(h);
      break;
    default: return std::string();
  }
  // Closes the last field's line and adds the page number, so every non-empty report ends in CR
  // LF.
  return r + "\r\nページ : " + IntToText(h.Page()) + "\r\n";
}

std::string DistanceReport(double distance) { return Line("距離", FormatFixed5(distance)); }

std::string DistanceReport(double distance, double centreDistance) {
  return DistanceReport(distance) + Line("中心間距離", FormatFixed5(centreDistance));
}

std::string CrossingAngleReport(double degrees) { return "交差角度 : " + FormatFixed5(degrees) + "ﾟ\r\n"; }

std::string PerimeterReport(double length) { return "周長 : " + FormatGrouped5(length) + "mm\r\n"; }

std::string AreaReport(double area) { return "面積 : " + FormatGrouped5(area) + "mm2\r\n"; }

std::string CentroidReport(double x, double y) {
  return Line("重心X", FormatFixed5(x)) + Line("重心Y", FormatFixed5(y));
}

// fromStdString reads the bytes as UTF-8, the encoding the reports are built in.
void ShowReport(const std::string& report) { Shell().InsertInfoReport(QString::fromStdString(report)); }

}  // namespace korvo
