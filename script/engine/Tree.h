#pragma once
// The compiled form of a script: a tree of typed expressions and statements
// whose variables are resolved to frame slots. The evaluator walks it.

#include "script/engine/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvo {
struct TIfProcRec;
}

namespace korvo::pascal {

enum class EOp : std::uint8_t {
  ConstInt, ConstReal, ConstStr, ConstCell,
  Global, Local, Outer, RefVar,  // variables; RefVar: a var parameter or with target
  Index, Field, StrChar,         // a[i], r.f, s[i]
  IntToReal, CharToStr,
  AddI, SubI, MulI, DivI, ModI, NegI, AndI, OrI, XorI, NotI, ShlI, ShrI,
  AddR, SubR, MulR, DivR, NegR,
  Concat,
  AndB, OrB, XorB, NotB,
  EqI, NeI, LtI, LeI, GtI, GeI,
  EqR, NeR, LtR, LeR, GtR, GeR,
  EqS, NeS, LtS, LeS, GtS, GeS,
  EqO, NeO,
  EqSet, NeSet, SubSet, SupSet, In,
  SetCons, SetUnion, SetDiff, SetInter,
  CallScript, CallNative, CallBuiltin, New, Method, PropGet, Free,
};

struct Routine;

struct Expr {
  EOp op = EOp::ConstInt;
  const Type* type = nullptr;
  int pos = 0;
  int slot = 0;   // variables; Field: the field index
  int depth = 0;  // Outer and RefVar: frames to climb
  std::int32_t ival = 0;
  double dval = 0;
  std::string sval;
  Cell cval;            // ConstCell
  int height = 1;  // of the operator chain below, which the evaluator recurses
  bool assignable = false;
  bool readOnly = false;  // const parameters, constants
  Expr* a = nullptr;
  Expr* b = nullptr;
  std::vector<Expr*> args;
  Routine* routine = nullptr;
  const TIfProcRec* native = nullptr;
  const NativeProp* prop = nullptr;
  const NativeMethod* method = nullptr;
  const ClassInfo* cls = nullptr;
};

enum class SOp : std::uint8_t {
  Empty, Compound, Assign, StrCharAssign, PropSet, Call, If, Case, For, While, Repeat,
  Break, Continue, Exit, TryExcept, TryFinally, With,
};

struct Stmt;

struct CaseArm {
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
  Stmt* body = nullptr;
};

struct WithTarget {
  Expr* expr = nullptr;
  int slot = 0;           // ref slot (records) or cell slot (objects)
  bool isObject = false;
};

struct Stmt {
  SOp op = SOp::Empty;
  int pos = 0;
  Expr* target = nullptr;  // Assign, For: the variable; PropSet, StrCharAssign: the access
  Expr* value = nullptr;   // Assign: the value; If, While, Repeat: the condition; Case: the selector; Call
  Expr* limit = nullptr;   // For
  bool down = false;       // For downto
  std::vector<Stmt*> list;   // Compound, Repeat, try part
  std::vector<Stmt*> list2;  // except / finally part
  Stmt* s1 = nullptr;        // then, loop body, with body
  Stmt* s2 = nullptr;        // else, case else
  std::vector<CaseArm> arms;
  bool hasElse = false;
  std::vector<WithTarget> withs;
};

struct Routine {
  std::string name;  // upper case
  int pos = 0;
  int level = 1;
  std::vector<Param> params;
  const Type* result = nullptr;  // nullptr: a procedure
  std::vector<const Type*> cellTypes;
  int nRefs = 0;
  int resultSlot = -1;
  Stmt* body = nullptr;
  bool forward = false;
};

struct Program {
  std::vector<std::unique_ptr<Expr>> exprs;
  std::vector<std::unique_ptr<Stmt>> stmts;
  std::vector<std::unique_ptr<Routine>> routines;
  std::vector<std::unique_ptr<Type>> types;
  Routine main;  // level 0: the globals and the main block
};

}  // namespace korvo::pascal
