#include "script/engine/IfPasScript.h"

#include "script/engine/Interp.h"
#include "script/engine/Lexer.h"
#include "script/engine/Parser.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace korvo {

using pascal::Cell;
using pascal::Type;
using pascal::TypeKind;

namespace {

const Type* Basic(TypeKind k, const char* name) {
  auto* t = new Type;  // lives for the program's life, shared by every engine
  t->kind = k;
  t->name = name;
  return t;
}

std::string NumberText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

}  // namespace

const Type* TIfPasScript::IntegerType() {
  static const Type* t = Basic(TypeKind::Integer, "Integer");
  return t;
}
const Type* TIfPasScript::DoubleType() {
  static const Type* t = Basic(TypeKind::Double, "Double");
  return t;
}
const Type* TIfPasScript::BooleanType() {
  static const Type* t = Basic(TypeKind::Boolean, "Boolean");
  return t;
}
const Type* TIfPasScript::CharType() {
  static const Type* t = Basic(TypeKind::Char, "Char");
  return t;
}
const Type* TIfPasScript::StringType() {
  static const Type* t = Basic(TypeKind::String, "String");
  return t;
}
const Type* TIfPasScript::NilType() {
  static const Type* t = Basic(TypeKind::Nil, "nil");
  return t;
}

// ---- value access ----

TIfVariant* VM_Get(TIfList& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.items.size()) return nullptr;
  return &list.items[static_cast<std::size_t>(index)];
}

TIfVariant* GetVarLink(TIfVariant* v) { return v; }

std::int32_t GetInteger(const TIfVariant* v) {
  if (!v || !v->cell || !v->type) return 0;
  switch (v->type->kind) {
    case TypeKind::Integer: case TypeKind::Char: case TypeKind::Boolean: return v->cell->i;
    case TypeKind::Double: {
      double d = std::trunc(v->cell->d);
      if (!(d >= -2147483648.0 && d <= 2147483647.0)) return 0;
      return static_cast<std::int32_t>(d);
    }
    default: return 0;
  }
}

double GetReal(const TIfVariant* v) {
  if (!v || !v->cell || !v->type) return 0;
  switch (v->type->kind) {
    case TypeKind::Double: return v->cell->d;
    case TypeKind::Integer: case TypeKind::Char: case TypeKind::Boolean: return v->cell->i;
    default: return 0;
  }
}

std::string GetString(const TIfVariant* v) {
  if (!v || !v->cell || !v->type) return {};
  switch (v->type->kind) {
    case TypeKind::String: return v->cell->s;
    case TypeKind::Char: return std::string(1, static_cast<char>(v->cell->i));
    case TypeKind::Integer: return std::to_string(v->cell->i);
    case TypeKind::Double: return NumberText(v->cell->d);
    default: return {};
  }
}

bool GetBoolean(const TIfVariant* v) {
  if (!v || !v->cell || !v->type) return false;
  switch (v->type->kind) {
    case TypeKind::Boolean: case TypeKind::Integer: case TypeKind::Char: return v->cell->i != 0;
    case TypeKind::Double: return v->cell->d != 0;
    default: return false;
  }
}

void SetInteger(TIfVariant* v, std::int32_t value) {
  if (!v || !v->cell || !v->type) return;
  switch (v->type->kind) {
    case TypeKind::Integer: v->cell->i = value; break;
    case TypeKind::Char: v->cell->i = value & 0xFF; break;
    case TypeKind::Boolean: v->cell->i = value != 0; break;
    case TypeKind::Double: v->cell->d = value; break;
    case TypeKind::String: v->cell->s = std::to_string(value); break;
    default: break;
  }
}

void SetReal(TIfVariant* v, double value) {
  if (!v || !v->cell || !v->type) return;
  switch (v->type->kind) {
    case TypeKind::Double: v->cell->d = value; break;
    case TypeKind::Integer:
      v->cell->i = std::isfinite(value) && std::fabs(value) < 2147483648.0
                       ? static_cast<std::int32_t>(std::trunc(value)) : 0;
      break;
    case TypeKind::String: v->cell->s = NumberText(value); break;
    default: break;
  }
}

