#pragma once
// What the main window's source files share.

#include <QRect>
#include <QString>
#include <algorithm>
#include <string>

namespace korvo::mainform {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

inline constexpr int kDefaultToolPanelWidth = 330;

// Where the k-th drawing window of a cascade goes, a new one too: from the
// area's top left, a title bar's height further for each, eight deep, three
// quarters of the area and never beyond it.
inline QRect CascadePlace(QSize area, int k) {
  const int offset = 24 * (k % 8);
  return QRect(offset, offset,
               std::max(200, std::min(std::max(400, area.width() * 3 / 4), area.width() - offset)),
               std::max(150, std::min(std::max(300, area.height() * 3 / 4), area.height() - offset)));
}

}  // namespace korvo::mainform
