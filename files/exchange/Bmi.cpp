/*
 * Writes and reads the single-precision BMI card form: text cards of about 80 columns whose real
 * fields are 12 columns wide. EncodeBmi writes fixed header cards, then the cards of each live
 * element on the current page through the Card builder and PutBmiReal, then fixed trailer cards.
 * The shared nonFinite flag lets it cut an element's text back whenever any of its fields was not
 * finite. BmiReader hands out lines in order and dispatches on each line's first four characters.
 * Its handlers take their follow-on cards with Next, read fixed columns, and append elements only
 * while the import scope has room.
 */
#include "files/exchange/Bmi.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/geometry/Geometry.h"
#include "core/model/DimensionValues.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/view/ViewFit.h"
#include "files/exchange/ExchangeCommon.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace korvo {

using namespace exchange;

namespace {

// Chamfer dimensions carry cos 45 degrees times the chamfer line's length as their value. The
// reader divides it back out.
constexpr double kCos45 = 0.70710678118654752440;
// A curve card announcing more points has only this many of its point cards read.
constexpr int kMaxCurvePoints = 200;

// ---- writing ----

// Set when a field of the element being written is not a finite number: such
// an element, which only a damaged file can give, is left out as a whole.
bool nonFinite = false;

// The width of a real field: sign, ".", six digits, "E", sign, two digits.
constexpr std::size_t kBmiRealWidth = 12;

// A real as its field, into the kBmiRealWidth characters at to.
void PutBmiReal(char* to, double value) {
  // By the time a NaN gets here, Card::Real has already flagged the element. The zero it becomes
  // only fills the field.
  if (std::isnan(value)) value = 0;
  // The sign takes column one, a blank when positive. It comes from signbit, so -0.0 keeps its
  // '-'.
  to[0] = std::signbit(value) ? '-' : ' ';
  char* const tail = to + 1;
  // Written without an exponent, an infinity has none to read.
  if (std::isinf(value)) {
    std::memcpy(tail, ".999999E+99", 11);
    return;
  }
  if (value == 0) {
    std::memcpy(tail, ".000000E+00", 11);
    return;
  }
  char digits[32];
  // Five decimals in scientific form give the field's six significant digits. For example, 25.4
  // gives "2.54000e+01".
  const auto res = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::scientific, 5);
  // d.ddddde+xx: the mantissa's six digits, then the exponent.
  int exponent = 0;
  // The 'e' sits at index 7, so digits[8] is the exponent's sign. A '+' is stepped over because
  // from_chars takes '-' but not a leading '+'.
  std::from_chars(digits + 8 + (digits[8] == '+'), res.ptr, exponent);
  // The field reads as .dddddd times 10^(exponent+1): 25.4, exponent 1, becomes .254000E+02. The
  // sign comes from the exponent before that shift, so 0.5 (exponent -1) is written .500000E-00.
  const char sign = exponent < 0 ? '-' : '+';
  exponent += 1;
  // From about 1e99 the exponent no longer fits two digits, and the field's largest value is
  // written with the sign kept.
  if (exponent > 99) {
    std::memcpy(tail, ".999999E+99", 11);
    return;
  }
  // Values below about 1e-100 become a plain zero field, and the whole field is rewritten, so the
  // sign is dropped.
  if (exponent < -99) {
    std::memcpy(to, " .000000E+00", kBmiRealWidth);
    return;
  }
  exponent = std::abs(exponent);
  tail[0] = '.';
  // The six mantissa digits are the one before to_chars' point and the five after it.
  tail[1] = digits[0];
  std::memcpy(tail + 2, digits + 2, 5);
  tail[7] = 'E';
  tail[8] = sign;
  tail[9] = char('0' + exponent / 10);
  tail[10] = char('0' + exponent % 10);
}

// One card written field by field at the end of the file's text, with no
// text of its own; Line() ends it with CR LF.
class Card {
 public:
  // The card remembers where it starts in out, so PadTo and Column count from its own first
  // column. All cards share out, so one card must end with Line before the next is started.
  Card(std::string& out, std::string_view start) : out_(out), begin_(out.size()) { out_ += start; }
  Card& Real(double v) {
    // The flag is set before the field is written. The field is still written, and EncodeBmi later
    // cuts the whole element out.
    nonFinite = nonFinite || !std::isfinite(v);
    char field[kBmiRealWidth];
    PutBmiReal(field, v);
    out_.append(field, kBmiRealWidth);
    return *this;
  }
  Card& Text(std::string_view t) {
    out_ += t;
    return *this;
  }
  Card& PadTo(std::size_t columns) {
    // Pads with blanks up to the given width. A card already that wide is never cut.
    if (out_.size() - begin_ < columns) out_.append(columns - (out_.size() - begin_), ' ');
    return *this;
  }
  // Columns count from 1. Column(8, '2') pads to eight characters and puts '2' in the eighth, the
  // line type digit of "LINE   0".
  Card& Column(std::size_t column, char c) {
    PadTo(column);
    out_[begin_ + column - 1] = c;
    return *this;
  }
  void Line() { out_ += "\r\n"; }

 private:
  std::string& out_;
  std::size_t begin_;
};

// Right-aligned in four columns, as the cards' integer fields are. Values wider than four digits
// take more columns.
std::string Printf4(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%4d", v);
  return buf;
}

// A card's text: the text cut to fit 76 columns on a character boundary.
std::string CardText(const std::string& text) { return CutSjis(text, 76); }

// Four blanks, the text cut to 76 bytes, then blanks up to column 80.
void TextCard(std::string& out, const std::string& text) {
  Card(out, "    ").Text(CardText(text)).PadTo(80).Line();
}

