#include "files/exchange/BmiDouble.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/ShellLink.h"
#include "core/geometry/Geometry.h"
#include "core/model/DimensionValues.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/view/ViewFit.h"
#include "files/exchange/ExchangeCommon.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace korvo {

using namespace exchange;

namespace {

constexpr std::size_t kNumberWidth = 23;

// ---- writing ----

void Put(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

// Set when a value of the element being written is not a finite number: such
// an element, which only a damaged file can give, is left out as a whole.
bool nonFinite = false;

// A real as its field, into the kNumberWidth characters at to: sign, sixteen
// digits with the point after the first, "E", sign, three digits.
void PutBmiDoubleReal(char* to, double value) {
  if (std::isnan(value)) value = 0;
  // The largest value whose 16 digits still read back as a number.
  if (!(std::fabs(value) <= 1.797693134862315e308)) value = std::copysign(1.797693134862315e308, value);
  to[0] = std::signbit(value) ? '-' : '+';
  char digits[40];
  const auto res = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::scientific, 15);
  // d.ddddddddddddddde+xx: the mantissa's seventeen characters, then the exponent.
  constexpr int kMantissa = 17;
  int exponent = 0;
  std::from_chars(digits + kMantissa + 1 + (digits[kMantissa + 1] == '+'), res.ptr, exponent);
  std::memcpy(to + 1, digits, kMantissa);
  char* const tail = to + 1 + kMantissa;
  tail[0] = 'E';
  tail[1] = exponent < 0 ? '-' : '+';
  exponent = std::abs(exponent);
  tail[2] = char('0' + exponent / 100);
  tail[3] = char('0' + exponent / 10 % 10);
  tail[4] = char('0' + exponent % 10);
}

// A key line of values, written where the file's text ends.
void Key(std::string& out, const char* key, std::initializer_list<double> values) {
  out += ' ';
  out += key;
  out += ' ';
  bool first = true;
  for (double v : values) {
    nonFinite = nonFinite || !std::isfinite(v);
    if (!first) out += ',';
    char field[kNumberWidth];
    PutBmiDoubleReal(field, v);
    out.append(field, kNumberWidth);
    first = false;
  }
  out += "\r\n";
}

// The LTYP line of the line types that have a digit; none for the others.
void LinetypeKey(std::string& out, int linetype) {
  if (linetype <= ltDoubleChain) Put(out, std::string(" LTYP ") + LinetypeDigit(linetype));
}

void WriteHeader(std::string& out) {
  for (const char* line :
       {"********** BMI DOUBLE DATA FORMAT **********", "FLST", " GRPN CAD", " USER TRAIN",
        " PNFN CADBMI          DAT", " UNIT +2.540000000000000E+001", " DIME 2", " CORD 2", " VERS  BMI V4.0",
        "MTXT", " TEXT", " DATE 99058", "BEGV", " VWNO 0", " VWID PV", " TYPE 0", " IFEX 1",
        " VSCL +1.000000000000000E+000", " PAIX +0.000000000000000E+000,+0.000000000000000E+000",
        " COSX +1.000000000000000E+000,+0.000000000000000E+000",
        " VORG +0.000000000000000E+000,+0.000000000000000E+000,+0.000000000000000E+000",
        " XARY +1.000000000000000E+000,+0.000000000000000E+000,+0.000000000000000E+000",
        " YARY +0.000000000000000E+000,+1.000000000000000E+000,+0.000000000000000E+000",
        " ZARY +0.000000000000000E+000,+0.000000000000000E+000,+1.000000000000000E+000"})
    Put(out, line);
}

void WriteTrailer(std::string& out) {
  for (const char* line : {"ENDV", " VWNO 0", " VWID PV", "FLEN", " GRPN CAD", " USER TRAIN",
                           " PNFN CADBMI          DAT"})
    Put(out, line);
}

void WriteLinear(std::string& out, const TDrawing* d, const ElementData& r) {
  for (const char* line : {"DIMI", " ITYP 3", " END1 31", " END2 32", " END3 4", " END4 4", " SHO1 1", " SHO2 1"})
    Put(out, line);
  Key(out, "TXTP", {r.Float(0), r.Float(1)});
  Key(out, "DIMV", {r.DoubleAt(DimValueOffset(ekDimLinear))});
  Key(out, "EXY1", {r.Float(2), r.Float(3)});
  Key(out, "EXY2", {r.Float(4), r.Float(5)});
  Key(out, "EAB1", {r.Float(6), r.Float(7)});
  // A line break in the text would end the key line and start records of its
  // own: control characters go as the reader takes them, as blanks.
  const std::string text = CopyControlsAsBlanks(GetPoolText(d, r.Int(10)));
  Put(out, " NCHR " + std::to_string(TextByteCount(text)));
  Put(out, " TEXT " + text);
}

// ---- reading ----

// One record's key lines as read: numbers by key, the text, and whether a
// key could not be read.
struct Record {
  std::string keyword;
  std::map<std::string, std::vector<double>, std::less<>> numbers;
  std::string text;
  int linetype = ltSolid;
  bool broken = false;

