// The host interface: the per-statement event, native functions registered by
// their head with value and var access, first-registration-wins lookup, codes
// that handlers return, and compiling again at every SetText.

#include "ScriptTestSupport.h"

#include "script/engine/Libraries.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace korvo::test {
namespace {

TEST(ScriptHost, PerStatementEventStopsBusyLoops) {
  const char* loops[] = {
      "begin while true do ; end.",
      "begin repeat until false; end.",
      "var i: Integer; begin for i := 1 to 2000000000 do ; end.",
      "begin while true do begin end; end.",
      "begin while true do try except end; end.",
  };
  for (const char* text : loops) {
    TIfPasScript engine;
    int calls = 0;
    engine.OnRunLine = [&](void*, TIfPasScript&, int) -> std::uint16_t { return ++calls == 10000 ? 255 : 0; };
    engine.SetText(text);
    ASSERT_EQ(engine.GetErrorCode(), 0) << text;
    engine.RunScript();
    EXPECT_EQ(engine.GetErrorCode(), 255) << text;
    EXPECT_EQ(calls, 10000) << text;
  }
}

TEST(ScriptHost, PerStatementEventSeesEveryStatement) {
  std::string text = "var i: Integer; begin for i := 1 to 3 do ; i := 0 end.";
  TIfPasScript engine;
  std::vector<int> positions;
  engine.OnRunLine = [&](void*, TIfPasScript&, int pos) -> std::uint16_t {
    positions.push_back(pos);
    return 0;
  };
  engine.SetText(text);
  engine.RunScript();
  EXPECT_EQ(engine.GetErrorCode(), 0);
  int begin = PosOf(text, "begin");
  int loop = PosOf(text, "for");
  int body = PosOf(text, "; i :=");
  int assign = PosOf(text, "i := 0");
  EXPECT_EQ(positions, (std::vector<int>{begin, loop, body, body, body, assign}));
}

// One handler answers several heads and picks its branch by the upper-case
// name, as the program's handlers do.
std::uint16_t HostFunctions(TIfPasScript&, void* id, const TIfProcRec& proc, TIfVariant* result,
                            TIfList& args) {
  int* lineType = static_cast<int*>(id);
  if (proc.name == "GETPOS") {
    SetReal(GetVarLink(VM_Get(args, 0)), 1.5);
    SetReal(GetVarLink(VM_Get(args, 1)), -2);
    SetBoolean(result, true);
  } else if (proc.name == "INC") {
    TIfVariant* n = GetVarLink(VM_Get(args, 0));
    SetInteger(n, GetInteger(n) + 1);
  } else if (proc.name == "ARROWTEXT") {
    SetInteger(result, static_cast<std::int32_t>(GetString(VM_Get(args, 4)).size()) +
                           static_cast<std::int32_t>(GetReal(VM_Get(args, 0))));
  } else if (proc.name == "SETLINETYPE") {
    if (lineType) *lineType = GetInteger(VM_Get(args, 0)) * 10 + GetInteger(VM_Get(args, 1));
  } else if (proc.name == "GETACTIVEPAGE") {
    SetInteger(result, 7);
  } else if (proc.name == "INPUTSTR") {
    SetString(GetVarLink(VM_Get(args, 1)), GetString(VM_Get(args, 0)) + "!");
    SetBoolean(result, true);
  } else if (proc.name == "ISNUMERIC") {
    // no branch: the result stays false
  } else if (proc.name == "STOPNOW") {
    return 255;
  } else if (proc.name == "RANGEFAULT") {
    return kErrOutOfRange;
  } else if (proc.name == "FAULT") {
    throw std::runtime_error("handler fault");
  }
  return 0;
}

TEST(ScriptHost, NativeFunctionsByHeadWithVarParameters) {
  int lineType = 0;
  TIfPasScript engine(&lineType);
  std::string out;
  engine.OnUses = [&](void*, TIfPasScript& e, const std::string&) -> std::uint16_t {
    RegisterStdLib(e, false);
    const char* heads[] = {
        "function GetPos(var x:double, var y:double):boolean",
        "procedure Inc(var n:integer)",
        "function ArrowText(ax:double, ay:double, tx:double, ty:double, tx:string):integer",
        "procedure SetLineType(id:integer; lt:integer)",
        "function GetActivePage:integer",
        "function InputStr(s:string, var sv:string):boolean",
        "function IsNumeric(c:char):boolean",
    };
    for (const char* h : heads) EXPECT_TRUE(e.AddFunction(HostFunctions, h)) << h;
    e.AddFunction([&](TIfPasScript&, void*, const TIfProcRec&, TIfVariant*, TIfList& a) -> std::uint16_t {
      out += GetString(VM_Get(a, 0)) + "|";
      return 0;
    }, "procedure Out(s: string)");
    return 1;
  };
  engine.SetText(
      "var x, y: Double; n: Integer; s: String; begin if GetPos(x, y) then Out(FloatToStr(x) + ',' + FloatToStr(y)); "
      "n := 41; Inc(n); INC(n); Out(IntToStr(n)); Out(IntToStr(arrowtext(2, 0, 0, 0, 'abc'))); SETLINETYPE(3, 4); "
      "Out(IntToStr(GetActivePage)); s := 'q'; if InputStr('hi', s) then Out(s); "
      "if not IsNumeric('5') then Out('no branch'); end.");
  ASSERT_EQ(engine.GetErrorCode(), 0) << engine.GetErrorPos();
  engine.RunScript();
  EXPECT_EQ(engine.GetErrorCode(), 0);
  EXPECT_EQ(out, "1.5,-2|43|5|7|hi!|no branch|");
  EXPECT_EQ(lineType, 34);
}

TEST(ScriptHost, EveryProgramHeadIsRead) {
  const char* heads[] = {
      "procedure Beep", "function Random(i:integer):integer", "procedure Randomize",
      "procedure InitEditor(Caption:String)", "procedure Writeln(s:string)", "procedure Inc(var n:integer)",
      "procedure Dec(var n:integer)", "function IsNumeric(c:char):boolean",
      "function IntToStrF(s:string, n:integer):string", "function StrToFloat(s:string):double",
      "function FloatToStrF(s:string, f:double):string", "function Abs(x:double):double",
      "function Distance(x1:double, y1:double, x2:double, y2:double):double",
      "function PosToAngl(cx:double, cy:double, x:double, Y:double):double",
      "procedure AnglCheck(var sa:double, var ea:double)", "function DegToRad(f:double):double",
      "function RadToDeg(f:double):double", "function sin(s: double): double", "function cos(s: double): double",
      "function tan(s: double): double", "function ArcSin(s: double): double", "function ArcCos(s: double): double",
      "function ArcTan(s: double): double", "function Log(s: double): double",
      "function LineLineCross(L1sx:double, L1sy:double, L1ex:double, L1ey:double, L2sx:double, L2sy:double, "
      "L2ex:double, L2ey:double, var Px:double, var Py:double):Boolean",
      "function LineArcCross(Lx1:double, Ly1:double, Lx2:double, Ly2:double, Cx:double, Cy:double, Cr:double, "
      "var P1x:double, var P1y:double, var P2x:double, var P2y:double):Integer",
      "function ArcArcCross(Cx1:double, Cy1:double, Cr1:double, Cx2:double, Cy2:double, Cr2:double, "
      "var P1x:double, var P1y:double, var P2x:double, var P2y:double):Integer",
      "procedure ActivePage(n:integer)", "function GetActivePage:integer", "procedure LineType(n:integer)",
      "procedure LineWidth(w:integer)", "procedure PenNo(n:integer)", "function Point(x:double, y:double):integer",
      "function Line(x1:double, y1:double, x2:double, y2:double):integer",
      "function Circle(x:double, y:double, r:double):integer",
      "function Arc(x:double, y:double, r:double, sa:double, ea:double):integer",
      "function DimHorizon(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
      "function DimVertical(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
      "function DimDistance(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer",
      "function Symbol(x:double, y:double, a:double, s:double, tx:string):integer",
      "function Text(x:double, y:double, a:double, s:double, tx:string):integer",
      "function ArrowText(ax:double, ay:double, tx:double, ty:double, tx:string):integer",
      "procedure Rotation(x:double, y:double, a:double)", "function GetScale:double", "function GetDimScale:double",
      "function GetDimParmA:double", "function GetDimParmB:double", "function GetDimParmC:double",
      "function GetDimParmD:double", "function GetDimParmE:double", "function GetDimParmF:double",
      "function Erase(id:integer):boolean", "procedure Message(s:string)", "function MsgBox(s:string):boolean",
      "function OkMsgBox(s:string):boolean", "function InputInt(s:string, var i:integer):boolean",
      "function InputFloat(s:string, var v:double):boolean", "function InputStr(s:string, var sv:string):boolean",
      "procedure DebInt(v:integer)", "procedure DebFloat(v:double)", "procedure DebStr(v:string)",
      "function GetPos(var x:double, var y:double):boolean", "procedure GetMousePos(var x:double, var y:double)",
      "function Hit(var ty:integer, var d1:double, var d2:double, var d3:double, var d4:double, var d5:double):integer",
      "function GetLineInfo(var x1:double, var y1:double, var x2:double, var y2:double):integer",
      "function GetArcInfo(var x:double, var y:double, var r:double, var sa:double, var ea:double):integer",
      "function ContSeek(var length:integer):integer",
      "function ContInfo(No:integer, var EType:integer, var v1:double, var v2:double, var v3:double, var v4:double, "
      "var v5:double):integer",
      "function GetSysLineType:integer", "function GetSysLineWidth:integer", "function GetSysPenNo:integer",
      "function GetLineType(id:integer):integer", "function GetLineWidth(id:integer):integer",
      "function GetPenNo(id:integer):integer", "procedure SetLineType(id:integer; lt:integer)",
      "procedure SetLineWidth(id:integer; w:integer)", "procedure SetPenNo(id:integer; pen:integer)",
      "function FindTrapFirst:integer", "function FindTrapNext:integer",
      "function GetEntitie(id:integer, var EType:integer, var LineType:integer, var LineColor:integer, "
      "var LineWidth:integer, var v1:double, var v2:double, var v3:double, var v4:double, var v5:double):boolean",
      "function SetEntitie(id:integer, LineType:integer, LineColor:integer, LineWidth:integer, v1:double, "
      "v2:double, v3:double, v4:double, v5:double):boolean",
      "function SetAttrib(id:integer, LineType:integer, LineColor:integer, LineWidth:integer):boolean",
      "procedure InitDlg", "function ShowDlg(width:integer, height:integer, caption:string):boolean",
      "procedure AddLabel(left:integer, top:integer, width:integer, height:integer, text:string)",
      "procedure AddEdit(no:integer, left:integer, top:integer, width:integer, height:integer, ini:string)",
      "function GetDlgText(no:integer):string",
      "procedure AddCheckBox(no:integer, left:integer, top:integer, checked:boolean, text:string)",
      "function CheckBoxChecked(no:integer):boolean", "procedure AddImage(left:integer, top:integer, fname:string)",
  };
  ASSERT_EQ(std::size(heads), 90u);
  TIfPasScript engine;
  std::vector<std::string> called;
  engine.OnUses = [&](void*, TIfPasScript& e, const std::string&) -> std::uint16_t {
    RegisterStdLib(e, false);
    for (const char* h : heads) {
      EXPECT_TRUE(e.AddFunction([&](TIfPasScript&, void*, const TIfProcRec& p, TIfVariant*, TIfList& a) {
        called.push_back(p.name + ":" + std::to_string(a.items.size()));
        return std::uint16_t{0};
      }, h)) << h;
    }
    return 1;
  };
  engine.SetText(
      "var a, b, c, d: Double; t, i: Integer; ok: Boolean; begin ok := LineLineCross(0, 0, 1, 1, 0, 1, 1, 0, a, b); "
      "t := line(0, 0, 1, 1); LINE(0, 0, 1, 1); i := ContInfo(1, t, a, b, c, d, a); "
      "if GetEntitie(1, t, t, t, t, a, b, c, d, a) then ; Beep; Inc(t); "
      "Out0; end.");
  // The script names a function that does not exist.
  EXPECT_EQ(engine.GetErrorCode(), kErrUnknownIdentifier);
  EXPECT_EQ(engine.GetErrorString(), "Out0");
  engine.SetText(
      "var a, b, c, d: Double; t, i: Integer; ok: Boolean; begin ok := LineLineCross(0, 0, 1, 1, 0, 1, 1, 0, a, b); "
      "t := line(0, 0, 1, 1); LINE(0, 0, 1, 1); i := ContInfo(1, t, a, b, c, d, a); "
      "if GetEntitie(1, t, t, t, t, a, b, c, d, a) then ; Beep; Inc(t); end.");
  ASSERT_EQ(engine.GetErrorCode(), 0) << engine.GetErrorPos();
  engine.RunScript();
  EXPECT_EQ(engine.GetErrorCode(), 0);
  EXPECT_EQ(called, (std::vector<std::string>{"LINELINECROSS:10", "LINE:4", "LINE:4", "CONTINFO:7", "GETENTITIE:10",
                                              "BEEP:0", "INC:1"}));
}

TEST(ScriptHost, FirstRegistrationOfANameWins) {
  int hostCalls = 0;
  auto host = [&](TIfPasScript&, void*, const TIfProcRec&, TIfVariant* r, TIfList&) -> std::uint16_t {
    ++hostCalls;
    SetReal(r, -1);
    return 0;
  };
  ScriptRun run = RunScriptText(
      "begin Out(FloatToStr(Abs(-2.5)) + ' ' + FloatToStr(StrToFloat('abc')) + ' ' + FloatToStr(StrToFloat('1.25')) + "
      "' ' + FloatToStr(Twice)); end.",
      [&](TIfPasScript& e) {
        EXPECT_TRUE(e.AddFunction(host, "function Abs(x:double):double"));
        EXPECT_TRUE(e.AddFunction(host, "function StrToFloat(s:string):double"));
        EXPECT_TRUE(e.AddFunction(
            [](TIfPasScript&, void*, const TIfProcRec&, TIfVariant* r, TIfList&) -> std::uint16_t {
              SetReal(r, 2);
              return 0;
            },
            "function Twice:double"));
        EXPECT_TRUE(e.AddFunction(host, "function TWICE:double"));
      });
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "2.5 0 1.25 2");
  EXPECT_EQ(hostCalls, 0);
}

