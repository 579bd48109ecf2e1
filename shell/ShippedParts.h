#pragma once
// The title frames and symbols that ship with the program: drawn at build time
// into the folder SHIPPED beside the executable (TITLE and SYMBOL below it)
// and put into the folders the settings name.

#include <QString>
#include <string>
#include <vector>

namespace korvo {

// The folder the shipped parts are read from.
QString ShippedFolder();

// Brings the shipped files into TitleFolder and SymbolFolder at every start:
// each file is recorded by its path and content once installed, so that the
// files a later release adds arrive, while a file the user deleted or changed
// stays so, and a user's file of the same name, in any case, is never
// replaced. A folder setting that is empty or relative, or a folder that is
// not there, waits for a later start. Returns the folders that took no copy,
// once per release of the shipped files.
std::vector<std::string> InstallShippedParts(const QString& shipped = ShippedFolder());

}  // namespace korvo
