#pragma once
// Loading and writing the settings file: every key with its default, range and
// fallback into the globals of core/Settings.h. A missing, empty or damaged
// file gives the defaults and never stops the program.

#include <string>
#include <vector>

namespace korvo {

class IniFile;

// Reads every setting of IniFileName into its global. A Memory value outside
// its range is reported with a message box and replaced by the default.
void LoadSettings();
void LoadSettings(const IniFile& ini);

// Writes the settings the settings dialog owns, in its order; false when the
// file could not be written. Quick texts and script buttons are the dialog's.
bool WriteSettings(IniFile& ini);

// Makes every folder the settings name that does not exist yet (a fresh
// install has none of them); returns the ones that could not be made.
std::vector<std::string> MakeSettingFolders();

// The start values fixed once per run from the loaded settings: capacities,
// dimension decimals, text size and slant.
void FixStartValues();

// Fills QuickTextList from the TEXT section (two built-in hints when there are none).
void LoadQuickTexts(const IniFile& ini);

}  // namespace korvo
