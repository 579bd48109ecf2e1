#pragma once
// The compiler: a recursive-descent parser that resolves names and types while
// it reads and builds the tree of Tree.h.

#include "script/engine/Tree.h"

#include <cstdint>
#include <string>

namespace korvo {
class TIfPasScript;
}

namespace korvo::pascal {

struct CompileError {
  std::uint16_t code = 0;
  int pos = 0;
  std::string text;
};

// Compiles the text against the engine's registrations; false with err filled
// when the text is not a valid script.
bool Compile(TIfPasScript& engine, const std::string& text, Program& out, CompileError& err);

}  // namespace korvo::pascal