void WriteHeader(std::string& out) {
  // Written verbatim. BmiImportable recognises a file by keys such as FLST, MTXT and BEGV at the
  // start of lines like these.
  for (const char* line : {"FLSTCAD TRAIN CADBMI          DAT  .254000E+02   2   2 BMI V1.21",
                           "MTXT                                                          91173   ",
                           "BEGV   0PV     0   1 .000000E+00 .000000E+00 .100000E+01 .000000E+00 .100000E+01",
                           "     .000000E+00 .000000E+00 .000000E+00 .100000E+01 .000000E+00 .000000E+00",
                           "     .000000E+00 .000000E+01 .000000E+00 .100000E+00 .000000E+00 .000000E+01"})
    Card(out, line).Line();
}

void WriteTrailer(std::string& out) {
  for (const char* line : {"ENDV   0PV  ", "CLOR  14",
                           "      18   0 100   0  27   0 100 100  36 100   0   0  54 100 100   0",
                           "      37 100   0  33  26   0 100  67  60 100  67  67  52 100  67   0",
                           "      25   0  67 100   9   0   0 100  40  67   0  67  63 100 100 100",
                           "      36 100   0   0   0   0   0   0", "FLENCAD TRAIN CADBMI          DAT"})
    Card(out, line).Line();
}

void LineCard(std::string& out, char digit, double x1, double y1, double x2, double y2) {
  // The start text holds the card's first 16 columns. The four reals therefore start at column 17,
  // where BmiReader::Line reads them back.
  Card(out, "LINE   0   0   0").Column(8, digit).Real(x1).Real(y1).Real(x2).Real(y2).PadTo(80).Line();
}

void CircleCard(std::string& out, char digit, double cx, double cy, double r) {
  // The '1' in column 20 marks a full circle, and the three reals start at column 21. An arc card
  // carries '2' there.
  Card(out, "CIRC   0   0   0   1").Column(8, digit).Real(cx).Real(cy).Real(r).PadTo(80).Line();
}

void ArcCard(std::string& out, char digit, double cx, double cy, double r, double start, double end) {
  // The angles reach the card in degrees. This card needs no padding, since its five reals end
  // exactly at column 80.
  ArcAnglesInDegrees(start, end);
  Card(out, "CIRC   0   0   0   2").Column(8, digit).Real(cx).Real(cy).Real(r).Real(start).Real(end).Line();
}

// A text as cards carry it: a line break or another control character would
// end the card and start records of its own, so each becomes a blank, the way
// the double-precision form's reader takes them; a NUL ends the text.
std::string Text(const TDrawing* d, std::int32_t index) { return CopyControlsAsBlanks(GetPoolText(d, index)); }

// The least length a field holds (" .100000E-99"); a shorter one would be
// written as 0, which a reader takes for no ellipse at all.
constexpr double kLeastBmiLength = 1e-100;

// An axis length as its field: a positive one too short for the field is
// written at the field's least length, which draws the same.
double AxisLength(double length) { return length > 0 ? std::max(length, kLeastBmiLength) : length; }

// Writes two cards. The first holds the full axis lengths (twice the stored semi-axes), the
// rotation in degrees and flag 0 in column 60. The second holds the centre and the points at the
// start and end parameters, from which the reader solves the parameters again.
void WriteEllipse(std::string& out, char digit, const ElementData& r) {
  const double cx = r.Double(0), cy = r.Double(1), rot = r.Double(2), a = r.Double(3), b = r.Double(4);
  // The point at parameter t is (a cos t, b sin t), turned by rot about the centre.
  auto point = [&](double t, double& x, double& y) {
    x = cx + a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot);
    y = cy + a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot);
  };
  double sx, sy, ex, ey;
  point(r.Double(5), sx, sy);
  point(r.Double(6), ex, ey);
  Card(out, "ELPS   0   0   0")
      .Column(8, digit)
      .Real(AxisLength(2 * a))
      .Real(AxisLength(2 * b))
      .Real(RadianToDeg(rot))
      .Text("       0")
      .Line();
  Card(out, "    ").Real(cx).Real(cy).Real(sx).Real(sy).Real(ex).Real(ey).Line();
}

// A curve whose records run from first to last becomes one SPLN card with its point count in
// columns 26 to 28. Then comes one card per point and two closing cards of zeros.
void WriteCurve(std::string& out, const TDrawing* d, std::int32_t first, std::int32_t last) {
  std::vector<std::pair<float, float>> points;
  for (std::int32_t i = first; i <= last; ++i) {
    // Each record of the chain gives at most kCurvePointsPerRecord points, whatever its count
    // says.
    const int count = std::min(d->ElementHeaders[i].Count(), kCurvePointsPerRecord);
    for (int k = 0; k < count; ++k)
      points.emplace_back(d->ElementRecords[i].CurveX(k), d->ElementRecords[i].CurveY(k));
  }
  const int n = int(points.size());
  char head[100];
  std::snprintf(head, sizeof head,
                "SPLN   0   0   0   1  10 %3d   0 .000000E+00   1 %3d .000000E+00 .100000E+01    ", n, n - 1);
  // Only the chain's first record gives the line type digit.
  Card(out, head).Column(8, LinetypeDigit(d->ElementHeaders[first].LineType())).Line();
  for (const auto& [x, y] : points) Card(out, "    ").Real(x).Real(y).PadTo(80).Line();
  for (int k = 0; k < 2; ++k)
    Card(out, "     .000000E+00 .000000E+00 .000000E+00 .000000E+00                            ").Line();
}

const char* kDimCard3 = "     .320000E+01 .000000E+00 .000000E+00 .000000E+00 .000000E+00 .000000E+00    ";

// The text of a linear dimension: its main text and, with tolerances, "[upper$lower".
std::string LinearText(const TDrawing* d, const ElementData& r) {
  std::string text = Text(d, r.Int(10));
  // -1 in slot 12 means no tolerances. Otherwise slot 12's text is placed before the '$' and slot
  // 11's after it.
  if (r.Int(12) != -1) text += "[" + Text(d, r.Int(12)) + "$" + Text(d, r.Int(11));
  return text;
}

