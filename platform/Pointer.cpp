#include "platform/Pointer.h"

#include <QCursor>

namespace korvo {

namespace {
std::optional<QPoint> lastPlacement;
}  // namespace

void PlaceMousePointer(const QPoint& global) {
  lastPlacement = global;
  QCursor::setPos(global);
}

std::optional<QPoint> LastPointerPlacement() { return lastPlacement; }

}  // namespace korvo
