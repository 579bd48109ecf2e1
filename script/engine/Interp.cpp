#include "script/engine/Interp.h"

#include "script/engine/IfPasScript.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <new>
#include <stdexcept>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace korvo::pascal {

namespace {

// Room left on the stack below which a call is refused as "out of memory":
// enough for the deepest expression and statement nesting the parser allows.
constexpr std::size_t kStackReserve = 512 * 1024;

bool IsConstTree(const Expr* e) {
  if (!e) return true;
  switch (e->op) {
    case EOp::Global: case EOp::Local: case EOp::Outer: case EOp::RefVar: case EOp::CallScript:
    case EOp::CallNative: case EOp::CallBuiltin: case EOp::New: case EOp::Method:
    case EOp::PropGet: case EOp::Free: case EOp::Index: case EOp::Field:
      return false;
    default:
      break;
  }
  for (const Expr* a : e->args) {
    if (!IsConstTree(a)) return false;
  }
  return IsConstTree(e->a) && IsConstTree(e->b);
}

bool Catchable(std::uint16_t code) { return code >= kErrClassNotCreated && code <= kErrRunTime; }

}  // namespace

bool EvalConstant(const Expr* e, Cell& out) {
  if (!IsConstTree(e)) return false;
  Interp in(nullptr, nullptr);
  InitCell(out, e->type);
  in.EvalInto(out, e);
  return in.ErrorCode() == 0;
}

Interp::Interp(TIfPasScript* engine, const Program* program) : eng_(engine), prog_(program) {}

void Interp::Raise(std::uint16_t code, int pos, std::string text) {
  if (err_) return;
  err_ = code;
  errPos_ = pos;
  errText_ = std::move(text);
  catchable_ = Catchable(code);
}

bool Interp::StackLow() {
  char here;
  return reinterpret_cast<std::uintptr_t>(&here) < stackLimit_;
}

void Interp::Run() {
#if defined(__linux__)
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > kStackReserve) {
      stackLimit_ = reinterpret_cast<std::uintptr_t>(addr) + kStackReserve;
    }
    pthread_attr_destroy(&attr);
  }
#endif
  if (!stackLimit_) {
    char here;
    stackLimit_ = reinterpret_cast<std::uintptr_t>(&here) - kStackReserve;
  }
  const Routine& main = prog_->main;
  globals_.cells.resize(main.cellTypes.size());
  for (std::size_t i = 0; i < main.cellTypes.size(); ++i) InitCell(globals_.cells[i], main.cellTypes[i]);
  globals_.refs.resize(static_cast<std::size_t>(main.nRefs));
  frame_ = &globals_;
  maxBlockDepth_ = eng_->MaxBlockDepth();
  if (main.body) Exec(main.body);
}

// ---- variables ----

Cell* Interp::VarCell(const Expr* e) {
  switch (e->op) {
    case EOp::Local: return &frame_->cells[e->slot];
    case EOp::Global: return &globals_.cells[e->slot];
    case EOp::Outer: {
      Frame* f = frame_;
      for (int i = 0; i < e->depth; ++i) f = f->outer;
      return &f->cells[e->slot];
    }
    case EOp::RefVar: {
      Frame* f = frame_;
      for (int i = 0; i < e->depth; ++i) f = f->outer;
      return f->refs[e->slot].p;
    }
    default: return nullptr;
  }
}

Cell* Interp::Access(const Expr* e, Cell& tmp) {
  switch (e->op) {
    case EOp::Local: case EOp::Global: case EOp::Outer: case EOp::RefVar:
      return VarCell(e);
    case EOp::Index: {
      std::int32_t idx = EvalInt(e->b);
      Cell btmp;
      Cell* base = Access(e->a, btmp);
      if (err_) return nullptr;
      std::int64_t off = idx;
      if (e->a->type->kind == TypeKind::Array) off -= e->a->type->low;
      std::size_t n = base->a ? base->a->size() : 0;
      if (off < 0 || static_cast<std::uint64_t>(off) >= n) {
        Raise(kErrOutOfRange, e->pos);
        return nullptr;
      }
      Cell* c = &(*base->a)[static_cast<std::size_t>(off)];
      if (base == &btmp) {
        InitCell(tmp, e->type);
        AssignCell(tmp, *c, e->type);
        return &tmp;
      }
      return c;
    }
    case EOp::Field: {
      Cell btmp;
      Cell* base = Access(e->a, btmp);
      if (err_) return nullptr;
      Cell* c = &(*base->a)[static_cast<std::size_t>(e->slot)];
      if (base == &btmp) {
        InitCell(tmp, e->type);
        AssignCell(tmp, *c, e->type);
        return &tmp;
      }
      return c;
    }
    default:
      InitCell(tmp, e->type);
      EvalInto(tmp, e);
      return err_ ? nullptr : &tmp;
  }
}