void WriteLinear(std::string& out, const TDrawing* d, const ElementData& r) {
  const double ux = r.Float(6), uy = r.Float(7);
  // Directions are compared exactly: (0, 1) gives type 1, (1, 0) type 2, and any other direction
  // type 3.
  const int ityp = (ux == 0 && uy == 1) ? 1 : (ux == 1 && uy == 0) ? 2 : 3;
  const double x1 = r.Float(2), y1 = r.Float(3), x2 = r.Float(4), y2 = r.Float(5);
  double value;
  // Type 1 measures across x: from (0, 0) to (3, 4) it gives 3. Type 3 takes |dx uy - dy ux|, the
  // distance at right angles to (ux, uy).
  if (ityp == 1)
    value = std::fabs(x2 - x1);
  else if (ityp == 2)
    value = std::fabs(y2 - y1);
  else  // measured across the extension lines
    value = std::fabs((x2 - x1) * uy - (y2 - y1) * ux);
  const std::string text = CardText(LinearText(d, r));
  // The count field holds the characters of the text as cut. The text point is moved 0.01 along
  // both axes.
  Card(out, "DIMI" + Printf4(ityp) + " 0 0   0 1 0" + Printf4(TextCharCount(text)) + "   1   1   5   5 1 1")
      .Real(r.Float(0) + 0.01)
      .Real(r.Float(1) + 0.01)
      .Real(value)
      .Line();
  Card(out, "    ").Real(x1).Real(y1).Real(x2).Real(y2).Real(ux).Real(uy).PadTo(80).Line();
  Card(out, kDimCard3).Line();
  TextCard(out, text);
}

void WriteChamfer(std::string& out, const TDrawing* d, const ElementData& r) {
  const std::string text = CardText(Text(d, r.Int(10)));
  const double px = r.Float(0), py = r.Float(1);
  const double x1 = r.Float(2), y1 = r.Float(3), x2 = r.Float(4), y2 = r.Float(5);
  const double w6 = r.Float(6), w7 = r.Float(7);
  // The value is cos 45 degrees times the chamfer line's length. BmiReader::Dimension divides it
  // back to find the line's second end.
  Card(out, "DIMI  11 0 0   0 1 0" + Printf4(TextCharCount(text)) + "   0   1   0   0 0 0")
      .Real(px)
      .Real(py)
      .Real(kCos45 * PointDistance(x1, y1, x2, y2))
      .Line();
  // Where the leader from the text meets the chamfer line; a chamfer line
  // along an axis has no such point and gives its own start.
  double sx = x1, sy = y1;
  // The leader runs from the text point along (-w6, w7), stretched 100 times, to meet the chamfer
  // line.
  if (!IntersectLineLine(x1, y1, x2, y2, px, py, px - 100 * w6, py + 100 * w7, sx, sy)) sx = x1, sy = y1;
  Card(out, "    ").Real(sx).Real(sy).Real(w6).Real(w7).PadTo(76).Line();
  Card(out, kDimCard3).Line();
  TextCard(out, text);
}

void WriteRadius(std::string& out, const TDrawing* d, std::int32_t kind, const ElementData& r) {
  const std::string text = CardText(Text(d, r.Int(8)));
  const double px = r.Float(0), py = r.Float(1), cx = r.Float(2), cy = r.Float(3), radius = r.Float(4);
  Card card(out, "DIMI   5 0 0   0 1 0" + Printf4(TextCharCount(text)) + "   0   1   0   0 0 0");
  // Column 8 turns the start text's '5' into '6' for a diameter, which the reader reads as type 6.
  // Column 32 turns its '1' into '2' when the text point lies outside the circle.
  if (kind == ekDimDiameter) card.Column(8, '6');
  if (PointDistance(cx, cy, px, py) > radius) card.Column(32, '2');
  card.Real(px).Real(py).Real(radius).Line();
  // The second card holds the centre, the radius and the text point's direction from the centre in
  // degrees.
  Card(out, "    ").Real(cx).Real(cy).Real(radius).Real(RadianToDeg(std::atan2(py - cy, px - cx))).PadTo(76).Line();
  Card(out, kDimCard3).Line();
  TextCard(out, text);
}

void WriteAngle(std::string& out, const TDrawing* d, const ElementData& r) {
  const std::string text = CardText(Text(d, r.Int(10)));
  const double vx = r.Float(2), vy = r.Float(3);
  double a1 = r.Float(4), a2 = r.Float(5);
  // The reader takes single-precision numbers only: angles whose degrees
  // exceed them are written by their remainder of a turn.
  if (std::fabs(RadianToDeg(a1)) > 3.4e38 || std::fabs(RadianToDeg(a2)) > 3.4e38)
    a1 = AngleIntoOneTurn(a1, 0), a2 = AngleIntoOneTurn(a2, 0);
  const double l1 = r.Float(6), l2 = r.Float(7);
  Card(out, "DIMI   7 0 0   0 1 0" + Printf4(TextCharCount(text)) + "   1   1   5   5 1 1")
      .Real(r.Float(0))
      .Real(r.Float(1))
      .Real(RadianToDeg(std::fabs(a1 - a2)))
      .Line();
  // Each leg's end lies its length from the vertex along its angle. The reader intersects the two
  // legs to find the vertex again.
  Card(out, "    ")
      .Real(vx + l1 * std::cos(a1))
      .Real(vy + l1 * std::sin(a1))
      .Real(vx + l2 * std::cos(a2))
      .Real(vy + l2 * std::sin(a2))
      .Real(RadianToDeg(a1))
      .Real(RadianToDeg(a2))
      .PadTo(80)
      .Line();
  Card(out, kDimCard3).Line();
  TextCard(out, text);
}

