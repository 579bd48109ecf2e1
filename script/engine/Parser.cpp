#include "script/engine/Parser.h"

#include "script/engine/IfPasScript.h"
#include "script/engine/Interp.h"
#include "script/engine/Lexer.h"

#include <algorithm>
#include <map>

namespace korvo::pascal {

namespace {

// Deeper nesting of expressions or statements than this is refused: it keeps
// both the parser and the evaluator far from the end of the stack.
constexpr int kMaxNesting = 400;
// Long operator chains (a + b + c ...) are read in a loop but evaluated by
// recursion: their length is bounded too.
constexpr int kMaxChain = 1000;

struct ParseFail {
  std::uint16_t code;
  int pos;
  std::string text;
};

enum class SymKind { Var, Const, Type, Routine };

struct Symbol {
  SymKind kind = SymKind::Var;
  const Type* type = nullptr;
  int level = 0;
  int slot = 0;
  bool isRef = false;
  bool readOnly = false;
  Cell value;
  Routine* routine = nullptr;
};

struct Scope {
  std::map<std::string, Symbol> syms;
  Routine* routine = nullptr;
};

struct WithEntry {
  const Type* type;
  int level;
  int slot;
  bool isObject;
};

const Type* VoidT() {
  static const Type t;
  return &t;
}

bool IsNum(const Type* t) { return t->kind == TypeKind::Integer || t->kind == TypeKind::Double; }
bool IsText(const Type* t) { return t->kind == TypeKind::String || t->kind == TypeKind::Char; }

class Parser {
 public:
  Parser(TIfPasScript& engine, const std::string& text, Program& prog)
      : eng_(engine), lex_(text), prog_(prog) {}

  void Run();

 private:
  // ---- tokens ----
  void Advance() {
    if (hasPeek_) {
      tok_ = std::move(peek_);
      hasPeek_ = false;
    } else {
      tok_ = lex_.Next();
    }
    if (tok_.kind == Tok::Error) Fail(tok_.error, tok_.pos);
  }
  const Token& Peek() {
    if (!hasPeek_) {
      peek_ = lex_.Next();
      hasPeek_ = true;
    }
    return peek_;
  }
  [[noreturn]] void Fail(std::uint16_t code, int pos, std::string text = {}) {
    throw ParseFail{code, pos, std::move(text)};
  }
  [[noreturn]] void FailHere(std::uint16_t code) {
    Fail(tok_.kind == Tok::Eof ? static_cast<std::uint16_t>(kErrUnexpectedEof) : code, tok_.pos);
  }
  void Expect(Tok k, std::uint16_t code) {
    if (tok_.kind != k) FailHere(code);
    Advance();
  }
  bool Accept(Tok k) {
    if (tok_.kind != k) return false;
    Advance();
    return true;
  }
  std::string ExpectIdent() {
    if (tok_.kind != Tok::Ident) FailHere(kErrSyntax);
    std::string s = tok_.text;
    Advance();
    return s;
  }

  struct Depth {
    Parser& p;
    Depth(Parser& parser, int pos) : p(parser) {
      if (++p.depth_ > kMaxNesting) p.Fail(kErrSyntax, pos);
    }
    ~Depth() { --p.depth_; }
  };

  // ---- nodes ----
  Expr* NewExpr(EOp op, const Type* t, int pos) {
    prog_.exprs.push_back(std::make_unique<Expr>());
    Expr* e = prog_.exprs.back().get();
    e->op = op;
    e->type = t;
    e->pos = pos;
    return e;
  }
  Stmt* NewStmt(SOp op, int pos) {
    prog_.stmts.push_back(std::make_unique<Stmt>());
    Stmt* s = prog_.stmts.back().get();
    s->op = op;
    s->pos = pos;
    return s;
  }
  Type* NewType(TypeKind k) {
    prog_.types.push_back(std::make_unique<Type>());
    Type* t = prog_.types.back().get();
    t->kind = k;
    return t;
  }

  // ---- scopes ----
  Routine* Cur() { return scopes_.back().routine; }
  int Level() { return Cur()->level; }
  void Declare(const std::string& name, Symbol sym, int pos) {
    auto& syms = scopes_.back().syms;
    if (syms.count(name)) Fail(kErrDuplicateIdentifier, pos, name);
    syms.emplace(name, std::move(sym));
  }
  int NewCell(const Type* t) {
    Cur()->cellTypes.push_back(t);
    return static_cast<int>(Cur()->cellTypes.size()) - 1;
  }
  const Symbol* FindSym(const std::string& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->syms.find(name);
      if (f != it->syms.end()) return &f->second;
    }
    return nullptr;
  }

  // ---- types ----
  const Type* TInt() { return TIfPasScript::IntegerType(); }
  const Type* TDbl() { return TIfPasScript::DoubleType(); }
  const Type* TBool() { return TIfPasScript::BooleanType(); }
  const Type* TChar() { return TIfPasScript::CharType(); }
  const Type* TStr() { return TIfPasScript::StringType(); }
  const Type* SetOf(const Type* elem) {
    TypeKind k = elem ? elem->kind : TypeKind::Void;
    auto& slot = setTypes_[static_cast<int>(k)];
    if (!slot) {
      Type* t = NewType(TypeKind::Set);
      t->elem = elem;
      t->name = "set";
      slot = t;
    }
    return slot;
  }
  bool SameType(const Type* a, const Type* b) {
    if (a == b) return true;
    if (a->kind != b->kind) return false;
    switch (a->kind) {
      case TypeKind::Integer: case TypeKind::Double: case TypeKind::Boolean:
      case TypeKind::Char: case TypeKind::String:
        return true;
      case TypeKind::DynArray:
        return SameType(a->elem, b->elem);
      case TypeKind::Array:
        return a->low == b->low && a->high == b->high && SameType(a->elem, b->elem);
      case TypeKind::Set:
        return !a->elem || !b->elem || a->elem->kind == b->elem->kind;
      case TypeKind::Class:
        return a->cls == b->cls;
      default:
        return false;
    }
  }
  const Type* ParseType();
  const Type* NamedType(const std::string& name, int pos) {
    if (const Symbol* s = FindSym(name)) {
      if (s->kind == SymKind::Type) return s->type;
      Fail(kErrTypeMismatch, pos);
    }
    if (const Type* t = eng_.FindType(name)) return t;
    Fail(kErrUnknownIdentifier, pos, name);
  }
  std::int32_t ConstOrdinal(Expr* e, const Type** kind) {
    if (!IsOrdinal(e->type)) Fail(kErrIntegerExpected, e->pos);
    Cell c;
    if (!EvalConstant(e, c)) Fail(kErrConstExpected, e->pos);
    if (kind) *kind = e->type;
    return c.i;
  }

