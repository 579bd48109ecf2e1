// The settings file (Korvo6.ini): every key and the quick texts read, the
// start values fixed from them, the dialog's keys written back and read again.
// The defaults are put back for the next input.

#include "core/Settings.h"
#include "core/view/Pens.h"
#include "fuzz/FuzzHarness.h"
#include "platform/IniFile.h"
#include "shell/SettingsFile.h"

#include <cstdio>

using namespace korvo;

namespace {

void Load(const std::string& path) {
  const IniFile ini(path);
  LoadSettings(ini);
  FixStartValues();
  LoadQuickTexts(ini);
  ApplyPaletteSettings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshWindow();
  Load(fuzz::WriteInput("IN.INI", fuzz::Bytes(data, size)));
  const std::string out = fuzz::Folder() + "OUT.INI";
  std::remove(out.c_str());
  IniFile written(out);
  WriteSettings(written);
  Load(out);
  fuzz::RestoreSettings();
  return 0;
}
