#pragma once
// More of the dialog layer (Dialogs.h): the colour dialog and opening a URL
// with the desktop. Both keep to its test seam: a queued colour name answers
// the colour dialog, and every URL opened is recorded as a box of kind "url".

#include <QColor>
#include <QUrl>
#include <optional>

namespace korvo {

// A colour dialog starting from the colour given; the chosen colour, or
// nothing when cancelled. A test answers with a colour name ("#rrggbb").
std::optional<QColor> ColorDialog(const QColor& initial);

// Opens a URL (a help file, a web page) with the desktop's handler; false when
// nothing could open it.
bool OpenUrl(const QUrl& url);

}  // namespace korvo
