// The engine's libraries: standard functions, date and time, the string list,
// and the forms and standard controls on real widgets.

#include "ScriptTestSupport.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace korvo::test {
namespace {

struct ExprCase {
  const char* expr;  // a String expression
  const char* value;
};

// Each expression is reported through Out in a script of its own.
void CheckExpressions(const ExprCase* begin, const ExprCase* end, const char* decls = "") {
  for (const ExprCase* c = begin; c != end; ++c) {
    std::string text = std::string(decls) + " begin Out(" + c->expr + "); end.";
    ScriptRun r = RunScriptText(text);
    EXPECT_EQ(r.code, 0) << c->expr << " at " << r.pos;
    EXPECT_EQ(r.out, c->value) << c->expr;
  }
}

const ExprCase kStandard[] = {
    {"Copy('abcdef', 2, 3)", "bcd"},
    {"Copy('abc', 0, 2)", "ab"},
    {"Copy('abc', 5, 1)", ""},
    {"Copy('abc', 2, 100)", "bc"},
    {"IntToStr(Pos('cd', 'abcdcd')) + IntToStr(Pos('', 'a')) + IntToStr(Pos('z', 'a'))", "300"},
    {"Uppercase('ab'#$83#$61'c') + LowerCase('ABC')", "AB\x83\x61" "Cabc"},
    {"'[' + Trim('  x y ' + #9) + ']'", "[x y]"},
    {"IntToStr(StrToInt(' -12')) + IntToStr(StrToInt('$1F')) + IntToStr(StrToInt('2147483647'))", "-12312147483647"},
    {"FloatToStr(0.1) + ' ' + FloatToStr(1e20) + ' ' + FloatToStr(123.456) + ' ' + FloatToStr(-0.000001)",
     "0.1 1E20 123.456 -1E-6"},
    {"FloatToStr(1 / 3) + ' ' + FloatToStr(100) + ' ' + FloatToStr(0)", "0.333333333333333 100 0"},
    {"FloatToStr(StrToFloat('1.5') + StrToFloat(' 2.25 ') + StrToFloat('1e3'))", "1003.75"},
    {"FloatToStr(StrToFloat('abc') + StrToFloat('') + StrToFloat('1,5') + StrToFloat('1.5x'))", "0"},
    {"FloatToStr(Int(-2.7)) + ' ' + IntToStr(Trunc(-1.7)) + ' ' + FloatToStr(Sqrt(16))", "-2 -1 4"},
    {"IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5)) + IntToStr(Round(2.6))", "24-23"},
    {"FloatToStr(Pi)", "3.14159265358979"},
    {"Chr(65) + Replicate('x', 3) + StringOfChar('-', 2) + Left('abcd', 2) + Version", "Axxx--ab2.82"},
    {"IntToStr(Abs(-3)) + ' ' + FloatToStr(Abs(-2.5))", "3 2.5"},
};

const ExprCase kDates[] = {
    {"DateToStr(EncodeDate(2024, 2, 29))", "2024/02/29"},
    {"FloatToStr(EncodeDate(1899, 12, 30)) + ' ' + FloatToStr(EncodeDate(2000, 1, 1))", "0 36526"},
    {"TimeToStr(EncodeTime(13, 5, 9, 0))", "13:05:09"},
    {"FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 7))",
     "2001-02-03 04:05:06.007"},
    {"FormatDateTime('\"Day\" d/m/yy h:mm am/pm', EncodeDate(2001, 2, 3) + EncodeTime(16, 5, 0, 0))",
     "Day 3/2/01 4:05 PM"},
    {"DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1)) + ' ' + DateToStr(IncMonth(EncodeDate(2024, 3, 15), -15))",
     "2024/02/29 2022/12/15"},
};

TEST(ScriptLibraries, Standard) {
  CheckExpressions(std::begin(kStandard), std::end(kStandard));
  ScriptRun r = RunScriptText(
      "var s, t, u: String; begin s := 'abcdef'; Delete(s, 2, 2); t := s; Insert('XY', t, 2); u := 'abc'; "
      "StrSet('z', 1, u); Delete(u, 9, 1); Insert('!', u, 99); Out(s + ' ' + t + ' ' + StrGet(t, 2) + u); end.");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "adef aXYdef Xzbc!");
}

