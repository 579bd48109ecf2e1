#include "platform/ProgramFolder.h"

#include "platform/Sjis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <chrono>
#include <filesystem>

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

namespace {

// A folder's entries by their case-folded names, as last listed. Looking a
// name up regardless of case lists the folder; a symbol folder of thousands
// of files is listed once and again only when it changes (its time stamp).
struct FolderListing {
  std::filesystem::file_time_type stamp;
  std::chrono::system_clock::time_point listedAt;
  QHash<QString, QString> names;  // folded -> the first entry of that name
};

// The entry of folder whose name equals part regardless of case, or empty.
QString FindEntryIgnoringCase(const QString& folder, const QString& part) {
  static QHash<QString, FolderListing> listings;
  std::error_code ec;
  const std::filesystem::path path(folder.toStdString());
  const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(path, ec);
  if (ec) return QString();
  const QString key = part.toCaseFolded();
  auto found = listings.find(folder);
  if (found != listings.end() && found->stamp == stamp) {
    auto entry = found->names.constFind(key);
    if (entry != found->names.constEnd()) return *entry;
    // A folder changed within its file system's time resolution keeps its
    // stamp: a listing taken that soon after the change is not trusted to miss.
    const auto age = found->listedAt - std::chrono::file_clock::to_sys(stamp);
    if (age > std::chrono::seconds(2)) return QString();
  }
  FolderListing listing{stamp, std::chrono::system_clock::now(), {}};
  const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& e : entries) {
    const QString folded = e.toCaseFolded();
    if (!listing.names.contains(folded)) listing.names.insert(folded, e);
  }
  const QString match = listing.names.value(key);
  listings.insert(folder, std::move(listing));
  return match;
}

}  // namespace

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
      found = FindEntryIgnoringCase(current, part);
    }
    if (found.isEmpty()) return std::nullopt;
    current = here.filePath(found);
    QFileInfo fi(current);
    if (last ? !fi.isFile() : !fi.isDir()) return std::nullopt;
  }
  return current.toStdString();
}

}  // namespace korvo
