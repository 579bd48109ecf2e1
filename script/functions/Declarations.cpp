#include "script/functions/ScriptFunctions.h"

#include "script/ScriptForms.h"
#include "script/engine/Libraries.h"

namespace korvo {

using G = ScriptGroup;

const ScriptDeclaration ScriptDeclarations[kScriptDeclarationCount] = {
    {G::String, "procedure Beep"},
    {G::String, "function Random(i:integer):integer"},
    {G::String, "procedure Randomize"},
    {G::String, "procedure InitEditor(Caption:String)"},
    {G::String, "procedure Writeln(s:string)"},
    {G::String, "procedure Inc(var n:integer)"},
    {G::String, "procedure Dec(var n:integer)"},
    {G::String, "function IsNumeric(c:char):boolean"},
    {G::String, "function IntToStrF(s:string, n:integer):string"},
    {G::String, "function StrToFloat(s:string):double"},
    {G::String, "function FloatToStrF(s:string, f:double):string"},
    {G::Math, "function Abs(x:double):double"},
    {G::Math, "function Distance(x1:double, y1:double, x2:double, y2:double):double"},
    {G::Math, "function PosToAngl(cx:double, cy:double, x:double, Y:double):double"},
    {G::Math, "procedure AnglCheck(var sa:double, var ea:double)"},
    {G::Math, "function DegToRad(f:double):double"},
    {G::Math, "function RadToDeg(f:double):double"},
    {G::Math, "function sin(s: double): double"},
    {G::Math, "function cos(s: double): double"},
    {G::Math, "function tan(s: double): double"},
    {G::Math, "function ArcSin(s: double): double"},
    {G::Math, "function ArcCos(s: double): double"},
    {G::Math, "function ArcTan(s: double): double"},
    {G::Math, "function Log(s: double): double"},
    {G::Math,
     "function LineLineCross(L1sx:double, L1sy:double, L1ex:double, L1ey:double, L2sx:double, L2sy:double, "
     "L2ex:double, L2ey:double, var Px:double, var Py:double):Boolean"},
    {G::Math,
     "function LineArcCross(Lx1:double, Ly1:double, Lx2:double, Ly2:double, Cx:double, Cy:double, Cr:double, "
     "var P1x:double, var P1y:double, var P2x:double, var P2y:double):Integer"},
    {G::Math,
     "function ArcArcCross(Cx1:double, Cy1:double, Cr1:double, Cx2:double, Cy2:double, Cr2:double, var "
     "P1x:double, var P1y:double, var P2x:double, var P2y:double):Integer"},
    {G::Draw, "procedure ActivePage(n:integer)"},
    {G::Draw, "function GetActivePage:integer"},
    {G::Draw, "procedure LineType(n:integer)"},
    {G::Draw, "procedure LineWidth(w:integer)"},
    {G::Draw, "procedure PenNo(n:integer)"},
    {G::Draw, "function Point(x:double, y:double):integer"},
    {G::Draw, "function Line(x1:double, y1:double, x2:double, y2:double):integer"},
    {G::Draw, "function Circle(x:double, y:double, r:double):integer"},
    {G::Draw, "function Arc(x:double, y:double, r:double, sa:double, ea:double):integer"},
    {G::Draw,
     "function DimHorizon(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer"},
    {G::Draw,
     "function DimVertical(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer"},
    {G::Draw,
     "function DimDistance(x1:double, y1:double, x2:double, y2:double, tx:double, ty:double, text:string):integer"},
    {G::Draw, "function Symbol(x:double, y:double, a:double, s:double, tx:string):integer"},
    {G::Draw, "function Text(x:double, y:double, a:double, s:double, tx:string):integer"},
    {G::Draw, "function ArrowText(ax:double, ay:double, tx:double, ty:double, tx:string):integer"},
    {G::Draw, "procedure Rotation(x:double, y:double, a:double)"},
    {G::Draw, "function GetScale:double"},
    {G::Draw, "function GetDimScale:double"},
    {G::Draw, "function GetDimParmA:double"},
    {G::Draw, "function GetDimParmB:double"},
    {G::Draw, "function GetDimParmC:double"},
    {G::Draw, "function GetDimParmD:double"},
    {G::Draw, "function GetDimParmE:double"},
    {G::Draw, "function GetDimParmF:double"},
    {G::Draw, "function Erase(id:integer):boolean"},
    {G::Query, "procedure Message(s:string)"},
    {G::Query, "function MsgBox(s:string):boolean"},
    {G::Query, "function OkMsgBox(s:string):boolean"},
    {G::Query, "function InputInt(s:string, var i:integer):boolean"},
    {G::Query, "function InputFloat(s:string, var v:double):boolean"},
    {G::Query, "function InputStr(s:string, var sv:string):boolean"},
    {G::Query, "procedure DebInt(v:integer)"},
    {G::Query, "procedure DebFloat(v:double)"},
    {G::Query, "procedure DebStr(v:string)"},
    {G::Query, "function GetPos(var x:double, var y:double):boolean"},
    {G::Query, "procedure GetMousePos(var x:double, var y:double)"},
    {G::Query,
     "function Hit(var ty:integer, var d1:double, var d2:double, var d3:double, var d4:double, var "
     "d5:double):integer"},
    {G::Query, "function GetLineInfo(var x1:double, var y1:double, var x2:double, var y2:double):integer"},
    {G::Query, "function GetArcInfo(var x:double, var y:double, var r:double, var sa:double, var ea:double):integer"},
    {G::Query, "function ContSeek(var length:integer):integer"},
    {G::Query,
     "function ContInfo(No:integer, var EType:integer, var v1:double, var v2:double, var v3:double, var "
     "v4:double, var v5:double):integer"},
    {G::Query, "function GetSysLineType:integer"},
    {G::Query, "function GetSysLineWidth:integer"},
    {G::Query, "function GetSysPenNo:integer"},
    {G::Query, "function GetLineType(id:integer):integer"},
    {G::Query, "function GetLineWidth(id:integer):integer"},
    {G::Query, "function GetPenNo(id:integer):integer"},
    {G::Query, "procedure SetLineType(id:integer; lt:integer)"},
    {G::Query, "procedure SetLineWidth(id:integer; w:integer)"},
    {G::Query, "procedure SetPenNo(id:integer; pen:integer)"},
    {G::Query, "function FindTrapFirst:integer"},
    {G::Query, "function FindTrapNext:integer"},
    {G::Query,
     "function GetEntitie(id:integer, var EType:integer, var LineType:integer, var LineColor:integer, var "
     "LineWidth:integer, var v1:double, var v2:double, var v3:double, var v4:double, var v5:double):boolean"},
    {G::Query,
     "function SetEntitie(id:integer, LineType:integer, LineColor:integer, LineWidth:integer, v1:double, "
     "v2:double, v3:double, v4:double, v5:double):boolean"},
    {G::Query, "function SetAttrib(id:integer, LineType:integer, LineColor:integer, LineWidth:integer):boolean"},
    {G::Dialog, "procedure InitDlg"},
    {G::Dialog, "function ShowDlg(width:integer, height:integer, caption:string):boolean"},
    {G::Dialog, "procedure AddLabel(left:integer, top:integer, width:integer, height:integer, text:string)"},
    {G::Dialog,
     "procedure AddEdit(no:integer, left:integer, top:integer, width:integer, height:integer, ini:string)"},
    {G::Dialog, "function GetDlgText(no:integer):string"},
    {G::Dialog, "procedure AddCheckBox(no:integer, left:integer, top:integer, checked:boolean, text:string)"},
    {G::Dialog, "function CheckBoxChecked(no:integer):boolean"},
    {G::Dialog, "procedure AddImage(left:integer, top:integer, fname:string)"},
};

std::uint16_t ScriptRegisterSystem(TIfPasScript& engine, const std::string& unitName) {
  if (unitName != "SYSTEM") return 1;
  RegisterStdLib(engine, false);
  RegisterStringList(engine);
  RegisterFormsLibrary(engine, QtScriptForms());
  RegisterStdControlsLibrary(engine, QtScriptForms());
  RegisterDateTimeLib(engine);
  for (const ScriptDeclaration& d : ScriptDeclarations) {
    TRegisteredProc handler;
    switch (d.group) {
      case G::String: handler = ScriptStringProc; break;
      case G::Math: handler = ScriptMathProc; break;
      case G::Draw: handler = ScriptDrawProc; break;
      case G::Query: handler = ScriptQueryProc; break;
      case G::Dialog: handler = ScriptDialogProc; break;
    }
    engine.AddFunction(handler, d.head);
  }
  return 1;
}

}  // namespace korvo
