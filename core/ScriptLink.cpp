#include "core/ScriptLink.h"

namespace korvo {

namespace {
ScriptLink defaultScript;
ScriptLink* installedScript = nullptr;
}  // namespace

ScriptLink& ScriptHostLink() { return installedScript ? *installedScript : defaultScript; }
void SetScriptLink(ScriptLink* link) { installedScript = link; }

}  // namespace korvo