  // The values of a key that must have exactly n of them.
  const std::vector<double>* Values(std::string_view key, std::size_t n) const {
    const auto it = numbers.find(key);
    return it != numbers.end() && it->second.size() == n ? &it->second : nullptr;
  }
};

bool IsNumberKey(std::string_view key) {
  for (const char* k : {"STXY", "EDXY", "PTXY", "IIPT", "RADS", "CTRP", "SANG", "EANG", "ITYP", "TXTP", "EXY1",
                        "EXY2", "EAB1", "DIMV", "DOMV", "ANG1", "ANG2"})
    if (key == k) return true;
  return false;
}

void TakeKeyLine(Record& rec, const std::string& line) {
  const std::string_view key = std::string_view(line).substr(1, 4);
  if (key == "TEXT") {
    rec.text = line.size() > 6 ? CopyControlsAsBlanks(line.substr(6)) : std::string();
    return;
  }
  if (key == "LTYP") {
    if (line.size() < 7) {
      rec.broken = true;
      return;
    }
    rec.linetype = DigitLinetype(line[6]);
    return;
  }
  if (!IsNumberKey(key)) return;
  if (line.size() < 7 || line[5] != ' ') {
    rec.broken = true;
    return;
  }
  std::vector<double> values;
  std::string_view rest = std::string_view(line).substr(6);
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const auto v = ParseNumber(item.substr(0, kNumberWidth));
    if (!v || item.size() > kNumberWidth) {
      rec.broken = true;
      return;
    }
    values.push_back(*v);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // " DOMV" is the name an older writer gave the value.
  rec.numbers[std::string(key == "DOMV" ? "DIMV" : key)] = std::move(values);
}

class BmwReader {
 public:
  BmwReader(TDrawing* drawing) : d_(drawing), scope_(drawing) {}
  // False when the record's keys cannot be read.
  bool Add(const Record& rec);
  bool Full() const { return scope_.Full(); }

