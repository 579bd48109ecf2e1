// Compile and run-time errors: the code, the position of the offending token
// and the parameter text, and the error texts of every code.

#include "ScriptTestSupport.h"

#include "script/engine/ScriptErrors.h"

#include <gtest/gtest.h>

namespace korvo::test {
namespace {

struct ErrorCase {
  const char* script;
  std::uint16_t code;
  const char* at;     // the text at the error position; "" = the end of the text
  const char* param;  // nullptr: not checked
};

const ErrorCase kCompileErrors[] = {
    {"begin Foo := 1; end.", kErrUnknownIdentifier, "Foo", "Foo"},
    {"begin Out('\x82\xa0'); Foo; end.", kErrUnknownIdentifier, "Foo", "Foo"},
    {"var l: TStringList; begin l := TStringList.Create; l.Bogus; end.", kErrUnknownIdentifier, "Bogus", "Bogus"},
    {"var a: Integer begin end.", kErrSemicolonExpected, "begin", nullptr},
    {"var a: Integer; begin a := 1 a := 2; end.", kErrSemicolonExpected, "a := 2", nullptr},
    {"procedure P; begin end; x := 1; begin end.", kErrBeginExpected, "x := 1", nullptr},
    {"var a: Integer; a: Double; begin end.", kErrDuplicateIdentifier, "a: Double", nullptr},
    {"procedure P(x, x: Integer); begin end; begin end.", kErrDuplicateIdentifier, "x: Integer", nullptr},
    {"begin Out(", kErrUnexpectedEof, "", nullptr},
    {"var a; begin end.", kErrColonExpected, "; begin", nullptr},
    {"var a: array[1..2 of Integer; begin end.", kErrSyntax, "of Integer", nullptr},
    {"begin Out('abc); end.", kErrBadString, "'abc", nullptr},
    {"begin 5; end.", kErrStatement, "5;", nullptr},
    {"var i: Integer; begin i; end.", kErrStatement, "i;", nullptr},
    {"begin IntToStr(1) := 'a'; end.", kErrBadAssignment, ":=", nullptr},
    {"var i: Integer; begin i := 1.5; end.", kErrTypeMismatch, "1.5", nullptr},
    {"var s: String; begin s := 1; end.", kErrTypeMismatch, "1;", nullptr},
    {"var c: Char; begin c := 'ab'; end.", kErrTypeMismatch, "'ab'", nullptr},
    {"var i: Integer; begin if i then i := 0; end.", kErrTypeMismatch, "i then", nullptr},
    {"procedure P(var d: Double); begin end; var i: Integer; begin P(i); end.", kErrTypeMismatch, "i);", nullptr},
    {"var s: String; begin s := 'ab' - 'cd'; end.", kErrBadOperator, "- 'cd'", nullptr},
    {"var d: Double; begin d := 5.0 div 2; end.", kErrBadOperator, "div", nullptr},
    {"var a: Integer; begin a := (1 + 2", kErrBracketOpen, "", nullptr},
    {"var a: Integer; begin a := 1); end.", kErrBracketClosed, "); end", nullptr},
    {"const C = 1; begin C := 2; end.", kErrAssignToConst, "C := 2", nullptr},
    {"procedure P(const s: String); begin s := 'x' end; begin end.", kErrAssignToConst, "s := 'x'", nullptr},
    {"var a b: Integer; begin end.", kErrCommaExpected, "b:", nullptr},
    {"begin Out('a' 'b'); end.", kErrCommaExpected, "'b'", nullptr},
    {"begin if true Out('x'); end.", kErrThenExpected, "Out", nullptr},
    {"begin Break; end.", kErrOutOfScope, "Break", nullptr},
    {"begin Out('a', 'b'); end.", kErrBadParameters, "Out", nullptr},
    {"procedure P(var i: Integer); begin end; begin P(3); end.", kErrBadParameters, "3)", nullptr},
    {"var i: Integer; begin for i := 1 do ; end.", kErrToExpected, "do", nullptr},
    {"begin while true Out('x'); end.", kErrDoExpected, "Out", nullptr},
    {"var i: Integer; begin case i 1: ; end; end.", kErrOfExpected, "1:", nullptr},
    {"var i: Integer; begin case i of 1: i := 2 until end.", kErrEndExpected, "until", nullptr},
    {"type T = record a: Integer; begin end.", kErrEndExpected, "begin", nullptr},
    {"begin Out('x');", kErrBlockOpen, "", nullptr},
    {"begin begin Out('x'); end.", kErrBlockOpen, ".", nullptr},
    {"procedure P; begin begin Out('x'); end. begin P; end.", kErrBlockOpen, ". begin", nullptr},
    {"begin end; end.", kErrBlockClosed, "end.", nullptr},
    {"var v: Integer; const C = v; begin end.", kErrConstExpected, "v; begin", nullptr},
    {"var a: array[1.5..2] of Integer; begin end.", kErrIntegerExpected, "1.5", nullptr},
    {"begin Out(IntToStr(1); end.", kErrCloseParenExpected, "; end", nullptr},
    {"begin repeat Out('x'); end.", kErrUntilExpected, "end.", nullptr},
    {"procedure P; forward; begin end.", kErrBadForward, "P;", "P"},
    {"procedure P(a: Integer); forward; procedure P(a: Double); begin end; begin end.", kErrBadForward,
     "P(a: Double)", "P"},
    {"var l: TStringList; begin l := TStringList.Make; end.", kErrConstructorExpected, "Make", nullptr},
    {"var l: TStringList; begin l := TStringList.Create; l.Count := 3; end.", kErrNotWritable, "l.Count", nullptr},
    {"var i: Integer; begin i.x := 1; end.", kErrObjectExpected, "x :=", nullptr},
    {"begin { never closed", kErrBadComment, "{", nullptr},
    {"begin Out('a') ? end.", kErrBadChar, "?", nullptr},
    {"begin try Out('a'); end; end.", kErrExceptExpected, "end; end", nullptr},
};

const ErrorCase kRunErrors[] = {
    {"var a, b: Integer; begin b := 0; a := 5 div b; end.", kErrDivByZero, "div", nullptr},
    {"var a, b: Integer; begin b := 0; a := 5 mod b; end.", kErrDivByZero, "mod", nullptr},
    {"var d: Double; begin d := 0; d := 1 / d; end.", kErrDivByZero, "/ d", nullptr},
    {"var a: array[1..3] of Integer; i: Integer; begin i := 4; a[i] := 1; end.", kErrOutOfRange, "[i] :=", nullptr},
    {"var a: array of Integer; begin SetLength(a, 2); Out(IntToStr(a[2])); end.", kErrOutOfRange, "[2]", nullptr},
    {"var s: String; begin s := 'ab'; Out(s[3]); end.", kErrOutOfRange, "[3]", nullptr},
    {"var s: String; begin s := ''; s[1] := 'x'; end.", kErrOutOfRange, "[1]", nullptr},
    {"var l: TStringList; begin l := TStringList.Create; Out(l[0]); end.", kErrOutOfRange, "[0]", nullptr},
    {"begin Out(IntToStr(StrToInt('12x'))); end.", kErrRunTime, "StrToInt", "'12x' is not a valid integer value"},
    {"begin Out(FloatToStr(Sqrt(-1))); end.", kErrRunTime, "Sqrt", "Invalid floating point operation"},
    {"begin Out(IntToStr(Round(1e12))); end.", kErrRunTime, "Round", nullptr},
    {"begin Out(FloatToStr(EncodeDate(2023, 2, 29))); end.", kErrRunTime, "EncodeDate",
     "Invalid argument to date encode"},
    {"var l: TStringList; begin l := TStringList.Create; l.Sorted := true; l.Insert(0, 'a'); end.", kErrRunTime,
     "Insert", "Operation not allowed on sorted list"},
    {"var l: TStringList; begin l := TStringList.Create; l.Free; l.Add('x'); end.", kErrClassFreed, "Add", nullptr},
    {"var l: TStringList; begin l.Add('x'); end.", kErrClassNotCreated, "Add", nullptr},
    {"procedure R(n: Integer); begin R(n + 1) end; begin R(0); end.", kErrOutOfMemory, "begin R(n", nullptr},
    {"var a: array of Integer; begin SetLength(a, 100000000); end.", kErrOutOfMemory, "SetLength", nullptr},
    {"var s: String; begin s := 'x'; while true do s := s + s; end.", kErrOutOfMemory, "+ s", nullptr},
    {"begin Out(StringOfChar('x', 100000000)); end.", kErrOutOfMemory, "StringOfChar", nullptr},
    {"var a: array[0..9999, 0..9999] of Integer; begin end.", kErrOutOfMemory, "array", nullptr},
};

void CheckErrors(const ErrorCase* begin, const ErrorCase* end) {
  for (const ErrorCase* c = begin; c != end; ++c) {
    std::string text = c->script;
    ScriptRun r = RunScriptText(text);
    int at = *c->at ? PosOf(text, c->at) : static_cast<int>(text.size());
    EXPECT_EQ(r.code, c->code) << text;
    EXPECT_EQ(r.pos, at) << text;
    if (c->param) {
      EXPECT_EQ(r.param, c->param) << text;
    }
  }
}

TEST(ScriptErrors, CompileErrorsCarryCodeAndPosition) {
  CheckErrors(std::begin(kCompileErrors), std::end(kCompileErrors));
}

TEST(ScriptErrors, RunTimeErrorsCarryCodeAndPosition) {
  CheckErrors(std::begin(kRunErrors), std::end(kRunErrors));
}

TEST(ScriptErrors, NestingLimitCountsBlocksOfRecursion) {
  // Each call enters its body block; the main block is one more.
  const char* script =
      "var depth: Integer; procedure R(n: Integer); begin if n > 1 then R(n - 1) end; "
      "begin R(depth) end.";
  auto run = [&](int calls) {
    std::string text = script;
    text.replace(text.find("R(depth)"), 8, "R(" + std::to_string(calls) + ")");
    return RunScriptText(text, {}, 1000).code;
  };
  EXPECT_EQ(run(999), 0);
  EXPECT_EQ(run(1000), kErrOutOfMemory);
}

TEST(ScriptErrors, DeepNestingInTheSourceIsACompileError) {
  std::string parens = "var i: Integer; begin i := " + std::string(20000, '(') + "1" + std::string(20000, ')') +
                       "; end.";
  EXPECT_EQ(RunScriptText(parens).code, kErrSyntax);
  std::string blocks;
  for (int i = 0; i < 20000; ++i) blocks += "begin ";
  for (int i = 0; i < 20000; ++i) blocks += "end ";
  EXPECT_EQ(RunScriptText(blocks + ".").code, kErrSyntax);
  std::string chain = "var i: Integer; begin i := 0";
  for (int i = 0; i < 200000; ++i) chain += " + 1";
  EXPECT_EQ(RunScriptText(chain + "; end.").code, kErrSyntax);
  std::string elseIfs = "var i: Integer; begin ";
  for (int i = 0; i < 20000; ++i) elseIfs += "if i = 1 then else ";
  EXPECT_EQ(RunScriptText(elseIfs + "; end.").code, kErrSyntax);
  std::string nots = "var b: Boolean; begin b := ";
  for (int i = 0; i < 20000; ++i) nots += "not ";
  EXPECT_EQ(RunScriptText(nots + "true; end.").code, kErrSyntax);
}

TEST(ScriptErrors, UnboundedRecursionEndsBeforeTheStackDoes) {
  ScriptRun r = RunScriptText(
      "function R(n: Integer): Integer; begin Result := R(n + 1) + 1 end; begin Out(IntToStr(R(0))); end.", {},
      0);
  EXPECT_EQ(r.code, kErrOutOfMemory);
}

TEST(ScriptErrors, ErrorTexts) {
  struct Text {
    std::uint16_t code;
    const char* param;
    const char* text;
  };
  const Text texts[] = {
      {0, "", "正常終了"},
      {1, "", "読込不可プロパティ"},
      {2, "", "書込不可プロパティ"},
      {3, "Foo", "未定義の識別子: Foo"},
      {3, "", "未定義の識別子"},
      {4, "Foo", "未定義の識別子"},
      {5, "", "; が必要です"},
      {6, "", "Begin が必要です"},
      {7, "", "識別子の重複"},
      {8, "", "予期せぬファイルの終り"},
      {9, "", ": が必要です"},
      {10, "", "シンタックスエラー"},
      {11, "", "不正な文字列"},
      {12, "", "ステートメントにおけるエラー"},
      {13, "", "割り当方が不正です"},
      {14, "", "タイプが違います"},
      {15, "", "演算子が不正です"},
      {16, "", "括弧が開いています"},
      {17, "", "括弧が閉じ過ぎています"},
      {18, "", "定数には代入できません"},
      {19, "", ", が必要です"},
      {20, "", "then が必要です"},
      {21, "", "スコープが範囲外です"},
      {22, "", "パラメータが不正です"},
      {23, "", "to が必要です"},
      {24, "", "do が必要です"},
      {25, "", "of が必要です"},
      {26, "", "end が必要です"},
      {27, "", "Begin..End が開いています"},
      {28, "", "Begin..End が閉じ過ぎています"},
      {29, "", "定数の宣言が必要です"},
      {30, "", "is が必要です"},
      {31, "", "Integer が必要です"},
      {32, "", ") が必要です"},
      {33, "", "until が必要です"},
      {34, "", "宣言されていないクラスです"},
      {35, "", "クラスの種類が違います"},
      {36, "", "override が不可能です"},
      {37, "", "フォワード宣言が不正です"},
      {37, "P", "フォワード宣言が不正ですP"},
      {38, "", "コンストラクタが必要です"},
      {39, "", "継承元が宣言されていません"},
      {40, "", "アクセス不可能なプロパティです"},
      {41, "", "オブジェクトが必要です"},
      {42, "", "不正なコメント"},
      {43, "", "不正な文字"},
      {44, "", "except が必要です"},
      {45, "", "文字列が必要です"},
      {46, "x", ""},
      {100, "", ""},
      {255, "", ""},
      {32767, "", ""},
      {32768, "", "ユニットは見つけられません"},
      {32769, "", "クラスの初期化が必要です"},
      {32770, "", "範囲外です"},
      {32771, "", "零での除算が発生します"},
      {32772, "", "コマンドはサポートされません"},
      {32773, "x", ""},
      {32774, "", "既に解放されたクラスです"},
      {32775, "", "クラスへの割り当てが出来ません"},
      {32776, "", "variantがnilです"},
      {32777, "bad value", "bad value"},
      {32777, "", ""},
      {32778, "", "メモリー不足"},
      {32779, "", ""},
      {65535, "", ""},
  };
  for (const Text& t : texts) EXPECT_EQ(ErrorToString(t.code, t.param), t.text) << t.code;
}

}  // namespace
}  // namespace korvo::test
