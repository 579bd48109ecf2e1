/*
 * Tells MapPoints the first float32 slot of each (x, y) pair for each dimension and annotation
 * kind, with y in the next slot; any other kind gets an empty list and keeps its slots.
 */
#include "commands/move/ElementPoints.h"

namespace korvo {

namespace {
constexpr int kThree[] = {0, 2, 4};
constexpr int kTwo[] = {0, 2};
constexpr int kOne[] = {0};
constexpr int kFour[] = {0, 2, 4, 6};
}  // namespace

std::span<const int> FloatPointPairs(std::int32_t kind) {
  switch (kind) {
    case ekDimLinear:
    case ekDimChamfer:
    case ekDimAuto:
    case ekDimDatumX:
    case ekDimDatumY: return kThree;
    case ekDimRadius:
    case ekDimDiameter:
    case ekDimAngle:
    case ekDimCoordinate:
    case ekLeaderNote:
    case ekBalloon: return kTwo;
    case ekNote: return kOne;
    case ekArrow:
    case ekArrow2:
    case ekArrow3: return kFour;
    default: return {};
  }
}

}  // namespace korvo
