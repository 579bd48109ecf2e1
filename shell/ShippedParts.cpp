#include "shell/ShippedParts.h"

#include "core/Settings.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <string_view>

namespace korvo {

namespace {

// Each installed file by its path, with the digest of what was copied there.
constexpr const char* kSection = "ShippedParts";
// The release whose unwritable folders were last told about.
constexpr const char* kToldKey = "*Told";
// Installed for a release that kept no list: its content is not known.
constexpr const char* kUnknown = "-";

// The release that recorded only the flag [CONFIG] ShippedParts=1 shipped these.
constexpr const char* kFlagSection = "CONFIG";
constexpr const char* kFlagKey = "ShippedParts";
constexpr std::array<std::string_view, 45> kFlagRelease = {
    "TITLE/A0.WK4",
    "TITLE/A1.WK4",
    "TITLE/A2.WK4",
    "TITLE/A3.WK4",
    "TITLE/A4.WK4",
    "TITLE/A4TATE.WK4",
    "SYMBOL/CENTER_MAY_REMAIN.KVS",
    "SYMBOL/CENTER_NOT_REMAIN.KVS",
    "SYMBOL/CENTER_REMAIN.KVS",
    "SYMBOL/DATUM_FILLED.KVS",
    "SYMBOL/DATUM_OPEN.KVS",
    "SYMBOL/GT_ANGULARITY.KVS",
    "SYMBOL/GT_CIRCULARITY.KVS",
    "SYMBOL/GT_CONCENTRICITY.KVS",
    "SYMBOL/GT_CYLINDRICITY.KVS",
    "SYMBOL/GT_FLATNESS.KVS",
    "SYMBOL/GT_LINE_PROFILE.KVS",
    "SYMBOL/GT_PARALLELISM.KVS",
    "SYMBOL/GT_PERPENDICULARITY.KVS",
    "SYMBOL/GT_POSITION.KVS",
    "SYMBOL/GT_RUNOUT.KVS",
    "SYMBOL/GT_STRAIGHTNESS.KVS",
    "SYMBOL/GT_SURFACE_PROFILE.KVS",
    "SYMBOL/GT_SYMMETRY.KVS",
    "SYMBOL/GT_TOTAL_RUNOUT.KVS",
    "SYMBOL/PROJ_FIRST.KVS",
    "SYMBOL/PROJ_THIRD.KVS",
    "SYMBOL/SECTION_ARROW.KVS",
    "SYMBOL/SURF_BASIC.KVS",
    "SYMBOL/SURF_BASIC_ALL.KVS",
    "SYMBOL/SURF_BASIC_L.KVS",
    "SYMBOL/SURF_NOREMOVE.KVS",
    "SYMBOL/SURF_NOREMOVE_ALL.KVS",
    "SYMBOL/SURF_NOREMOVE_L.KVS",
    "SYMBOL/SURF_REMOVE.KVS",
    "SYMBOL/SURF_REMOVE_ALL.KVS",
    "SYMBOL/SURF_REMOVE_L.KVS",
    "SYMBOL/WELD_BEVEL.KVS",
    "SYMBOL/WELD_FILLET.KVS",
    "SYMBOL/WELD_J.KVS",
    "SYMBOL/WELD_SEAM.KVS",
    "SYMBOL/WELD_SPOT.KVS",
    "SYMBOL/WELD_SQUARE.KVS",
    "SYMBOL/WELD_U.KVS",
    "SYMBOL/WELD_V.KVS",
};

bool InFlagRelease(const std::string& shippedName) {
  return std::find(kFlagRelease.begin(), kFlagRelease.end(), shippedName) != kFlagRelease.end();
}

std::string Digest(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

std::optional<QByteArray> ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// The folder a setting names, or nothing when it is empty or relative: such a
// folder would be wherever the program happened to start, so the install waits
// for a start whose setting names a folder.
std::optional<QDir> SettingFolder(const std::string& setting) {
  const QString folder = QString::fromStdString(setting);
  if (folder.isEmpty() || QDir::isRelativePath(folder)) return std::nullopt;
  return QDir(folder);
}

struct ShippedFile {
  std::string shippedName;  // "SYMBOL/NAME.KVS", as the release knows it
  QString name;             // the file's name
  QByteArray bytes;
};

// Brings one shipped file into its folder: a file not installed before is
// copied unless the user has one of that name; one installed before is
// replaced by a new version only while it is as it was installed. A file the
// user deleted or changed stays so. False when the folder took no copy.
bool InstallOne(IniFile& ini, bool flagRelease, const QDir& target, const ShippedFile& file) {
  const std::string digest = Digest(file.bytes);
  const std::string key = ToSjis(target.filePath(file.name));
  std::string installed = ini.ReadString(kSection, key, "");
  if (installed.empty() && flagRelease && InFlagRelease(file.shippedName)) {
    installed = kUnknown;
    ini.WriteString(kSection, key, installed);
  }
  // A file installed as it ships now needs no look at the folder: the start
  // after an install looks up none.
  if (installed == digest || installed == kUnknown) return true;
  const std::optional<std::string> existing = ResolveStoredName(target.path().toStdString(), ToSjis(file.name));
  if (!installed.empty()) {
    if (!existing) return true;
    const std::optional<QByteArray> now = ReadAll(QString::fromStdString(*existing));
    if (!now || Digest(*now) != installed) return true;  // the user's version now
    if (!WriteFileSafely(*existing, std::string_view(file.bytes.constData(), std::size_t(file.bytes.size()))))
      return false;
  } else if (!existing) {
    const std::string path = target.filePath(file.name).toStdString();
    if (!WriteFileSafely(path, std::string_view(file.bytes.constData(), std::size_t(file.bytes.size()))))
      return false;
  }
  ini.WriteString(kSection, key, digest);
  return true;
}

}  // namespace

QString ShippedFolder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/SHIPPED"); }

std::vector<std::string> InstallShippedParts(const QString& shipped) {
  IniFile ini(IniFileName);
  const bool flagRelease = ini.ReadBool(kFlagSection, kFlagKey, false);
  const struct {
    const char* from;
    const std::string& to;
  } folders[] = {{"TITLE", TitleFolder}, {"SYMBOL", SymbolFolder}};
  std::vector<ShippedFile> files;  // this release, for its digest should a folder take no copy
  std::vector<std::string> unwritable;
  for (const auto& folder : folders) {
    const QDir source(shipped + QLatin1Char('/') + QLatin1String(folder.from));
    const std::optional<QDir> target = SettingFolder(folder.to);
    // A folder that could not be made has been told already; the next start
    // tries again, as it does when the program's own parts are not there.
    if (!target || !target->exists() || !source.exists()) continue;
    bool written = true;
    for (const QString& name : source.entryList(QDir::Files, QDir::Name)) {
      const std::optional<QByteArray> bytes = ReadAll(source.filePath(name));
      if (!bytes) continue;
      files.push_back({std::string(folder.from) + "/" + name.toStdString(), name, *bytes});
      written = InstallOne(ini, flagRelease, *target, files.back()) && written;
    }
    if (!written) unwritable.push_back(folder.to);
  }
  if (unwritable.empty()) return {};
  // Told once a release: a folder that stays read-only is not told at every start.
  QCryptographicHash release(QCryptographicHash::Md5);
  for (const ShippedFile& file : files) {
    release.addData(QByteArray::fromStdString(file.shippedName));
    release.addData(file.bytes);
  }
  const std::string thisRelease = release.result().toHex().toStdString();
  if (ini.ReadString(kSection, kToldKey, "") == thisRelease) return {};
  ini.WriteString(kSection, kToldKey, thisRelease);
  return unwritable;
}

}  // namespace korvo
