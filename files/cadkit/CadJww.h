#pragma once
// Jw_cad drawings (.jww) into the CAD document: the file is an archive of
// serialised objects (figures and block definitions) after a header of
// settings. Each of the 256 layers (16 groups of 16) keeps its own page,
// 16 g + l, with its group's scale; coordinates become real millimetres.

#include "files/cadkit/CadKit.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvo::cadkit {

// Decodes a JWW file held in memory. Every count the file gives is checked
// against the bytes left before anything is allocated for it. The copies of
// objects referenced again are bounded by the file's bytes, and never below
// storeElements, the store the figures are to land in; past that the
// document is overWork.
CadLoad DecodeJww(std::span<const std::uint8_t> bytes, std::uint64_t storeElements = 0);

// Reads and decodes a .jww file.
CadLoad LoadJww(const std::string& path, std::uint64_t storeElements = 0);

// The program's pen of a Jw_cad line colour 1-9 (AutoPenLine for the rest),
// and its line type of a Jw_cad line type 1-9.
int JwwPen(int color);
int JwwLineType(int style);

// The name of a figure that a JWW import leaves out: a picture.
inline constexpr char kJwwImageKind[] = "画像";

}  // namespace korvo::cadkit
