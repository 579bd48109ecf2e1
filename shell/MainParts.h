#pragma once
// What the main window's source files share.

#include <QString>
#include <string>

namespace korvo::mainform {

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

inline constexpr int kDefaultToolPanelWidth = 330;

}  // namespace korvo::mainform