Ref Interp::MakeRef(const Expr* e) {
  switch (e->op) {
    case EOp::Local: case EOp::Global: case EOp::Outer:
      return Ref{VarCell(e), nullptr};
    case EOp::RefVar: {
      Frame* f = frame_;
      for (int i = 0; i < e->depth; ++i) f = f->outer;
      return f->refs[e->slot];
    }
    case EOp::Index: case EOp::Field: {
      std::int32_t idx = e->op == EOp::Index ? EvalInt(e->b) : e->slot;
      Ref base = MakeRef(e->a);
      if (err_ || !base.p) return {};
      std::int64_t off = idx;
      if (e->op == EOp::Index && e->a->type->kind == TypeKind::Array) off -= e->a->type->low;
      std::size_t n = base.p->a ? base.p->a->size() : 0;
      if (off < 0 || static_cast<std::uint64_t>(off) >= n) {
        Raise(kErrOutOfRange, e->pos);
        return {};
      }
      return Ref{&(*base.p->a)[static_cast<std::size_t>(off)], base.p->a};
    }
    default: {
      // A value where a variable is expected (an element of a function's
      // result): it gets a cell of its own.
      auto keep = std::make_shared<CellVec>(1);
      InitCell(keep->front(), e->type);
      EvalInto(keep->front(), e);
      return Ref{&keep->front(), keep};
    }
  }
}

// ---- typed evaluation ----

