#pragma once
// The mouse pointer put where the program wants the user to look.

#include <QPoint>
#include <optional>

namespace korvo {

// Moves the mouse pointer to a position on the screen (global coordinates).
void PlaceMousePointer(const QPoint& global);
// Where the pointer was last put, for tests: a screen without a pointer keeps none.
std::optional<QPoint> LastPointerPlacement();

}  // namespace korvo
