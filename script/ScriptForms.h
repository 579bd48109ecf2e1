#pragma once
// The forms and standard controls of scripts on real Qt widgets: a form is a
// dialog (ShowModal goes through the dialog layer), its controls are Qt's
// buttons, line edits, labels, plain text edits and check boxes.

#include "script/engine/FormsBackend.h"

namespace korvo {

// The one widget layer for the script engine's forms libraries.
FormsBackend& QtScriptForms();

}  // namespace korvo
