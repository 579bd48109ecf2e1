#include "script/ScriptShell.h"

namespace korvo {

ScriptShellHooks ScriptShell;

}  // namespace korvo