TEST(ScriptLibraries, DateAndTime) {
  CheckExpressions(std::begin(kDates), std::end(kDates));
  ScriptRun r = RunScriptText(
      "var y, m, d, h, mi, s, ms: Word; begin DecodeDate(EncodeDate(1999, 12, 31) + 1, y, m, d); "
      "DecodeTime(EncodeTime(23, 59, 59, 999), h, mi, s, ms); "
      "Out(IntToStr(y) + '-' + IntToStr(m) + '-' + IntToStr(d) + ' ' + IntToStr(h) + ':' + IntToStr(mi) + ':' + "
      "IntToStr(s) + '.' + IntToStr(ms)); if (Date <= Now) and (Now - Date < 1) and (Time < 1) and "
      "(Date > EncodeDate(2020, 1, 1)) then Out('now'); end.");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "2000-1-1 23:59:59.999|now");
}

TEST(ScriptLibraries, StringList) {
  ScriptRun r = RunScriptText(
      "var l: TStringList; i: Integer; begin l := TStringList.Create; l.Add('pear'); l.Add('Apple'); "
      "i := l.Add('fig'); l.Insert(0, 'kiwi'); l.Delete(1); "
      "Out(IntToStr(i) + IntToStr(l.Count) + l.Strings[0] + l[1]); "
      "Out(IntToStr(l.IndexOf('APPLE')) + IntToStr(l.IndexOf('none'))); "
      "l.Sort; Out(l.Text); l[0] := 'banana'; Out(l[0]); "
      "l.Clear; l.Sorted := true; l.Add('b'); l.Add('a'); l.Add('c'); Out(l[0] + l[1] + l[2]); "
      "l.Sorted := false; l.Text := 'x' + #13#10 + 'y' + #10 + 'z'; Out(IntToStr(l.Count) + l[2]); "
      "with l do begin Clear; Add('w'); Out(IntToStr(Count)) end; l.Free; end.");
  EXPECT_EQ(r.code, 0) << r.pos;
  EXPECT_EQ(r.out, "23kiwiApple|1-1|Apple\r\nfig\r\nkiwi\r\n|banana|abc|3z|1");
}

TEST(ScriptLibraries, FormsAndControlsOnWidgets) {
  dialog_seam::Clear();
  QString seenTitle;
  QString seenMemo;
  bool seenChecked = false;
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    seenTitle = d.windowTitle();
    if (auto* m = d.findChild<QPlainTextEdit*>()) seenMemo = m->toPlainText();
    if (auto* c = d.findChild<QCheckBox*>()) seenChecked = c->isChecked();
    if (auto* e = d.findChild<QLineEdit*>()) e->setText("changed");
    for (auto* b : d.findChildren<QPushButton*>()) {
      if (b->text() == "OK") b->click();
    }
    return static_cast<int>(mrNone);
  }));
  std::string script =
      "var f: TForm; b: TButton; e: TEdit; m: TMemo; c: TCheckBox; l: TLabel; r: Integer; "
      "begin f := TForm.Create(nil); f.Caption := 'Title'; f.Width := 300; f.Height := 200; "
      "b := TButton.Create(f); b.Caption := 'OK'; b.ModalResult := 1; b.Left := 10; b.Top := 20; "
      "e := TEdit.Create(f); e.Text := 'typed'; l := TLabel.Create(f); l.Caption := 'label'; "
      "m := TMemo.Create(f); m.Lines.Add('one'); m.Lines.Add('two'); "
      "c := TCheckBox.Create(f); c.Checked := true; c.Caption := 'check'; "
      "Out(f.Caption + ' ' + IntToStr(f.Width) + ' ' + b.Caption + ' ' + IntToStr(b.Left) + IntToStr(b.Top) + ' ' + "
      "e.Text + ' ' + l.Caption); Out(IntToStr(m.Lines.Count) + m.Lines[1] + ' ' + m.Text); "
      "if c.Checked and b.Visible and not f.Visible then Out('flags'); "
      "r := f.ShowModal; Out(IntToStr(r) + ' ' + e.Text); ProcessMessages; f.Free; Out(e.Text); end.";
  ScriptRun r = RunScriptText(script);
  EXPECT_EQ(seenTitle, "Title");
  EXPECT_EQ(seenMemo, "one\ntwo");
  EXPECT_TRUE(seenChecked);
  EXPECT_EQ(r.out, "Title 300 OK 1020 typed label|2two one\r\ntwo|flags|1 changed");
  // The edit went with its form.
  EXPECT_EQ(r.code, kErrClassFreed);
  EXPECT_EQ(r.pos, PosOf(script, "Text); end."));
}

TEST(ScriptLibraries, FormsLeftOpenCloseWithTheRun) {
  ScriptRun r = RunScriptText(
      "var f: TForm; begin f := TForm.Create(nil); f.Caption := 'left open'; f.Show; f.Close; f.Show; end.");
  EXPECT_EQ(r.code, 0);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->windowTitle(), "left open");
}

}  // namespace
}  // namespace korvo::test