void WriteDatum(std::string& out, const TDrawing* d, std::int32_t kind, const ElementData& r) {
  const std::string text = CardText(Text(d, r.Int(9)));
  // X datums are type 9 and Y datums type 10.
  const int ityp = kind == ekDimDatumX ? 9 : 10;
  const double x = r.Float(0), y = r.Float(1), w2 = r.Float(2), w3 = r.Float(3);
  Card(out, "DIMI" + Printf4(ityp) + " 0 0   0 1 0" + Printf4(TextCharCount(text)) + "   0   0   5   5 1 1")
      .Real(x)
      .Real(y)
      .Real(r.Float(6))
      .Line();
  Card card(out, "    ");
  // The second card's point is moved 0.1 along the datum's axis. Its last two fields are a unit
  // direction of ±1, -1 when the other coordinate is at or beyond the point's.
  if (ityp == 9)
    card.Real(x + 0.1).Real(y).Real(w2).Real(w3).Real(0).Real(w3 >= y ? -1 : 1);
  else
    card.Real(x).Real(y + 0.1).Real(w2).Real(w3).Real(w2 >= x ? -1 : 1).Real(0);
  card.PadTo(80).Line();
  Card(out, kDimCard3).Line();
  TextCard(out, text);
}

// True when any byte is a Shift-JIS lead byte. This chooses between the note's two count fields.
bool HasDoubleByte(std::string_view text) {
  for (unsigned char c : text)
    if (IsSjisLeadByte(c, SjisLeads::TextWalk)) return true;
  return false;
}

void WriteNote(std::string& out, const TDrawing* d, const ElementData& r) {
  std::string text = Text(d, r.Int(4));
  // The angle to the tenth of a degree, rounded: the stored float of 1 degree
  // lies just below it. Turns beyond the first would not fit the field.
  const double degrees = RadianToDeg(r.Float(2));
  nonFinite = nonFinite || !std::isfinite(degrees);
  // The angle is reduced into one turn, so 90 degrees gives 900 and 450 degrees also gives 900. A
  // non-finite angle writes 0, and the element is dropped anyway.
  const int tenths = std::isfinite(degrees) ? int(std::lround(AngleIntoOneTurn(degrees, 0, 360.0) * 10.0)) : 0;
  char head[64];
  // Double-byte text is written full width, with '1' and a three-digit character count in columns
  // 21 to 24. Single-byte text puts a four-column byte count there.
  if (HasDoubleByte(text)) {
    text = CardText(ToFullWidth(text));
    std::snprintf(head, sizeof head, "SUPT   1   0   0   11%03d%6d", TextCharCount(text), tenths);
  } else {
    text = CardText(text);
    std::snprintf(head, sizeof head, "SUPT   1   0   0   1%4d%6d", TextByteCount(text), tenths);
  }
  // Column 30 ends the angle, so size, x and y start at column 31, as BmiReader::Note reads them.
  Card(out, head).Real(r.Float(3)).Real(r.Float(0)).Real(r.Float(1)).PadTo(76).Line();
  TextCard(out, text);
}

void WriteLeaderNote(std::string& out, const TDrawing* d, const ElementData& r) {
  // The first card takes the first 28 bytes, cut on a character boundary. Only the rest, if any,
  // goes to a text card of its own.
  const std::string text = ToFullWidth(Text(d, r.Int(4)));
  char head[64];
  std::snprintf(head, sizeof head, "AROW   0   0   01%03d", TextCharCount(text));
  Card(out, head).Real(r.Float(2)).Real(r.Float(3)).Real(r.Float(0)).Real(r.Float(1)).Text("   1   1    ").Line();
  const std::string first = CutSjis(text, 28);
  Card(out, "     .000000E+00 .000000E+00").Real(r.Float(0)).Real(r.Float(1)).Text(first).Line();
  if (text.size() > first.size()) TextCard(out, text.substr(first.size()));
}

// ---- reading ----

class BmiReader {
 public:
  BmiReader(TDrawing* drawing, const std::vector<std::string>& lines)
      : d_(drawing), lines_(lines), scope_(drawing) {}

  // False when the file is of the double-precision form.
  bool Run();
  // Records left out because their cards could not be read.
  int Unreadable() const { return unreadable_; }

 private:
  // Hands out lines in order and gives null past the last. Handlers that take follow-on cards
  // advance this same position, so Run resumes after them.
  const std::string* Next() { return next_ < lines_.size() ? &lines_[next_++] : nullptr; }

  // Reads the 12-column field from column first. It gives none when Columns or ParseNumber finds
  // nothing.
  static std::optional<double> Real(std::string_view line, std::size_t first) {
    const auto field = Columns(line, first, first + 11);
    return field ? ParseNumber(*field) : std::nullopt;
  }
  // A field of a dimension or note: a single-precision value.
  static std::optional<double> Single(std::string_view line, std::size_t first) {
    const auto v = Real(line, first);
    // Values beyond single precision's range are refused. Others are rounded to float, as the
    // stored records hold them.
    if (!v || std::fabs(*v) > 3.4e38) return std::nullopt;
    return double(float(*v));
  }
  static void SetLinetype(const std::string& line) {
    // Sets the shared CurrentLineType from column 8, or from '0' when the line is shorter. The
    // handlers call it first, before any field can fail.
    CurrentLineType = DigitLinetype(line.size() >= 8 ? line[7] : '0');
  }

  // Each record's handler: false when its cards cannot be read.
  bool Point(const std::string& line);
  bool Line(const std::string& line);
  bool Circle(const std::string& line);
  bool Ellipse(const std::string& line);
  bool Curve(const std::string& line);
  bool Dimension(const std::string& line);
  bool Note(const std::string& line);
  std::string TextCard(std::size_t lastColumn, bool note);