  // ---- expressions ----
  Expr* Coerce(Expr* e, const Type* to, int pos);
  Expr* ParseExpr();
  Expr* ParseSimple();
  Expr* ParseTerm();
  Expr* ParseFactor();
  Expr* Binary(Tok op, Expr* l, Expr* r, int pos);
  Expr* ParseDesignator();
  Expr* Selectors(Expr* e);
  Expr* VarNode(const Symbol& s, int pos);
  Expr* ConstNode(const Cell& v, const Type* t, int pos);
  Expr* CallRoutine(Routine* r, int pos);
  Expr* CallNative(const TIfProcRec* f, int pos);
  Expr* CallBuiltin(const TIfProcRec* f, int pos);
  Expr* MemberAccess(Expr* obj, const std::string& name, int pos);
  void ParseArgs(const std::vector<Param>& params, std::vector<Expr*>& out, int pos);
  std::vector<Expr*> RawArgs();
  Expr* ParseSetCons();
  Expr* CheckValue(Expr* e) {
    if (!e->type || e->type->kind == TypeKind::Void) Fail(kErrTypeMismatch, e->pos);
    return e;
  }
  bool IsRefable(Expr* e) {
    return e->assignable && e->op != EOp::StrChar && e->op != EOp::PropGet;
  }

  // ---- statements and declarations ----
  void ParseBlockDecls();
  void ParseConst();
  void ParseTypeSection();
  void ParseVar();
  void ParseRoutine(bool isFunction);
  void ParseParams(Routine& r);
  Stmt* ParseStatement();
  Stmt* ParseCompound();
  void ParseStmtList(std::vector<Stmt*>& out, Tok end1, Tok end2, std::uint16_t missing);
  Stmt* ParseAssignOrCall();
  Stmt* ParseIf();
  Stmt* ParseCase();
  Stmt* ParseFor();
  Stmt* ParseWhile();
  Stmt* ParseRepeat();
  Stmt* ParseTry();
  Stmt* ParseWith();

  TIfPasScript& eng_;
  Lexer lex_;
  Program& prog_;
  Token tok_;
  Token peek_;
  bool hasPeek_ = false;
  int depth_ = 0;
  int loops_ = 0;
  std::vector<Scope> scopes_;
  std::vector<WithEntry> withs_;
  const Type* setTypes_[16] = {};
};

void Parser::Run() {
  prog_.main.name = "";
  prog_.main.level = 0;
  scopes_.push_back(Scope{{}, &prog_.main});
  Advance();
  if (Accept(Tok::Program)) {
    ExpectIdent();
    Expect(Tok::Semicolon, kErrSemicolonExpected);
  }
  ParseBlockDecls();
  if (tok_.kind != Tok::Begin) FailHere(kErrBeginExpected);
  prog_.main.body = ParseCompound();
  if (tok_.kind == Tok::Dot) return;
  if (tok_.kind == Tok::Semicolon && Peek().kind == Tok::End) Advance();
  if (tok_.kind == Tok::End) Fail(kErrBlockClosed, tok_.pos);
  FailHere(kErrSyntax);
}

void Parser::ParseBlockDecls() {
  for (;;) {
    switch (tok_.kind) {
      case Tok::Uses:
        // Units are not separate here: everything is in SYSTEM.
        Advance();
        ExpectIdent();
        while (Accept(Tok::Comma)) ExpectIdent();
        Expect(Tok::Semicolon, kErrSemicolonExpected);
        break;
      case Tok::Const: Advance(); ParseConst(); break;
      case Tok::Type: Advance(); ParseTypeSection(); break;
      case Tok::Var: Advance(); ParseVar(); break;
      case Tok::Procedure: Advance(); ParseRoutine(false); break;
      case Tok::Function: Advance(); ParseRoutine(true); break;
      default:
        for (auto& [name, sym] : scopes_.back().syms) {
          if (sym.kind == SymKind::Routine && sym.routine->forward &&
              sym.routine->level == Level() + 1) {
            Fail(kErrBadForward, sym.routine->pos, name);
          }
        }
        return;
    }
  }
}

void Parser::ParseConst() {
  while (tok_.kind == Tok::Ident) {
    int pos = tok_.pos;
    std::string name = ExpectIdent();
    const Type* declared = nullptr;
    if (Accept(Tok::Colon)) declared = ParseType();
    if (tok_.kind != Tok::Eq) FailHere(kErrSyntax);
    Advance();
    Expr* e = CheckValue(ParseExpr());
    if (declared) e = Coerce(e, declared, e->pos);
    Symbol s;
    s.kind = SymKind::Const;
    s.type = e->type;
    if (!EvalConstant(e, s.value)) Fail(kErrConstExpected, e->pos);
    Declare(name, std::move(s), pos);
    Expect(Tok::Semicolon, kErrSemicolonExpected);
  }
}

void Parser::ParseTypeSection() {
  while (tok_.kind == Tok::Ident) {
    int pos = tok_.pos;
    std::string name = ExpectIdent();
    if (tok_.kind != Tok::Eq) FailHere(kErrSyntax);
    Advance();
    Symbol s;
    s.kind = SymKind::Type;
    s.type = ParseType();
    Declare(name, std::move(s), pos);
    Expect(Tok::Semicolon, kErrSemicolonExpected);
  }
}

const Type* Parser::ParseType() {
  Depth guard(*this, tok_.pos);
  int pos = tok_.pos;
  if (Accept(Tok::Array)) {
    if (Accept(Tok::Of)) {
      Type* t = NewType(TypeKind::DynArray);
      t->elem = ParseType();
      t->name = "array";
      return t;
    }
    Expect(Tok::LBracket, kErrSyntax);
    std::vector<std::pair<std::int32_t, std::int32_t>> dims;
    do {
      Expr* lo = ParseSimple();
      Expect(Tok::DotDot, kErrSyntax);
      Expr* hi = ParseSimple();
      const Type* k1 = nullptr;
      const Type* k2 = nullptr;
      std::int32_t l = ConstOrdinal(lo, &k1);
      std::int32_t h = ConstOrdinal(hi, &k2);
      if (k1->kind != k2->kind) Fail(kErrTypeMismatch, hi->pos);
      if (h < l) Fail(kErrOutOfRange, hi->pos);
      dims.emplace_back(l, h);
    } while (Accept(Tok::Comma));
    Expect(Tok::RBracket, kErrSyntax);
    if (tok_.kind != Tok::Of) FailHere(kErrOfExpected);
    Advance();
    const Type* elem = ParseType();
    for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
      Type* t = NewType(TypeKind::Array);
      t->low = it->first;
      t->high = it->second;
      t->elem = elem;
      t->name = "array";
      elem = t;
    }
    if (CellCount(elem) > kMaxArrayCells) Fail(kErrOutOfMemory, pos);
    return elem;
  }
  if (Accept(Tok::Record)) {
    Type* t = NewType(TypeKind::Record);
    t->name = "record";
    while (tok_.kind == Tok::Ident) {
      std::vector<std::pair<std::string, int>> names;
      names.emplace_back(tok_.text, tok_.pos);
      Advance();
      while (Accept(Tok::Comma)) {
        names.emplace_back(tok_.text, tok_.pos);
        ExpectIdent();
      }
      Expect(Tok::Colon, kErrColonExpected);
      const Type* ft = ParseType();
      for (auto& [n, p] : names) {
        for (const Field& f : t->fields) {
          if (f.name == n) Fail(kErrDuplicateIdentifier, p, n);
        }
        t->fields.push_back(Field{n, ft});
      }
      if (!Accept(Tok::Semicolon)) break;
    }
    Expect(Tok::End, kErrEndExpected);
    if (CellCount(t) > kMaxArrayCells) Fail(kErrOutOfMemory, pos);
    return t;
  }
  if (Accept(Tok::Set)) {
    if (tok_.kind != Tok::Of) FailHere(kErrOfExpected);
    Advance();
    const Type* base = ParseType();
    if (!IsOrdinal(base)) Fail(kErrTypeMismatch, pos);
    return SetOf(base);
  }
  if (tok_.kind == Tok::Ident && Peek().kind != Tok::DotDot) {
    std::string name = ExpectIdent();
    const Type* t = NamedType(name, pos);
    if (t->kind == TypeKind::String && Accept(Tok::LBracket)) {
      // string[n]: the length limit of short strings is not kept.
      ParseExpr();
      Expect(Tok::RBracket, kErrSyntax);
    }
    return t;
  }
  // A subrange stands for its base type.
  Expr* lo = ParseSimple();
  Expect(Tok::DotDot, kErrSyntax);
  Expr* hi = ParseSimple();
  const Type* k1 = nullptr;
  const Type* k2 = nullptr;
  ConstOrdinal(lo, &k1);
  ConstOrdinal(hi, &k2);
  if (k1->kind != k2->kind) Fail(kErrTypeMismatch, hi->pos);
  return k1;
}