std::int32_t Interp::EvalInt(const Expr* e) {
  auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
  switch (e->op) {
    case EOp::ConstInt: return e->ival;
    case EOp::Local: return frame_->cells[e->slot].i;
    case EOp::Global: return globals_.cells[e->slot].i;
    case EOp::AddI: return static_cast<std::int32_t>(u(EvalInt(e->a)) + u(EvalInt(e->b)));
    case EOp::SubI: return static_cast<std::int32_t>(u(EvalInt(e->a)) - u(EvalInt(e->b)));
    case EOp::MulI: return static_cast<std::int32_t>(u(EvalInt(e->a)) * u(EvalInt(e->b)));
    case EOp::DivI: case EOp::ModI: {
      std::int32_t a = EvalInt(e->a);
      std::int32_t b = EvalInt(e->b);
      if (b == 0) {
        Raise(kErrDivByZero, e->pos);
        return 0;
      }
      if (b == -1) return e->op == EOp::DivI ? static_cast<std::int32_t>(0u - u(a)) : 0;
      return e->op == EOp::DivI ? a / b : a % b;
    }
    case EOp::NegI: return static_cast<std::int32_t>(0u - u(EvalInt(e->a)));
    case EOp::AndI: return EvalInt(e->a) & EvalInt(e->b);
    case EOp::OrI: return EvalInt(e->a) | EvalInt(e->b);
    case EOp::XorI: return EvalInt(e->a) ^ EvalInt(e->b);
    case EOp::NotI: return ~EvalInt(e->a);
    case EOp::ShlI: {
      std::int32_t a = EvalInt(e->a);
      return static_cast<std::int32_t>(u(a) << (EvalInt(e->b) & 31));
    }
    case EOp::ShrI: {
      std::int32_t a = EvalInt(e->a);
      return static_cast<std::int32_t>(u(a) >> (EvalInt(e->b) & 31));
    }
    case EOp::AndB: return EvalInt(e->a) && !err_ ? EvalInt(e->b) != 0 : 0;
    case EOp::OrB: return EvalInt(e->a) || err_ ? 1 : EvalInt(e->b) != 0;
    case EOp::XorB: return (EvalInt(e->a) != 0) != (EvalInt(e->b) != 0);
    case EOp::NotB: return !EvalInt(e->a);
    case EOp::EqI: return EvalInt(e->a) == EvalInt(e->b);
    case EOp::NeI: return EvalInt(e->a) != EvalInt(e->b);
    case EOp::LtI: return EvalInt(e->a) < EvalInt(e->b);
    case EOp::LeI: return EvalInt(e->a) <= EvalInt(e->b);
    case EOp::GtI: return EvalInt(e->a) > EvalInt(e->b);
    case EOp::GeI: return EvalInt(e->a) >= EvalInt(e->b);
    case EOp::EqR: return EvalReal(e->a) == EvalReal(e->b);
    case EOp::NeR: return EvalReal(e->a) != EvalReal(e->b);
    case EOp::LtR: return EvalReal(e->a) < EvalReal(e->b);
    case EOp::LeR: return EvalReal(e->a) <= EvalReal(e->b);
    case EOp::GtR: return EvalReal(e->a) > EvalReal(e->b);
    case EOp::GeR: return EvalReal(e->a) >= EvalReal(e->b);
    case EOp::EqS: case EOp::NeS: case EOp::LtS: case EOp::LeS: case EOp::GtS: case EOp::GeS: {
      std::string a = EvalStr(e->a);
      int c = a.compare(EvalStr(e->b));
      switch (e->op) {
        case EOp::EqS: return c == 0;
        case EOp::NeS: return c != 0;
        case EOp::LtS: return c < 0;
        case EOp::LeS: return c <= 0;
        case EOp::GtS: return c > 0;
        default: return c >= 0;
      }
    }
    case EOp::EqO: case EOp::NeO: {
      bool same = EvalObj(e->a) == EvalObj(e->b);
      return e->op == EOp::EqO ? same : !same;
    }
    case EOp::EqSet: case EOp::NeSet: case EOp::SubSet: case EOp::SupSet: {
      std::string a = SetValue(e->a);
      std::string b = SetValue(e->b);
      bool sub = true;  // a <= b
      bool sup = true;  // a >= b
      for (std::size_t i = 0; i < 32; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x & ~y) sub = false;
        if (y & ~x) sup = false;
      }
      switch (e->op) {
        case EOp::EqSet: return sub && sup;
        case EOp::NeSet: return !(sub && sup);
        case EOp::SubSet: return sub;
        default: return sup;
      }
    }
    case EOp::In: {
      std::int32_t v = EvalInt(e->a);
      return SetHas(SetValue(e->b), v);
    }
    case EOp::StrChar: {
      std::int32_t i = EvalInt(e->b);
      Cell tmp;
      const Cell* c = Access(e->a, tmp);
      if (err_) return 0;
      if (i < 1 || static_cast<std::size_t>(i) > c->s.size()) {
        Raise(kErrOutOfRange, e->pos);
        return 0;
      }
      return static_cast<unsigned char>(c->s[static_cast<std::size_t>(i - 1)]);
    }
    case EOp::Outer: case EOp::RefVar: case EOp::Index: case EOp::Field: {
      Cell tmp;
      const Cell* c = Access(e, tmp);
      return c ? c->i : 0;
    }
    default: {
      Cell r;
      Call(e, r);
      return r.i;
    }
  }
}

double Interp::EvalReal(const Expr* e) {
  switch (e->op) {
    case EOp::ConstReal: return e->dval;
    case EOp::Local: return frame_->cells[e->slot].d;
    case EOp::Global: return globals_.cells[e->slot].d;
    case EOp::IntToReal: return EvalInt(e->a);
    case EOp::AddR: return EvalReal(e->a) + EvalReal(e->b);
    case EOp::SubR: return EvalReal(e->a) - EvalReal(e->b);
    case EOp::MulR: return EvalReal(e->a) * EvalReal(e->b);
    case EOp::DivR: {
      double a = EvalReal(e->a);
      double b = EvalReal(e->b);
      if (b == 0) {
        Raise(kErrDivByZero, e->pos);
        return 0;
      }
      return a / b;
    }
    case EOp::NegR: return -EvalReal(e->a);
    case EOp::Outer: case EOp::RefVar: case EOp::Index: case EOp::Field: {
      Cell tmp;
      const Cell* c = Access(e, tmp);
      return c ? c->d : 0;
    }
    default: {
      Cell r;
      Call(e, r);
      return r.d;
    }
  }
}