TEST(ScriptHost, HandlerCodesEndTheRun) {
  auto reg = [&](TIfPasScript& e) {
    e.AddFunction(HostFunctions, "procedure StopNow");
    e.AddFunction(HostFunctions, "procedure Fault");
    e.AddFunction(HostFunctions, "procedure RangeFault");
  };
  // A code from a handler ends the run at once; try..except does not catch it.
  ScriptRun stop = RunScriptText("begin try StopNow; Out('after') except Out('caught') end; Out('end') end.", reg);
  EXPECT_EQ(stop.code, 255);
  EXPECT_EQ(stop.out, "");
  // Even a code that the engine's own functions raise catchably.
  ScriptRun range = RunScriptText("begin try RangeFault except Out('caught') end; Out('end') end.", reg);
  EXPECT_EQ(range.code, kErrOutOfRange);
  EXPECT_EQ(range.out, "");
  // A fault of the engine's own library can be caught.
  ScriptRun lib = RunScriptText("begin try StrToInt('x') except Out('caught') end end.", reg);
  EXPECT_EQ(lib.code, 0);
  EXPECT_EQ(lib.out, "caught");
  // A fault inside a handler is a run-time error with its message, not a success.
  std::string text = "begin Out('before'); Fault; Out('after') end.";
  ScriptRun fault = RunScriptText(text, reg);
  EXPECT_EQ(fault.code, kErrRunTime);
  EXPECT_EQ(fault.param, "handler fault");
  EXPECT_EQ(fault.pos, PosOf(text, "Fault"));
  EXPECT_EQ(fault.out, "before");
}

