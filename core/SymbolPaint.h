#pragma once
// The display reads placed symbols with the shared symbol file reader.

#include "core/SymbolFile.h"