void Parser::ParseVar() {
  while (tok_.kind == Tok::Ident) {
    std::vector<std::pair<std::string, int>> names;
    names.emplace_back(tok_.text, tok_.pos);
    Advance();
    while (tok_.kind == Tok::Comma) {
      Advance();
      names.emplace_back(tok_.text, tok_.pos);
      ExpectIdent();
    }
    if (tok_.kind == Tok::Ident) FailHere(kErrCommaExpected);
    Expect(Tok::Colon, kErrColonExpected);
    const Type* t = ParseType();
    for (auto& [n, p] : names) {
      Symbol s;
      s.kind = SymKind::Var;
      s.type = t;
      s.level = Level();
      s.slot = NewCell(t);
      Declare(n, std::move(s), p);
    }
    Expect(Tok::Semicolon, kErrSemicolonExpected);
  }
}

void Parser::ParseParams(Routine& r) {
  if (!Accept(Tok::LParen)) return;
  if (Accept(Tok::RParen)) return;
  for (;;) {
    ParamMode mode = ParamMode::Value;
    if (Accept(Tok::Var)) mode = ParamMode::Var;
    else if (Accept(Tok::Const)) mode = ParamMode::Const;
    std::vector<std::pair<std::string, int>> names;
    names.emplace_back(tok_.text, tok_.pos);
    ExpectIdent();
    while (Accept(Tok::Comma)) {
      names.emplace_back(tok_.text, tok_.pos);
      ExpectIdent();
    }
    Expect(Tok::Colon, kErrColonExpected);
    const Type* t = nullptr;
    if (Accept(Tok::Array)) {
      if (tok_.kind != Tok::Of) FailHere(kErrOfExpected);
      Advance();
      Type* dyn = NewType(TypeKind::DynArray);
      dyn->elem = ParseType();
      dyn->name = "array";
      t = dyn;
    } else {
      int pos = tok_.pos;
      t = NamedType(ExpectIdent(), pos);
    }
    for (auto& [n, p] : names) {
      for (const Param& q : r.params) {
        if (q.name == n) Fail(kErrDuplicateIdentifier, p, n);
      }
      r.params.push_back(Param{n, t, mode, 0});
    }
    if (Accept(Tok::RParen)) return;
    if (tok_.kind != Tok::Semicolon) FailHere(tok_.kind == Tok::Ident ? kErrSemicolonExpected : kErrCloseParenExpected);
    Advance();
  }
}

void Parser::ParseRoutine(bool isFunction) {
  int pos = tok_.pos;
  Depth guard(*this, pos);
  std::string name = ExpectIdent();
  auto r = std::make_unique<Routine>();
  r->name = name;
  r->pos = pos;
  r->level = Level() + 1;
  bool hasParams = tok_.kind == Tok::LParen;
  ParseParams(*r);
  if (isFunction) {
    if (tok_.kind == Tok::Colon) {
      Advance();
      int tp = tok_.pos;
      r->result = NamedType(ExpectIdent(), tp);
    } else if (!hasParams && FindSym(name) && FindSym(name)->kind == SymKind::Routine) {
      r->result = nullptr;  // the body of a forward function may leave out its head
    } else {
      FailHere(kErrColonExpected);
    }
  }
  Expect(Tok::Semicolon, kErrSemicolonExpected);

  // The body of a routine declared forward.
  Routine* target = nullptr;
  auto& syms = scopes_.back().syms;
  auto found = syms.find(name);
  if (found != syms.end()) {
    Symbol& s = found->second;
    if (s.kind != SymKind::Routine || !s.routine->forward) Fail(kErrDuplicateIdentifier, pos, name);
    target = s.routine;
    bool bare = !hasParams && (!isFunction || !r->result);
    if (!bare) {
      bool same = r->params.size() == target->params.size() &&
                  ((r->result == nullptr) == (target->result == nullptr)) &&
                  (!r->result || SameType(r->result, target->result));
      for (std::size_t i = 0; same && i < r->params.size(); ++i) {
        same = r->params[i].mode == target->params[i].mode &&
               SameType(r->params[i].type, target->params[i].type);
      }
      if (!same) Fail(kErrBadForward, pos, name);
    }
    if (isFunction != (target->result != nullptr)) Fail(kErrBadForward, pos, name);
  } else {
    if (isFunction && !r->result) FailHere(kErrColonExpected);
    Routine* raw = r.get();
    prog_.routines.push_back(std::move(r));
    Symbol s;
    s.kind = SymKind::Routine;
    s.routine = raw;
    Declare(name, std::move(s), pos);
    target = raw;
    // Frame layout: parameters first.
    for (Param& p : target->params) {
      if (p.mode == ParamMode::Var) p.slot = target->nRefs++;
      else {
        target->cellTypes.push_back(p.type);
        p.slot = static_cast<int>(target->cellTypes.size()) - 1;
      }
    }
    if (target->result) {
      target->cellTypes.push_back(target->result);
      target->resultSlot = static_cast<int>(target->cellTypes.size()) - 1;
    }
  }

  if (tok_.kind == Tok::Ident && tok_.text == "FORWARD") {
    if (target->forward || target->body) Fail(kErrBadForward, tok_.pos, name);
    Advance();
    Expect(Tok::Semicolon, kErrSemicolonExpected);
    target->forward = true;
    return;
  }
  target->forward = false;

  Scope scope;
  scope.routine = target;
  for (const Param& p : target->params) {
    Symbol s;
    s.kind = SymKind::Var;
    s.type = p.type;
    s.level = target->level;
    s.slot = p.slot;
    s.isRef = p.mode == ParamMode::Var;
    s.readOnly = p.mode == ParamMode::Const;
    if (scope.syms.count(p.name)) Fail(kErrDuplicateIdentifier, pos, p.name);
    scope.syms.emplace(p.name, std::move(s));
  }
  if (target->result) {
    Symbol s;
    s.kind = SymKind::Var;
    s.type = target->result;
    s.level = target->level;
    s.slot = target->resultSlot;
    scope.syms.emplace("RESULT", std::move(s));
  }
  scopes_.push_back(std::move(scope));
  auto savedWiths = std::move(withs_);
  withs_.clear();
  int savedLoops = loops_;
  loops_ = 0;
  ParseBlockDecls();
  if (tok_.kind != Tok::Begin) FailHere(kErrBeginExpected);
  target->body = ParseCompound();
  Expect(Tok::Semicolon, kErrSemicolonExpected);
  loops_ = savedLoops;
  withs_ = std::move(savedWiths);
  scopes_.pop_back();
}