  TDrawing* d_;
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
  // Room tells whether one more element may be added. Once Full is true, Run stops.
  ImportScope scope_;
  int unreadable_ = 0;
};

bool BmiReader::Run() {
  while (const std::string* line = Next()) {
    // Stops at the first line that carries the double-precision marker, and Run returns false.
    if (line->find(kBmiDoubleMarker) != std::string::npos) {
      SayOtherBmiForm(true);
      return false;
    }
    const std::string_view key = std::string_view(*line).substr(0, 4);
    bool read = true;
    // Keys are the first four characters. Any other line, such as a header card or an AROW record,
    // is passed over.
    if (key == "PONT")
      read = Point(*line);
    else if (key == "LINE")
      read = Line(*line);
    else if (key == "CIRC")
      read = Circle(*line);
    else if (key == "ELPS")
      read = Ellipse(*line);
    else if (key == "SPLN")
      read = Curve(*line);
    else if (key == "DIMI")
      read = Dimension(*line);
    else if (key == "SUPT")
      read = Note(*line);
    // A failed record counts as unreadable only while the store still has room. Once the store is
    // full, the walk ends.
    if (!read && !scope_.Full()) ++unreadable_;
    if (scope_.Full()) break;
  }
  return true;
}

bool BmiReader::Point(const std::string& line) {
  const auto x = Real(line, 5), y = Real(line, 17);
  if (!x || !y) return false;
  // A readable point with no room left adds nothing but still counts as read. The other handlers
  // do the same.
  if (scope_.Room()) AppendPoint(d_, false, *x, *y);
  return true;
}

bool BmiReader::Line(const std::string& line) {
  SetLinetype(line);
  const auto x1 = Real(line, 17), y1 = Real(line, 29), x2 = Real(line, 41), y2 = Real(line, 53);
  if (!x1 || !y1 || !x2 || !y2) return false;
  if (scope_.Room()) AppendLine(d_, false, *x1, *y1, *x2, *y2);
  return true;
}

bool BmiReader::Circle(const std::string& line) {
  SetLinetype(line);
  const char form = line.size() >= 20 ? line[19] : ' ';
  // Column 20 tells a circle ('1') from an arc ('2'). Any other character makes the record
  // unreadable.
  if (form != '1' && form != '2') return false;
  const auto cx = Real(line, 21), cy = Real(line, 33), r = Real(line, 45);
  if (!cx || !cy || !r) return false;
  if (form == '1') {
    if (scope_.Room()) AppendCircle(d_, false, *cx, *cy, *r);
    return true;
  }
  const auto start = Real(line, 57), end = Real(line, 69);
  if (!start || !end) return false;
  if (scope_.Room()) AppendArc(d_, false, *cx, *cy, *r, DegToRadian(*start), DegToRadian(*end));
  return true;
}

// The parameter of a point on an ellipse, measured in the ellipse's own frame.
double EllipseParameter(double cx, double cy, double rot, double a, double b, double x, double y) {
  const double dx = x - cx, dy = y - cy;
  const double u = dx * std::cos(rot) + dy * std::sin(rot);
  const double v = -dx * std::sin(rot) + dy * std::cos(rot);
  return std::atan2(v / b, u / a);
}

bool BmiReader::Ellipse(const std::string& line) {
  SetLinetype(line);
  // The second card is taken before any field is checked, so a failed ellipse still uses up both
  // cards.
  const std::string* second = Next();
  if (!second) return false;
  const auto la = Real(line, 17), lb = Real(line, 29), rotation = Real(line, 41);
  const auto flag = Columns(line, 60, 60);
  if (!la || !lb || !rotation || !flag) return false;
  // A record with any other flag counts as read but adds nothing.
  if ((*flag)[0] != '0') return true;  // only flag 0 is a plain ellipse
  const auto cx = Real(*second, 5), cy = Real(*second, 17);
  const auto sx = Real(*second, 29), sy = Real(*second, 41), ex = Real(*second, 53), ey = Real(*second, 65);
  if (!cx || !cy || !sx || !sy || !ex || !ey) return false;
  const double a = *la / 2, b = *lb / 2, rot = DegToRadian(*rotation);
  // Zero, negative or NaN axes make the record unreadable.
  if (!(a > 0) || !(b > 0)) return false;
  double start = 0, end = kTwoPi;
  const double ds = PseudoAngleToRadian(DirectionToPseudoAngle(*cx, *cy, *sx, *sy));
  const double de = PseudoAngleToRadian(DirectionToPseudoAngle(*cx, *cy, *ex, *ey));
  // Start and end points in the same direction from the centre give the whole ellipse, 0 to 2π.
  // Otherwise both parameters are solved, and start is lowered a turn when it lies past end, so
  // end always exceeds start.
  if (std::fabs(ds - de) >= GeomTolerance) {
    start = EllipseParameter(*cx, *cy, rot, a, b, *sx, *sy);
    end = EllipseParameter(*cx, *cy, rot, a, b, *ex, *ey);
    if (start > end) start -= kTwoPi;
  }
  if (scope_.Room()) AppendEllipse(d_, false, {*cx, *cy, rot, a, b, start, end});
  return true;
}

