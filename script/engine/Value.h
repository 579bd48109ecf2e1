#pragma once
// Types and run-time values of the script language. Every expression has a
// static type; a variable is a Cell whose fields are read according to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo {
class TIfPasScript;
class TIfVariant;
struct TIfList;
}  // namespace korvo

namespace korvo::pascal {

enum class TypeKind : std::uint8_t {
  Void, Integer, Double, Boolean, Char, String, Array, DynArray, Record, Set, Class, Nil,
};

struct ClassInfo;
struct Type;

struct Field {
  std::string name;  // upper case
  const Type* type = nullptr;
};

struct Type {
  TypeKind kind = TypeKind::Void;
  std::string name;
  const Type* elem = nullptr;       // arrays; sets: their ordinal base
  std::int32_t low = 0, high = -1;  // static arrays; sets: the range of members
  std::vector<Field> fields;        // records
  const ClassInfo* cls = nullptr;   // classes
};

// Limits of what one variable may hold, so that a script asking for more ends
// with "out of memory" instead of exhausting the machine.
inline constexpr std::int64_t kMaxArrayCells = 4 * 1024 * 1024;
inline constexpr std::int64_t kMaxStringBytes = 64 * 1024 * 1024;

// The cells a variable of the type allocates when it is set up.
std::int64_t CellCount(const Type* t);

inline bool IsOrdinal(const Type* t) {
  return t->kind == TypeKind::Integer || t->kind == TypeKind::Char || t->kind == TypeKind::Boolean;
}

struct Object;

// One variable. Integer, Boolean (0/1) and Char (0..255) use i; Double uses d;
// String uses s, and so does a set as a 32-byte bitmap; static arrays, dynamic
// arrays and records keep their elements in a; class instances are in o.
struct Cell {
  union {
    std::int32_t i;
    double d;
  };
  std::string s;
  std::shared_ptr<std::vector<Cell>> a;
  std::shared_ptr<Object> o;
  Cell() : d(0) {}
};

using CellVec = std::vector<Cell>;

// A variable reached by reference (var parameter, with target). keep holds the
// element vector it lives in, so that the cell outlives a resize of its array.
struct Ref {
  Cell* p = nullptr;
  std::shared_ptr<CellVec> keep;
};

// Native part of a class instance (a string list, a widget behind the forms
// interface).
struct NativeData {
  virtual ~NativeData() = default;
};

struct Object : std::enable_shared_from_this<Object> {
  const ClassInfo* cls = nullptr;
  std::unique_ptr<NativeData> data;
  bool freed = false;
  std::vector<std::weak_ptr<Object>> owned;  // freed with their owner
};

enum class ParamMode : std::uint8_t { Value, Var, Const };

struct Param {
  std::string name;
  const Type* type = nullptr;
  ParamMode mode = ParamMode::Value;
  int slot = 0;  // cell (value, const) or ref (var) index in the routine's frame
};

// Native members of a class: self, the result cell (none for procedures) and
// the arguments (for an indexed property: the index first; a setter gets the
// value last). They return 0 or an engine error code.
using MethodFn = std::function<std::uint16_t(TIfPasScript& engine, Object& self,
                                             TIfVariant* result, TIfList& args)>;

struct NativeProp {
  std::string name;  // upper case
  const Type* type = nullptr;
  const Type* index = nullptr;  // indexed properties
  MethodFn get, set;            // empty: not readable / not writable
  bool isDefault = false;       // obj[i]
};

struct NativeMethod {
  std::string name;  // upper case
  std::vector<Param> params;
  const Type* result = nullptr;  // nullptr: a procedure
  MethodFn fn;
};

struct ClassInfo {
  std::string name;  // as registered
  const ClassInfo* parent = nullptr;
  const Type* type = nullptr;
  std::vector<NativeProp> props;
  std::vector<NativeMethod> methods;
  bool creatable = false;
  std::vector<Param> ctorParams;
  // Fills self.data; the arguments follow ctorParams.
  std::function<std::uint16_t(TIfPasScript& engine, Object& self, TIfList& args)> ctor;

  const NativeProp* FindProp(const std::string& upper) const;
  const NativeMethod* FindMethod(const std::string& upper) const;
  const NativeProp* DefaultProp() const;
  bool DerivesFrom(const ClassInfo* other) const;
};

// Sets up a variable of the type: arrays and records get their elements, sets
// their bitmap; everything else is zero.
void InitCell(Cell& c, const Type* t);
// Assignment: scalars and strings by value, static arrays and records copied
// into the existing elements, dynamic arrays and objects by reference.
void AssignCell(Cell& dst, const Cell& src, const Type* t);

// Set bitmaps.
inline bool SetHas(const std::string& bits, std::int32_t v) {
  return v >= 0 && v < 256 && static_cast<std::size_t>(v / 8) < bits.size() &&
         (static_cast<unsigned char>(bits[v / 8]) >> (v % 8)) & 1;
}
inline void SetAdd(std::string& bits, std::int32_t v) {
  if (v < 0 || v > 255) return;
  if (bits.size() < 32) bits.resize(32, '\0');
  bits[v / 8] = static_cast<char>(static_cast<unsigned char>(bits[v / 8]) | (1u << (v % 8)));
}

std::string UpperAscii(std::string s);

}  // namespace korvo::pascal
