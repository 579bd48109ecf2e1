#include "platform/ProgramFolder.h"

#include "platform/Sjis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <bit>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include <dirent.h>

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

// A file name folded to one case, in UTF-8. Most names are plain ASCII, whose
// folding is its lower case: that saves the Unicode round trip for each entry
// of a large folder.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return QFile::decodeName(QByteArray(name.data(), qsizetype(name.size()))).toCaseFolded().toUtf8().toStdString();
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return folded;
}

// FNV-1a of the folded name.
std::uint64_t FoldedHash(std::string_view folded) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// A folder's entries by their case-folded names, as last listed. Looking a
// name up regardless of case lists the folder; a symbol folder of thousands
// of files is listed once and again only when it changes (its time stamp).
// The names lie in one buffer under an open-addressed table of their folded
// hashes: listing a large folder then costs little more than reading it.
struct FolderListing {
  std::filesystem::file_time_type stamp;
  std::chrono::system_clock::time_point listedAt;
  std::string names;                 // the entries as the file system spells them, each ended by '\0'
  std::vector<std::uint32_t> table;  // 1 + offset of an entry in names, 0 for none; a power of two long

  std::string_view EntryAt(std::uint32_t slot) const { return std::string_view(names.data() + slot - 1); }

  // The slot of the entry whose folded name is folded, or the empty slot where it would go.
  std::uint32_t& Slot(std::string_view folded) {
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = FoldedHash(folded) & mask;; i = (i + 1) & mask)
      if (table[i] == 0 || FoldedName(EntryAt(table[i])) == folded) return table[i];
  }

  void Read(const QString& folder) {
    std::vector<std::uint32_t> offsets;
    if (DIR* d = opendir(QFile::encodeName(folder).constData())) {
      while (const dirent* e = readdir(d)) {
        const std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        offsets.push_back(std::uint32_t(names.size()) + 1);
        names.append(entry).push_back('\0');
      }
      closedir(d);
    }
    table.assign(std::bit_ceil(offsets.size() * 2 + 2), 0);
    for (std::uint32_t offset : offsets) {
      std::uint32_t& slot = Slot(FoldedName(EntryAt(offset)));
      // Of names that differ only in case, the one with lower case first (as a
      // sorted listing gives it), whatever order the directory has.
      if (slot == 0 || EntryAt(offset) > EntryAt(slot)) slot = offset;
    }
  }

  // The entry whose folded name is folded, or empty.
  QString Find(std::string_view folded) {
    const std::uint32_t slot = Slot(folded);
    return slot == 0 ? QString() : QFile::decodeName(EntryAt(slot).data());
  }
};

// The entry of folder whose name equals part regardless of case, or empty.
QString FindEntryIgnoringCase(const QString& folder, const QString& part) {
  static QHash<QString, FolderListing> listings;
  std::error_code ec;
  const std::filesystem::path path(folder.toStdString());
  const std::filesystem::file_time_type stamp = std::filesystem::last_write_time(path, ec);
  if (ec) return QString();
  const std::string key = FoldedName(QFile::encodeName(part).toStdString());
  auto found = listings.find(folder);
  if (found != listings.end() && found->stamp == stamp) {
    QString entry = found->Find(key);
    if (!entry.isEmpty()) return entry;
    // A folder changed within its file system's time resolution keeps its
    // stamp: a listing taken that soon after the change is not trusted to miss.
    const auto age = found->listedAt - std::chrono::file_clock::to_sys(stamp);
    if (age > std::chrono::seconds(2)) return QString();
  }
  FolderListing listing{stamp, std::chrono::system_clock::now(), {}, {}};
  // Read straight from the directory, in its own order: a sorted listing (or
  // one that looks at each entry's attributes) costs far more than the look-up.
  listing.Read(folder);
  QString match = listing.Find(key);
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
