// The language: each statement form, the type rules and the operators, as a
// table of small scripts and what they report through Out.

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace korvo::test {
namespace {

struct OutCase {
  const char* name;
  const char* script;
  const char* out;
};

const OutCase kStatements[] = {
    {"assignment and precedence",
     "var a: Integer; begin a := 7 * 6 - 2 div 3 + 10 mod 4 - 2; Out(IntToStr(a)); end.", "42"},
    {"program and uses headings",
     "program Demo; uses Classes, SysUtils; begin Out('ok') end.", "ok"},
    {"if else chain",
     "var i: Integer; begin for i := 1 to 3 do if i = 1 then Out('one') else if i = 2 then Out('two') "
     "else Out('many'); end.",
     "one|two|many"},
    {"case with lists ranges and else",
     "var i: Integer; begin for i := 0 to 6 do case i of 0: Out('zero'); 1, 2: Out('small'); "
     "3..4: Out('mid'); else Out('big'); Out('!') end; end.",
     "zero|small|small|mid|mid|big|!|big|!"},
    {"case on chars",
     "var c: Char; begin c := 'q'; case c of 'a'..'m': Out('first'); 'n'..'z': Out('second') end; end.",
     "second"},
    {"for to and downto",
     "var i: Integer; s: String; begin s := ''; for i := 1 to 3 do s := s + IntToStr(i); "
     "for i := 3 downto 1 do s := s + IntToStr(i); for i := 2 to 1 do s := s + 'x'; Out(s); end.",
     "123321"},
    {"for over chars",
     "var c: Char; s: String; begin s := ''; for c := 'a' to 'e' do s := s + c; Out(s); end.", "abcde"},
    {"while and repeat",
     "var i, n: Integer; begin i := 0; n := 0; while i < 10 do begin i := i + 1; n := n + i end; "
     "repeat i := i - 3 until i < 0; Out(IntToStr(n) + ' ' + IntToStr(i)); end.",
     "55 -2"},
    {"break and continue",
     "var i: Integer; s: String; begin s := ''; for i := 1 to 10 do begin if i mod 2 = 0 then Continue; "
     "if i > 7 then Break; s := s + IntToStr(i) end; i := 0; while true do begin i := i + 1; "
     "if i = 4 then Break end; repeat i := i + 1; if i < 9 then Continue; Break until false; "
     "Out(s + ' ' + IntToStr(i)); end.",
     "1357 9"},
    {"try except catches a run-time error",
     "var a, b: Integer; begin b := 0; try a := 1 div b; Out('not here') except Out('caught') end; "
     "Out('after'); end.",
     "caught|after"},
    {"try finally runs on the way out",
     "procedure P; begin try Out('body'); Exit; Out('never') finally Out('finally') end; end; "
     "var i: Integer; begin P; for i := 1 to 3 do try if i = 2 then Break finally Out(IntToStr(i)) end; end.",
     "body|finally|1|2"},
    {"finally then except",
     "begin try try Out(IntToStr(StrToInt('x'))) finally Out('cleanup') end except Out('handled') end end.",
     "cleanup|handled"},
    {"with a record",
     "type TP = record X, Y: Integer; end; var p: TP; begin with p do begin X := 3; Y := 4 end; "
     "Out(IntToStr(p.X * p.Y)); end.",
     "12"},
    {"empty statements and blocks",
     "begin ; begin end; if true then else ; Out('ok'); ; end.", "ok"},
    {"comments of three kinds",
     "begin { a (* } (* b } *) // c } *)\n Out('ok') end.", "ok"},
    {"double-byte text in comments and strings",
     "{ \x83\x7D } // \x83\x7D\n begin Out('\x83\x7D'); end.", "\x83\x7D"},
    {"case-insensitive words",
     "VAR Abc: INTEGER; BEGIN abc := 2; OUT(inttostr(ABC)); End.", "2"},
    {"string literals",
     "begin Out('it''s' + #65#$42 + 'C'#33); end.", "it'sABC!"},
    {"hex integers and reals",
     "begin Out(IntToStr($FF + $10)); Out(FloatToStr(1.5e2)); Out(IntToStr($FFFFFFFF)); end.",
     "271|150|-1"},
};

const OutCase kRoutines[] = {
    {"value var and const parameters",
     "procedure P(a: Integer; var b: Integer; const c: String); begin a := a + 1; b := b + a; "
     "Out(c) end; var x, y: Integer; begin x := 1; y := 10; P(x, y, 'c'); "
     "Out(IntToStr(x) + ' ' + IntToStr(y)); end.",
     "c|1 12"},
    {"recursion and Result",
     "function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); "
     "end; begin Out(IntToStr(Fact(10))); end.",
     "3628800"},
    {"assignment to the function name",
     "function Twice(x: Double): Double; begin Twice := x * 2; end; begin Out(FloatToStr(Twice(1.25))); end.",
     "2.5"},
    {"forward declaration",
     "function IsEven(n: Integer): Boolean; forward; function IsOdd(n: Integer): Boolean; "
     "begin if n = 0 then Result := false else Result := IsEven(n - 1) end; "
     "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := true else Result := IsOdd(n - 1) end; "
     "begin if IsEven(10) and IsOdd(7) then Out('yes'); end.",
     "yes"},
    {"exit leaves the routine with its result",
     "function F(n: Integer): Integer; begin Result := -1; if n > 0 then Exit; Result := n; end; "
     "begin Out(IntToStr(F(5)) + IntToStr(F(0))); Exit; Out('never'); end.",
     "-10"},
    {"local declarations and nested routines",
     "function Sum(n: Integer): Integer; var total: Integer; procedure AddUp(k: Integer); "
     "begin total := total + k end; var i: Integer; begin total := 0; for i := 1 to n do AddUp(i); "
     "Result := total end; begin Out(IntToStr(Sum(4))); end.",
     "10"},
    {"discarded function result",
     "var n: Integer; function Bump: Integer; begin n := n + 1; Result := n end; begin n := 0; Bump; Bump(); "
     "Out(IntToStr(n)); end.",
     "2"},
    {"var parameter on an array element and a record field",
     "type TR = record V: Integer; end; var a: array[1..3] of Integer; r: TR; "
     "procedure Inc2(var x: Integer); begin x := x + 2 end; begin a[2] := 5; Inc2(a[2]); r.V := 1; Inc2(r.V); "
     "Out(IntToStr(a[2]) + IntToStr(r.V)); end.",
     "73"},
};

const OutCase kTypes[] = {
    {"integer wraps at 32 bits",
     "var i: Integer; begin i := 2147483647; i := i + 1; Out(IntToStr(i)); i := -2147483647 - 1; "
     "Out(IntToStr(-i)); Out(IntToStr(65536 * 65536)); end.",
     "-2147483648|-2147483648|0"},
    {"aliases of integer and double",
     "var a: Longint; b: Cardinal; c: Byte; d: Word; e: Real; f: Extended; g: Single; "
     "begin a := 1; b := 2; c := 3; d := 4; e := a; f := 0.5; g := f + e; Out(IntToStr(a + b + c + d) + ' ' + "
     "FloatToStr(g)); end.",
     "10 1.5"},
    {"integer widens to double",
     "var d: Double; begin d := 7; d := d / 2; Out(FloatToStr(d)); Out(FloatToStr(7 / 2)); end.", "3.5|3.5"},
    {"char widens to string",
     "var c: Char; s: String; begin c := 'x'; s := c; s := s + c + 'y'; Out(s); end.", "xxy"},
    {"booleans",
     "var b: Boolean; begin b := (1 < 2) and not (3 > 4) or false; if b xor false then Out('true'); "
     "if true > false then Out('ordered'); end.",
     "true|ordered"},
    {"bitwise operators and shifts",
     "begin Out(IntToStr((12 and 10) + (12 or 10) * 100 + (12 xor 10) * 10000)); "
     "Out(IntToStr(1 shl 4) + ' ' + IntToStr(256 shr 3) + ' ' + IntToStr(not 0)); "
     "Out(IntToStr(-1 shr 28)); end.",
     "61408|16 32 -1|15"},
    {"comparisons",
     "begin if 'abc' < 'abd' then Out('s'); if 'b' > 'a' then Out('c'); if 2 = 2.0 then Out('n'); "
     "if 'a' = 'a' then Out('cs'); if 'ab' <> 'a' then Out('ne'); if 1.5 >= 1 then Out('ge'); end.",
     "s|c|n|cs|ne|ge"},
    {"static arrays are copied",
     "var a, b: array[1..3] of Integer; i: Integer; begin for i := 1 to 3 do a[i] := i * i; b := a; "
     "b[1] := 100; Out(IntToStr(a[1]) + ' ' + IntToStr(b[1]) + ' ' + IntToStr(Low(a)) + IntToStr(High(a))); end.",
     "1 100 13"},
    {"multi-dimensional arrays",
     "var m: array[0..2, 0..2] of Integer; i, j, t: Integer; begin for i := 0 to 2 do for j := 0 to 2 do "
     "m[i, j] := i * 3 + j; t := 0; for i := 0 to 2 do t := t + m[i][i]; Out(IntToStr(t)); end.",
     "12"},
    {"dynamic arrays",
     "var a: array of String; i: Integer; begin SetLength(a, 3); for i := 0 to High(a) do a[i] := IntToStr(i); "
     "SetLength(a, 4); a[3] := 'x'; SetArrayLength(a, 5); Out(IntToStr(Length(a)) + IntToStr(GetArrayLength(a)) + "
     "a[0] + a[2] + a[3]); end.",
     "5502x"},
    {"records are copied",
     "type TP = record X: Integer; N: String; end; var p, q: TP; begin p.X := 1; p.N := 'a'; q := p; q.X := 2; "
     "q.N := 'b'; Out(IntToStr(p.X) + p.N + IntToStr(q.X) + q.N); end.",
     "1a2b"},
    {"arrays of records",
     "type TP = record X, Y: Double; end; var pts: array[1..2] of TP; begin pts[1].X := 1.5; pts[2].Y := 2; "
     "Out(FloatToStr(pts[1].X + pts[2].Y)); end.",
     "3.5"},
    {"sets",
     "type TDigits = set of Char; var s: TDigits; t: set of Byte; begin s := ['0'..'9', '_']; "
     "if '5' in s then Out('in'); if not ('a' in s) then Out('out'); t := [1, 3, 5] + [7]; t := t - [3]; "
     "if (7 in t) and not (3 in t) then Out('ops'); if [1] <= t then Out('sub'); if t = [1, 5, 7] then Out('eq'); end.",
     "in|out|ops|sub|eq"},
    {"strings count bytes",
     "var s: String; begin s := 'A\x82\xa0" "B'; Out(IntToStr(Length(s)) + ' ' + IntToStr(Pos('B', s)) + ' ' + "
     "Copy(s, 2, 2)); s[1] := 'Z'; Out(s); Out(IntToStr(Ord(s[4]))); end.",
     "4 4 \x82\xa0|Z\x82\xa0" "B|66"},
    {"constants and typed constants",
     "const N = 3; Half = 0.5; Name = 'n' + 'm'; Big: Double = 2; var a: array[1..N] of Integer; "
     "begin Out(IntToStr(High(a)) + FloatToStr(Half + Big) + Name); end.",
     "32.5nm"},
    {"objects compare with nil",
     "var l: TStringList; begin l := nil; l.Free; if l = nil then Out('nil'); if not Assigned(l) then Out('unassigned'); "
     "l := TStringList.Create; if l <> nil then Out('made'); l.Free; if not Assigned(l) then Out('freed'); end.",
     "nil|unassigned|made|freed"},
    {"ordinal functions",
     "begin Out(IntToStr(Ord('A')) + Chr(66) + Succ('C') + Pred('E') + IntToStr(Succ(9))); end.", "65BDD10"},
};

void RunTable(const OutCase* begin, const OutCase* end) {
  for (const OutCase* c = begin; c != end; ++c) {
    ScriptRun r = RunScriptText(c->script);
    EXPECT_EQ(r.code, 0) << c->name << " at " << r.pos << " " << r.param;
    EXPECT_EQ(r.out, c->out) << c->name;
  }
}

TEST(ScriptLanguage, StatementForms) { RunTable(std::begin(kStatements), std::end(kStatements)); }
TEST(ScriptLanguage, Routines) { RunTable(std::begin(kRoutines), std::end(kRoutines)); }
TEST(ScriptLanguage, TypesAndOperators) { RunTable(std::begin(kTypes), std::end(kTypes)); }

}  // namespace
}  // namespace korvo::test
