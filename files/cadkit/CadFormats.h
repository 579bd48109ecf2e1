#pragma once
// The decoders' entries and the format dispatch: which decoder reads a file,
// told by its extension. No decoder includes another; this unit alone knows
// them all.

#include "files/cadkit/CadKit.h"

#include <cstdint>
#include <string>

namespace korvo::cadkit {

// Loads a .dxf, .dwg or .jww file (extension in any case) through its decoder;
// storeElements: the store its figures are to land in, which a Jw_cad
// drawing's copies of referenced objects may fill (DecodeJww).
CadLoad LoadCadFile(const std::string& path, std::uint64_t storeElements = 0);
CadLoad LoadDxf(const std::string& path);
// stopAtDamage: what comes from the record where damage was met on is not read.
CadLoad LoadDxf(const std::string& path, bool stopAtDamage);
CadLoad LoadDwg(const std::string& path);
// Reads the dwgread helper's JSON output.
CadLoad ParseDwgJson(const std::string& json);

// The helper command: the node program and the script; tests point them elsewhere.
struct DwgHelper {
  std::string node = "node";
  std::string script;      // empty: tools/dwgread/dwgread.mjs found from the program folder
  int timeoutMs = 60000;
};
DwgHelper& DwgHelperSettings();

}  // namespace korvo::cadkit
