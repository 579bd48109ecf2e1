#pragma once
// The Calc page: the element analysis report, the distance, perimeter, area
// and centroid measurements, and the deletion of duplicate elements. The
// reports go to the top of the main window's information panel.

#include "core/model/DimensionValues.h"

#include <cstdint>
#include <vector>

namespace korvo {

class TChildForm;

// Installs the commands by their codes (2048-2053).
void RegisterCalcCommands();

void CmdAnalyzeElement(TChildForm* form, int event);    // 2048
void CmdMeasureDistance(TChildForm* form, int event);   // 2049
void CmdMeasurePerimeter(TChildForm* form, int event);  // 2050
void CmdMeasureArea(TChildForm* form, int event);       // 2051
void CmdMeasureCentroid(TChildForm* form, int event);   // 2052
void CmdDeleteDuplicates(TChildForm* form, int event);  // 2053

// What the two picks of the distance measurement give.
struct PickMeasure {
  enum Kind { Distance, Angle, SameCircle } kind = Distance;
  double value = 0;           // the distance, or the crossing angle in degrees
  bool hasCentre = false;     // a circle was involved with a point or a circle
  double centreDistance = 0;
};
PickMeasure MeasurePicks(const PickPairRecord& picks);

// The duplicates of the current page in the order they are deleted: every
// figure that repeats, or lies on, an earlier surviving figure of its kind.
std::vector<std::int32_t> FindDuplicates(const TChildForm* window);

}  // namespace korvo
