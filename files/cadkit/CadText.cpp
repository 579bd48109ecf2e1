/*
 * Turns the texts of CAD files into the drawing's CP932 notes and places them. DxfEncoding decodes
 * a DXF file's raw bytes by version and code page. ResolveCadEscapes and PlainMText strip escapes
 * and formatting, and ShownText converts to CP932 while counting the characters that become "・".
 * LayOutMText, JustifyText and ReadableNote compute positions in which every character is a square
 * cell of the height, with the cells counted by Cells. SetSingleLineText combines GeneratedRun
 * with the extrusion to fill an entity's points, rotation and text detail.
 */
#include "files/cadkit/CadText.h"

#include "platform/Sjis.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace korvo::cadkit {

namespace {

// The value of `digits` hex digits at `from`, before end, or -1.
int Hex(const QString& text, qsizetype from, int digits, qsizetype end) {
  if (from + digits > end) return -1;
  bool ok = false;
  const int value = text.mid(from, digits).toInt(&ok, 16);
  // toInt accepts a sign, so a '+' or '-' among the digits is refused; otherwise "-12A" would read
  // as a negative value.
  return ok && !text.mid(from, digits).contains(u'+') && !text.mid(from, digits).contains(u'-') ? value : -1;
}

// The characters of a CP932 text: each takes a square cell of a note.
int Cells(const std::string& text) {
  int cells = 0;
  for (std::size_t k = 0; k < text.size(); ++cells)
    k += IsSjisLeadByte(static_cast<unsigned char>(text[k]), SjisLeads::TextWalk) && k + 1 < text.size() ? 2 : 1;
  return cells;
}

}  // namespace

QString ResolveCadEscapes(QString text, bool mtext) {
  if (mtext) return PlainMText(text);
  // Exactly four hex digits are required, so "\U+12" is left as it stands.
  static const QRegularExpression unicode(QStringLiteral("\\\\[Uu]\\+([0-9A-Fa-f]{4})"));
  QString out;
  qsizetype last = 0;
  for (auto it = unicode.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    out += QChar(char16_t(m.captured(1).toUInt(nullptr, 16)));
    last = m.capturedEnd();
  }
  out += text.mid(last);
  return out;
}

std::string ShownText(const QString& text, int& dots, SjisConverter* sjis) {
  std::string out = sjis ? sjis->ToShownSjis(text) : ToShownSjis(text);
  // Each character the code page lacks is one "・" more than the text has.
  static const std::string dot = U8ToSjis("・");
  // Dots are found by stepping a whole character at a time, so a trail byte equal to the dot's
  // first byte is not taken for a dot.
  int made = 0;
  for (std::size_t k = 0; k < out.size();) {
    if (out.compare(k, dot.size(), dot) == 0) ++made;
    k += IsSjisLeadByte(static_cast<unsigned char>(out[k])) && k + 1 < out.size() ? 2 : 1;
  }
  // Dots the text already had are subtracted, so dots grows only by characters that were lost. For
  // example, "a・⌀" makes two dots, less one, which adds 1.
  dots += made - int(text.count(QChar(u'・')));
  return out;
}

