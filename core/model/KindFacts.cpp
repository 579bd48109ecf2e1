/*
 * Maps each element kind byte to its fixed facts, using a constexpr table and a 256-entry lookup
 * built from that table at compile time. FactsOf turns a kind into a pointer into kFacts, or null
 * for a kind not in the table.
 */
#include "core/model/KindFacts.h"

#include "core/model/ElementRecords.h"

#include <array>

namespace korvo {

namespace {

// Slot numbers of each kind's text indices, seen through the TextSlots spans; kinds of one group
// share an array.
constexpr int kSymbolTexts[] = {kSymbolNameSlot};
constexpr int kLinearTexts[] = {10, 11, 12};
constexpr int kRadiusTexts[] = {8, 9, 10};
constexpr int kCoordTexts[] = {4, 5};
constexpr int kAutoTexts[] = {9, 10, 11};
constexpr int kNoteTexts[] = {4};
constexpr int kBalloonTexts[] = {5, 6};

// Row order does not affect lookup; kIndex stores each row's position.
constexpr KindFacts kFacts[] = {
    {ekPoint, 16, {}, -1, pfPoint},
    {ekLine, 32, {}, -1, pfLine},
    {ekCircle, 40, {}, -1, pfCircle},
    {ekArc, 40, {}, -1, pfArc},
    {ekSymbol, 36, kSymbolTexts, -1, pfSymbol},
    {ekEllipse, 56, {}, -1, pfEllipse},
    {ekCurve, 64, {}, -1, pfCurve},
    {ekHatch, 64, {}, -1, pfHatch},
    {ekDimLinear, 52, kLinearTexts, 32, pfDimension},
    {ekDimChamfer, 52, kLinearTexts, 32, pfDimension},
    {ekDimRadius, 44, kRadiusTexts, 24, pfDimension},
    {ekDimDiameter, 44, kRadiusTexts, 24, pfDimension},
    {ekDimAngle, 52, kLinearTexts, 32, pfDimension},
    {ekDimCoordinate, 24, kCoordTexts, -1, pfDimension},
    {ekDimAuto, 48, kAutoTexts, 28, pfDimension},
    {ekDimDatumX, 48, kAutoTexts, 28, pfDimension},
    {ekDimDatumY, 48, kAutoTexts, 28, pfDimension},
    {ekNote, 20, kNoteTexts, -1, pfAnnotation},
    {ekLeaderNote, 20, kNoteTexts, -1, pfAnnotation},
    {ekArrow, 32, {}, -1, pfAnnotation},
    {ekArrow2, 32, {}, -1, pfAnnotation},
    {ekArrow3, 32, {}, -1, pfAnnotation},
    {ekBalloon, 28, kBalloonTexts, -1, pfAnnotation},
};

// Kinds are bytes: a lookup by kind, built once from the table.
constexpr std::array<std::int8_t, 256> MakeIndex() {
  std::array<std::int8_t, 256> index{};
  index.fill(-1);
  // Unlisted kinds stay -1, and a kind listed twice would take the later row. An int8 index holds
  // every row while the table has fewer than 128 rows.
  for (std::size_t i = 0; i < std::size(kFacts); ++i) index[std::size_t(kFacts[i].Kind)] = std::int8_t(i);
  return index;
}
constexpr std::array<std::int8_t, 256> kIndex = MakeIndex();

}  // namespace

const KindFacts* FactsOf(std::int32_t kind) {
  // Out-of-range kinds are refused before indexing, so kind 300 or -1 gives null.
  if (kind < 0 || kind > 255 || kIndex[std::size_t(kind)] < 0) return nullptr;
  return &kFacts[std::size_t(kIndex[std::size_t(kind)])];
}

}  // namespace korvo
