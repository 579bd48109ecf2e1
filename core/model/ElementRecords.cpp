#include "core/model/ElementRecords.h"

#include "core/model/KindFacts.h"

namespace korvo {

bool IsKnownKind(std::int32_t kind) { return FactsOf(kind) != nullptr; }

std::span<const int> TextSlots(std::int32_t kind) {
  const KindFacts* facts = FactsOf(kind);
  return facts ? facts->TextSlots : std::span<const int>();
}

int DimValueOffset(std::int32_t kind) {
  const KindFacts* facts = FactsOf(kind);
  return facts ? facts->ValueOffset : -1;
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
  const KindFacts* facts = FactsOf(kind);
  return facts ? facts->BodySize : 0;
}

}  // namespace korvo