QString PlainMText(const QString& text, bool carets, int* strokes) {
  const qsizetype n = text.size();
  // For every position: the next ';' from it, and the divider a stack's scan
  // from it meets (a '^', '/' or '#' no backslash escapes); n where none.
  // Stacks nest as deep as a file likes, so they are read from these tables
  // and a list of pending ranges, neither by recursion nor by copies.
  std::vector<qsizetype> semicolon(std::size_t(n) + 1, n), divider(std::size_t(n) + 1, n);
  // The tables are filled from the end so that each entry reuses the one after it, and a backslash
  // takes the divider two places on. For "a\/b^c", the divider from 0 is the '^' at 4.
  for (qsizetype k = n; k-- > 0;) {
    const QChar c = text[k];
    const auto at = std::size_t(k);
    semicolon[at] = c == u';' ? k : semicolon[at + 1];
    divider[at] = c == u'\\'                             ? divider[std::size_t(std::min(k + 2, n))]
                  : c == u'^' || c == u'/' || c == u'#' ? k
                                                        : divider[at + 1];
  }
  // A range of the text still to read, or (from < 0) the '/' between a stack's parts.
  struct Pending {
    qsizetype from, to;
  };
  // A stack pushes the rest of its range first and its parts after. Popping last-in-first-out then
  // reads the upper part, '/', the lower part and the rest, in the text's order.
  std::vector<Pending> pending{{0, n}};
  QString out;
  out.reserve(n);
  while (!pending.empty()) {
    const qsizetype from = pending.back().from, end = pending.back().to;
    pending.pop_back();
    if (from < 0) {
      out += u'/';
      continue;
    }
    // Past the ';' that ends a switch's value (or to the range's end when none does).
    auto skipValue = [&](qsizetype at) {
      // at can be past end when a two-character switch closes the range.
      if (at >= end) return end;
      const qsizetype semi = semicolon[std::size_t(at)];
      return semi < end ? semi + 1 : end;
    };
    for (qsizetype i = from; i < end;) {
      const QChar c = text[i];
      // Braces that are not escaped only group, so they give nothing. Escaped braces go through
      // the backslash case.
      if (c == u'{' || c == u'}') {
        ++i;
      } else if (c == u'\t') {
        out += u' ';
        ++i;
      } else if (c == u'\r') {
        out += u'\n';
        // CR LF gives one line break.
        i += i + 1 < end && text[i + 1] == u'\n' ? 2 : 1;
      } else if (carets && c == u'^' && i + 1 < end &&
                 (text[i + 1] == u' ' || (text[i + 1] >= u'@' && text[i + 1] <= u'_'))) {
        const char16_t next = text[i + 1].unicode();
        const char16_t control = next == u' ' ? u'^' : char16_t(next - 0x40);
        out += control == u'\t' ? u' ' : control == u'\r' ? u'\n' : QChar(control);
        i += 2;
        // "^M^J" gives a single break, the same as CR LF.
        if (control == u'\r' && i + 1 < end && text[i] == u'^' && text[i + 1] == u'J') i += 2;
      } else if (c != u'\\' || i + 1 >= end) {
        out += c;
        ++i;
      } else {
        const char16_t code = text[i + 1].unicode();
        switch (code) {
          case u'P':
          case u'N':
            out += u'\n';
            i += 2;
            break;
          case u'~':
            out += u' ';
            i += 2;
            break;
          case u'\\':
          case u'{':
          case u'}':
            out += QChar(code);
            i += 2;
            break;
          // Upper-case toggles turn underline, overline or strike on and are counted into strokes.
          // Lower-case toggles turn them off.
          case u'L': case u'O': case u'K':
            if (strokes) ++*strokes;
            i += 2;
            break;
          case u'l': case u'o': case u'k':
            i += 2;
            break;
          case u'A': case u'C': case u'c': case u'F': case u'f': case u'H': case u'h':
          case u'Q': case u'q': case u'T': case u't': case u'W': case u'w': case u'p':
            // The switch is skipped through its ';', or to the range's end when there is none.
            i = skipValue(i + 2);
            break;
          case u'S': {
            // The stack runs to its ';'; the rest of this range waits until its parts are read.
            const qsizetype close = skipValue(i + 2);
            // Worked example: with i at the backslash of "\S1/2;x", close is 6 and last is 5 (the
            // ';'). The split is the '/' at 3, and the pushed parts give "1", "/", "2", then "x".
            const qsizetype last = close > i + 2 && text[close - 1] == u';' ? close - 1 : close;
            const qsizetype split = divider[std::size_t(i + 2)] < last ? divider[std::size_t(i + 2)] : -1;
            pending.push_back({close, end});
            if (split < 0) {
              pending.push_back({i + 2, last});
            } else {
              // A caret divider comes with a blank after it ("^ ", as DXF files escape a caret).
              const qsizetype lower = split + (text[split] == u'^' && split + 1 < last && text[split + 1] == u' ' ? 2 : 1);
              pending.push_back({lower, last});
              pending.push_back({-1, -1});
              pending.push_back({i + 2, split});
            }
            // Ending this loop hands the rest of the range to the pending entry pushed above.
            i = end;
            break;
          }
          case u'U':
          case u'u': {
            // Fewer than four hex digits keeps the backslash as a character, and reading goes on
            // from the 'U'. On success, 7 characters are skipped: the backslash, 'U', '+' and four
            // digits.
            const int value = i + 2 < end && text[i + 2] == u'+' ? Hex(text, i + 3, 4, end) : -1;
            if (value < 0) {
              out += c;
              ++i;
            } else {
              out += QChar(char16_t(value));
              i += 7;
            }
            break;
          }
          case u'M':
          case u'm': {
            // A double-byte character of an Asian code page: 1 is 932.
            const int value = i + 3 < end && text[i + 2] == u'+' ? Hex(text, i + 4, 4, end) : -1;
            // "\M+nXXXX" spans 8 characters. Only n = 1 is decoded; escapes of other pages are
            // skipped and give no character.
            if (value < 0) {
              out += c;
              ++i;
            } else {
              if (text[i + 3] == u'1') {
                const char bytes[2] = {char(value >> 8), char(value & 0xFF)};
                out += FromSjis(std::string_view(bytes, 2));
              }
              i += 8;
            }
            break;
          }
          default:
            // An unknown escape keeps its backslash, and the next character is read on its own.
            out += c;
            ++i;
            break;
        }
      }
    }
  }
  return out;
}