TEST(ScriptHost, EveryCompileRegistersAgain) {
  TIfPasScript engine;
  int asked = 0;
  std::vector<std::string> units;
  std::string out;
  engine.OnUses = [&](void*, TIfPasScript& e, const std::string& unit) -> std::uint16_t {
    ++asked;
    units.push_back(unit);
    RegisterStdLib(e, false);
    e.AddFunction([&](TIfPasScript&, void*, const TIfProcRec&, TIfVariant*, TIfList& a) -> std::uint16_t {
      out += GetString(VM_Get(a, 0));
      return 0;
    }, "procedure Out(s: string)");
    return 1;
  };
  const char* text = "uses Extra; var n: Integer; begin n := n + 1; Out(IntToStr(n)); end.";
  for (int i = 0; i < 2; ++i) {
    engine.SetText(text);
    ASSERT_EQ(engine.GetErrorCode(), 0);
    engine.RunScript();
    EXPECT_EQ(engine.GetErrorCode(), 0);
    engine.Cleanup();
  }
  // Nothing survives a Cleanup: running without a new SetText does nothing.
  engine.RunScript();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(units, (std::vector<std::string>{"SYSTEM", "SYSTEM"}));
  EXPECT_EQ(out, "11");
}

TEST(ScriptHost, FailedCompileDoesNotRun) {
  TIfPasScript engine;
  int lines = 0;
  engine.OnRunLine = [&](void*, TIfPasScript&, int) -> std::uint16_t {
    ++lines;
    return 0;
  };
  engine.SetText("begin x := 1; end.");
  EXPECT_EQ(engine.GetErrorCode(), kErrUnknownIdentifier);
  engine.RunScript();
  EXPECT_EQ(engine.GetErrorCode(), kErrUnknownIdentifier);
  EXPECT_EQ(lines, 0);
}

}  // namespace
}  // namespace korvo::test
