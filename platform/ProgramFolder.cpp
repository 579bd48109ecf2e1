#include "platform/ProgramFolder.h"

#include "platform/Sjis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace korvo {

std::string ProgramFolder;

std::string FindProgramFolder() {
  QString dir = QCoreApplication::applicationDirPath();
  QFileInfo info(dir);
  if (!info.isDir() || !info.isWritable()) {
    dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
  }
  std::string path = QDir::fromNativeSeparators(dir).toStdString();
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::optional<std::string> ResolveStoredName(const std::string& folder, const std::string& storedName) {
  QString name = FromSjis(storedName);
  name.replace('\\', '/');
  if (name.isEmpty() || name.startsWith('/') || (name.size() >= 2 && name[1] == ':')) return std::nullopt;
  QStringList parts = name.split('/', Qt::SkipEmptyParts);
  for (const QString& p : parts)
    if (p == "..") return std::nullopt;

  QDir dir(QString::fromStdString(folder));
  if (!dir.exists()) return std::nullopt;
  QString current = dir.absolutePath();
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    if (part == ".") continue;
    bool last = i + 1 == parts.size();
    QDir here(current);
    QString found;
    if (QFileInfo::exists(here.filePath(part))) {
      found = part;
    } else {
      const QStringList entries = here.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
      for (const QString& e : entries)
        if (e.compare(part, Qt::CaseInsensitive) == 0) {
          found = e;
          break;
        }
    }
    if (found.isEmpty()) return std::nullopt;
    current = here.filePath(found);
    QFileInfo fi(current);
    if (last ? !fi.isFile() : !fi.isDir()) return std::nullopt;
  }
  return current.toStdString();
}

}  // namespace korvo