std::string Interp::EvalStr(const Expr* e) {
  switch (e->op) {
    case EOp::ConstStr: return e->sval;
    case EOp::CharToStr: return std::string(1, static_cast<char>(EvalInt(e->a)));
    case EOp::Concat: {
      std::string a = EvalStr(e->a);
      std::string b = EvalStr(e->b);
      if (static_cast<std::int64_t>(a.size() + b.size()) > kMaxStringBytes) {
        Raise(kErrOutOfMemory, e->pos);
        return {};
      }
      a += b;
      return a;
    }
    case EOp::Local: case EOp::Global: case EOp::Outer: case EOp::RefVar: case EOp::Index:
    case EOp::Field: {
      Cell tmp;
      const Cell* c = Access(e, tmp);
      return c ? c->s : std::string();
    }
    default: {
      Cell r;
      Call(e, r);
      return std::move(r.s);
    }
  }
}

std::string Interp::SetValue(const Expr* e) {
  std::string bits(32, '\0');
  switch (e->op) {
    case EOp::SetCons:
      for (std::size_t i = 0; i + 1 < e->args.size(); i += 2) {
        std::int32_t lo = EvalInt(e->args[i]);
        std::int32_t hi = e->args[i + 1] ? EvalInt(e->args[i + 1]) : lo;
        if (lo < 0) lo = 0;
        if (hi > 255) hi = 255;
        for (std::int32_t v = lo; v <= hi; ++v) SetAdd(bits, v);
      }
      return bits;
    case EOp::SetUnion: case EOp::SetDiff: case EOp::SetInter: {
      std::string a = SetValue(e->a);
      std::string b = SetValue(e->b);
      for (std::size_t i = 0; i < 32; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        bits[i] = static_cast<char>(e->op == EOp::SetUnion ? (x | y) : e->op == EOp::SetDiff ? (x & ~y) : (x & y));
      }
      return bits;
    }
    case EOp::ConstCell: return e->cval.s.size() == 32 ? e->cval.s : bits;
    case EOp::Local: case EOp::Global: case EOp::Outer: case EOp::RefVar: case EOp::Index:
    case EOp::Field: {
      Cell tmp;
      const Cell* c = Access(e, tmp);
      if (c && c->s.size() == 32) return c->s;
      return bits;
    }
    default: {
      Cell r;
      Call(e, r);
      if (r.s.size() == 32) return r.s;
      return bits;
    }
  }
}

std::shared_ptr<Object> Interp::EvalObj(const Expr* e) {
  switch (e->op) {
    case EOp::ConstCell: return e->cval.o;
    case EOp::Local: case EOp::Global: case EOp::Outer: case EOp::RefVar: case EOp::Index:
    case EOp::Field: {
      Cell tmp;
      const Cell* c = Access(e, tmp);
      return c ? c->o : nullptr;
    }
    default: {
      Cell r;
      Call(e, r);
      return r.o;
    }
  }
}

void Interp::EvalInto(Cell& dst, const Expr* e) {
  switch (e->type->kind) {
    case TypeKind::Integer: case TypeKind::Char: case TypeKind::Boolean:
      dst.i = EvalInt(e);
      break;
    case TypeKind::Double:
      dst.d = EvalReal(e);
      break;
    case TypeKind::String:
      dst.s = EvalStr(e);
      break;
    case TypeKind::Set:
      dst.s = SetValue(e);
      break;
    case TypeKind::Class: case TypeKind::Nil:
      dst.o = EvalObj(e);
      break;
    case TypeKind::Array: case TypeKind::Record: case TypeKind::DynArray: {
      if (e->op == EOp::ConstCell) {
        AssignCell(dst, e->cval, e->type);
        break;
      }
      switch (e->op) {
        case EOp::Local: case EOp::Global: case EOp::Outer: case EOp::RefVar: case EOp::Index:
        case EOp::Field: {
          Cell tmp;
          const Cell* c = Access(e, tmp);
          if (c) AssignCell(dst, *c, e->type);
          break;
        }
        default: {
          Cell r;
          Call(e, r);
          if (!err_) AssignCell(dst, r, e->type);
          break;
        }
      }
      break;
    }
    case TypeKind::Void: {
      Cell r;
      Call(e, r);
      break;
    }
  }
}

// ---- calls ----

void Interp::Call(const Expr* e, Cell& result) {
  switch (e->op) {
    case EOp::CallScript: CallScript(e, result); break;
    case EOp::CallNative: CallNative(e, result); break;
    case EOp::CallBuiltin: CallBuiltin(e, result); break;
    case EOp::New: case EOp::Method: case EOp::PropGet: case EOp::Free: CallMember(e, result); break;
    default: break;
  }
}