void SetString(TIfVariant* v, const std::string& value) {
  if (!v || !v->cell || !v->type) return;
  switch (v->type->kind) {
    case TypeKind::String: v->cell->s = value; break;
    case TypeKind::Char: v->cell->i = value.empty() ? 0 : static_cast<unsigned char>(value[0]); break;
    default: break;
  }
}

void SetBoolean(TIfVariant* v, bool value) {
  if (!v || !v->cell || !v->type) return;
  switch (v->type->kind) {
    case TypeKind::Boolean: case TypeKind::Integer: v->cell->i = value; break;
    case TypeKind::Double: v->cell->d = value; break;
    default: break;
  }
}

pascal::Object* GetObject(const TIfVariant* v) {
  if (!v || !v->cell) return nullptr;
  return v->cell->o.get();
}

// ---- engine ----

TIfPasScript::TIfPasScript(void* id) : id_(id) { ClearRegistrations(); }

TIfPasScript::~TIfPasScript() { Cleanup(); }

void TIfPasScript::ClearRegistrations() {
  functions_.clear();
  types_.clear();
  classes_.clear();
  ownedTypes_.clear();
  for (const char* n : {"INTEGER", "LONGINT", "CARDINAL", "BYTE", "WORD"}) types_[n] = IntegerType();
  for (const char* n : {"DOUBLE", "REAL", "EXTENDED", "SINGLE"}) types_[n] = DoubleType();
  types_["BOOLEAN"] = BooleanType();
  types_["CHAR"] = CharType();
  types_["STRING"] = StringType();
}

void TIfPasScript::SetError(std::uint16_t code, int pos, std::string text) {
  errorCode_ = code;
  errorPos_ = pos;
  errorString_ = std::move(text);
}

void TIfPasScript::SetText(const std::string& text) {
  Cleanup();
  ClearRegistrations();
  SetError(0, 0, {});
  try {
    if (OnUses) OnUses(id_, *this, "SYSTEM");
    program_ = std::make_unique<pascal::Program>();
    pascal::CompileError err;
    if (!pascal::Compile(*this, text, *program_, err)) {
      SetError(err.code, err.pos, err.text);
      program_.reset();
    }
  } catch (const std::bad_alloc&) {
    SetError(kErrOutOfMemory, 0, {});
    program_.reset();
  } catch (const std::length_error&) {
    SetError(kErrOutOfMemory, 0, {});
    program_.reset();
  }
}

void TIfPasScript::RunScript() {
  if (!program_ || errorCode_) return;
  pascal::Interp in(this, program_.get());
  try {
    in.Run();
    SetError(in.ErrorCode(), in.ErrorPos(), in.ErrorText());
  } catch (const std::bad_alloc&) {
    SetError(kErrOutOfMemory, in.ErrorPos(), {});
  } catch (const std::length_error&) {
    SetError(kErrOutOfMemory, in.ErrorPos(), {});
  }
}

void TIfPasScript::Cleanup() {
  // Owned instances go before their owners: the newest first.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) FreeObject(**it);
  objects_.clear();
  program_.reset();
}

std::shared_ptr<pascal::Object> TIfPasScript::NewObject(const pascal::ClassInfo* cls) {
  auto obj = std::make_shared<pascal::Object>();
  obj->cls = cls;
  objects_.push_back(obj);
  return obj;
}

void TIfPasScript::FreeObject(pascal::Object& obj) {
  if (obj.freed) return;
  obj.freed = true;
  for (auto& w : obj.owned) {
    if (auto child = w.lock()) FreeObject(*child);
  }
  obj.owned.clear();
  obj.data.reset();
}

void TIfPasScript::AddType(const std::string& name, const Type* type) {
  types_.emplace(pascal::UpperAscii(name), type);
}

const Type* TIfPasScript::FindType(const std::string& name) const {
  auto it = types_.find(pascal::UpperAscii(name));
  return it == types_.end() ? nullptr : it->second;
}

const TIfProcRec* TIfPasScript::FindFunction(const std::string& upperName) const {
  auto it = functions_.find(upperName);
  return it == functions_.end() ? nullptr : it->second.get();
}