QString DiameterSigns(QString text) {
  // U+2205 is turned into φ as well.
  for (const char16_t sign : {u'\u00D8', u'\u2300', u'\u2205'}) text.replace(QChar(sign), QChar(u'\u03C6'));
  return text;
}

DxfEncoding::DxfEncoding(const std::string& acadVer, const std::string& codePage) {
  std::string page;
  for (char c : codePage)
    if (c != ' ' && c != '\t' && c != '\r') page += char(std::toupper(static_cast<unsigned char>(c)));
  // The versions are compared as strings, which orders "AC1018" before "AC1021". An empty version
  // comes before all of them.
  if (acadVer >= "AC1021" || page == "UTF8" || page == "UTF-8") {
    utf8_ = true;
    return;
  }
  // A page that is not "ANSI_", or is "ANSI_932", leaves page_ empty, so Decode uses CP932 through
  // sjis.
  if (page.rfind("ANSI_", 0) != 0 || page == "ANSI_932") return;
  static const std::map<std::string, const char*> names = {
      {"874", "TIS-620"},       {"936", "GBK"},           {"949", "windows-949"},   {"950", "Big5"},
      {"1250", "windows-1250"}, {"1251", "windows-1251"}, {"1252", "windows-1252"}, {"1253", "windows-1253"},
      {"1254", "windows-1254"}, {"1255", "windows-1255"}, {"1256", "windows-1256"}, {"1257", "windows-1257"},
      {"1258", "windows-1258"},
  };
  const auto it = names.find(page.substr(5));
  if (it != names.end()) page_ = std::make_unique<QStringDecoder>(it->second);
  // A page missing from the table, such as "ANSI_1200", or a name no decoder supports, falls back
  // to 1252.
  if (!page_ || !page_->isValid()) page_ = std::make_unique<QStringDecoder>("windows-1252");
}

QString DxfEncoding::Decode(std::string_view raw, SjisConverter& sjis) {
  if (utf8_) return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
  if (!page_) return sjis.FromSjis(raw);
  QString text = page_->decode(QByteArrayView(raw.data(), qsizetype(raw.size())));
  page_->resetState();  // what an incomplete character left goes with its string
  return text;
}

QString DecodeDxfString(const std::string& raw, const std::string& acadVer, const std::string& codePage) {
  SjisConverter sjis;
  // A new converter is made for each call. Many strings are better decoded through one DxfEncoding
  // and one SjisConverter.
  return DxfEncoding(acadVer, codePage).Decode(raw, sjis);
}

std::vector<MTextLine> LayOutMText(const std::string& text, int attachment, double height, double lineSpacing) {
  // An attachment out of range is treated as 1, top left.
  if (attachment < 1 || attachment > 9) attachment = 1;
  std::vector<MTextLine> lines;
  // An empty text gives one empty line, and a trailing '\n' gives an empty last line.
  for (std::size_t from = 0;;) {
    const std::size_t end = text.find('\n', from);
    lines.push_back({text.substr(from, end == std::string::npos ? std::string::npos : end - from)});
    if (end == std::string::npos) break;
    from = end + 1;
  }
  // Worked example: with h 2.5, spacing 1 and 3 lines, pitch is 4.1667 and block is 10.833.
  // Attachment 5 (row 1) puts the first base line at 2.917, and the lines at 2.917, -1.25 and
  // -5.417, so the block spans ±5.417.
  const double h = height, pitch = 5.0 / 3.0 * h * lineSpacing;
  const double block = h + pitch * double(lines.size() - 1);
  const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
  // The first line's base line, above (+) or below (-) the attachment point.
  const double first = row == 0 ? -h : row == 1 ? block / 2 - h : block - h;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Column 0 starts at the point, 1 centres the line on it, and 2 ends the line at it.
    lines[i].x = -0.5 * column * Cells(lines[i].text) * h;
    lines[i].y = first - pitch * double(i);
  }
  return lines;
}

