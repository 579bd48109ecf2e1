#pragma once
// The engine's own libraries, registered by the host's unit event for "SYSTEM"
// in this order: standard, string list, forms, standard controls, date and time.

#include "script/engine/FormsBackend.h"

namespace korvo {

class TIfPasScript;

// Strings, conversions and maths. With basicOnly false the library also
// offers Sqrt, Round, Trunc and Pi.
void RegisterStdLib(TIfPasScript& engine, bool basicOnly);
// TStringList.
void RegisterStringList(TIfPasScript& engine);
// TForm and ProcessMessages on the given widget layer.
void RegisterFormsLibrary(TIfPasScript& engine, FormsBackend& backend);
// TButton, TEdit, TLabel, TMemo and TCheckBox.
void RegisterStdControlsLibrary(TIfPasScript& engine, FormsBackend& backend);
// Date and time (TDateTime: days since 1899-12-30).
void RegisterDateTimeLib(TIfPasScript& engine);

}  // namespace korvo
