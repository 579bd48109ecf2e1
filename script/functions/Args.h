#pragma once
// Argument access of the program functions' handlers: argument i in head
// order, the variable behind a var parameter, and the run's drawing window.

#include "script/ScriptHost.h"
#include "script/engine/IfPasScript.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace korvo::script_args {

inline std::int32_t Int(TIfList& a, int i) { return GetInteger(VM_Get(a, i)); }
inline double Real(TIfList& a, int i) { return GetReal(VM_Get(a, i)); }
inline std::string Str(TIfList& a, int i) { return GetString(VM_Get(a, i)); }
inline bool Bool(TIfList& a, int i) { return GetBoolean(VM_Get(a, i)); }
inline TIfVariant* Var(TIfList& a, int i) { return GetVarLink(VM_Get(a, i)); }

// True when arguments from..to (inclusive) are all finite numbers.
inline bool AllFinite(TIfList& a, int from, int to) {
  for (int i = from; i <= to; ++i)
    if (!std::isfinite(Real(a, i))) return false;
  return true;
}

}  // namespace korvo::script_args
