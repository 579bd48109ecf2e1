#pragma once
// Binary layouts of a drawing: the 4-byte element header, the 64-byte element
// record, the 44-byte page record and the 1024-byte drawing information block.
// The same bytes travel unchanged into the undo journal, the cut-and-paste work
// file and the drawing file, so every field is reached through explicit
// little-endian accessors at fixed offsets; nothing relies on struct packing
// (the value of an automatic dimension sits unaligned at byte 28).

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace korvo {

// ---- little-endian access to raw bytes ----
namespace le {

inline std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}
inline std::uint64_t Get64(const std::uint8_t* p) {
  return std::uint64_t(Get32(p)) | std::uint64_t(Get32(p + 4)) << 32;
}
inline void Put64(std::uint8_t* p, std::uint64_t v) {
  Put32(p, std::uint32_t(v));
  Put32(p + 4, std::uint32_t(v >> 32));
}
inline std::int32_t GetInt32(const std::uint8_t* p) { return std::bit_cast<std::int32_t>(Get32(p)); }
inline void PutInt32(std::uint8_t* p, std::int32_t v) { Put32(p, std::bit_cast<std::uint32_t>(v)); }
inline float GetFloat(const std::uint8_t* p) { return std::bit_cast<float>(Get32(p)); }
inline void PutFloat(std::uint8_t* p, float v) { Put32(p, std::bit_cast<std::uint32_t>(v)); }
inline double GetDouble(const std::uint8_t* p) { return std::bit_cast<double>(Get64(p)); }
inline void PutDouble(std::uint8_t* p, double v) { Put64(p, std::bit_cast<std::uint64_t>(v)); }

}  // namespace le

// ---- element kinds ----

enum ElementKind : std::uint8_t {
  ekPoint = 0,
  ekLine = 1,
  ekCircle = 2,
  ekArc = 3,
  ekSymbol = 4,
  ekEllipse = 5,
  ekCurve = 6,
  ekHatch = 7,
  ekDimLinear = 16,
  ekDimChamfer = 17,
  ekDimRadius = 18,
  ekDimDiameter = 19,
  ekDimAngle = 20,
  ekDimCoordinate = 21,
  ekDimAuto = 22,
  ekDimDatumX = 23,
  ekDimDatumY = 24,
  ekNote = 32,
  ekLeaderNote = 33,
  ekArrow = 34,
  ekArrow2 = 35,
  ekArrow3 = 36,
  ekBalloon = 37,
};

// Kind byte of a page record; it appears only inside the drawing file.
inline constexpr std::uint8_t PageRecordMarker = 255;

constexpr bool IsFigureKind(std::int32_t kind) { return kind <= 15; }
constexpr bool IsDimensionKind(std::int32_t kind) { return kind >= 16 && kind <= 31; }
constexpr bool IsAnnotationKind(std::int32_t kind) { return kind >= 32 && kind <= 47; }
// A kind this program knows (the table above).
bool IsKnownKind(std::int32_t kind);

// Direction of an automatic dimension, kept in the line-type bits of its header.
enum AutoDimDirection : std::uint8_t { adRight = 0, adUp = 1, adLeft = 2, adDown = 3 };

// Points per curve record and segments per hatching record.
inline constexpr int kCurvePointsPerRecord = 8;
// Points of a whole curve, as the curve command takes them.
inline constexpr int kMaxCurvePoints = 200;
inline constexpr int kHatchSegmentsPerRecord = 4;

// ---- element header: 4 bytes ----
// byte 0 kind; byte 1 page; byte 2: bits 0-2 line type (direction of ekDimAuto),
// 3-6 pen, 7 slant; byte 3: bits 0-3 count, 4-5 continuation, 6 inside, 7 thick.
// The line type a header carries.
enum Linetype : int {
  ltSolid = 0,
  ltDashed = 1,
  ltDotted = 2,
  ltChain = 3,
  ltDoubleChain = 4,
  ltThick = 5,
  ltConstruction = 6,
};

struct ElementHeader {
  std::uint8_t bytes[4];

  std::uint8_t Kind() const { return bytes[0]; }
  void SetKind(std::uint8_t kind) { bytes[0] = kind; }
  std::uint8_t Page() const { return bytes[1]; }
  void SetPage(std::uint8_t page) { bytes[1] = page; }
  int LineType() const { return bytes[2] & 0x07; }
  void SetLineType(int lineType) { bytes[2] = std::uint8_t((bytes[2] & ~0x07) | (lineType & 0x07)); }
  int Pen() const { return (bytes[2] >> 3) & 0x0F; }
  void SetPen(int pen) { bytes[2] = std::uint8_t((bytes[2] & ~0x78) | ((pen & 0x0F) << 3)); }
  bool Slant() const { return (bytes[2] & 0x80) != 0; }
  void SetSlant(bool on) { bytes[2] = std::uint8_t(on ? (bytes[2] | 0x80) : (bytes[2] & ~0x80)); }
  int Count() const { return bytes[3] & 0x0F; }
  void SetCount(int count) { bytes[3] = std::uint8_t((bytes[3] & ~0x0F) | (count & 0x0F)); }
  int Continuation() const { return (bytes[3] >> 4) & 0x03; }
  void SetContinuation(int value) { bytes[3] = std::uint8_t((bytes[3] & ~0x30) | ((value & 0x03) << 4)); }
  // Readers take any non-zero continuation as "the next slot continues this element".
  bool Continues() const { return Continuation() != 0; }
  bool Inside() const { return (bytes[3] & 0x40) != 0; }
  void SetInside(bool on) { bytes[3] = std::uint8_t(on ? (bytes[3] | 0x40) : (bytes[3] & ~0x40)); }
  bool Thick() const { return (bytes[3] & 0x80) != 0; }
  void SetThick(bool on) { bytes[3] = std::uint8_t(on ? (bytes[3] | 0x80) : (bytes[3] & ~0x80)); }

