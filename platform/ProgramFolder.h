#pragma once
// The program folder and the names of the folders below it. Paths in memory are
// UTF-8 with '/' separators; the program folder ends with '/'.

#include <optional>
#include <string>

namespace korvo {

// The program's folder with a trailing '/': the folder of the executable when
// it is writable, else the per-user data folder. Tests point it elsewhere.
extern std::string ProgramFolder;

// Works out the program folder for this run (needs the application object).
std::string FindProgramFolder();

// Folders below the program folder, spelled as the program has always spelled them.
inline constexpr const char* kWorkDir = "WORK/";
inline constexpr const char* kDrawDir = "DRAW/";
inline constexpr const char* kBackupDir = "DRAW/BACKUP/";
inline constexpr const char* kDxfDir = "DXF/";
inline constexpr const char* kBmiDir = "BMI/";
inline constexpr const char* kSymbolDir = "SYMBOL/";
inline constexpr const char* kTitleDir = "TITLE/";
inline constexpr const char* kNcDir = "NC/";
inline constexpr const char* kHpglDir = "HPGL/";
inline constexpr const char* kPlotterDir = "PLOTTER/";
inline constexpr const char* kScriptDir = "Script/";

// Resolves a name stored in a drawing or definition file (Shift-JIS bytes, '\'
// separators possible) inside its own folder: '\' becomes '/', absolute names
// and names that climb out with ".." are refused, and each part of the name is
// matched regardless of case. The full path of the existing file, or nothing.
std::optional<std::string> ResolveStoredName(const std::string& folder, const std::string& storedName);

}  // namespace korvo
