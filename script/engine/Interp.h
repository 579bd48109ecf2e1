#pragma once
// The evaluator: walks the compiled tree with typed evaluation functions, so
// that integer and real arithmetic never builds a generic value. Run-time
// errors are recorded (code, position, text) and unwind as a flow result.

#include "script/engine/Tree.h"

#include <cstdint>
#include <string>

namespace korvo {
class TIfPasScript;
class TIfVariant;
struct TIfList;
}

namespace korvo::pascal {

// Evaluates an expression made of constants only; false when it is not one.
bool EvalConstant(const Expr* e, Cell& out);

struct ArgPack;

struct Frame {
  CellVec cells;
  std::vector<Ref> refs;
  Frame* outer = nullptr;
};

enum class Flow : std::uint8_t { Normal, Break, Continue, Exit, Error };

class Interp {
 public:
  // engine and program may be null for constant evaluation.
  Interp(TIfPasScript* engine, const Program* program);

  // Runs the main block of the program.
  void Run();

  std::uint16_t ErrorCode() const { return err_; }
  int ErrorPos() const { return errPos_; }
  const std::string& ErrorText() const { return errText_; }

  // Typed evaluation; after an error they return a dummy value and ErrorCode()
  // is set.
  std::int32_t EvalInt(const Expr* e);
  double EvalReal(const Expr* e);
  std::string EvalStr(const Expr* e);
  void EvalInto(Cell& dst, const Expr* e);  // any type, into an initialised cell

 private:
  Flow Exec(const Stmt* s);
  Flow ExecList(const std::vector<Stmt*>& list);
  Flow ExecFor(const Stmt* s);
  void Raise(std::uint16_t code, int pos, std::string text = {});

  Cell* VarCell(const Expr* e);
  // The cell an l-value designates, or the value evaluated into tmp.
  Cell* Access(const Expr* e, Cell& tmp);
  Ref MakeRef(const Expr* e);
  std::string SetValue(const Expr* e);
  std::shared_ptr<Object> EvalObj(const Expr* e);
  // The instance, or nullptr after raising the error for nil or a freed one.
  Object* Live(const std::shared_ptr<Object>& hold, int pos);

  void Call(const Expr* e, Cell& result);
  void CallScript(const Expr* e, Cell& result);
  void CallNative(const Expr* e, Cell& result);
  // Evaluates the arguments of a host call into pack: var parameters as
  // references, the others as values of their parameter's type.
  void PackArgs(ArgPack& pack, const std::vector<Param>& params, const std::vector<Expr*>& args);
  void CallBuiltin(const Expr* e, Cell& result);
  void CallMember(const Expr* e, Cell& result);
  void SetProperty(const Stmt* s);
  void StoreStrChar(const Stmt* s);
  std::uint16_t Invoke(const std::function<std::uint16_t(TIfVariant*, TIfList&)>& fn,
                       TIfVariant* result, TIfList& args);
  bool StackLow();

  TIfPasScript* eng_;
  const Program* prog_;
  Frame globals_;
  Frame* frame_ = &globals_;
  int blockDepth_ = 0;
  int maxBlockDepth_ = 0;
  std::uint16_t err_ = 0;
  int errPos_ = 0;
  std::string errText_;
  bool catchable_ = false;
  std::uintptr_t stackLimit_ = 0;
};

}  // namespace korvo::pascal