  friend bool operator==(const ElementHeader& a, const ElementHeader& b) {
    return std::memcmp(a.bytes, b.bytes, 4) == 0;
  }
};
static_assert(sizeof(ElementHeader) == 4);

// ---- element record: 64 bytes ----
// Figures 0-5 and symbols hold float64 values (Double(n) at byte 8n); curves,
// hatching, dimensions and annotations hold sixteen 4-byte slots (slot n at
// byte 4n) of float32 values or int32 text indices (-1 none).
struct ElementData {
  std::uint8_t bytes[64];

  void Clear() { std::memset(bytes, 0, sizeof bytes); }

  double Double(int n) const { return le::GetDouble(bytes + 8 * n); }
  void SetDouble(int n, double v) { le::PutDouble(bytes + 8 * n, v); }
  // A float64 at any byte offset (dimension values lie at 24, 28 or 32).
  double DoubleAt(int offset) const { return le::GetDouble(bytes + offset); }
  void SetDoubleAt(int offset, double v) { le::PutDouble(bytes + offset, v); }
  float Float(int slot) const { return le::GetFloat(bytes + 4 * slot); }
  void SetFloat(int slot, float v) { le::PutFloat(bytes + 4 * slot, v); }
  std::int32_t Int(int slot) const { return le::GetInt32(bytes + 4 * slot); }
  void SetInt(int slot, std::int32_t v) { le::PutInt32(bytes + 4 * slot, v); }

  // CurveRecord: x[8] in slots 0-7, y[8] in slots 8-15.
  float CurveX(int i) const { return Float(i); }
  float CurveY(int i) const { return Float(8 + i); }
  void SetCurvePoint(int i, float x, float y) {
    SetFloat(i, x);
    SetFloat(8 + i, y);
  }
  // HatchRecord: x1[4], y1[4], x2[4], y2[4].
  float HatchX1(int i) const { return Float(i); }
  float HatchY1(int i) const { return Float(4 + i); }
  float HatchX2(int i) const { return Float(8 + i); }
  float HatchY2(int i) const { return Float(12 + i); }
  void SetHatchSegment(int i, float x1, float y1, float x2, float y2) {
    SetFloat(i, x1);
    SetFloat(4 + i, y1);
    SetFloat(8 + i, x2);
    SetFloat(12 + i, y2);
  }

  friend bool operator==(const ElementData& a, const ElementData& b) {
    return std::memcmp(a.bytes, b.bytes, 64) == 0;
  }
};
static_assert(sizeof(ElementData) == 64);

// Slot of the symbol file name in a SymbolInsertRecord (x, y, angle, scale are Double(0-3)).
inline constexpr int kSymbolNameSlot = 8;

// The slots of a record that hold text indices, in slot order (symbols, the
// dimension and the annotation kinds; none for the other kinds).
std::span<const int> TextSlots(std::int32_t kind);
// Bytes of an element's record that the drawing file carries, by kind (0 for unknown kinds).
int DrawingBodySize(std::int32_t kind);

// Byte offset of a dimension's measured value (float64), -1 for kinds without one.
int DimValueOffset(std::int32_t kind);

// ---- element state: one word per element, never stored in a file ----
using ElementState = std::uint32_t;
enum ElementStateBit : std::uint32_t {
  esTrapped = 0x01,
  esDisplayed = 0x02,
  esDeleted = 0x04,
  esContourPath = 0x08,    // contour mark 1
  esContourBranch = 0x10,  // contour mark 2
  esMarked = 0x20,
};
inline constexpr std::uint32_t esContourMask = 0x18;

// ---- page record: 44 bytes ----

enum Paper : std::uint8_t { paA0 = 0, paA1 = 1, paA2 = 2, paA3 = 3, paA4 = 4 };
enum PaperOrientation : std::uint8_t { orLandscape = 0, orPortrait = 1 };

struct PageRecord {
  std::uint8_t Paper;        // Paper
  std::uint8_t Orientation;  // PaperOrientation
  std::uint8_t Reserved[2];  // carried through as held
  double OriginX;            // drawing coordinates of the paper's lower left corner
  double OriginY;
  double DrawScale;          // paper millimetres per drawing unit
  double DimScale;           // factor of dimension and text sizes
  std::int32_t TitleIndex;   // text index of the title-block file name, -1 none
  std::int32_t NameIndex;    // text index of the page name, -1 none
};
inline constexpr std::size_t kPageRecordSize = 44;
void EncodePageRecord(const PageRecord& page, std::uint8_t* out);
PageRecord DecodePageRecord(const std::uint8_t* in);

// ---- drawing information: 1024 bytes ----

struct DrawingInfo {
  char Title[64];  // Shift-JIS, NUL-terminated when shorter
  char Author[32];
  double CreateDate;  // date-time: days since 1899-12-30
  double UpdateDate;
  char Memo[512];
  std::uint8_t Reserved[396];
  std::int32_t FormatRevision;
};
inline constexpr std::size_t kDrawingInfoSize = 1024;
void EncodeDrawingInfo(const DrawingInfo& info, std::uint8_t* out);
DrawingInfo DecodeDrawingInfo(const std::uint8_t* in);

// ---- views ----

// One entry of the view history.
struct ViewState {
  std::int32_t OffsetX;
  std::int32_t OffsetY;
  double Scale;
};

// One of the five stored views of a drawing (24 bytes in the drawing file).
struct StoredView {
  double OffsetX;
  double OffsetY;
  double Scale;
};
inline constexpr std::size_t kStoredViewSize = 24;

}  // namespace korvo
