// Golden bytes of the stored layouts: element header bits, the 64-byte record
// accessors (including the unaligned value at byte 28), the 44-byte page record
// and the 1024-byte drawing information block.

#include "core/model/ElementRecords.h"

#include <gtest/gtest.h>
#include <vector>

namespace korvo {
namespace {

// Copies n raw bytes into a vector so stored layouts can be compared with expected byte lists and
// printed byte by byte on a mismatch.
std::vector<std::uint8_t> Bytes(const std::uint8_t* p, std::size_t n) { return {p, p + n}; }

// Each case applies one setter to a zeroed header, so its expected bytes show where that field
// lives: byte 0 the kind, byte 1 the page, byte 2 the line type in bits 0-2, the pen in bits 3-6
// and slant in bit 7, byte 3 the count in bits 0-3, continuation from bit 4, inside in bit 6 and
// thick in bit 7.
TEST(ElementRecords, HeaderBitsHaveFixedPositions) {
  struct Case {
    const char* name;
    void (*set)(ElementHeader&);
    std::vector<std::uint8_t> expected;
  };
  // Setters mask their argument to the field width: a line type of 13 (binary 1101) keeps its low
  // three bits, 5, and a pen of 15 becomes 15 << 3 = 0x78.
  const Case cases[] = {
      {"kind", [](ElementHeader& h) { h.SetKind(ekDimAuto); }, {22, 0, 0, 0}},
      {"page", [](ElementHeader& h) { h.SetPage(255); }, {0, 255, 0, 0}},
      {"line type", [](ElementHeader& h) { h.SetLineType(6); }, {0, 0, 0x06, 0}},
      {"line type masked", [](ElementHeader& h) { h.SetLineType(13); }, {0, 0, 0x05, 0}},
      {"pen", [](ElementHeader& h) { h.SetPen(15); }, {0, 0, 0x78, 0}},
      {"slant", [](ElementHeader& h) { h.SetSlant(true); }, {0, 0, 0x80, 0}},
      {"count", [](ElementHeader& h) { h.SetCount(8); }, {0, 0, 0, 0x08}},
      {"continuation", [](ElementHeader& h) { h.SetContinuation(1); }, {0, 0, 0, 0x10}},
      {"inside", [](ElementHeader& h) { h.SetInside(true); }, {0, 0, 0, 0x40}},
      {"thick", [](ElementHeader& h) { h.SetThick(true); }, {0, 0, 0, 0x80}},
      {"all together",
       [](ElementHeader& h) {
         // With every field set at once no setter may clobber another: byte 2 must read 5 | 88 |
         // 128 = 0xDD and byte 3 must read 3 | 16 | 64 | 128 = 0xD3.
         h.SetKind(ekCurve);
         h.SetPage(200);
         h.SetLineType(5);
         h.SetPen(11);
         h.SetSlant(true);
         h.SetCount(3);
         h.SetContinuation(1);
         h.SetInside(true);
         h.SetThick(true);
       },
       {6, 200, 5 | 11 << 3 | 0x80, 3 | 0x10 | 0x40 | 0x80}},
  };
  for (const Case& c : cases) {
    ElementHeader h{};
    c.set(h);
    EXPECT_EQ(Bytes(h.bytes, 4), c.expected) << c.name;
  }

  // Every field reads back and a setter leaves its neighbours alone.
  ElementHeader h{};
  // Bytes 2 and 3 start all ones, so a setter that clears bits outside its own field shows up in
  // the checks below.
  h.bytes[2] = 0xFF;
  h.bytes[3] = 0xFF;
  // Only the pen bits change: slant and line type stay set, giving 0x80 | 0x10 | 0x07 = 0x97.
  h.SetPen(2);
  EXPECT_EQ(h.bytes[2], 0x80 | 2 << 3 | 0x07);
  h.SetCount(1);
  h.SetContinuation(0);
  // Thick and inside survive (0xC0) while the count becomes 1 and both continuation bits clear, so
  // byte 3 is 0xC1.
  EXPECT_EQ(h.bytes[3], 0xC1);
  EXPECT_EQ(h.LineType(), 7);
  EXPECT_EQ(h.Pen(), 2);
  EXPECT_TRUE(h.Slant());
  EXPECT_EQ(h.Count(), 1);
  EXPECT_FALSE(h.Continues());
  EXPECT_TRUE(h.Inside());
  EXPECT_TRUE(h.Thick());
  h.SetContinuation(2);  // readers take either continuation bit
  EXPECT_TRUE(h.Continues());
}

TEST(ElementRecords, RecordFieldsAreLittleEndianAtFixedOffsets) {
  // Doubles are addressed in eight-byte units, floats and ints in four-byte units and DoubleAt by
  // raw byte offset, so the same 64 bytes can be read in each width.
  ElementData d{};
  d.SetDouble(1, 1.5);       // bytes 8-15
  d.SetFloat(4, 1.0f);       // bytes 16-19
  d.SetInt(5, -1);           // bytes 20-23
  d.SetDoubleAt(28, 2.5);    // unaligned float64 of an automatic dimension's value
  // The expected values are IEEE 754 little-endian: 1.5 ends in F8 3F, 1.0f is 00 00 80 3F, -1 is
  // all ones and 2.5 ends in 04 40; every other byte stays zero, so no write spills past its slot.
  const std::vector<std::uint8_t> expected = {
      0, 0, 0, 0, 0, 0, 0, 0,                 // 0-7
      0, 0, 0, 0, 0, 0, 0xF8, 0x3F,           // 8-15: 1.5
      0, 0, 0x80, 0x3F,                       // 16-19: 1.0f
      0xFF, 0xFF, 0xFF, 0xFF,                 // 20-23: -1
      0, 0, 0, 0,                             // 24-27
      0, 0, 0, 0, 0, 0, 0x04, 0x40,           // 28-35: 2.5
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 36-47
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // 48-59
      0, 0, 0, 0,                             // 60-63
  };
  std::vector<std::uint8_t> got = Bytes(d.bytes, 64);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(d.Double(1), 1.5);
  EXPECT_EQ(d.DoubleAt(28), 2.5);
  EXPECT_EQ(d.Int(5), -1);

  ElementData curve{};
  curve.SetCurvePoint(7, -2.0f, 0.5f);  // x in slot 7, y in slot 15
  // Float slot 7 is bytes 28-31 and slot 15 is bytes 60-63; -2.0f is 00 00 00 C0 and 0.5f is 00 00
  // 00 3F.
  EXPECT_EQ(Bytes(curve.bytes + 28, 4), (std::vector<std::uint8_t>{0, 0, 0, 0xC0}));
  EXPECT_EQ(Bytes(curve.bytes + 60, 4), (std::vector<std::uint8_t>{0, 0, 0, 0x3F}));
  EXPECT_EQ(curve.CurveX(7), -2.0f);
  EXPECT_EQ(curve.CurveY(7), 0.5f);

  ElementData hatch{};
  // The four coordinates go to float slots k, k + 4, k + 8 and k + 12, so segment 3 fills slots 3,
  // 7, 11 and 15.
  hatch.SetHatchSegment(3, 1.0f, 2.0f, 3.0f, 4.0f);
  EXPECT_EQ(hatch.Float(3), 1.0f);
  EXPECT_EQ(hatch.Float(7), 2.0f);
  EXPECT_EQ(hatch.Float(11), 3.0f);
  EXPECT_EQ(hatch.Float(15), 4.0f);
}

// A value offset is a byte offset for DoubleAt, or -1 where the kind stores no value; the
// automatic and datum kinds use 28, the one offset that is not a multiple of eight. The slot lists
// name the record slots holding text-pool indices and are empty for kinds without text.
TEST(ElementRecords, TextSlotsAndValueOffsetsByKind) {
  struct Case {
    int kind;
    std::vector<int> slots;
    int valueOffset;
  };
  const Case cases[] = {
      {ekLine, {}, -1},           {ekSymbol, {8}, -1},          {ekCurve, {}, -1},
      {ekDimLinear, {10, 11, 12}, 32}, {ekDimChamfer, {10, 11, 12}, 32}, {ekDimRadius, {8, 9, 10}, 24},
      {ekDimDiameter, {8, 9, 10}, 24}, {ekDimAngle, {10, 11, 12}, 32},   {ekDimCoordinate, {4, 5}, -1},
      {ekDimAuto, {9, 10, 11}, 28},    {ekDimDatumY, {9, 10, 11}, 28},   {ekNote, {4}, -1},
      {ekLeaderNote, {4}, -1},         {ekArrow3, {}, -1},               {ekBalloon, {5, 6}, -1},
  };
  for (const Case& c : cases) {
    auto slots = TextSlots(c.kind);
    // Copying the range into a vector lets it compare with the expected list whatever container
    // TextSlots returns.
    EXPECT_EQ(std::vector<int>(slots.begin(), slots.end()), c.slots) << c.kind;
    EXPECT_EQ(DimValueOffset(c.kind), c.valueOffset) << c.kind;
  }
}

TEST(ElementRecords, PageRecordIs44BytesAsStored) {
  // The record is 4 leading bytes, four doubles and two 32-bit ints, 4 + 32 + 8 = 44; A3 encodes
  // as 3 and portrait as 1.
  PageRecord page{paA3, orPortrait, {7, 9}, 1.0, -2.0, 0.5, 2.0, 5, -1};
  std::uint8_t out[kPageRecordSize];
  EncodePageRecord(page, out);
  const std::vector<std::uint8_t> expected = {
      3, 1, 7, 9,                             // paper, orientation, reserved
      0, 0, 0, 0, 0, 0, 0xF0, 0x3F,           // OriginX 1.0
      0, 0, 0, 0, 0, 0, 0x00, 0xC0,           // OriginY -2.0
      0, 0, 0, 0, 0, 0, 0xE0, 0x3F,           // DrawScale 0.5
      0, 0, 0, 0, 0, 0, 0x00, 0x40,           // DimScale 2.0
      5, 0, 0, 0,                             // TitleIndex
      0xFF, 0xFF, 0xFF, 0xFF,                 // NameIndex
  };
  EXPECT_EQ(Bytes(out, sizeof out), expected);
  // Decoding the encoded bytes must return each field, including a reserved byte and the negative
  // name index.
  PageRecord back = DecodePageRecord(out);
  EXPECT_EQ(back.Paper, paA3);
  EXPECT_EQ(back.Orientation, orPortrait);
  EXPECT_EQ(back.Reserved[1], 9);
  EXPECT_EQ(back.OriginY, -2.0);
  EXPECT_EQ(back.DimScale, 2.0);
  EXPECT_EQ(back.TitleIndex, 5);
  EXPECT_EQ(back.NameIndex, -1);
}

TEST(ElementRecords, DrawingInfoIs1024BytesAsStored) {
  // Title starts at byte 0, author at 64, the two dates at 96 and 104, the memo at 112, the
  // reserved block at 624 through 1019 and the format revision as a little-endian int at 1020.
  DrawingInfo info{};
  std::memcpy(info.Title, "PLATE", 5);
  std::memcpy(info.Author, "K", 1);
  info.CreateDate = 1.0;
  info.UpdateDate = 2.0;
  std::memcpy(info.Memo, "memo", 4);
  // Marking the first and last reserved bytes pins both ends of the block, at offsets 624 and
  // 1019.
  info.Reserved[0] = 0xAB;
  info.Reserved[395] = 0xCD;
  info.FormatRevision = 6;
  std::uint8_t out[kDrawingInfoSize];
  EncodeDrawingInfo(info, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "PLATE");
  EXPECT_EQ(out[64], 'K');
  EXPECT_EQ(Bytes(out + 96, 8), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(Bytes(out + 104, 8), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x00, 0x40}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 112), 4), "memo");
  EXPECT_EQ(out[624], 0xAB);
  EXPECT_EQ(out[1019], 0xCD);
  EXPECT_EQ(Bytes(out + 1020, 4), (std::vector<std::uint8_t>{6, 0, 0, 0}));
  DrawingInfo back = DecodeDrawingInfo(out);
  // The decoded struct must equal the original byte for byte.
  EXPECT_EQ(std::memcmp(&back, &info, sizeof info), 0);
}

}  // namespace
}  // namespace korvo