void Interp::CallScript(const Expr* e, Cell& result) {
  const Routine* r = e->routine;
  if (StackLow()) {
    Raise(kErrOutOfMemory, e->pos);
    return;
  }
  Frame f;
  f.cells.resize(r->cellTypes.size());
  for (std::size_t i = 0; i < r->cellTypes.size(); ++i) InitCell(f.cells[i], r->cellTypes[i]);
  f.refs.resize(static_cast<std::size_t>(r->nRefs));
  for (std::size_t i = 0; i < e->args.size() && !err_; ++i) {
    const Param& p = r->params[i];
    if (p.mode == ParamMode::Var) f.refs[static_cast<std::size_t>(p.slot)] = MakeRef(e->args[i]);
    else EvalInto(f.cells[static_cast<std::size_t>(p.slot)], e->args[i]);
  }
  if (err_) return;
  Frame* outer = frame_;
  for (int i = 0; i < e->depth; ++i) outer = outer->outer;
  f.outer = outer;
  Frame* saved = frame_;
  frame_ = &f;
  Flow fl = Exec(r->body);
  frame_ = saved;
  if (fl == Flow::Error) return;
  if (r->resultSlot >= 0) result = std::move(f.cells[static_cast<std::size_t>(r->resultSlot)]);
}

// Arguments of a native call: value arguments get cells of their own, var
// arguments point at the script's variables.
struct ArgPack {
  CellVec vals;
  std::vector<Ref> refs;
  TIfList list;
  explicit ArgPack(std::size_t n) {
    vals.resize(n);
    refs.resize(n);
    list.items.resize(n);
  }
};

void Interp::PackArgs(ArgPack& pack, const std::vector<Param>& params, const std::vector<Expr*>& args) {
  for (std::size_t i = 0; i < args.size() && !err_; ++i) {
    const Param& p = params[i];
    TIfVariant& v = pack.list.items[i];
    v.type = p.type;
    if (p.mode == ParamMode::Var) {
      pack.refs[i] = MakeRef(args[i]);
      v.cell = pack.refs[i].p;
      v.isVar = true;
    } else {
      InitCell(pack.vals[i], p.type);
      EvalInto(pack.vals[i], args[i]);
      v.cell = &pack.vals[i];
    }
  }
}

std::uint16_t Interp::Invoke(const std::function<std::uint16_t(TIfVariant*, TIfList&)>& fn,
                             TIfVariant* result, TIfList& args) {
  eng_->pendingErrorString_.clear();
  std::uint16_t code = 0;
  // Faults of native code end the run as errors of the script.
  try {
    code = fn(result, args);
  } catch (const std::bad_alloc&) {
    code = kErrOutOfMemory;
  } catch (const std::exception& ex) {
    code = kErrRunTime;
    eng_->pendingErrorString_ = ex.what();
  } catch (...) {
    code = kErrRunTime;
  }
  return code;
}

void Interp::CallNative(const Expr* e, Cell& result) {
  const TIfProcRec* f = e->native;
  ArgPack pack(e->args.size());
  PackArgs(pack, f->params, e->args);
  if (err_) return;
  if (f->result) InitCell(result, f->result);
  TIfVariant rv;
  rv.type = f->result;
  rv.cell = &result;
  std::uint16_t code = Invoke(
      [&](TIfVariant* res, TIfList& args) { return f->handler(*eng_, eng_->Id(), *f, res, args); },
      f->result ? &rv : nullptr, pack.list);
  if (code) {
    Raise(code, e->pos, eng_->pendingErrorString_);
    if (!f->catchable) catchable_ = false;
  }
}

