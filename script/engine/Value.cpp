#include "script/engine/Value.h"

#include <cctype>

namespace korvo::pascal {

std::string UpperAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

const NativeProp* ClassInfo::FindProp(const std::string& upper) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    for (const NativeProp& p : c->props) {
      if (p.name == upper) return &p;
    }
  }
  return nullptr;
}

const NativeMethod* ClassInfo::FindMethod(const std::string& upper) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    for (const NativeMethod& m : c->methods) {
      if (m.name == upper) return &m;
    }
  }
  return nullptr;
}

const NativeProp* ClassInfo::DefaultProp() const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    for (const NativeProp& p : c->props) {
      if (p.isDefault) return &p;
    }
  }
  return nullptr;
}

bool ClassInfo::DerivesFrom(const ClassInfo* other) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    if (c == other) return true;
  }
  return false;
}

std::int64_t CellCount(const Type* t) {
  switch (t->kind) {
    case TypeKind::Array: {
      std::int64_t n = (static_cast<std::int64_t>(t->high) - t->low + 1) * CellCount(t->elem);
      return n > kMaxArrayCells ? kMaxArrayCells + 1 : n;
    }
    case TypeKind::Record: {
      std::int64_t n = 1;
      for (const Field& f : t->fields) n += CellCount(f.type);
      return n > kMaxArrayCells ? kMaxArrayCells + 1 : n;
    }
    default:
      return 1;
  }
}

void InitCell(Cell& c, const Type* t) {
  switch (t->kind) {
    case TypeKind::Array: {
      auto v = std::make_shared<CellVec>(static_cast<std::size_t>(t->high - t->low + 1));
      for (Cell& e : *v) InitCell(e, t->elem);
      c.a = std::move(v);
      break;
    }
    case TypeKind::Record: {
      auto v = std::make_shared<CellVec>(t->fields.size());
      for (std::size_t i = 0; i < t->fields.size(); ++i) InitCell((*v)[i], t->fields[i].type);
      c.a = std::move(v);
      break;
    }
    case TypeKind::Set:
      c.s.assign(32, '\0');
      break;
    default:
      break;
  }
}

void AssignCell(Cell& dst, const Cell& src, const Type* t) {
  if (&dst == &src) return;
  switch (t->kind) {
    case TypeKind::Integer: case TypeKind::Boolean: case TypeKind::Char:
      dst.i = src.i;
      break;
    case TypeKind::Double:
      dst.d = src.d;
      break;
    case TypeKind::String: case TypeKind::Set:
      dst.s = src.s;
      break;
    case TypeKind::Array: case TypeKind::Record: {
      if (!src.a) break;
      if (!dst.a || dst.a->size() != src.a->size()) InitCell(dst, t);
      if (dst.a == src.a) break;
      for (std::size_t i = 0; i < src.a->size(); ++i) {
        const Type* et = t->kind == TypeKind::Array ? t->elem : t->fields[i].type;
        AssignCell((*dst.a)[i], (*src.a)[i], et);
      }
      break;
    }
    case TypeKind::DynArray:
      dst.a = src.a;
      break;
    case TypeKind::Class: case TypeKind::Nil:
      dst.o = src.o;
      break;
    case TypeKind::Void:
      break;
  }
}

}  // namespace korvo::pascal