pascal::ClassInfo* TIfPasScript::AddClass(const std::string& name, const pascal::ClassInfo* parent) {
  auto cls = std::make_unique<pascal::ClassInfo>();
  auto type = std::make_unique<Type>();
  type->kind = TypeKind::Class;
  type->name = name;
  type->cls = cls.get();
  cls->name = name;
  cls->parent = parent;
  cls->type = type.get();
  AddType(name, type.get());
  ownedTypes_.push_back(std::move(type));
  classes_.push_back(std::move(cls));
  return classes_.back().get();
}

bool TIfPasScript::AddBuiltin(const std::string& name, Builtin which) {
  std::string upper = pascal::UpperAscii(name);
  if (functions_.count(upper)) return true;
  auto rec = std::make_unique<TIfProcRec>();
  rec->name = upper;
  rec->head = name;
  rec->builtin = which;
  functions_.emplace(upper, std::move(rec));
  return true;
}

bool TIfPasScript::ParseHead(const std::string& head, std::string& name,
                             std::vector<pascal::Param>& params, const Type*& result) {
  using pascal::Tok;
  pascal::Lexer lex(head);
  pascal::Token t = lex.Next();
  bool isFunction = t.kind == Tok::Function;
  if (!isFunction && t.kind != Tok::Procedure) return false;
  t = lex.Next();
  if (t.kind != Tok::Ident) return false;
  name = t.text;
  params.clear();
  result = nullptr;
  t = lex.Next();
  if (t.kind == Tok::LParen) {
    // Parameters are separated by "," or ";"; names without a type take the
    // type (and the var of the group's first name) of the next typed name.
    std::size_t groupStart = 0;
    t = lex.Next();
    if (t.kind == Tok::RParen) {
      t = lex.Next();
    } else {
      for (;;) {
        pascal::ParamMode mode = pascal::ParamMode::Value;
        if (t.kind == Tok::Var) {
          mode = pascal::ParamMode::Var;
          t = lex.Next();
        } else if (t.kind == Tok::Const) {
          mode = pascal::ParamMode::Const;
          t = lex.Next();
        }
        if (t.kind != Tok::Ident) return false;
        if (params.size() > groupStart && params[groupStart].mode == pascal::ParamMode::Var) {
          mode = pascal::ParamMode::Var;
        }
        params.push_back(pascal::Param{t.text, nullptr, mode, 0});
        t = lex.Next();
        if (t.kind == Tok::Colon) {
          t = lex.Next();
          if (t.kind != Tok::Ident) return false;
          const Type* type = FindType(t.text);
          if (!type) return false;
          for (std::size_t i = groupStart; i < params.size(); ++i) params[i].type = type;
          groupStart = params.size();
          t = lex.Next();
        }
        if (t.kind == Tok::RParen) {
          t = lex.Next();
          break;
        }
        if (t.kind != Tok::Comma && t.kind != Tok::Semicolon) return false;
        t = lex.Next();
      }
      if (groupStart != params.size()) return false;
    }
  }
  if (isFunction) {
    if (t.kind != Tok::Colon) return false;
    t = lex.Next();
    if (t.kind != Tok::Ident) return false;
    result = FindType(t.text);
    if (!result) return false;
    t = lex.Next();
  }
  if (t.kind == Tok::Semicolon) t = lex.Next();
  return t.kind == Tok::Eof;
}

bool TIfPasScript::AddLibraryFunction(TRegisteredProc handler, const std::string& head) {
  if (!AddFunction(std::move(handler), head)) return false;
  std::string name;
  std::vector<pascal::Param> params;
  const Type* result = nullptr;
  ParseHead(head, name, params, result);
  auto it = functions_.find(name);
  if (it != functions_.end() && it->second->head == head) it->second->catchable = true;
  return true;
}

bool TIfPasScript::AddFunction(TRegisteredProc handler, const std::string& head, void* ext) {
  auto rec = std::make_unique<TIfProcRec>();
  if (!ParseHead(head, rec->name, rec->params, rec->result)) return false;
  // The first registration of a name is the one scripts reach.
  if (functions_.count(rec->name)) return true;
  rec->head = head;
  rec->handler = std::move(handler);
  rec->ext = ext;
  std::string key = rec->name;
  functions_.emplace(std::move(key), std::move(rec));
  return true;
}

}  // namespace korvo