 private:
  bool Dimension(const Record& rec);
  TDrawing* d_;
  ImportScope scope_;
};

bool BmwReader::Add(const Record& rec) {
  if (rec.broken) return false;
  CurrentLineType = rec.linetype;
  if (rec.keyword == "PONT") {
    const auto* p = rec.Values("PTXY", 2);
    if (!p) return false;
    if (scope_.Room()) AppendPoint(d_, false, (*p)[0], (*p)[1]);
  } else if (rec.keyword == "LINE") {
    const auto* s = rec.Values("STXY", 2);
    const auto* e = rec.Values("EDXY", 2);
    if (!s || !e) return false;
    if (scope_.Room()) AppendLine(d_, false, (*s)[0], (*s)[1], (*e)[0], (*e)[1]);
  } else if (rec.keyword == "CIRC") {
    const auto* form = rec.Values("IIPT", 1);
    const double f = form ? (*form)[0] : 1;
    const auto* r = rec.Values("RADS", 1);
    const auto* c = rec.Values("CTRP", 2);
    if (!r || !c || (f != 1 && f != 2)) return false;
    if (f == 1) {
      if (scope_.Room()) AppendCircle(d_, false, (*c)[0], (*c)[1], (*r)[0]);
      return true;
    }
    const auto* s = rec.Values("SANG", 1);
    const auto* e = rec.Values("EANG", 1);
    if (!s || !e) return false;
    if (scope_.Room())
      AppendArc(d_, false, (*c)[0], (*c)[1], (*r)[0], DegToRadian((*s)[0]), DegToRadian((*e)[0]));
  } else if (rec.keyword == "DIMI") {
    return Dimension(rec);
  }
  return true;
}

bool BmwReader::Dimension(const Record& rec) {
  const auto* type = rec.Values("ITYP", 1);
  const auto* pos = rec.Values("TXTP", 2);
  if (!type || !pos) return false;
  const auto* dimv = rec.Values("DIMV", 1);
  const double value = dimv ? (*dimv)[0] : 0.0;
  const double ityp = (*type)[0];
  DimensionRecord r{};
  r.SetFloat(0, float((*pos)[0]));
  r.SetFloat(1, float((*pos)[1]));
  std::int32_t kind;
  int textSlot = 10;
  if (ityp == 1 || ityp == 2 || ityp == 3) {
    const auto* e1 = rec.Values("EXY1", 2);
    const auto* e2 = rec.Values("EXY2", 2);
    const auto* ab = rec.Values("EAB1", 2);
    if (!e1 || !e2 || !ab) return false;
    kind = ekDimLinear;
    const double w[6] = {(*e1)[0], (*e1)[1], (*e2)[0], (*e2)[1], (*ab)[0], (*ab)[1]};
    for (int k = 0; k < 6; ++k) r.SetFloat(2 + k, float(w[k]));
  } else if (ityp == 5 || ityp == 6) {
    const auto* c = rec.Values("CTRP", 2);
    const auto* radius = rec.Values("RADS", 1);
    if (!c || !radius) return false;
    kind = ityp == 5 ? ekDimRadius : ekDimDiameter;
    r.SetFloat(2, float((*c)[0]));
    r.SetFloat(3, float((*c)[1]));
    r.SetFloat(4, float((*radius)[0]));
    r.SetFloat(5, 0.0f);
    textSlot = 8;
  } else if (ityp == 7) {
    const auto* e1 = rec.Values("EXY1", 2);
    const auto* e2 = rec.Values("EXY2", 2);
    const auto* g1 = rec.Values("ANG1", 1);
    const auto* g2 = rec.Values("ANG2", 1);
    if (!e1 || !e2 || !g1 || !g2) return false;
    kind = ekDimAngle;
    const double a1 = DegToRadian((*g1)[0]), a2 = DegToRadian((*g2)[0]);
    const double x1 = (*e1)[0], y1 = (*e1)[1], x2 = (*e2)[0], y2 = (*e2)[1];
    double vx, vy;
    if (!IntersectLineLine(x1, y1, x1 + 100 * std::cos(a1), y1 + 100 * std::sin(a1), x2, y2,
                           x2 + 100 * std::cos(a2), y2 + 100 * std::sin(a2), vx, vy))
      return true;  // legs that never meet: read, but nothing to add
    r.SetFloat(2, float(vx));
    r.SetFloat(3, float(vy));
    r.SetFloat(4, float(a1));
    r.SetFloat(5, float(a2));
    r.SetFloat(6, float(PointDistance(vx, vy, x1, y1)));
    r.SetFloat(7, float(PointDistance(vx, vy, x2, y2)));
  } else {
    return false;
  }
  r.SetDoubleAt(DimValueOffset(kind), value);
  if (!scope_.Room()) return true;
  r.SetInt(textSlot, AddPoolText(d_, rec.text));
  r.SetInt(textSlot + 1, -1);
  r.SetInt(textSlot + 2, -1);
  AppendDimension(d_, false, kind, r);
  return true;
}

// Reads the lines into the drawing; false for a file of the other form. Counts
// the records whose keys could not be read, a record cut by the file's end among them.
bool ReadLinesInto(TDrawing* drawing, const std::vector<std::string>& lines, int& unreadable) {
  if (!IsDoubleBmi(lines)) {
    SayOtherBmiForm(false);
    return false;
  }
  BmwReader reader(drawing);
  std::size_t i = 1;
  while (i < lines.size() && !reader.Full()) {
    const std::string& line = lines[i];
    const std::string_view keyword = std::string_view(line).substr(0, 4);
    if (line.empty() || line[0] == ' ' ||
        !(keyword == "PONT" || keyword == "LINE" || keyword == "CIRC" || keyword == "DIMI")) {
      ++i;
      continue;
    }
    Record rec;
    rec.keyword = std::string(keyword);
    for (++i; i < lines.size() && !lines[i].empty() && lines[i][0] == ' '; ++i)
      if (!rec.broken) TakeKeyLine(rec, lines[i]);
    if (i >= lines.size()) {  // a record cut by the end of the file adds nothing
      ++unreadable;
      break;
    }
    if (!reader.Add(rec) && !reader.Full()) ++unreadable;
  }
  return true;
}

}  // namespace

