// Program entry.

#include "core/Settings.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "shell/SettingsFile.h"

#include <QApplication>
#include <QMainWindow>
#include <clocale>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Numbers in files are always written and read in the "C" locale.
  std::setlocale(LC_NUMERIC, "C");
  korvo::ProgramFolder = korvo::FindProgramFolder();
  korvo::IniFileName = korvo::ProgramFolder + korvo::SettingsFile;
  korvo::LoadSettings();
  korvo::FixStartValues();
  korvo::LoadQuickTexts(korvo::IniFile(korvo::IniFileName));

  QMainWindow window;
  window.setWindowTitle(QString::fromUtf8(" ZentoＣＡＤ６"));
  window.resize(1200, 800);
  window.show();
  return app.exec();
}