// ---- statements ----

Stmt* Parser::ParseCompound() {
  Stmt* s = NewStmt(SOp::Compound, tok_.pos);
  Expect(Tok::Begin, kErrBeginExpected);
  ParseStmtList(s->list, Tok::End, Tok::End, kErrBlockOpen);
  Advance();
  return s;
}

void Parser::ParseStmtList(std::vector<Stmt*>& out, Tok end1, Tok end2, std::uint16_t missing) {
  for (;;) {
    out.push_back(ParseStatement());
    if (tok_.kind == Tok::Semicolon) {
      Advance();
      continue;
    }
    if (tok_.kind == end1 || tok_.kind == end2) return;
    // The program's final "." ends every block still open.
    if (tok_.kind == Tok::Eof || tok_.kind == Tok::End || tok_.kind == Tok::Until ||
        tok_.kind == Tok::Except || tok_.kind == Tok::Finally || tok_.kind == Tok::Dot) {
      Fail(missing, tok_.pos);
    }
    if (tok_.kind == Tok::RParen) Fail(kErrBracketClosed, tok_.pos);
    Fail(kErrSemicolonExpected, tok_.pos);
  }
}

Stmt* Parser::ParseStatement() {
  Depth guard(*this, tok_.pos);
  int pos = tok_.pos;
  switch (tok_.kind) {
    case Tok::Begin: return ParseCompound();
    case Tok::If: return ParseIf();
    case Tok::Case: return ParseCase();
    case Tok::For: return ParseFor();
    case Tok::While: return ParseWhile();
    case Tok::Repeat: return ParseRepeat();
    case Tok::Try: return ParseTry();
    case Tok::With: return ParseWith();
    case Tok::Semicolon: case Tok::End: case Tok::Else: case Tok::Until:
    case Tok::Except: case Tok::Finally: case Tok::Eof:
      return NewStmt(SOp::Empty, pos);
    case Tok::Ident: {
      const std::string& w = tok_.text;
      if ((w == "BREAK" || w == "CONTINUE" || w == "EXIT") && !FindSym(w)) {
        SOp op = w == "BREAK" ? SOp::Break : w == "CONTINUE" ? SOp::Continue : SOp::Exit;
        if (op != SOp::Exit && loops_ == 0) Fail(kErrOutOfScope, pos);
        Advance();
        return NewStmt(op, pos);
      }
      return ParseAssignOrCall();
    }
    case Tok::RParen: Fail(kErrBracketClosed, pos);
    default: Fail(kErrStatement, pos);
  }
}

Stmt* Parser::ParseAssignOrCall() {
  int pos = tok_.pos;
  // Assignment to the name of a function being compiled sets its result.
  bool withMember = false;
  for (const WithEntry& w : withs_) {
    if (w.isObject) {
      withMember = withMember || w.type->cls->FindProp(tok_.text) || w.type->cls->FindMethod(tok_.text);
    } else {
      for (const Field& f : w.type->fields) withMember = withMember || f.name == tok_.text;
    }
  }
  if (Peek().kind == Tok::Assign && !withMember) {
    if (const Symbol* s = FindSym(tok_.text); s && s->kind == SymKind::Routine) {
      for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
        if (it->routine == s->routine && s->routine->result) {
          Symbol rs;
          rs.kind = SymKind::Var;
          rs.type = s->routine->result;
          rs.level = s->routine->level;
          rs.slot = s->routine->resultSlot;
          Advance();
          Advance();
          Stmt* st = NewStmt(SOp::Assign, pos);
          st->target = VarNode(rs, pos);
          st->value = Coerce(CheckValue(ParseExpr()), rs.type, pos);
          return st;
        }
      }
    }
  }
  Expr* e = ParseDesignator();
  if (tok_.kind == Tok::Assign) {
    int apos = tok_.pos;
    if (e->readOnly) Fail(kErrAssignToConst, pos);
    if (!e->assignable) Fail(kErrBadAssignment, apos);
    Advance();
    Expr* v = CheckValue(ParseExpr());
    Stmt* st = NewStmt(SOp::Assign, pos);
    if (e->op == EOp::StrChar) st->op = SOp::StrCharAssign;
    if (e->op == EOp::PropGet) {
      if (!e->prop->set) Fail(kErrNotWritable, pos);
      st->op = SOp::PropSet;
    }
    st->target = e;
    st->value = Coerce(v, e->type, v->pos);
    return st;
  }
  switch (e->op) {
    case EOp::CallScript: case EOp::CallNative: case EOp::CallBuiltin: case EOp::Method:
    case EOp::Free: case EOp::New: {
      Stmt* st = NewStmt(SOp::Call, pos);
      st->value = e;
      return st;
    }
    default:
      if (tok_.kind == Tok::Eq) Fail(kErrBadAssignment, tok_.pos);
      Fail(kErrStatement, pos);
  }
}

Stmt* Parser::ParseIf() {
  Stmt* s = NewStmt(SOp::If, tok_.pos);
  Advance();
  Expr* c = CheckValue(ParseExpr());
  if (c->type->kind != TypeKind::Boolean) Fail(kErrTypeMismatch, c->pos);
  s->value = c;
  if (tok_.kind != Tok::Then) FailHere(kErrThenExpected);
  Advance();
  s->s1 = ParseStatement();
  if (Accept(Tok::Else)) s->s2 = ParseStatement();
  return s;
}

Stmt* Parser::ParseCase() {
  Stmt* s = NewStmt(SOp::Case, tok_.pos);
  Advance();
  Expr* sel = CheckValue(ParseExpr());
  if (sel->type->kind != TypeKind::Integer && sel->type->kind != TypeKind::Char) {
    Fail(kErrTypeMismatch, sel->pos);
  }
  s->value = sel;
  if (tok_.kind != Tok::Of) FailHere(kErrOfExpected);
  Advance();
  while (tok_.kind != Tok::End && tok_.kind != Tok::Else) {
    if (tok_.kind == Tok::Eof) FailHere(kErrEndExpected);
    CaseArm arm;
    do {
      Expr* lo = ParseSimple();
      const Type* k = nullptr;
      std::int32_t l = ConstOrdinal(lo, &k);
      if (k->kind != sel->type->kind) Fail(kErrTypeMismatch, lo->pos);
      std::int32_t h = l;
      if (Accept(Tok::DotDot)) {
        Expr* hi = ParseSimple();
        h = ConstOrdinal(hi, &k);
        if (k->kind != sel->type->kind) Fail(kErrTypeMismatch, hi->pos);
      }
      arm.ranges.emplace_back(l, h);
    } while (Accept(Tok::Comma));
    Expect(Tok::Colon, kErrColonExpected);
    arm.body = ParseStatement();
    s->arms.push_back(std::move(arm));
    if (!Accept(Tok::Semicolon)) break;
  }
  if (Accept(Tok::Else)) {
    Stmt* els = NewStmt(SOp::Compound, tok_.pos);
    ParseStmtList(els->list, Tok::End, Tok::End, kErrEndExpected);
    s->s2 = els;
    s->hasElse = true;
  }
  if (tok_.kind != Tok::End) FailHere(kErrEndExpected);
  Advance();
  return s;
}