std::string FormatBmiDoubleReal(double value) {
  char field[kNumberWidth];
  PutBmiDoubleReal(field, value);
  return std::string(field, kNumberWidth);
}

bool ReadBmiDoubleInto(TDrawing* drawing, const std::string& path) {
  const auto lines = ReadLines(path);
  if (!lines) {
    SayBmiCannotOpen();
    return false;
  }
  int unreadable = 0;
  bool read;
  {
    BusyCursor busy;
    read = ReadLinesInto(drawing, *lines, unreadable);
  }
  SayUnreadableBmiRecords(path, unreadable);
  return read;
}

bool ReadBmiDouble(TChildForm* window, const std::string& path) {
  const bool read = ReadBmiDoubleInto(window, path);
  FitPaperView(window);
  Shell().RefreshPageView();
  return read;
}

std::string EncodeBmiDouble(const TDrawing* d, BmiLeftOut* leftOut) {
  std::string out;
  // About the key lines of a line or a circle an element: grown by doubling,
  // a full store's text would be copied and its pages touched twice over.
  out.reserve(std::size_t(d->ElementCount) * 128 + 2048);
  WriteHeader(out);
  for (std::int32_t i = 0; i < d->ElementCount; ++i) {
    const ElementHeader& h = d->ElementHeaders[i];
    const ElementData& r = d->ElementRecords[i];
    if ((d->ElementStates[i] & esDeleted) || h.Page() != d->CurrentPage) continue;
    const bool construction = h.LineType() == ltConstruction;
    const std::size_t before = out.size();
    nonFinite = false;
    switch (h.Kind()) {
      case ekPoint:
        Put(out, "PONT");
        LinetypeKey(out, h.LineType());
        Key(out, "PTXY", {r.Double(0), r.Double(1)});
        break;
      case ekLine:
        if (construction) break;
        Put(out, "LINE");
        LinetypeKey(out, h.LineType());
        Key(out, "STXY", {r.Double(0), r.Double(1)});
        Key(out, "EDXY", {r.Double(2), r.Double(3)});
        break;
      case ekCircle:
      case ekArc:
        if (construction) break;
        Put(out, "CIRC");
        LinetypeKey(out, h.LineType());
        Put(out, h.Kind() == ekCircle ? " IIPT 1" : " IIPT 2");
        Key(out, "RADS", {r.Double(2)});
        Key(out, "CTRP", {r.Double(0), r.Double(1)});
        if (h.Kind() == ekArc) {
          double start = r.Double(3), end = r.Double(4);
          ArcAnglesInDegrees(start, end);
          Key(out, "SANG", {start});
          Key(out, "EANG", {end});
        }
        break;
      case ekDimLinear: WriteLinear(out, d, r); break;
      default:
        if (leftOut) ++(*leftOut)[h.Kind()];
        break;
    }
    if (nonFinite) out.resize(before);
    if (h.Kind() == ekCurve || h.Kind() == ekHatch) i = ChainEnd(d, i);
  }
  WriteTrailer(out);
  return out;
}

bool WriteBmiDouble(TDrawing* drawing, const std::string& path) {
  return WriteBmiForm(path, "ＢＭＩ倍精度", [&](BmiLeftOut* leftOut) { return EncodeBmiDouble(drawing, leftOut); });
}

}  // namespace korvo
