#include "core/model/ElementRecords.h"

namespace korvo {

bool IsKnownKind(std::int32_t kind) {
  return (kind >= ekPoint && kind <= ekHatch) || (kind >= ekDimLinear && kind <= ekDimDatumY) ||
         (kind >= ekNote && kind <= ekBalloon);
}

std::span<const int> TextSlots(std::int32_t kind) {
  static constexpr int kSymbol[] = {kSymbolNameSlot};
  static constexpr int kLinear[] = {10, 11, 12};  // 16, 17, 20
  static constexpr int kRadius[] = {8, 9, 10};    // 18, 19
  static constexpr int kCoord[] = {4, 5};         // 21
  static constexpr int kAuto[] = {9, 10, 11};     // 22-24
  static constexpr int kNote[] = {4};             // 32, 33
  static constexpr int kBalloon[] = {5, 6};       // 37
  switch (kind) {
    case ekSymbol: return kSymbol;
    case ekDimLinear:
    case ekDimChamfer:
    case ekDimAngle: return kLinear;
    case ekDimRadius:
    case ekDimDiameter: return kRadius;
    case ekDimCoordinate: return kCoord;
    case ekDimAuto:
    case ekDimDatumX:
    case ekDimDatumY: return kAuto;
    case ekNote:
    case ekLeaderNote: return kNote;
    case ekBalloon: return kBalloon;
    default: return {};
  }
}

int DimValueOffset(std::int32_t kind) {
  switch (kind) {
    case ekDimLinear:
    case ekDimChamfer:
    case ekDimAngle: return 32;
    case ekDimRadius:
    case ekDimDiameter: return 24;
    case ekDimAuto:
    case ekDimDatumX:
    case ekDimDatumY: return 28;
    default: return -1;
  }
}

void EncodePageRecord(const PageRecord& page, std::uint8_t* out) {
  out[0] = page.Paper;
  out[1] = page.Orientation;
  out[2] = page.Reserved[0];
  out[3] = page.Reserved[1];
  le::PutDouble(out + 4, page.OriginX);
  le::PutDouble(out + 12, page.OriginY);
  le::PutDouble(out + 20, page.DrawScale);
  le::PutDouble(out + 28, page.DimScale);
  le::PutInt32(out + 36, page.TitleIndex);
  le::PutInt32(out + 40, page.NameIndex);
}

PageRecord DecodePageRecord(const std::uint8_t* in) {
  PageRecord page;
  page.Paper = in[0];
  page.Orientation = in[1];
  page.Reserved[0] = in[2];
  page.Reserved[1] = in[3];
  page.OriginX = le::GetDouble(in + 4);
  page.OriginY = le::GetDouble(in + 12);
  page.DrawScale = le::GetDouble(in + 20);
  page.DimScale = le::GetDouble(in + 28);
  page.TitleIndex = le::GetInt32(in + 36);
  page.NameIndex = le::GetInt32(in + 40);
  return page;
}

void EncodeDrawingInfo(const DrawingInfo& info, std::uint8_t* out) {
  std::memcpy(out, info.Title, 64);
  std::memcpy(out + 64, info.Author, 32);
  le::PutDouble(out + 96, info.CreateDate);
  le::PutDouble(out + 104, info.UpdateDate);
  std::memcpy(out + 112, info.Memo, 512);
  std::memcpy(out + 624, info.Reserved, 396);
  le::PutInt32(out + 1020, info.FormatRevision);
}

DrawingInfo DecodeDrawingInfo(const std::uint8_t* in) {
  DrawingInfo info;
  std::memcpy(info.Title, in, 64);
  std::memcpy(info.Author, in + 64, 32);
  info.CreateDate = le::GetDouble(in + 96);
  info.UpdateDate = le::GetDouble(in + 104);
  std::memcpy(info.Memo, in + 112, 512);
  std::memcpy(info.Reserved, in + 624, 396);
  info.FormatRevision = le::GetInt32(in + 1020);
  return info;
}

int DrawingBodySize(std::int32_t kind) {
  switch (kind) {
    case ekPoint: return 16;
    case ekLine: return 32;
    case ekCircle:
    case ekArc: return 40;
    case ekSymbol: return 36;
    case ekEllipse: return 56;
    case ekCurve:
    case ekHatch: return 64;
    case ekDimLinear:
    case ekDimChamfer:
    case ekDimAngle: return 52;
    case ekDimRadius:
    case ekDimDiameter: return 44;
    case ekDimCoordinate: return 24;
    case ekDimAuto:
    case ekDimDatumX:
    case ekDimDatumY: return 48;
    case ekNote:
    case ekLeaderNote: return 20;
    case ekArrow:
    case ekArrow2:
    case ekArrow3: return 32;
    case ekBalloon: return 28;
    default: return 0;
  }
}

}  // namespace korvo
