#pragma once
// The script engine: compiles a Pascal-like script text and runs it. Errors are
// values (code, byte position in the text, parameter text), never exceptions.
//
// Hosts register native functions by their head text ("function Line(x1:double,
// ...):integer") and reach arguments, var parameters and results through the
// value access functions below. Strings are byte strings (Shift-JIS).

#include "script/engine/ScriptErrors.h"
#include "script/engine/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvo {

namespace pascal {
struct Program;
class Interp;
}  // namespace pascal

// A value cell as native functions see it: an argument, a var parameter's
// variable or the result.
class TIfVariant {
 public:
  const pascal::Type* type = nullptr;
  pascal::Cell* cell = nullptr;
  bool isVar = false;
};

struct TIfList {
  std::vector<TIfVariant> items;
};

// Argument i, counted from 0 in head order; nullptr past the end.
TIfVariant* VM_Get(TIfList& list, int index);
// The script's variable behind a var parameter (the argument itself for a
// value parameter).
TIfVariant* GetVarLink(TIfVariant* v);
// Getters convert between the number types and Char/String as the script
// would; a missing cell reads as zero or the empty text.
std::int32_t GetInteger(const TIfVariant* v);
double GetReal(const TIfVariant* v);
std::string GetString(const TIfVariant* v);
bool GetBoolean(const TIfVariant* v);
void SetInteger(TIfVariant* v, std::int32_t value);
void SetReal(TIfVariant* v, double value);
void SetString(TIfVariant* v, const std::string& value);
void SetBoolean(TIfVariant* v, bool value);
// Class instances (natives of the libraries).
pascal::Object* GetObject(const TIfVariant* v);

class TIfPasScript;

// A registered native function.
struct TIfProcRec;
using TRegisteredProc = std::function<std::uint16_t(TIfPasScript& engine, void* id,
                                                    const TIfProcRec& proc,
                                                    TIfVariant* result, TIfList& args)>;

// Functions whose arguments the compiler checks itself (overloads on the
// argument's type, arrays of any type).
enum class Builtin : std::uint8_t {
  None, Length, SetLength, High, Low, Ord, Pred, Succ, Abs, GetArrayLength,
  SetArrayLength, Assigned, GetType,
};

struct TIfProcRec {
  std::string name;  // upper case
  std::string head;
  std::vector<pascal::Param> params;
  const pascal::Type* result = nullptr;  // nullptr: a procedure
  TRegisteredProc handler;
  void* ext = nullptr;
  Builtin builtin = Builtin::None;
  // Errors of the engine's own library functions can be caught by try..except;
  // a code from a host's handler always ends the run.
  bool catchable = false;
};

// Per-statement event: 0 goes on, anything else ends the run with that code.
using TOnRunLine = std::function<std::uint16_t(void* id, TIfPasScript& engine, int position)>;
// Unit event: the engine asks for "SYSTEM" at every compile.
using TOnUses = std::function<std::uint16_t(void* id, TIfPasScript& engine, const std::string& unitName)>;

class TIfPasScript {
 public:
  explicit TIfPasScript(void* id = nullptr);
  ~TIfPasScript();
  TIfPasScript(const TIfPasScript&) = delete;
  TIfPasScript& operator=(const TIfPasScript&) = delete;

  // Clears all registrations, asks for the unit "SYSTEM" and compiles the text.
  void SetText(const std::string& text);
  // Runs the compiled script from its main block (nothing when compiling failed).
  void RunScript();
  std::uint16_t GetErrorCode() const { return errorCode_; }
  // Byte offset of the offending token in the text given to SetText.
  int GetErrorPos() const { return errorPos_; }
  const std::string& GetErrorString() const { return errorString_; }
  // Releases the compiled script, its variables and the objects it created.
  void Cleanup();

  TOnRunLine OnRunLine;
  TOnUses OnUses;
  void* Id() const { return id_; }

  // Depth of nested statement blocks during a run (each begin..end entered,
  // routine bodies included); 0 leaves it unbounded.
  void SetMaxBlockDepth(int depth) { maxBlockDepth_ = depth; }
  int MaxBlockDepth() const { return maxBlockDepth_; }

  // Registers a native function by its head; false when the head cannot be read.
  // A later registration of a name already registered is never reached.
  bool AddFunction(TRegisteredProc handler, const std::string& head, void* ext = nullptr);

  // ---- for the libraries ----
  // AddFunction for the engine's own libraries, whose run-time errors scripts
  // may catch.
  bool AddLibraryFunction(TRegisteredProc handler, const std::string& head);
  bool AddBuiltin(const std::string& name, Builtin which);
  // Registers a type name (an alias or a class type).
  void AddType(const std::string& name, const pascal::Type* type);
  const pascal::Type* FindType(const std::string& name) const;
  const TIfProcRec* FindFunction(const std::string& upperName) const;
  // A new class; its type is owned by the engine until the next SetText.
  pascal::ClassInfo* AddClass(const std::string& name, const pascal::ClassInfo* parent);
  // Reads "function X(a: T; var b: U): R" into a name, parameters and result.
  bool ParseHead(const std::string& head, std::string& name, std::vector<pascal::Param>& params,
                 const pascal::Type*& result);
  // The parameter text of the next error a native returns (32777 and the like).
  void SetErrorString(const std::string& text) { pendingErrorString_ = text; }
  // A new instance of a class, owned by the run (freed by Cleanup at the latest).
  std::shared_ptr<pascal::Object> NewObject(const pascal::ClassInfo* cls);
  // Frees an instance and the instances it owns.
  void FreeObject(pascal::Object& obj);

  // The basic types.
  static const pascal::Type* IntegerType();
  static const pascal::Type* DoubleType();
  static const pascal::Type* BooleanType();
  static const pascal::Type* CharType();
  static const pascal::Type* StringType();
  static const pascal::Type* NilType();

 private:
  friend class pascal::Interp;
  void ClearRegistrations();
  void SetError(std::uint16_t code, int pos, std::string text);

  void* id_;
  int maxBlockDepth_ = 0;
  std::uint16_t errorCode_ = 0;
  int errorPos_ = 0;
  std::string errorString_;
  std::string pendingErrorString_;

  std::map<std::string, std::unique_ptr<TIfProcRec>> functions_;
  std::map<std::string, const pascal::Type*> types_;
  std::vector<std::unique_ptr<pascal::Type>> ownedTypes_;
  std::vector<std::unique_ptr<pascal::ClassInfo>> classes_;
  std::vector<std::shared_ptr<pascal::Object>> objects_;
  std::unique_ptr<pascal::Program> program_;
};

}  // namespace korvo
