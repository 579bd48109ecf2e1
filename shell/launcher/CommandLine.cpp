#include "shell/launcher/CommandLine.h"

#include <cstring>

namespace korvo {

bool IsConvertCommandLine(int argc, char** argv) {
  // An option the window does not know is answered by the converter, without
  // a display, instead of by the window that cannot start without one.
  for (int i = 1; i < argc; ++i)
    if (!std::strncmp(argv[i], "--", 2) || !std::strcmp(argv[i], "-h")) return true;
  return false;
}

}  // namespace korvo