Stmt* Parser::ParseFor() {
  Stmt* s = NewStmt(SOp::For, tok_.pos);
  Advance();
  int pos = tok_.pos;
  if (tok_.kind != Tok::Ident) FailHere(kErrSyntax);
  const Symbol* sym = FindSym(tok_.text);
  if (!sym) Fail(kErrUnknownIdentifier, pos, tok_.text);
  if (sym->kind != SymKind::Var || !IsOrdinal(sym->type) || sym->readOnly) Fail(kErrTypeMismatch, pos);
  s->target = VarNode(*sym, pos);
  Advance();
  Expect(Tok::Assign, kErrSyntax);
  s->value = Coerce(CheckValue(ParseExpr()), s->target->type, pos);
  if (tok_.kind == Tok::Downto) s->down = true;
  else if (tok_.kind != Tok::To) FailHere(kErrToExpected);
  Advance();
  s->limit = Coerce(CheckValue(ParseExpr()), s->target->type, pos);
  if (tok_.kind != Tok::Do) FailHere(kErrDoExpected);
  Advance();
  ++loops_;
  s->s1 = ParseStatement();
  --loops_;
  return s;
}

Stmt* Parser::ParseWhile() {
  Stmt* s = NewStmt(SOp::While, tok_.pos);
  Advance();
  Expr* c = CheckValue(ParseExpr());
  if (c->type->kind != TypeKind::Boolean) Fail(kErrTypeMismatch, c->pos);
  s->value = c;
  if (tok_.kind != Tok::Do) FailHere(kErrDoExpected);
  Advance();
  ++loops_;
  s->s1 = ParseStatement();
  --loops_;
  return s;
}

Stmt* Parser::ParseRepeat() {
  Stmt* s = NewStmt(SOp::Repeat, tok_.pos);
  Advance();
  ++loops_;
  ParseStmtList(s->list, Tok::Until, Tok::Until, kErrUntilExpected);
  --loops_;
  Advance();
  Expr* c = CheckValue(ParseExpr());
  if (c->type->kind != TypeKind::Boolean) Fail(kErrTypeMismatch, c->pos);
  s->value = c;
  return s;
}

Stmt* Parser::ParseTry() {
  Stmt* s = NewStmt(SOp::TryExcept, tok_.pos);
  Advance();
  ParseStmtList(s->list, Tok::Except, Tok::Finally, kErrExceptExpected);
  if (tok_.kind == Tok::Finally) s->op = SOp::TryFinally;
  Advance();
  ParseStmtList(s->list2, Tok::End, Tok::End, kErrEndExpected);
  Advance();
  return s;
}

Stmt* Parser::ParseWith() {
  Stmt* s = NewStmt(SOp::With, tok_.pos);
  Advance();
  std::size_t pushed = 0;
  do {
    Expr* e = CheckValue(ParseExpr());
    WithTarget w;
    w.expr = e;
    if (e->type->kind == TypeKind::Record) {
      if (!IsRefable(e)) Fail(kErrBadAssignment, e->pos);
      w.slot = Cur()->nRefs++;
    } else if (e->type->kind == TypeKind::Class) {
      w.isObject = true;
      w.slot = NewCell(e->type);
    } else {
      Fail(kErrObjectExpected, e->pos);
    }
    s->withs.push_back(w);
    withs_.push_back(WithEntry{e->type, Level(), w.slot, w.isObject});
    ++pushed;
  } while (Accept(Tok::Comma));
  if (tok_.kind != Tok::Do) FailHere(kErrDoExpected);
  Advance();
  s->s1 = ParseStatement();
  withs_.resize(withs_.size() - pushed);
  return s;
}

// ---- expressions ----

Expr* Parser::ConstNode(const Cell& v, const Type* t, int pos) {
  switch (t->kind) {
    case TypeKind::Integer: case TypeKind::Char: case TypeKind::Boolean: {
      Expr* e = NewExpr(EOp::ConstInt, t, pos);
      e->ival = v.i;
      return e;
    }
    case TypeKind::Double: {
      Expr* e = NewExpr(EOp::ConstReal, t, pos);
      e->dval = v.d;
      return e;
    }
    case TypeKind::String: {
      Expr* e = NewExpr(EOp::ConstStr, t, pos);
      e->sval = v.s;
      return e;
    }
    default: {
      Expr* e = NewExpr(EOp::ConstCell, t, pos);
      AssignCell(e->cval, v, t);
      return e;
    }
  }
}

Expr* Parser::Coerce(Expr* e, const Type* to, int pos) {
  const Type* from = e->type;
  if (from == to) return e;
  if (from->kind == to->kind) {
    switch (to->kind) {
      case TypeKind::Integer: case TypeKind::Double: case TypeKind::Boolean:
      case TypeKind::Char: case TypeKind::String:
        return e;
      case TypeKind::Class:
        if (from->cls->DerivesFrom(to->cls)) return e;
        Fail(kErrTypeMismatch, pos);
      default:
        if (SameType(from, to)) return e;
        Fail(kErrTypeMismatch, pos);
    }
  }
  if (from->kind == TypeKind::Integer && to->kind == TypeKind::Double) {
    if (e->op == EOp::ConstInt) {
      Expr* c = NewExpr(EOp::ConstReal, to, e->pos);
      c->dval = e->ival;
      return c;
    }
    Expr* c = NewExpr(EOp::IntToReal, to, e->pos);
    c->a = e;
    return c;
  }
  if (from->kind == TypeKind::Char && to->kind == TypeKind::String) {
    if (e->op == EOp::ConstInt) {
      Expr* c = NewExpr(EOp::ConstStr, to, e->pos);
      c->sval.assign(1, static_cast<char>(e->ival));
      return c;
    }
    Expr* c = NewExpr(EOp::CharToStr, to, e->pos);
    c->a = e;
    return c;
  }
  if (from->kind == TypeKind::Nil && to->kind == TypeKind::Class) {
    Expr* c = NewExpr(EOp::ConstCell, to, e->pos);
    return c;
  }
  Fail(kErrTypeMismatch, pos);
}

Expr* Parser::ParseExpr() {
  Expr* l = ParseSimple();
  for (;;) {
    Tok k = tok_.kind;
    if (k != Tok::Eq && k != Tok::Ne && k != Tok::Lt && k != Tok::Le && k != Tok::Gt &&
        k != Tok::Ge && k != Tok::In) {
      return l;
    }
    int pos = tok_.pos;
    Advance();
    l = Binary(k, l, ParseSimple(), pos);
  }
}

Expr* Parser::ParseSimple() {
  Expr* l = ParseTerm();
  for (;;) {
    Tok k = tok_.kind;
    if (k != Tok::Plus && k != Tok::Minus && k != Tok::Or && k != Tok::Xor) return l;
    int pos = tok_.pos;
    Advance();
    l = Binary(k, l, ParseTerm(), pos);
  }
}

