#pragma once
// Curves sampled on a meter: the samples are charged before they are made,
// and one curve takes no more of them than the meter has left.

#include "core/geometry/FigurePoints.h"
#include "core/geometry/Nurbs.h"
#include "core/geometry/WorkMeter.h"

#include <cstdint>
#include <vector>

namespace korvo {

// The most samples one curve takes, whatever the meter has left: beyond it a
// curve is drawn coarser rather than held in more memory.
inline constexpr std::size_t kMostCurveSamples = 1000000;

// count samples about to be made; false (the meter stopped) when it cannot
// pay for them. Without a meter nothing is counted.
inline bool ChargeSamples(WorkMeter* meter, std::uint64_t count) { return !meter || meter->Charge(count); }

// NurbsPolyline within tolerance, charged to the meter: at most what the
// meter has left (and kMostCurveSamples). A curve that wants more than the
// meter has left stops the meter and gives nothing, rather than a coarser
// curve the file did not pay for.
std::vector<PlanePoint> MeteredNurbsPolyline(const Nurbs& curve, double tolerance, WorkMeter* meter);

}  // namespace korvo
