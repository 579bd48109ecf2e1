#include "shell/SettingsFile.h"

#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"
#include "shell/SettingKeys.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <variant>

namespace korvo {

namespace {

constexpr const char* kText = "TEXT";

// A value outside its row's range becomes the fallback, after the row's warning if it has one.
template <typename T>
T InRange(const SettingKey& row, T value) {
  if (!row.range || (value >= row.range->lo && value <= row.range->hi)) return value;
  if (row.rangeMessage)
    MessageBox(QString::fromUtf8(row.rangeMessage), QString::fromUtf8("警告"), MsgIcon::None, MsgButtons::Ok);
  return static_cast<T>(row.range->fallback);
}

std::int32_t ReadInt(const IniFile& ini, const SettingKey& row) {
  return InRange(row, ini.ReadInteger(row.section, row.key, static_cast<std::int32_t>(row.def)));
}

void LoadKey(const IniFile& ini, const SettingKey& row) {
  std::visit(
      [&](auto* target) {
        using T = std::remove_pointer_t<decltype(target)>;
        if constexpr (std::is_same_v<T, double>) {
          *target = InRange(row, ini.ReadFloat(row.section, row.key, row.def));
        } else if constexpr (std::is_same_v<T, bool>) {
          // A ranged flag is read as a number, so 2 is out of range rather than true.
          *target = row.range ? ReadInt(ini, row) != 0 : ini.ReadBool(row.section, row.key, row.def != 0);
        } else if constexpr (std::is_same_v<T, TColor>) {
          *target = static_cast<TColor>(ini.ReadInteger(row.section, row.key, static_cast<int>(row.def))) &
                    0x00FFFFFFu;
        } else if constexpr (std::is_same_v<T, std::string>) {
          // Shift-JIS on disk, UTF-8 paths in memory.
          if (!ini.ValueExists(row.section, row.key))
            *target = row.inProgramFolder ? ProgramFolder + row.text : std::string(row.text);
          else
            *target = SjisToU8(ini.ReadString(row.section, row.key, {}));
        } else {
          *target = static_cast<T>(ReadInt(ini, row));
        }
      },
      row.target);
}

bool WriteKey(IniFile& ini, const SettingKey& row) {
  return std::visit(
      [&](auto* target) {
        using T = std::remove_pointer_t<decltype(target)>;
        if constexpr (std::is_same_v<T, double>)
          return ini.WriteFloat(row.section, row.key, *target);
        else if constexpr (std::is_same_v<T, bool>)
          return ini.WriteBool(row.section, row.key, *target);
        else if constexpr (std::is_same_v<T, std::string>)
          return ini.WriteString(row.section, row.key, U8ToSjis(*target));
        else
          return ini.WriteInteger(row.section, row.key, static_cast<int>(*target));
      },
      row.target);
}

}  // namespace

void LoadSettings() { LoadSettings(IniFile(IniFileName)); }

void LoadSettings(const IniFile& ini) {
  for (const SettingKey& row : SettingKeys()) LoadKey(ini, row);
}

bool WriteSettings(IniFile& ini) {
  bool ok = true;
  for (const SettingKey& row : SettingKeys())
    if (row.written) ok = WriteKey(ini, row) && ok;
  return ok;
}

std::vector<std::string> MakeSettingFolders() {
  std::vector<std::string> failed;
  for (const SettingKey& row : SettingKeys()) {
    if (!row.folder) continue;
    const QString folder = QString::fromStdString(*std::get<std::string*>(row.target));
    // A relative path (a Windows one such as "C:\\..." too) would be made
    // wherever the program happened to be started from.
    if (folder.isEmpty() || QDir::isRelativePath(folder)) continue;
    if (!QDir().mkpath(folder)) failed.push_back(folder.toStdString());
  }
  return failed;
}

void FixStartValues() {
  ElementCapacity = Memory;
  TextPoolCapacity = static_cast<std::int32_t>(Memory * 0.3);
  DimDecimals = DimExp;
  CurrentTextSize = TextSize;
  TextSlantFactor = std::tan(TextSlantAngl * std::numbers::pi / 180.0);
  TextSlantState = TextSlantSwitch ? 1 : 0;
}

void LoadQuickTexts(const IniFile& ini) {
  QuickTextList.clear();
  // A damaged count must not make the start hang on millions of lines.
  constexpr int kMaxQuickTexts = 10000;
  int n = std::min(ini.ReadInteger(kText, "QuickTextCount", 0), kMaxQuickTexts);
  if (n == 0) {
    QuickTextList.push_back(U8ToSjis("頻度の高い注記をここに登録しておくと、楽らくです。"));
    QuickTextList.push_back(U8ToSjis("入力時入力ボックスの下矢印を押すと、選択できます。"));
    return;
  }
  for (int i = 0; i < n; ++i)
    QuickTextList.push_back(ini.ReadString(kText, "QuickText" + std::to_string(i), "DUMMY"));
}

}  // namespace korvo