Expr* Parser::ParseTerm() {
  Expr* l = ParseFactor();
  for (;;) {
    Tok k = tok_.kind;
    if (k != Tok::Star && k != Tok::Slash && k != Tok::Div && k != Tok::Mod && k != Tok::And &&
        k != Tok::Shl && k != Tok::Shr) {
      return l;
    }
    int pos = tok_.pos;
    Advance();
    l = Binary(k, l, ParseFactor(), pos);
  }
}

Expr* Parser::Binary(Tok op, Expr* l, Expr* r, int pos) {
  CheckValue(l);
  CheckValue(r);
  TypeKind a = l->type->kind;
  TypeKind b = r->type->kind;
  auto make = [&](EOp o, const Type* t, Expr* x, Expr* y) {
    Expr* e = NewExpr(o, t, pos);
    e->a = x;
    e->b = y;
    e->height = 1 + std::max(x->height, y->height);
    if (e->height > kMaxChain) Fail(kErrSyntax, pos);
    return e;
  };
  bool ints = a == TypeKind::Integer && b == TypeKind::Integer;
  bool nums = IsNum(l->type) && IsNum(r->type);
  bool bools = a == TypeKind::Boolean && b == TypeKind::Boolean;
  bool sets = a == TypeKind::Set && b == TypeKind::Set;
  switch (op) {
    case Tok::Plus: case Tok::Minus: case Tok::Star: {
      if (ints) return make(op == Tok::Plus ? EOp::AddI : op == Tok::Minus ? EOp::SubI : EOp::MulI, TInt(), l, r);
      if (nums) {
        return make(op == Tok::Plus ? EOp::AddR : op == Tok::Minus ? EOp::SubR : EOp::MulR, TDbl(),
                    Coerce(l, TDbl(), pos), Coerce(r, TDbl(), pos));
      }
      if (op == Tok::Plus && IsText(l->type) && IsText(r->type)) {
        return make(EOp::Concat, TStr(), Coerce(l, TStr(), pos), Coerce(r, TStr(), pos));
      }
      if (sets && SameType(l->type, r->type)) {
        const Type* t = l->type->elem ? l->type : r->type;
        return make(op == Tok::Plus ? EOp::SetUnion : op == Tok::Minus ? EOp::SetDiff : EOp::SetInter, t, l, r);
      }
      Fail(kErrBadOperator, pos);
    }
    case Tok::Slash:
      if (nums) return make(EOp::DivR, TDbl(), Coerce(l, TDbl(), pos), Coerce(r, TDbl(), pos));
      Fail(kErrBadOperator, pos);
    case Tok::Div: case Tok::Mod: case Tok::Shl: case Tok::Shr:
      if (ints) {
        return make(op == Tok::Div ? EOp::DivI : op == Tok::Mod ? EOp::ModI : op == Tok::Shl ? EOp::ShlI : EOp::ShrI,
                    TInt(), l, r);
      }
      Fail(kErrBadOperator, pos);
    case Tok::And: case Tok::Or: case Tok::Xor:
      if (bools) return make(op == Tok::And ? EOp::AndB : op == Tok::Or ? EOp::OrB : EOp::XorB, TBool(), l, r);
      if (ints) return make(op == Tok::And ? EOp::AndI : op == Tok::Or ? EOp::OrI : EOp::XorI, TInt(), l, r);
      Fail(kErrBadOperator, pos);
    case Tok::In:
      if (IsOrdinal(l->type) && b == TypeKind::Set &&
          (!r->type->elem || r->type->elem->kind == a)) {
        return make(EOp::In, TBool(), l, r);
      }
      Fail(kErrTypeMismatch, pos);
    default: break;
  }
  // Comparisons.
  int idx = op == Tok::Eq ? 0 : op == Tok::Ne ? 1 : op == Tok::Lt ? 2 : op == Tok::Le ? 3 : op == Tok::Gt ? 4 : 5;
  static const EOp iops[] = {EOp::EqI, EOp::NeI, EOp::LtI, EOp::LeI, EOp::GtI, EOp::GeI};
  static const EOp rops[] = {EOp::EqR, EOp::NeR, EOp::LtR, EOp::LeR, EOp::GtR, EOp::GeR};
  static const EOp sops[] = {EOp::EqS, EOp::NeS, EOp::LtS, EOp::LeS, EOp::GtS, EOp::GeS};
  if (IsOrdinal(l->type) && a == b) return make(iops[idx], TBool(), l, r);
  if (nums) return make(rops[idx], TBool(), Coerce(l, TDbl(), pos), Coerce(r, TDbl(), pos));
  if (IsText(l->type) && IsText(r->type)) {
    return make(sops[idx], TBool(), Coerce(l, TStr(), pos), Coerce(r, TStr(), pos));
  }
  bool objs = (a == TypeKind::Class || a == TypeKind::Nil) && (b == TypeKind::Class || b == TypeKind::Nil);
  if (objs && idx < 2) return make(idx == 0 ? EOp::EqO : EOp::NeO, TBool(), l, r);
  if (sets && SameType(l->type, r->type) && (idx < 2 || idx == 3 || idx == 5)) {
    EOp o = idx == 0 ? EOp::EqSet : idx == 1 ? EOp::NeSet : idx == 3 ? EOp::SubSet : EOp::SupSet;
    return make(o, TBool(), l, r);
  }
  Fail(kErrTypeMismatch, pos);
}

Expr* Parser::ParseSetCons() {
  int pos = tok_.pos;
  Advance();
  Expr* e = NewExpr(EOp::SetCons, nullptr, pos);
  const Type* elem = nullptr;
  if (tok_.kind != Tok::RBracket) {
    do {
      Expr* lo = CheckValue(ParseExpr());
      Expr* hi = nullptr;
      if (Accept(Tok::DotDot)) hi = CheckValue(ParseExpr());
      if (!IsOrdinal(lo->type) || (hi && hi->type->kind != lo->type->kind) ||
          (elem && elem->kind != lo->type->kind)) {
        Fail(kErrTypeMismatch, lo->pos);
      }
      elem = lo->type;
      e->args.push_back(lo);
      e->args.push_back(hi);
    } while (Accept(Tok::Comma));
  }
  if (tok_.kind != Tok::RBracket) FailHere(kErrSyntax);
  Advance();
  e->type = SetOf(elem);
  return e;
}