NotePlace JustifyText(const std::string& text, double height, double angle, int horizontal, int vertical,
                      const CadPoint& first, const CadPoint& second, bool mirrored) {
  NotePlace note{first.x, first.y, angle, height};
  const int cells = Cells(text);
  const bool secondGiven = std::isfinite(second.x) && std::isfinite(second.y);
  // A note with no characters, or with no finite alignment point, stays at first.
  if (cells == 0 || !secondGiven) return note;
  if (horizontal == 3 || horizontal == 5) {
    const double dx = second.x - first.x, dy = second.y - first.y, span = std::hypot(dx, dy);
    // This test also catches a NaN span.
    if (!(span > 0)) return note;
    note.angle = std::atan2(dy, dx);
    // Worked example: with span 10 and 4 cells, spanning is 2.5. Aligned takes 2.5. Fit at height
    // 2 keeps 2, and slack 0.1 moves the start 1 unit towards second to centre it.
    const double spanning = span / cells;
    if (horizontal == 3 || spanning < height) note.height = spanning;
    const double slack = 0.5 * (span - cells * note.height) / span;
    note.x += slack * dx, note.y += slack * dy;
    return note;
  }
  if (horizontal < 0 || horizontal > 4) horizontal = 0;
  // A horizontal value out of range is left, and middle (4) always sits at vertical middle.
  if (vertical < 0 || vertical > 3 || horizontal == 4) vertical = horizontal == 4 ? 2 : 0;
  if (horizontal == 0 && vertical == 0) return note;
  const double along = (horizontal == 0 ? 0.0 : horizontal == 2 ? 1.0 : 0.5) * cells * height;
  const double across = (vertical == 3 ? 1.0 : vertical == 2 ? 0.5 : 0.0) * height * (mirrored ? -1 : 1);
  const double c = std::cos(angle), s = std::sin(angle);
  // The start lies back along the direction and down across it from second. For example, at angle
  // 0, centre-middle, 4 cells and height 2 put it at second minus (4, 1).
  note.x = second.x - along * c + across * s;
  note.y = second.y - along * s - across * c;
  return note;
}

TextRun GeneratedRun(int generation, int horizontal, double angle, const CadPoint& first, const CadPoint& second) {
  // Exactly one of the two flags mirrors the text; both together are a half turn.
  const bool backward = (generation & 2) != 0, upsideDown = (generation & 4) != 0;
  TextRun run{angle, first, second, backward != upsideDown};
  if (!backward) return run;
  // When a backward aligned or fit text lacks a second point, it keeps its run unchanged.
  if (horizontal != 3 && horizontal != 5) run.angle += M_PI;
  else if (std::isfinite(second.x) && std::isfinite(second.y)) std::swap(run.first, run.second);
  return run;
}

NotePlace ReadableNote(const std::string& text, const NotePlace& mirrored) {
  NotePlace note = mirrored;
  const double c = std::cos(note.angle), s = std::sin(note.angle);
  // A base line running leftward, or straight down, is flipped. The start moves to the far end and
  // the angle turns half round. The 1e-9 margins keep an upright base line running upwards from
  // flipping.
  if (c < -1e-9 || (c <= 1e-9 && s < 0)) {
    const double width = Cells(text) * note.height;
    note.x += width * c, note.y += width * s;
    // remainder keeps the angle between -π and π.
    note.angle = std::remainder(note.angle + M_PI, 2 * M_PI);
  } else {
    // Otherwise the direction stays, and the base line moves a height to the right of it.
    note.x += note.height * s, note.y -= note.height * c;
  }
  return note;
}

void SetSingleLineText(CadEntity& e, const CadPoint& normal, const CadPoint& first, const CadPoint& second,
                       double radians, int horizontal, int vertical, int generation) {
  const TextRun run = GeneratedRun(generation, horizontal, radians, first, second);
  e.points[0] = OcsToWcs(normal, run.first);
  e.rotation = OcsAngleToWcs(normal, run.angle) * 180 / M_PI;
  // A flipped extrusion and a mirroring generation cancel each other out.
  const bool mirrored = FlippedExtrusion(normal.z) != run.mirrored;
  // A left, base-line, unmirrored text needs neither the alignment point nor the detail.
  if (horizontal == 0 && vertical == 0 && !mirrored) return;
  e.points[1] = OcsToWcs(normal, run.second);
  CadDetail& text = e.Detail();
  text.horizontal = horizontal, text.vertical = vertical;
  text.mirroredText = mirrored;
}

}  // namespace korvo::cadkit