bool BmiReader::Curve(const std::string& line) {
  SetLinetype(line);
  const auto count = Columns(line, 26, 28);
  const auto parsed = count ? ParseInteger(*count) : std::nullopt;
  // A count below two, or one that does not parse, is unreadable.
  if (!parsed || *parsed < 2) return false;
  const int n = int(std::min<long>(*parsed, kMaxCurvePoints));
  std::vector<std::pair<double, double>> points;
  for (int k = 0; k < n; ++k) {
    const std::string* card = Next();
    if (!card) return false;
    const auto x = Real(*card, 5), y = Real(*card, 17);
    if (!x || !y || std::fabs(*x) > 3.4e38 || std::fabs(*y) > 3.4e38) return false;
    points.emplace_back(*x, *y);
  }
  // Two points become a line, not a curve.
  if (n == 2) {
    if (scope_.Room()) AppendLine(d_, false, points[0].first, points[0].second, points[1].first, points[1].second);
    return true;
  }
  // The points are spread over consecutive records, kCurvePointsPerRecord each. Every record but
  // the last is marked as continued.
  const std::int32_t first = d_->ElementCount;
  for (int k = 0; k < n; k += kCurvePointsPerRecord) {
    // When the store fills midway, ElementCount goes back to first, dropping the records already
    // set. The curve still counts as read.
    if (!scope_.Room()) {
      d_->ElementCount = first;  // no half curves
      return true;
    }
    const int inSlot = std::min(kCurvePointsPerRecord, n - k);
    const std::int32_t i = d_->ElementCount;
    ElementHeader h{};
    h.SetKind(ekCurve);
    h.SetPage(std::uint8_t(d_->CurrentPage));
    h.SetLineType(CurrentLineType);
    // -1 means the automatic line pen. The pen is kept to its low four bits.
    h.SetPen((CurrentPen == -1 ? AutoPenLine : CurrentPen) & 15);
    h.SetCount(inSlot);
    h.SetContinuation(k + inSlot < n ? 1 : 0);
    ElementData data{};
    for (int p = 0; p < inSlot; ++p)
      data.SetCurvePoint(p, float(points[std::size_t(k + p)].first), float(points[std::size_t(k + p)].second));
    d_->ElementHeaders[i] = h;
    d_->ElementRecords[i] = data;
    d_->ElementStates[i] = 0;
    ++d_->ElementCount;
  }
  return true;
}

// The text of a text card: columns 5 to lastColumn, cut at its first pair of
// blanks and its first control character. In a note's card a NUL followed by
// a blank is the full-width blank.
std::string BmiReader::TextCard(std::size_t lastColumn, bool note) {
  const std::string* card = Next();
  if (!card || card->size() < 5) return {};
  // Index 4 on takes columns 5 to lastColumn. A shorter card gives only what it holds.
  std::string text = card->substr(4, lastColumn - 4);
  if (note) {
    // The full-width blank is looked for only up to column 42.
    const std::size_t limit = std::min<std::size_t>(text.size(), 42 - 4);
    for (std::size_t i = 0; i + 1 < limit; ++i)
      if (text[i] == '\0' && text[i + 1] == ' ') text[i] = char(0x81), text[i + 1] = char(0x40);
  }
  // The first double blank ends the text, even one inside it.
  const std::size_t blanks = text.find("  ");
  if (blanks != std::string::npos) text.resize(blanks);
  CutAtControlChar(text);
  // A cut column may split a double-byte character.
  return CutSjis(text, text.size());
}

bool BmiReader::Dimension(const std::string& line) {
  // Reads the type from columns 7 and 8, and from columns 17 and 18 the flag for a third card. The
  // text point and the value are single-precision fields at columns 45, 57 and 69.
  const auto ityp = Columns(line, 7, 8);
  const auto flag = Columns(line, 17, 18);
  const auto type = ityp ? ParseInteger(*ityp) : std::nullopt;
  const auto extra = flag ? ParseInteger(*flag) : std::nullopt;
  const auto px = Single(line, 45), py = Single(line, 57), value = Single(line, 69);
  // The follow-on cards are taken before the fields are judged. A bad record still uses up its
  // second card, its flagged third card and, for a known type, its text card.
  const std::string* second = Next();
  if (!second) return false;
  // A non-zero flag means the third card follows. Every dimension card EncodeBmi writes sets it,
  // and the card is skipped here.
  if (extra && *extra != 0) Next();
  const long t = type ? *type : -1;
  const bool known = (t >= 1 && t <= 3) || t == 5 || t == 6 || t == 7 || t == 9 || t == 10 || t == 11;
  if (!known || !extra || !px || !py || !value) {
    if (known) Next();  // its text card
    return false;
  }
  double v[6] = {};
  // Radius and diameter read three fields from the second card, datums and chamfer four, and
  // linear and angle six.
  const int fields = (t == 5 || t == 6) ? 3 : (t == 11 || t >= 9) ? 4 : 6;
  for (int k = 0; k < fields; ++k) {
    const auto f = Single(*second, std::size_t(5 + 12 * k));
    // A bad field still uses up the text card that follows.
    if (!f) {
      Next();
      return false;
    }
    v[k] = *f;
  }
  // Only columns 5 to 20 of the text card are read.
  std::string text = TextCard(20, false);
  DimensionRecord r{};
  r.SetFloat(0, float(*px));
  r.SetFloat(1, float(*py));
  std::int32_t kind = 0;
  int textSlot = 10;
  switch (t) {
    case 1:
    case 2:
    case 3:
      kind = ekDimLinear;
      for (int k = 0; k < 6; ++k) r.SetFloat(2 + k, float(v[k]));
      break;
    case 5:
    case 6:
      kind = t == 5 ? ekDimRadius : ekDimDiameter;
      r.SetFloat(2, float(v[0]));
      r.SetFloat(3, float(v[1]));
      r.SetFloat(4, float(v[2]));
      r.SetFloat(5, 0.0f);
      textSlot = 8;
      break;
    case 7: {
      kind = ekDimAngle;
      const double a1 = DegToRadian(v[4]), a2 = DegToRadian(v[5]);
      double vx, vy;
      // The vertex is where the two legs meet, each drawn from its end point along its angle. Legs
      // that never meet add nothing but count as read.
      if (!IntersectLineLine(v[0], v[1], v[0] + 100 * std::cos(a1), v[1] + 100 * std::sin(a1), v[2], v[3],
                             v[2] + 100 * std::cos(a2), v[3] + 100 * std::sin(a2), vx, vy))
        return true;  // legs that never meet: read, but nothing to add
      r.SetFloat(2, float(vx));
      r.SetFloat(3, float(vy));
      r.SetFloat(4, float(a1));
      r.SetFloat(5, float(a2));
      r.SetFloat(6, float(PointDistance(vx, vy, v[0], v[1])));
      r.SetFloat(7, float(PointDistance(vx, vy, v[2], v[3])));
      const std::size_t mark = text.find('!');
      if (mark != std::string::npos) text[mark] = char(0xDF);
      break;
    }
    case 9:
    case 10:
      kind = t == 9 ? ekDimDatumX : ekDimDatumY;
      // The card's first pair goes to slots 4 and 5 and its second to slots 2 and 3, swapped from
      // the card's order.
      r.SetFloat(4, float(v[0]));
      r.SetFloat(5, float(v[1]));
      r.SetFloat(2, float(v[2]));
      r.SetFloat(3, float(v[3]));
      r.SetFloat(6, float(*value));
      textSlot = 9;
      break;
    case 11: {
      kind = ekDimChamfer;
      // The card's value is cos 45 degrees times the chamfer line's length.
      const double length = *value / kCos45;
      r.SetFloat(2, float(v[0]));
      r.SetFloat(3, float(v[1]));
      // The chamfer line's second end lies length along the card's direction from its first. A
      // value of 7.071 gives a length of about 10.
      r.SetFloat(4, float(v[0] + v[2] * length));
      r.SetFloat(5, float(v[1] + v[3] * length));
      r.SetFloat(6, float(v[2]));
      r.SetFloat(7, float(v[3]));
      break;
    }
  }
  // Both radius and diameter cards carry the radius as their value, so a diameter stores twice it.
  r.SetDoubleAt(DimValueOffset(kind), kind == ekDimDiameter ? 2 * *value : *value);
  // Without room the record is read but adds nothing, and no pool text is stored.
  if (!scope_.Room()) return true;
  r.SetInt(textSlot, AddPoolText(d_, text));
  // The two slots after the text are -1: no tolerance texts.
  r.SetInt(textSlot + 1, -1);
  r.SetInt(textSlot + 2, -1);
  AppendDimension(d_, false, kind, r);
  return true;
}

