#pragma once
// The display reads placed symbols with the shared symbol file reader.

#include "core/model/SymbolFile.h"
