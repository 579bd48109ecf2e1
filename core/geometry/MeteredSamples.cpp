#include "core/geometry/MeteredSamples.h"

#include <algorithm>

namespace korvo {

std::vector<PlanePoint> MeteredNurbsPolyline(const Nurbs& curve, double tolerance, WorkMeter* meter) {
  if (!meter) return NurbsPolyline(curve, tolerance, kMostCurveSamples);
  const std::uint64_t left = meter->idleLeft();
  const std::size_t most = std::size_t(std::min<std::uint64_t>(kMostCurveSamples, left));
  // Two samples at least, the curve's ends: a meter without room for them stops here.
  if (most < 2) {
    meter->Charge(2);
    return {};
  }
  std::vector<PlanePoint> samples = NurbsPolyline(curve, tolerance, most);
  // Sampling ends a point or two short of its most when it reaches it.
  const bool meterShort = most < kMostCurveSamples && samples.size() + 1 >= most;
  if (!meter->Charge(meterShort ? left + 1 : samples.size())) return {};
  return samples;
}

}  // namespace korvo