bool BmiReader::Note(const std::string& line) {
  const auto flag = Columns(line, 17, 20);
  const auto k = flag ? ParseInteger(*flag) : std::nullopt;
  const auto tenths = Columns(line, 25, 30);
  const auto angle = tenths ? ParseInteger(*tenths) : std::nullopt;
  const auto size = Single(line, 31), x = Single(line, 43), y = Single(line, 55);
  // Flag 0 means an extra card comes before the text card, and it is skipped.
  if (k && *k == 0) Next();
  // On a bad field the text card is still taken, so reading resumes at the next record.
  if (!k || !angle || !size || !x || !y) {
    Next();
    return false;
  }
  const std::string text = TextCard(43, true);
  if (!scope_.Room()) return true;
  ElementData r{};
  r.SetFloat(0, float(*x));
  r.SetFloat(1, float(*y));
  // The field holds tenths of a degree: 900 becomes 90 degrees, then π/2.
  r.SetFloat(2, float(DegToRadian(double(*angle) * 0.1)));
  r.SetFloat(3, float(*size));
  r.SetInt(4, AddPoolText(d_, text));
  AppendNote(d_, false, ekNote, r);
  return true;
}

}  // namespace

// Unlike Card::Real, this leaves nonFinite as it was.
std::string FormatBmiReal(double value) {
  char field[kBmiRealWidth];
  PutBmiReal(field, value);
  return std::string(field, kBmiRealWidth);
}

bool ReadBmiInto(TDrawing* drawing, const std::string& path) {
  const auto lines = ReadLines(path);
  if (!lines) {
    SayBmiCannotOpen();
    return false;
  }
  BmiReader reader(drawing, *lines);
  bool read;
  {
    BusyCursor busy;
    read = reader.Run();
  }
  // The count of unreadable records is reported even when Run stopped at the double-precision
  // marker.
  SayUnreadableBmiRecords(path, reader.Unreadable());
  return read;
}

bool BmiImportable(const std::string& path, bool doublePrecision) {
  const auto lines = ReadLines(path);
  if (!lines) {
    SayBmiCannotOpen();
    return false;
  }
  // A file counts as single-precision once any line starts with one of these keys. IsDoubleBmi
  // judges the other form.
  const bool isDouble = IsDoubleBmi(*lines);
  bool isSingle = false;
  for (const std::string& line : *lines) {
    const std::string_view key = std::string_view(line).substr(0, 4);
    for (const char* k : {"FLST", "MTXT", "BEGV", "ENDV", "CLOR", "FLEN", "PONT", "LINE", "CIRC", "ELPS", "SPLN",
                          "DIMI", "SUPT", "AROW"})
      isSingle = isSingle || key == k;
    if (isSingle) break;
  }
  if (!isDouble && !isSingle) {
    SayBmiCannotOpen();  // empty, or no BMI file at all
    return false;
  }
  // A file in the other form than the one asked for is refused, with a message saying which form
  // it is.
  if (isDouble != doublePrecision) {
    SayOtherBmiForm(isDouble);
    return false;
  }
  return true;
}

bool ReadBmi(TChildForm* window, const std::string& path) {
  const bool read = ReadBmiInto(window, path);
  // The view is fitted and refreshed even when reading failed.
  FitPaperView(window);
  Shell().RefreshPageView();
  return read;
}

