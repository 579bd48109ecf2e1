#pragma once
// The program's start: one instance per user and program folder, the
// services the libraries install into the core, the main window and the
// message loop, with the top-level exception box.

#include "shell/Application.h"

namespace korvo {

// Installs what the libraries above the core provide: the script host, the
// drawing file writer and the commands of every command library.
void InstallServices();

// Loads Qt's own Japanese texts for the standard dialogs and buttons; false
// when they are not installed.
bool InstallJapaneseTranslations();

// The whole run of the program; returns the exit code: a conversion's
// (RunConvert), a StartExit where no window opens, else 0.
int RunProgram(int argc, char** argv);

}  // namespace korvo
