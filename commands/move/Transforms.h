#pragma once
// The transform commands of the Move page: parallel, base-point, rotating,
// mirroring and scaling moves of the trapped elements (or, with copying on,
// transformed copies of them), and the offset copy of one line, circle or arc.

namespace korvo {

class TChildForm;

// The last accepted distance of the offset copy, offered again as the last value.
extern double OffsetDistance;

void CmdParallelMove(TChildForm* form, int event);  // 1797
void CmdBaseMove(TChildForm* form, int event);      // 1798
void CmdRotateMove(TChildForm* form, int event);    // 1799
void CmdMirrorMove(TChildForm* form, int event);    // 1800
void CmdScaling(TChildForm* form, int event);       // 1801
void CmdOffset(TChildForm* form, int event);        // 1802

// The mirror image of coordinate b about a: 2a - b.
double MirrorCoordinate(double a, double b);
// The image of (x, y) in the line y = m x + q.
void ReflectPoint(double x, double y, double m, double q, double& rx, double& ry);
void ReflectPointFloat(double x, double y, double m, double q, float& rx, float& ry);

void RegisterTransformCommands();

}  // namespace korvo