// A placed symbol becomes LINE and CIRC cards. Each part's points are rotated by angle, scaled and
// moved to (x, y), while radii are only scaled. Other part kinds are left out, and a missing or
// invalid symbol gives no cards.
std::string WriteBmiSymbol(const std::string& symbolName, double x, double y, double angle, double scale) {
  const std::optional<SymbolParts> symbol = LoadSymbolParts(SymbolPath(symbolName));
  if (!symbol || !symbol->valid) return {};
  std::string out;
  const double cs = std::cos(angle), sn = std::sin(angle);
  auto place = [&](double px, double py, double& ox, double& oy) {
    // An angle of exactly 0 skips the sine and cosine.
    if (angle != 0) {
      ox = x + scale * (px * cs - py * sn);
      oy = y + scale * (px * sn + py * cs);
    } else {
      ox = x + scale * px;
      oy = y + scale * py;
    }
  };
  for (const SymbolPart& part : symbol->parts) {
    const char digit = LinetypeDigit(part.linetype);
    double ax, ay, bx, by;
    place(part.d[0], part.d[1], ax, ay);
    switch (part.kind) {
      case spLine:
        place(part.d[2], part.d[3], bx, by);
        LineCard(out, digit, ax, ay, bx, by);
        break;
      case spCircle: CircleCard(out, digit, ax, ay, part.d[2] * scale); break;
      case spArc: {
        double start = part.d[3] + angle, end = part.d[4] + angle;
        // The turned angles are brought back a whole turn: a start below -2π gains one, and an end
        // above 2π loses one. Start 200 and end 300 degrees turned by 90 become 290 and 390, then
        // -70 and 30.
        if (start < -kTwoPi)
          start += kTwoPi, end += kTwoPi;
        else if (end > kTwoPi)
          start -= kTwoPi, end -= kTwoPi;
        ArcCard(out, digit, ax, ay, part.d[2] * scale, start, end);
        break;
      }
      default: break;
    }
  }
  return out;
}

std::string EncodeBmi(const TDrawing* d, BmiLeftOut* leftOut) {
  std::string out;
  // A card an element for most: grown by doubling, a full store's text would
  // be copied and its pages touched twice over.
  out.reserve(std::size_t(d->ElementCount) * 82 + 1024);
  WriteHeader(out);
  for (std::int32_t i = 0; i < d->ElementCount; ++i) {
    const ElementHeader& h = d->ElementHeaders[i];
    const ElementData& r = d->ElementRecords[i];
    const std::int32_t kind = h.Kind();
    // Only elements that are not deleted and lie on the drawing's current page are written.
    const bool onPage = !(d->ElementStates[i] & esDeleted) && h.Page() == d->CurrentPage;
    const std::size_t before = out.size();
    // Cleared for each element. Whatever cards an element wrote with a non-finite field are cut
    // back to before.
    nonFinite = false;
    // Curves and hatches span chains of records. The whole chain is stepped over at once through i
    // = last, whatever page it is on, and hatches are only counted as left out.
    if (kind == ekCurve || kind == ekHatch) {
      const std::int32_t last = ChainEnd(d, i);
      if (onPage && kind == ekCurve) WriteCurve(out, d, i, last);
      if (nonFinite) out.resize(before);
      if (onPage && kind == ekHatch && leftOut) ++(*leftOut)[kind];
      i = last;
      continue;
    }
    if (!onPage) continue;
    const char digit = LinetypeDigit(h.LineType());
    // Construction lines, circles, arcs and ellipses are not written. Points, symbols, dimensions
    // and notes are written whatever their line type.
    const bool construction = h.LineType() == ltConstruction;
    switch (kind) {
      case ekPoint: Card(out, "PONT").Real(r.Double(0)).Real(r.Double(1)).PadTo(80).Line(); break;
      case ekLine:
        if (!construction) LineCard(out, digit, r.Double(0), r.Double(1), r.Double(2), r.Double(3));
        break;
      case ekCircle:
        if (!construction) CircleCard(out, digit, r.Double(0), r.Double(1), r.Double(2));
        break;
      case ekArc:
        if (!construction) ArcCard(out, digit, r.Double(0), r.Double(1), r.Double(2), r.Double(3), r.Double(4));
        break;
      case ekEllipse:
        if (!construction) WriteEllipse(out, digit, r);
        break;
      case ekSymbol:
        // Each symbol part takes its own line type digit, not the element's.
        out += WriteBmiSymbol(GetPoolText(d, r.Int(kSymbolNameSlot)), r.Double(0), r.Double(1), r.Double(2), r.Double(3));
        break;
      case ekDimLinear: WriteLinear(out, d, r); break;
      case ekDimChamfer: WriteChamfer(out, d, r); break;
      case ekDimRadius:
      case ekDimDiameter: WriteRadius(out, d, kind, r); break;
      case ekDimAngle: WriteAngle(out, d, r); break;
      case ekDimDatumX:
      case ekDimDatumY: WriteDatum(out, d, kind, r); break;
      case ekNote: WriteNote(out, d, r); break;
      case ekLeaderNote: WriteLeaderNote(out, d, r); break;
      case ekDimCoordinate:
      case ekDimAuto:
      case ekArrow:
      case ekArrow2:
      case ekArrow3:
      case ekBalloon:
        // Kinds the card form has no record for are counted, when a tally is given, and add no
        // cards.
        if (leftOut) ++(*leftOut)[kind];
        break;
      default: break;
    }
    if (nonFinite) out.resize(before);
  }
  WriteTrailer(out);
  return out;
}

bool WriteBmi(TDrawing* drawing, const std::string& path) {
  return WriteBmiForm(path, "ＢＭＩ", [&](BmiLeftOut* leftOut) { return EncodeBmi(drawing, leftOut); });
}

}  // namespace korvo