void Interp::CallBuiltin(const Expr* e, Cell& result) {
  const Expr* a0 = e->args.empty() ? nullptr : e->args[0];
  auto arrayLength = [&](const Cell* c) -> std::int32_t {
    return c && c->a ? static_cast<std::int32_t>(c->a->size()) : 0;
  };
  switch (e->native->builtin) {
    case Builtin::Length: case Builtin::GetArrayLength: {
      Cell tmp;
      const Cell* c = Access(a0, tmp);
      if (!c) return;
      result.i = a0->type->kind == TypeKind::String ? static_cast<std::int32_t>(c->s.size()) : arrayLength(c);
      return;
    }
    case Builtin::High: case Builtin::Low: {
      bool high = e->native->builtin == Builtin::High;
      if (a0->type->kind == TypeKind::Array) {
        result.i = high ? a0->type->high : a0->type->low;
        return;
      }
      Cell tmp;
      const Cell* c = Access(a0, tmp);
      if (!c) return;
      if (a0->type->kind == TypeKind::String) result.i = high ? static_cast<std::int32_t>(c->s.size()) : 1;
      else result.i = high ? arrayLength(c) - 1 : 0;
      return;
    }
    case Builtin::SetLength: case Builtin::SetArrayLength: {
      std::int32_t n = EvalInt(e->args[1]);
      if (err_) return;
      if (n < 0) n = 0;
      Cell* c = MakeRef(a0).p;
      if (!c) return;
      std::int64_t cells = a0->type->kind == TypeKind::String ? 1 : CellCount(a0->type->elem);
      if (static_cast<std::int64_t>(n) * cells >
          (a0->type->kind == TypeKind::String ? kMaxStringBytes : kMaxArrayCells)) {
        Raise(kErrOutOfMemory, e->pos);
        return;
      }
      if (a0->type->kind == TypeKind::String) {
        c->s.resize(static_cast<std::size_t>(n), '\0');
        return;
      }
      // A new vector, so that references into the old elements stay valid.
      auto v = std::make_shared<CellVec>(static_cast<std::size_t>(n));
      std::size_t keep = c->a ? std::min(c->a->size(), v->size()) : 0;
      for (std::size_t i = 0; i < v->size(); ++i) {
        InitCell((*v)[i], a0->type->elem);
        if (i < keep) AssignCell((*v)[i], (*c->a)[i], a0->type->elem);
      }
      c->a = std::move(v);
      return;
    }
    case Builtin::Ord:
      result.i = EvalInt(a0);
      return;
    case Builtin::Pred: case Builtin::Succ: {
      std::int32_t v = EvalInt(a0);
      std::int32_t d = e->native->builtin == Builtin::Succ ? 1 : -1;
      std::int64_t r = static_cast<std::int64_t>(v) + d;
      TypeKind k = a0->type->kind;
      if ((k == TypeKind::Char && (r < 0 || r > 255)) || (k == TypeKind::Boolean && (r < 0 || r > 1))) {
        Raise(kErrOutOfRange, e->pos);
        return;
      }
      result.i = static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
      return;
    }
    case Builtin::Abs:
      if (a0->type->kind == TypeKind::Integer) {
        std::int32_t v = EvalInt(a0);
        result.i = v < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
      } else {
        result.d = std::fabs(EvalReal(a0));
      }
      return;
    case Builtin::Assigned: {
      auto o = EvalObj(a0);
      result.i = o && !o->freed;
      return;
    }
    case Builtin::GetType:
      result.i = e->ival;
      return;
    case Builtin::None:
      return;
  }
}

Object* Interp::Live(const std::shared_ptr<Object>& hold, int pos) {
  if (!hold) {
    Raise(kErrClassNotCreated, pos);
    return nullptr;
  }
  if (hold->freed) {
    Raise(kErrClassFreed, pos);
    return nullptr;
  }
  return hold.get();
}

void Interp::CallMember(const Expr* e, Cell& result) {
  if (e->op == EOp::New) {
    const ClassInfo* cls = e->cls;
    ArgPack pack(e->args.size());
    for (std::size_t i = 0; i < e->args.size() && !err_; ++i) {
      const Param& p = cls->ctorParams[i];
      InitCell(pack.vals[i], p.type);
      EvalInto(pack.vals[i], e->args[i]);
      pack.list.items[i] = TIfVariant{p.type, &pack.vals[i], false};
    }
    if (err_) return;
    std::shared_ptr<Object> obj = eng_->NewObject(cls);
    std::uint16_t code = 0;
    if (cls->ctor) {
      code = Invoke([&](TIfVariant*, TIfList& args) { return cls->ctor(*eng_, *obj, args); }, nullptr,
                    pack.list);
    }
    if (code) {
      eng_->FreeObject(*obj);
      Raise(code, e->pos, eng_->pendingErrorString_);
      return;
    }
    result.o = std::move(obj);
    return;
  }
  std::shared_ptr<Object> hold = EvalObj(e->a);
  if (err_) return;
  // Free of nil does nothing, as in Pascal.
  if (e->op == EOp::Free && !hold) return;
  Object* self = Live(hold, e->pos);
  if (!self) return;
  if (e->op == EOp::Free) {
    eng_->FreeObject(*self);
    return;
  }
  const std::vector<Param>* params = nullptr;
  std::vector<Param> indexParam;
  const MethodFn* fn = nullptr;
  const Type* rtype = e->type;
  if (e->op == EOp::Method) {
    params = &e->method->params;
    fn = &e->method->fn;
    rtype = e->method->result;
  } else {
    if (e->prop->index) indexParam.push_back(Param{"", e->prop->index, ParamMode::Value, 0});
    params = &indexParam;
    fn = &e->prop->get;
  }
  ArgPack pack(e->args.size());
  PackArgs(pack, *params, e->args);
  if (err_) return;
  if (rtype) InitCell(result, rtype);
  TIfVariant rv{rtype, &result, false};
  std::uint16_t code = Invoke([&](TIfVariant* res, TIfList& args) { return (*fn)(*eng_, *self, res, args); },
                              rtype ? &rv : nullptr, pack.list);
  if (code) Raise(code, e->pos, eng_->pendingErrorString_);
}