Expr* Parser::ParseFactor() {
  Depth guard(*this, tok_.pos);
  int pos = tok_.pos;
  switch (tok_.kind) {
    case Tok::IntLit: {
      Expr* e = NewExpr(EOp::ConstInt, TInt(), pos);
      e->ival = static_cast<std::int32_t>(tok_.ival);
      Advance();
      return e;
    }
    case Tok::RealLit: {
      Expr* e = NewExpr(EOp::ConstReal, TDbl(), pos);
      e->dval = tok_.dval;
      Advance();
      return e;
    }
    case Tok::StrLit: {
      Expr* e;
      if (tok_.text.size() == 1) {
        e = NewExpr(EOp::ConstInt, TChar(), pos);
        e->ival = static_cast<unsigned char>(tok_.text[0]);
      } else {
        e = NewExpr(EOp::ConstStr, TStr(), pos);
        e->sval = tok_.text;
      }
      Advance();
      return e;
    }
    case Tok::Nil: {
      Advance();
      return NewExpr(EOp::ConstCell, TIfPasScript::NilType(), pos);
    }
    case Tok::LParen: {
      Advance();
      Expr* e = ParseExpr();
      if (tok_.kind == Tok::Eof) Fail(kErrBracketOpen, tok_.pos);
      if (tok_.kind != Tok::RParen) FailHere(kErrCloseParenExpected);
      Advance();
      return Selectors(e);
    }
    case Tok::LBracket: return ParseSetCons();
    case Tok::Not: {
      Advance();
      Expr* x = CheckValue(ParseFactor());
      if (x->type->kind == TypeKind::Boolean) {
        Expr* e = NewExpr(EOp::NotB, TBool(), pos);
        e->a = x;
        return e;
      }
      if (x->type->kind == TypeKind::Integer) {
        Expr* e = NewExpr(EOp::NotI, TInt(), pos);
        e->a = x;
        return e;
      }
      Fail(kErrBadOperator, pos);
    }
    case Tok::Minus: case Tok::Plus: {
      bool neg = tok_.kind == Tok::Minus;
      Advance();
      Expr* x = CheckValue(ParseFactor());
      if (!IsNum(x->type)) Fail(kErrBadOperator, pos);
      if (!neg) return x;
      if (x->op == EOp::ConstInt && x->type->kind == TypeKind::Integer) {
        x->ival = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x->ival));
        return x;
      }
      if (x->op == EOp::ConstReal) {
        x->dval = -x->dval;
        return x;
      }
      Expr* e = NewExpr(x->type->kind == TypeKind::Integer ? EOp::NegI : EOp::NegR, x->type, pos);
      e->a = x;
      return e;
    }
    case Tok::Ident: return ParseDesignator();
    case Tok::Eof: Fail(kErrUnexpectedEof, pos);
    case Tok::RParen: Fail(kErrBracketClosed, pos);
    default: Fail(kErrSyntax, pos);
  }
}

Expr* Parser::VarNode(const Symbol& s, int pos) {
  Expr* e;
  int cur = Level();
  if (s.isRef) {
    e = NewExpr(EOp::RefVar, s.type, pos);
    e->depth = cur - s.level;
  } else if (s.level == 0) {
    e = NewExpr(EOp::Global, s.type, pos);
  } else if (s.level == cur) {
    e = NewExpr(EOp::Local, s.type, pos);
  } else {
    e = NewExpr(EOp::Outer, s.type, pos);
    e->depth = cur - s.level;
  }
  e->slot = s.slot;
  e->assignable = true;
  e->readOnly = s.readOnly;
  return e;
}

Expr* Parser::ParseDesignator() {
  int pos = tok_.pos;
  std::string name = ExpectIdent();
  // Fields and members of with targets come first.
  for (auto it = withs_.rbegin(); it != withs_.rend(); ++it) {
    auto base = [&]() {
      Symbol s;
      s.kind = SymKind::Var;
      s.type = it->type;
      s.level = it->level;
      s.slot = it->slot;
      s.isRef = !it->isObject;
      return VarNode(s, pos);
    };
    if (!it->isObject) {
      const auto& fields = it->type->fields;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name) {
          Expr* e = NewExpr(EOp::Field, fields[i].type, pos);
          e->a = base();
          e->slot = static_cast<int>(i);
          e->assignable = true;
          return Selectors(e);
        }
      }
    } else if (name == "FREE" || it->type->cls->FindProp(name) || it->type->cls->FindMethod(name)) {
      return Selectors(MemberAccess(base(), name, pos));
    }
  }
  if (const Symbol* s = FindSym(name)) {
    switch (s->kind) {
      case SymKind::Var: return Selectors(VarNode(*s, pos));
      case SymKind::Const: {
        Expr* e = ConstNode(s->value, s->type, pos);
        e->readOnly = true;
        return Selectors(e);
      }
      case SymKind::Routine: return Selectors(CallRoutine(s->routine, pos));
      case SymKind::Type: break;
    }
  }
  if (name == "TRUE" || name == "FALSE") {
    Expr* e = NewExpr(EOp::ConstInt, TBool(), pos);
    e->ival = name == "TRUE";
    return e;
  }
  const Type* type = nullptr;
  if (const Symbol* s = FindSym(name); s && s->kind == SymKind::Type) type = s->type;
  if (!type) type = eng_.FindType(name);
  if (type) {
    if (type->kind != TypeKind::Class) Fail(kErrSyntax, pos);
    Expect(Tok::Dot, kErrSyntax);
    int mpos = tok_.pos;
    std::string member = ExpectIdent();
    if (member != "CREATE") Fail(kErrConstructorExpected, mpos);
    if (!type->cls->creatable) Fail(kErrConstructorExpected, mpos);
    Expr* e = NewExpr(EOp::New, type, pos);
    e->cls = type->cls;
    ParseArgs(type->cls->ctorParams, e->args, mpos);
    return Selectors(e);
  }
  if (const TIfProcRec* f = eng_.FindFunction(name)) {
    if (f->builtin != Builtin::None) return Selectors(CallBuiltin(f, pos));
    return Selectors(CallNative(f, pos));
  }
  Fail(kErrUnknownIdentifier, pos, name);
}

std::vector<Expr*> Parser::RawArgs() {
  std::vector<Expr*> out;
  if (!Accept(Tok::LParen)) return out;
  if (Accept(Tok::RParen)) return out;
  for (;;) {
    out.push_back(CheckValue(ParseExpr()));
    if (Accept(Tok::RParen)) return out;
    if (tok_.kind == Tok::Comma) {
      Advance();
      continue;
    }
    if (tok_.kind == Tok::Eof) Fail(kErrBracketOpen, tok_.pos);
    if (tok_.kind == Tok::Semicolon) Fail(kErrCloseParenExpected, tok_.pos);
    Fail(kErrCommaExpected, tok_.pos);
  }
}

void Parser::ParseArgs(const std::vector<Param>& params, std::vector<Expr*>& out, int pos) {
  std::vector<Expr*> raw = RawArgs();
  if (raw.size() != params.size()) Fail(kErrBadParameters, pos);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    Expr* a = raw[i];
    if (params[i].mode == ParamMode::Var) {
      if (!IsRefable(a) || a->readOnly) Fail(kErrBadParameters, a->pos);
      if (!SameType(a->type, params[i].type)) Fail(kErrTypeMismatch, a->pos);
      out.push_back(a);
    } else {
      out.push_back(Coerce(a, params[i].type, a->pos));
    }
  }
}

Expr* Parser::CallRoutine(Routine* r, int pos) {
  Expr* e = NewExpr(EOp::CallScript, r->result ? r->result : VoidT(), pos);
  e->routine = r;
  e->depth = Level() - (r->level - 1);
  ParseArgs(r->params, e->args, pos);
  return e;
}

Expr* Parser::CallNative(const TIfProcRec* f, int pos) {
  Expr* e = NewExpr(EOp::CallNative, f->result ? f->result : VoidT(), pos);
  e->native = f;
  ParseArgs(f->params, e->args, pos);
  return e;
}

