#pragma once
// Runs small scripts on an engine with the engine's libraries and a native
// procedure Out(s) that collects what the script reports.

#include "script/engine/IfPasScript.h"

#include <cstdint>
#include <functional>
#include <string>

namespace korvo::test {

struct ScriptRun {
  std::uint16_t code = 0;
  int pos = 0;
  std::string param;
  std::string out;  // the texts given to Out, joined with "|"
};

// Extra registrations after the libraries (the host's own functions).
using Registrar = std::function<void(TIfPasScript&)>;

ScriptRun RunScriptText(const std::string& text, const Registrar& extra = {}, int maxDepth = 1000);

// The byte offset of the first occurrence of marker in text (for expected
// error positions).
int PosOf(const std::string& text, const std::string& marker);

}  // namespace korvo::test