void Interp::SetProperty(const Stmt* s) {
  const Expr* t = s->target;
  const NativeProp* p = t->prop;
  Cell value;
  InitCell(value, p->type);
  EvalInto(value, s->value);
  if (err_) return;
  std::shared_ptr<Object> hold = EvalObj(t->a);
  if (err_) return;
  Object* self = Live(hold, t->pos);
  if (!self) return;
  ArgPack pack(t->args.size() + 1);
  for (std::size_t i = 0; i < t->args.size() && !err_; ++i) {
    InitCell(pack.vals[i], p->index);
    EvalInto(pack.vals[i], t->args[i]);
    pack.list.items[i] = TIfVariant{p->index, &pack.vals[i], false};
  }
  if (err_) return;
  pack.vals.back() = std::move(value);
  pack.list.items.back() = TIfVariant{p->type, &pack.vals.back(), false};
  std::uint16_t code = Invoke([&](TIfVariant*, TIfList& args) { return p->set(*eng_, *self, nullptr, args); },
                              nullptr, pack.list);
  if (code) Raise(code, s->pos, eng_->pendingErrorString_);
}

void Interp::StoreStrChar(const Stmt* s) {
  const Expr* t = s->target;
  std::int32_t ch = EvalInt(s->value);
  std::int32_t i = EvalInt(t->b);
  if (err_) return;
  Cell* c = MakeRef(t->a).p;
  if (!c) return;
  if (i < 1 || static_cast<std::size_t>(i) > c->s.size()) {
    Raise(kErrOutOfRange, t->pos);
    return;
  }
  c->s[static_cast<std::size_t>(i - 1)] = static_cast<char>(ch);
}

// ---- statements ----

Flow Interp::ExecList(const std::vector<Stmt*>& list) {
  for (const Stmt* c : list) {
    Flow f = Exec(c);
    if (f != Flow::Normal) return f;
  }
  return Flow::Normal;
}

Flow Interp::ExecFor(const Stmt* s) {
  std::int64_t from = EvalInt(s->value);
  std::int64_t to = EvalInt(s->limit);
  if (err_) return Flow::Error;
  Cell* v = VarCell(s->target);
  std::int64_t step = s->down ? -1 : 1;
  for (std::int64_t i = from; s->down ? i >= to : i <= to; i += step) {
    v->i = static_cast<std::int32_t>(i);
    Flow f = Exec(s->s1);
    if (f == Flow::Break) break;
    if (f == Flow::Continue || f == Flow::Normal) continue;
    return f;
  }
  return Flow::Normal;
}

