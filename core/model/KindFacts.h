#pragma once
// What every element kind is, in one table: the size of its record in a
// drawing file, the slots that hold text indices, where a dimension keeps its
// measured value and which pick-filter bit selects it. The file reader and
// writer, the store, the dimension code and the picking read it from here.

#include <cstdint>
#include <span>

namespace korvo {

// Bits of the window's pick filter: which kinds a pick may take, and the
// restrictions a command adds.
enum PickFilterBit : std::int32_t {
  pfPoint = 0x1,
  pfLine = 0x2,
  pfCircle = 0x4,
  pfArc = 0x8,
  pfSymbol = 0x10,
  pfEllipse = 0x20,
  pfCurve = 0x40,
  pfHatch = 0x80,
  pfDimension = 0x100,
  pfAnnotation = 0x200,
  pfCurrentPage = 0x1000,
  pfFreePoint = 0x8000,
};

struct KindFacts {
  std::int32_t Kind;
  int BodySize;                  // record bytes in a drawing file
  std::span<const int> TextSlots;  // slots holding text indices, in slot order
  int ValueOffset;               // byte offset of a dimension's float64 value, -1 none
  std::int32_t FilterBit;        // the PickFilterBit that lets a pick take it
};

// The facts of a kind; null for a kind this program does not know.
const KindFacts* FactsOf(std::int32_t kind);

}  // namespace korvo
