/*
 * Picks the path an imported drawing is saved under. It tries suffixed names until one is neither
 * an open window's caption nor an existing file.
 */
#include "files/ImportName.h"

#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <algorithm>

namespace korvo {

std::string ImportDrawingName(const std::string& chosenPath, const std::vector<std::string>& taken) {
  std::string name = QFileInfo(QString::fromStdString(chosenPath)).fileName().toStdString();
  // Only ASCII letters change case, so no multibyte character is touched.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  // The name is cut at its first dot, so "plan.v2.dxf" becomes "PLAN".
  if (std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  const std::string folder = ProgramFolder + kDrawDir;
  auto free = [&](const std::string& path) {
    return std::find(taken.begin(), taken.end(), path) == taken.end() &&
           !QFileInfo::exists(QString::fromStdString(path));
  };
  std::string path = folder + name + ".DG4";
  // The first free one of NAME.DG4, NAME_2.DG4, NAME_3.DG4 ... is kept.
  for (int n = 2; !free(path); ++n) path = folder + name + "_" + std::to_string(n) + ".DG4";
  return path;
}

}  // namespace korvo
