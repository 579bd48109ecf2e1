#include "script/engine/IfPasScript.h"
#include "script/engine/LibSupport.h"
#include "script/engine/Libraries.h"
#include "platform/SjisLead.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvo {

namespace {


// Changes the case of ASCII letters only; the second byte of a double-byte
// character may look like a letter and stays as it is.
std::string MapCase(std::string s, bool upper) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSjisLeadByte(c)) {
      ++i;
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') s[i] = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') s[i] = static_cast<char>(c + 32);
  }
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

bool ParseInt(const std::string& text, std::int32_t& out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  std::uint64_t v = 0;
  auto r = std::from_chars(text.data() + i, text.data() + text.size(), v, base);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  if (base == 16) {
    if (v > 0xFFFFFFFFull) return false;
    std::uint32_t u = static_cast<std::uint32_t>(v);
    out = static_cast<std::int32_t>(neg ? 0u - u : u);
    return true;
  }
  if (v > (neg ? 2147483648ull : 2147483647ull)) return false;
  out = static_cast<std::int32_t>(neg ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v));
  return true;
}

}  // namespace

std::string FloatToText(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string sci(buf, r.ptr);
  std::size_t epos = sci.find('e');
  int exp = std::atoi(sci.c_str() + epos + 1);
  std::string mant = sci.substr(0, epos);
  bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string digits = mant.substr(0, 1) + (mant.size() > 2 ? mant.substr(2) : "");
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  if (exp < -5 || exp >= 15) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exp);
  } else if (exp >= 0) {
    std::size_t intLen = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= intLen) out = digits + std::string(intLen - digits.size(), '0');
    else out = digits.substr(0, intLen) + "." + digits.substr(intLen);
  } else {
    out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
  }
  return neg ? "-" + out : out;
}

double TextToFloat(const std::string& text) {
  std::string s = Trim(text);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return 0;
  if (s[0] == '-' && (s.size() < 2 || s[1] == '+' || s[1] == '-')) return 0;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return 0;
  return v;
}

