// The viewer's readers of drawing and symbol files, for the previews of the
// open dialogs: they take less than the program's own readers and map the
// element attributes onto the viewer's style, width and colour bytes.

#include "core/geometry/Geometry.h"
#include "core/model/ElementRecords.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "files/viewer/CADPanel.h"
#include "platform/Sjis.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace korvo {

namespace {

// Reads drawing and symbol files straight from their bytes and feeds each supported element to the
// panel's Add calls, so the open dialogs can draw a preview. ReadDG4 skips the fixed head sized by
// kPreviewFixedSize, then walks 4-byte element headers. Page records set the layer name and, on
// page 0, the scales and title frame, while other records are copied into ElementData and
// dispatched by kind. ReadKVS checks the header string and reads parts either through
// ParseSymbolFile or as fixed 44-byte records. Both return an empty string except on a drawing
// read error.
constexpr std::size_t kPreviewFixedSize = 10 + 5 * kStoredViewSize + kDrawingInfoSize;
constexpr std::uint8_t kArrowOpen = 9;

// Half-width katakana U+FF61-U+FF9F to their full-width forms.
const char16_t kFullKatakana[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

}  // namespace

// Line types 1 and 2 both give style 2, while 3 and 4 keep their value. Anything else, including 0
// and negatives, gives style 0.
int StyleOfLinetype(int linetype) {
  switch (linetype) {
    case 1:
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return 0;
  }
}

// The text with its half-width characters turned full-width, cut on a character
// boundary so that it fits 255 bytes.
std::string FullWidthText(const std::string& text) {
  QString in = FromSjis(text), out;
  out.reserve(in.size());
  for (QChar ch : in) {
    char16_t c = ch.unicode();
    // A space becomes U+3000, and other printable ASCII shifts into U+FF01-U+FF5E, e.g. 'A' (0x41)
    // gives 0x41 - 0x21 + 0xFF01 = 0xFF21. Half-width katakana index the table from U+FF61, and
    // all else passes unchanged.
    if (c == u' ') out += QChar(0x3000);
    else if (c > 0x20 && c < 0x7F) out += QChar(char16_t(c - 0x21 + 0xFF01));
    else if (c >= 0xFF61 && c <= 0xFF9F) out += QChar(kFullKatakana[c - 0xFF61]);
    else out += ch;
  }
  // Full-width characters take two bytes in Shift-JIS, so the converted text can be longer than
  // the input.
  return CutSjis(ToSjis(out), 255);
}

// Returns empty when the file cannot be opened or is read to its end, and the error text when a
// record's texts run past the end. Hatches and dimensions are only taken from page 0. With
// page0Only set, the other kinds are too.
std::string TCADPanel::ReadDG4(const std::string& fileName, bool page0Only) {
  // Reset so that a dimension scale from an earlier call does not carry over when page 0 has no
  // page record.
  SetDimScale(1.0);
  double drawScale = 1.0;
  // Layer names by page number, filled by page records. A page seen before its record has an empty
  // name.
  std::string layers[256];
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  file.close();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  const std::size_t size = std::size_t(bytes.size());
  // A file shorter than the fixed head plus one header never enters the loop and gives an empty
  // result.
  std::size_t pos = kPreviewFixedSize;
  int taken = 0;  // point, line, circle and arc records handed to the store

  // A text is a length byte followed by that many bytes, cut at the first NUL inside them. It
  // fails when the length byte or the bytes lie past the end.
  auto readText = [&](std::string& text) {
    if (pos >= size) return false;
    std::size_t len = data[pos++];
    if (size - pos < len) return false;
    const char* p = reinterpret_cast<const char*>(data + pos);
    text.assign(p, std::size_t(std::find(p, p + len, '\0') - p));
    pos += len;
    return true;
  };
  // The message counts the point, line, circle and arc records taken before the failure, e.g. "...
  // : 12" after twelve lines.
  auto fail = [&] { return "DG4 Read Error Line is : " + std::to_string(taken); };

  while (pos + 4 <= size) {
    ElementHeader h;
    std::memcpy(h.bytes, data + pos, 4);
    pos += 4;
    const int kind = h.Kind();
    const int page = h.Page();
    const std::string& layer = layers[page];
    if (kind == PageRecordMarker) {
      // A truncated page record ends the read with the error text instead of reading past the
      // buffer.
      if (size - pos < kPageRecordSize) return fail();
      PageRecord record = DecodePageRecord(data + pos);
      pos += kPageRecordSize;
      std::string title, name;
      // An index of -1 marks an absent title or name, which then has no length-prefixed text in
      // the file.
      if (record.TitleIndex != -1 && !readText(title)) return fail();
      if (record.NameIndex != -1 && !readText(name)) return fail();
      layers[page] = name;
      if (page == 0) {
        drawScale = record.DrawScale;
        SetDimScale(record.DimScale);
        if (!title.empty()) {
          // Title frames live in the configured title folder, as the drawing window reads them.
          std::shared_ptr<const TitleFrame> frame = CachedTitleFrame(title);
          // Frame items are divided by the draw scale and offset by the page origin, e.g. scale 2
          // and origin (100, 50) put a point at (10, 0) at (105, 50). A zero scale skips the
          // frame.
          if (frame && drawScale != 0) {
            const double ox = record.OriginX, oy = record.OriginY, s = drawScale;
            for (const TitleFrameItem& item : frame->items) {
              int style = StyleOfLinetype(item.header.LineType());
              const double* v = item.v;
              switch (item.header.Kind()) {
                // Frame items always use width 1 and colour 128 and take the page's name as their
                // layer.
                case ekLine: AddLine(ox + v[0] / s, oy + v[1] / s, ox + v[2] / s, oy + v[3] / s, style, 1, 128, name); break;
                case ekCircle: AddCircle(ox + v[0] / s, oy + v[1] / s, v[2] / s, style, 1, 128, name); break;
                case ekArc: AddArc(ox + v[0] / s, oy + v[1] / s, v[2] / s, v[3], v[4], style, 1, 128, name); break;
                case ekNote:
                  if (!item.text.empty()) AddText(ox + v[0] / s, oy + v[1] / s, v[2], v[3] / s, 128, item.text, name);
                  break;
                default: break;
              }
            }
          }
        }
      }
      continue;
    }
    // An unknown kind leaves the record size unknown, so reading stops there and keeps what was
    // already added.
    if (!IsKnownKind(kind)) break;
    ElementData d{};
    std::size_t body = std::size_t(DrawingBodySize(kind));
    // A short final record is copied as far as the file goes, and the rest of d stays zeroed.
    std::size_t got = std::min(body, size - pos);
    std::memcpy(d.bytes, data + pos, got);
    pos += got;
    std::string texts[2];
    int n = 0;
    for (int slot : TextSlots(kind)) {
      // Texts are read only for complete bodies and only for slots not holding -1. Texts past the
      // second are read over but not kept.
      if (got < body || d.Int(slot) == -1) continue;
      std::string t;
      if (!readText(t)) return fail();
      if (n < 2) texts[n] = t;
      ++n;
    }
    // The pen number is shifted by one into the colour byte, and thick lines get width 2.
    const int color = h.Pen() + 1;
    const int width = h.Thick() ? 2 : 1;
    const int style = StyleOfLinetype(h.LineType());
    const bool a = !page0Only || page == 0;
    const bool b = page == 0;
    // Dimension, note, arrow and balloon records hold floats, while points, lines, circles, arcs
    // and ellipses hold doubles.
    auto F = [&](int slot) { return double(d.Float(slot)); };
    switch (kind) {
      case ekPoint:
        if (a) AddPoint(d.Double(0), d.Double(1), color, layer), ++taken;
        break;
      case ekLine:
        if (a) AddLine(d.Double(0), d.Double(1), d.Double(2), d.Double(3), style, width, color, layer), ++taken;
        break;
      case ekCircle:
        if (a) AddCircle(d.Double(0), d.Double(1), d.Double(2), style, width, color, layer), ++taken;
        break;
      case ekArc:
        if (a) AddArc(d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Double(4), style, width, color, layer), ++taken;
        break;
      case ekEllipse:
        if (a) AddElps(d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Double(4), d.Double(5), d.Double(6), style, width, 0, layer);
        break;
      case ekHatch:
        if (b) {
          // Files of this program hold 1 to 4 segments a record.
          int segments = std::clamp(h.Count(), 0, kHatchSegmentsPerRecord);
          for (int i = 0; i < segments; ++i)
            AddLine(d.HatchX1(i), d.HatchY1(i), d.HatchX2(i), d.HatchY2(i), style, width, color, layer);
        }
        break;
      case ekDimLinear:
        if (b) {
          // Slot 6 holds a cosine and the sign of slot 7 picks the half turn, e.g. cosine 0 with
          // slot 7 negative gives 2π − π/2 = 3π/2. The clamp keeps acos defined when the stored
          // value strays past ±1.
          double angle = std::acos(std::clamp(F(6), -1.0, 1.0));
          if (F(7) < 0) angle = kTwoPi - angle;
          AddDim(F(0), F(1), F(2), F(3), F(4), F(5), angle, kArrowOpen, kArrowOpen, color, FullWidthText(texts[0]), layer);
        }
        break;
      case ekDimChamfer:
        if (b) AddDimCf(F(0), F(1), F(2), F(3), F(4), F(5), kArrowOpen, color, FullWidthText(texts[0]), layer);
        break;
      case ekDimRadius:
        if (b) {
          // The header's Inside flag chooses AddDimRin over AddDimR for the same six values.
          if (h.Inside()) AddDimRin(F(0), F(1), F(2), F(3), F(4), F(5), kArrowOpen, color, FullWidthText(texts[0]), layer);
          else AddDimR(F(0), F(1), F(2), F(3), F(4), F(5), kArrowOpen, color, FullWidthText(texts[0]), layer);
        }
        break;
      case ekDimDiameter:
        if (b) AddDimPie(F(0), F(1), F(2), F(3), F(4), kArrowOpen, kArrowOpen, color, FullWidthText(texts[0]), layer);
        break;
      case ekDimAngle:
        if (b)
          AddDimAngl(F(0), F(1), F(2), F(3), F(4), F(5), F(6), F(7), kArrowOpen, kArrowOpen, color,
                     FullWidthText(texts[0]), layer);
        break;
      case ekNote:
        // Note heights are scaled by the dimension scale from page 0's record, or by 1 when no
        // such record came first.
        if (a) AddText(F(0), F(1), F(2), F(3) * DimScale(), color, FullWidthText(texts[0]), layer);
        break;
      case ekLeaderNote:
        // The leader's text is passed as stored, without the full-width conversion the other texts
        // get.
        if (a) AddTxArrow(F(0), F(1), F(2), F(3), kArrowOpen, color, texts[0], layer);
        break;
      case ekArrow:
        if (a) AddSecAr1(F(0), F(1), F(2), F(3), kArrowOpen, color, layer);
        break;
      case ekArrow2:
        if (a) AddSecAr2(F(0), F(1), F(2), F(3), F(4), F(5), kArrowOpen, color, layer);
        break;
      case ekArrow3:
        if (a) AddSecAr3(F(0), F(1), F(2), F(3), F(4), F(5), F(6), F(7), kArrowOpen, color, layer);
        break;
      case ekBalloon:
        if (a) AddBaln(F(0), F(1), F(2), F(3), F(4), kArrowOpen, color, FullWidthText(texts[0]), layer);
        break;
      default: break;  // symbols, curves and the other dimensions are not previewed
    }
  }
  return {};
}

// Always returns empty. A file shorter than the symbol header or with an unknown header string
// adds nothing.
std::string TCADPanel::ReadKVS(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  if (bytes.size() < qsizetype(kSymbolHeaderSize)) return {};
  const char* p = bytes.constData();
  // The header string runs to the first NUL within the header bytes.
  std::string magic(p, std::size_t(std::find(p, p + kSymbolHeaderSize, '\0') - p));
  const std::string none;
  if (magic == kSymbolMagic) {
    SymbolParts parts = ParseSymbolFile(std::string_view(p, std::size_t(bytes.size())));
    for (const SymbolPart& part : parts.parts) {
      // Version 1 files keep the line type in the drawing's numbering: dashed shows dotted, dotted dashed.
      static const int styles[8] = {0, 2, 1, 3, 4, 0, 0, 0};
      // Masking with 7 keeps every line type inside the table, and values 5 to 7 give style 0.
      int style = styles[part.linetype & 7];
      const double* v = part.d;
      switch (part.kind & 7) {
        // Symbol parts carry no layer and use width 1 and colour 0.
        case spLine: AddLine(v[0], v[1], v[2], v[3], style, 1, 0, none); break;
        case spCircle: AddCircle(v[0], v[1], v[2], style, 1, 0, none); break;
        case spArc: AddArc(v[0], v[1], v[2], v[3], v[4], style, 1, 0, none); break;
        default: break;
      }
    }
  } else if (magic == "KVSYMBOL V2") {
    // 44-byte records: kind, pen style, two bytes not read, five doubles.
    constexpr std::size_t kRecord = 44;
    const auto* data = reinterpret_cast<const std::uint8_t*>(p);
    // Records follow the header until fewer than 44 bytes remain, and a trailing partial record is
    // ignored.
    for (std::size_t pos = kSymbolHeaderSize; pos + kRecord <= std::size_t(bytes.size()); pos += kRecord) {
      const std::uint8_t* r = data + pos;
      // Pen styles 1 to 4 pass through, and any other value gives style 0.
      int style = r[1] >= 1 && r[1] <= 4 ? r[1] : 0;
      double v[5];
      // The five doubles are read little-endian from offset 4, eight bytes apart.
      for (int i = 0; i < 5; ++i) v[i] = le::GetDouble(r + 4 + 8 * i);
      switch (r[0]) {
        case spLine: AddLine(v[0], v[1], v[2], v[3], style, 1, 0, none); break;
        case spCircle: AddCircle(v[0], v[1], v[2], style, 1, 0, none); break;
        case spArc: AddArc(v[0], v[1], v[2], v[3], v[4], style, 1, 0, none); break;
        default: break;
      }
    }
  }
  return {};
}

}  // namespace korvo