Flow Interp::Exec(const Stmt* s) {
  if (eng_->OnRunLine) {
    std::uint16_t code = eng_->OnRunLine(eng_->Id(), *eng_, s->pos);
    if (code) {
      Raise(code, s->pos);
      return Flow::Error;
    }
  }
  switch (s->op) {
    case SOp::Empty:
      return Flow::Normal;
    case SOp::Compound: {
      if (++blockDepth_ > maxBlockDepth_ && maxBlockDepth_ > 0) {
        --blockDepth_;
        Raise(kErrOutOfMemory, s->pos);
        return Flow::Error;
      }
      Flow f = ExecList(s->list);
      --blockDepth_;
      return f;
    }
    case SOp::Assign: {
      const Expr* t = s->target;
      switch (t->type->kind) {
        case TypeKind::Integer: case TypeKind::Char: case TypeKind::Boolean: {
          std::int32_t v = EvalInt(s->value);
          if (err_) return Flow::Error;
          if (t->op == EOp::Local) {
            frame_->cells[t->slot].i = v;
            return Flow::Normal;
          }
          Cell tmp;
          Cell* c = Access(t, tmp);
          if (!c) return Flow::Error;
          c->i = v;
          return Flow::Normal;
        }
        case TypeKind::Double: {
          double v = EvalReal(s->value);
          if (err_) return Flow::Error;
          if (t->op == EOp::Local) {
            frame_->cells[t->slot].d = v;
            return Flow::Normal;
          }
          Cell tmp;
          Cell* c = Access(t, tmp);
          if (!c) return Flow::Error;
          c->d = v;
          return Flow::Normal;
        }
        default: {
          Cell v;
          InitCell(v, t->type);
          EvalInto(v, s->value);
          if (err_) return Flow::Error;
          Cell tmp;
          Cell* c = Access(t, tmp);
          if (!c) return Flow::Error;
          if (t->type->kind == TypeKind::Array || t->type->kind == TypeKind::Record) {
            AssignCell(*c, v, t->type);
          } else {
            c->s = std::move(v.s);
            c->a = std::move(v.a);
            c->o = std::move(v.o);
          }
          return Flow::Normal;
        }
      }
    }
    case SOp::StrCharAssign:
      StoreStrChar(s);
      return err_ ? Flow::Error : Flow::Normal;
    case SOp::PropSet:
      SetProperty(s);
      return err_ ? Flow::Error : Flow::Normal;
    case SOp::Call: {
      Cell r;
      Call(s->value, r);
      return err_ ? Flow::Error : Flow::Normal;
    }
    case SOp::If: {
      std::int32_t c = EvalInt(s->value);
      if (err_) return Flow::Error;
      if (c) return Exec(s->s1);
      return s->s2 ? Exec(s->s2) : Flow::Normal;
    }
    case SOp::Case: {
      std::int32_t v = EvalInt(s->value);
      if (err_) return Flow::Error;
      for (const CaseArm& arm : s->arms) {
        for (const auto& [lo, hi] : arm.ranges) {
          if (v >= lo && v <= hi) return Exec(arm.body);
        }
      }
      return s->s2 ? Exec(s->s2) : Flow::Normal;
    }
    case SOp::For:
      return ExecFor(s);
    case SOp::While:
      for (;;) {
        std::int32_t c = EvalInt(s->value);
        if (err_) return Flow::Error;
        if (!c) return Flow::Normal;
        Flow f = Exec(s->s1);
        if (f == Flow::Break) return Flow::Normal;
        if (f != Flow::Normal && f != Flow::Continue) return f;
      }
    case SOp::Repeat:
      for (;;) {
        Flow f = ExecList(s->list);
        if (f == Flow::Break) return Flow::Normal;
        if (f != Flow::Normal && f != Flow::Continue) return f;
        std::int32_t c = EvalInt(s->value);
        if (err_) return Flow::Error;
        if (c) return Flow::Normal;
      }
    case SOp::Break: return Flow::Break;
    case SOp::Continue: return Flow::Continue;
    case SOp::Exit: return Flow::Exit;
    case SOp::TryExcept: {
      Flow f = ExecList(s->list);
      if (f != Flow::Error || !catchable_) return f;
      err_ = 0;
      errText_.clear();
      catchable_ = false;
      return ExecList(s->list2);
    }
    case SOp::TryFinally: {
      Flow f = ExecList(s->list);
      if (f == Flow::Error && !catchable_) return f;
      std::uint16_t code = err_;
      int pos = errPos_;
      std::string text = std::move(errText_);
      err_ = 0;
      catchable_ = false;
      Flow g = ExecList(s->list2);
      if (g != Flow::Normal) return g;
      if (f == Flow::Error) {
        err_ = code;
        errPos_ = pos;
        errText_ = std::move(text);
        catchable_ = true;
      }
      return f;
    }
    case SOp::With: {
      for (const WithTarget& w : s->withs) {
        if (w.isObject) {
          std::shared_ptr<Object> o = EvalObj(w.expr);
          if (err_) return Flow::Error;
          frame_->cells[static_cast<std::size_t>(w.slot)].o = std::move(o);
        } else {
          Ref r = MakeRef(w.expr);
          if (err_) return Flow::Error;
          frame_->refs[static_cast<std::size_t>(w.slot)] = std::move(r);
        }
      }
      return Exec(s->s1);
    }
  }
  return Flow::Normal;
}

}  // namespace korvo::pascal