void RegisterStdLib(TIfPasScript& engine, bool basicOnly) {
  using lib::Arg;
  using lib::Fail;
  lib::Add(engine, "function StrGet(var S: String; I: Integer): Char", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    std::string s = GetString(Arg(a, 0));
    std::int32_t i = GetInteger(Arg(a, 1));
    if (i < 1 || static_cast<std::size_t>(i) > s.size()) return kErrOutOfRange;
    SetInteger(r, static_cast<unsigned char>(s[static_cast<std::size_t>(i - 1)]));
    return 0;
  });
  lib::Add(engine, "procedure StrSet(C: Char; I: Integer; var S: String)", [](TIfPasScript&, TIfVariant*, TIfList& a) -> std::uint16_t {
    TIfVariant* sv = GetVarLink(Arg(a, 2));
    std::string s = GetString(sv);
    std::int32_t i = GetInteger(Arg(a, 1));
    if (i < 1 || static_cast<std::size_t>(i) > s.size()) return kErrOutOfRange;
    s[static_cast<std::size_t>(i - 1)] = static_cast<char>(GetInteger(Arg(a, 0)));
    SetString(sv, s);
    return 0;
  });
  lib::Add(engine, "function Chr(B: Integer): Char", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetInteger(r, GetInteger(Arg(a, 0)) & 0xFF);
    return 0;
  });
  lib::Add(engine, "function StrToInt(S: String): Integer", [](TIfPasScript& e, TIfVariant* r, TIfList& a) -> std::uint16_t {
    std::string s = GetString(Arg(a, 0));
    std::int32_t v = 0;
    if (!ParseInt(s, v)) return Fail(e, "'" + s + "' is not a valid integer value");
    SetInteger(r, v);
    return 0;
  });
  lib::Add(engine, "function IntToStr(I: Integer): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetString(r, std::to_string(GetInteger(Arg(a, 0))));
    return 0;
  });
  lib::Add(engine, "function Uppercase(S: String): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetString(r, MapCase(GetString(Arg(a, 0)), true));
    return 0;
  });
  lib::Add(engine, "function Copy(S: String; Index, Count: Integer): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    std::string s = GetString(Arg(a, 0));
    std::int64_t idx = std::max<std::int64_t>(GetInteger(Arg(a, 1)), 1);
    std::int64_t cnt = GetInteger(Arg(a, 2));
    if (cnt <= 0 || idx > static_cast<std::int64_t>(s.size())) {
      SetString(r, "");
    } else {
      SetString(r, s.substr(static_cast<std::size_t>(idx - 1), static_cast<std::size_t>(cnt)));
    }
    return 0;
  });
  lib::Add(engine, "procedure Delete(var S: String; Index, Count: Integer)", [](TIfPasScript&, TIfVariant*, TIfList& a) -> std::uint16_t {
    TIfVariant* sv = GetVarLink(Arg(a, 0));
    std::string s = GetString(sv);
    std::int64_t idx = GetInteger(Arg(a, 1));
    std::int64_t cnt = GetInteger(Arg(a, 2));
    if (idx >= 1 && idx <= static_cast<std::int64_t>(s.size()) && cnt > 0) {
      s.erase(static_cast<std::size_t>(idx - 1), static_cast<std::size_t>(cnt));
      SetString(sv, s);
    }
    return 0;
  });
  lib::Add(engine, "procedure Insert(Source: String; var S: String; Index: Integer)", [](TIfPasScript&, TIfVariant*, TIfList& a) -> std::uint16_t {
    TIfVariant* sv = GetVarLink(Arg(a, 1));
    std::string s = GetString(sv);
    std::int64_t idx = std::clamp<std::int64_t>(GetInteger(Arg(a, 2)), 1, static_cast<std::int64_t>(s.size()) + 1);
    s.insert(static_cast<std::size_t>(idx - 1), GetString(Arg(a, 0)));
    SetString(sv, s);
    return 0;
  });
  lib::Add(engine, "function Pos(Substr, S: String): Integer", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    std::string sub = GetString(Arg(a, 0));
    std::string s = GetString(Arg(a, 1));
    std::size_t p = sub.empty() ? std::string::npos : s.find(sub);
    SetInteger(r, p == std::string::npos ? 0 : static_cast<std::int32_t>(p + 1));
    return 0;
  });
  engine.AddBuiltin("Length", Builtin::Length);
  lib::Add(engine, "function LowerCase(S: String): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetString(r, MapCase(GetString(Arg(a, 0)), false));
    return 0;
  });
  lib::Add(engine, "function Trim(S: String): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetString(r, Trim(GetString(Arg(a, 0))));
    return 0;
  });
  lib::Add(engine, "function Int(E: Double): Double", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetReal(r, std::trunc(GetReal(Arg(a, 0))));
    return 0;
  });
  lib::Add(engine, "function FloatToStr(E: Double): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetString(r, FloatToText(GetReal(Arg(a, 0))));
    return 0;
  });
  lib::Add(engine, "function StrToFloat(S: String): Double", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetReal(r, TextToFloat(GetString(Arg(a, 0))));
    return 0;
  });
  auto replicate = [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    std::int32_t n = GetInteger(Arg(a, 1));
    if (n > pascal::kMaxStringBytes) return kErrOutOfMemory;
    SetString(r, std::string(static_cast<std::size_t>(std::max(n, 0)), static_cast<char>(GetInteger(Arg(a, 0)))));
    return 0;
  };
  lib::Add(engine, "function Replicate(C: Char; Count: Integer): String", replicate);
  lib::Add(engine, "function Version: String", [](TIfPasScript&, TIfVariant* r, TIfList&) -> std::uint16_t {
    SetString(r, "2.82");
    return 0;
  });
  lib::Add(engine, "function Left(S: String; Count: Integer): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    std::int32_t n = GetInteger(Arg(a, 1));
    SetString(r, GetString(Arg(a, 0)).substr(0, static_cast<std::size_t>(std::max(n, 0))));
    return 0;
  });
  lib::Add(engine, "function StringOfChar(C: Char; Count: Integer): String", replicate);
  engine.AddBuiltin("SetLength", Builtin::SetLength);
  engine.AddBuiltin("Abs", Builtin::Abs);
  engine.AddBuiltin("GetType", Builtin::GetType);
  engine.AddBuiltin("GetArrayLength", Builtin::GetArrayLength);
  engine.AddBuiltin("SetArrayLength", Builtin::SetArrayLength);
  engine.AddBuiltin("Assigned", Builtin::Assigned);
  engine.AddBuiltin("Low", Builtin::Low);
  engine.AddBuiltin("High", Builtin::High);
  engine.AddBuiltin("Ord", Builtin::Ord);
  engine.AddBuiltin("Pred", Builtin::Pred);
  engine.AddBuiltin("Succ", Builtin::Succ);
  if (basicOnly) return;
  lib::Add(engine, "function Sqrt(X: Double): Double", [](TIfPasScript& e, TIfVariant* r, TIfList& a) -> std::uint16_t {
    double x = GetReal(Arg(a, 0));
    if (x < 0 || std::isnan(x)) return Fail(e, "Invalid floating point operation");
    SetReal(r, std::sqrt(x));
    return 0;
  });
  auto toInt = [](TIfPasScript& e, TIfVariant* r, double v) -> std::uint16_t {
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return Fail(e, "Invalid floating point operation");
    SetInteger(r, static_cast<std::int32_t>(v));
    return 0;
  };
  // Round as Delphi does it: halves go to the even neighbour.
  lib::Add(engine, "function Round(X: Double): Integer", [toInt](TIfPasScript& e, TIfVariant* r, TIfList& a) {
    return toInt(e, r, std::nearbyint(GetReal(Arg(a, 0))));
  });
  lib::Add(engine, "function Trunc(X: Double): Integer", [toInt](TIfPasScript& e, TIfVariant* r, TIfList& a) {
    return toInt(e, r, std::trunc(GetReal(Arg(a, 0))));
  });
  lib::Add(engine, "function Pi: Double", [](TIfPasScript&, TIfVariant* r, TIfList&) -> std::uint16_t {
    SetReal(r, 3.14159265358979323846);
    return 0;
  });
}

}  // namespace korvo
