#pragma once
// Small DXF files and DWG helper outputs that once took an import down: each
// crashed it, ran it out of memory or kept it for minutes. The fuzz
// regression corpus replays them.

#include <string>
#include <vector>

namespace korvo::fuzz {

struct NamedInput {
  std::string name;  // file name in the corpus
  std::string bytes;
};

std::vector<NamedInput> HostileImportDxfs();
std::vector<NamedInput> HostileDwgJsons();

}  // namespace korvo::fuzz