Expr* Parser::CallBuiltin(const TIfProcRec* f, int pos) {
  std::vector<Expr*> args = RawArgs();
  Expr* e = NewExpr(EOp::CallBuiltin, VoidT(), pos);
  e->native = f;
  auto want = [&](std::size_t n) {
    if (args.size() != n) Fail(kErrBadParameters, pos);
  };
  auto isArray = [](const Type* t) { return t->kind == TypeKind::Array || t->kind == TypeKind::DynArray; };
  switch (f->builtin) {
    case Builtin::Length: case Builtin::High: case Builtin::Low: {
      want(1);
      const Type* t = args[0]->type;
      if (!IsText(t) && !isArray(t)) Fail(kErrTypeMismatch, args[0]->pos);
      if (t->kind == TypeKind::Char) args[0] = Coerce(args[0], TStr(), pos);
      e->type = TInt();
      break;
    }
    case Builtin::SetLength: case Builtin::SetArrayLength: {
      want(2);
      const Type* t = args[0]->type;
      if (!IsRefable(args[0]) || args[0]->readOnly) Fail(kErrBadParameters, args[0]->pos);
      if (t->kind != TypeKind::DynArray && (f->builtin == Builtin::SetArrayLength || t->kind != TypeKind::String)) {
        Fail(kErrTypeMismatch, args[0]->pos);
      }
      args[1] = Coerce(args[1], TInt(), args[1]->pos);
      break;
    }
    case Builtin::GetArrayLength:
      want(1);
      if (args[0]->type->kind != TypeKind::DynArray && args[0]->type->kind != TypeKind::Array) {
        Fail(kErrTypeMismatch, args[0]->pos);
      }
      e->type = TInt();
      break;
    case Builtin::Ord:
      want(1);
      if (!IsOrdinal(args[0]->type)) Fail(kErrTypeMismatch, args[0]->pos);
      e->type = TInt();
      break;
    case Builtin::Pred: case Builtin::Succ:
      want(1);
      if (!IsOrdinal(args[0]->type)) Fail(kErrTypeMismatch, args[0]->pos);
      e->type = args[0]->type;
      break;
    case Builtin::Abs:
      want(1);
      if (!IsNum(args[0]->type)) Fail(kErrTypeMismatch, args[0]->pos);
      e->type = args[0]->type;
      break;
    case Builtin::Assigned:
      want(1);
      if (args[0]->type->kind != TypeKind::Class && args[0]->type->kind != TypeKind::Nil) {
        Fail(kErrTypeMismatch, args[0]->pos);
      }
      e->type = TBool();
      break;
    case Builtin::GetType:
      want(1);
      e->type = TInt();
      e->ival = static_cast<std::int32_t>(args[0]->type->kind);
      break;
    case Builtin::None: break;
  }
  e->args = std::move(args);
  return e;
}

Expr* Parser::MemberAccess(Expr* obj, const std::string& name, int pos) {
  const ClassInfo* cls = obj->type->cls;
  if (name == "FREE") {
    Expr* e = NewExpr(EOp::Free, VoidT(), pos);
    e->a = obj;
    return e;
  }
  if (const NativeProp* p = cls->FindProp(name)) {
    Expr* e = NewExpr(EOp::PropGet, p->type, pos);
    e->a = obj;
    e->prop = p;
    e->assignable = true;
    if (p->index) {
      if (tok_.kind != Tok::LBracket) FailHere(kErrSyntax);
      Advance();
      Expr* i = CheckValue(ParseExpr());
      e->args.push_back(Coerce(i, p->index, i->pos));
      Expect(Tok::RBracket, kErrSyntax);
    }
    if (!p->get && tok_.kind != Tok::Assign) Fail(kErrNotReadable, pos);
    return e;
  }
  if (const NativeMethod* m = cls->FindMethod(name)) {
    Expr* e = NewExpr(EOp::Method, m->result ? m->result : VoidT(), pos);
    e->a = obj;
    e->method = m;
    ParseArgs(m->params, e->args, pos);
    return e;
  }
  Fail(kErrUnknownIdentifier, pos, name);
}

Expr* Parser::Selectors(Expr* e) {
  for (;;) {
    int pos = tok_.pos;
    if (tok_.kind == Tok::LBracket) {
      TypeKind k = e->type->kind;
      if (k == TypeKind::Class) {
        const NativeProp* p = e->type->cls->DefaultProp();
        if (!p) Fail(kErrSyntax, pos);
        Advance();
        Expr* i = CheckValue(ParseExpr());
        Expect(Tok::RBracket, kErrSyntax);
        Expr* g = NewExpr(EOp::PropGet, p->type, pos);
        g->a = e;
        g->prop = p;
        g->assignable = true;
        g->args.push_back(Coerce(i, p->index, i->pos));
        e = g;
        continue;
      }
      if (k != TypeKind::Array && k != TypeKind::DynArray && k != TypeKind::String) Fail(kErrSyntax, pos);
      Advance();
      for (;;) {
        Expr* i = CheckValue(ParseExpr());
        TypeKind bk = e->type->kind;
        if (bk == TypeKind::String) {
          if (i->type->kind != TypeKind::Integer) Fail(kErrTypeMismatch, i->pos);
          Expr* c = NewExpr(EOp::StrChar, TChar(), pos);
          c->a = e;
          c->b = i;
          c->assignable = e->assignable && IsRefable(e);
          c->readOnly = e->readOnly;
          e = c;
        } else if (bk == TypeKind::Array || bk == TypeKind::DynArray) {
          if (!IsOrdinal(i->type)) Fail(kErrTypeMismatch, i->pos);
          Expr* x = NewExpr(EOp::Index, e->type->elem, pos);
          x->a = e;
          x->b = i;
          x->assignable = bk == TypeKind::DynArray || e->assignable;
          x->readOnly = e->readOnly;
          e = x;
        } else {
          Fail(kErrSyntax, i->pos);
        }
        if (!Accept(Tok::Comma)) break;
      }
      Expect(Tok::RBracket, kErrSyntax);
      continue;
    }
    if (tok_.kind == Tok::Dot) {
      Advance();
      int mpos = tok_.pos;
      std::string name = ExpectIdent();
      if (e->type->kind == TypeKind::Record) {
        const auto& fields = e->type->fields;
        std::size_t i = 0;
        while (i < fields.size() && fields[i].name != name) ++i;
        if (i == fields.size()) Fail(kErrUnknownIdentifier, mpos, name);
        Expr* f = NewExpr(EOp::Field, fields[i].type, mpos);
        f->a = e;
        f->slot = static_cast<int>(i);
        f->assignable = e->assignable;
        f->readOnly = e->readOnly;
        e = f;
        continue;
      }
      if (e->type->kind == TypeKind::Class) {
        e = MemberAccess(e, name, mpos);
        continue;
      }
      Fail(kErrObjectExpected, mpos);
    }
    return e;
  }
}

}  // namespace

bool Compile(TIfPasScript& engine, const std::string& text, Program& out, CompileError& err) {
  Parser p(engine, text, out);
  try {
    p.Run();
  } catch (const ParseFail& f) {
    err.code = f.code;
    err.pos = f.pos;
    err.text = f.text;
    // An undefined name is reported as the script spells it.
    if (f.code == kErrUnknownIdentifier && !f.text.empty() && f.pos >= 0 &&
        static_cast<std::size_t>(f.pos) + f.text.size() <= text.size() &&
        UpperAscii(text.substr(static_cast<std::size_t>(f.pos), f.text.size())) == f.text) {
      err.text = text.substr(static_cast<std::size_t>(f.pos), f.text.size());
    }
    return false;
  }
  return true;
}

}  // namespace korvo::pascal
