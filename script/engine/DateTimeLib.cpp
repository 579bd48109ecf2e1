#include "script/engine/IfPasScript.h"
#include "script/engine/LibSupport.h"
#include "script/engine/Libraries.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace korvo {

namespace {

// Day 0 of TDateTime is 1899-12-30, 25569 days before 1970-01-01.
constexpr std::int64_t kUnixDay = 25569;

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int32_t y, m, d;
};

Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int32_t>(y + (m <= 2)), static_cast<std::int32_t>(m), static_cast<std::int32_t>(d)};
}

bool IsLeap(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int32_t DaysInMonth(std::int32_t y, std::int32_t m) {
  static const std::int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

bool ValidDate(std::int32_t y, std::int32_t m, std::int32_t d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

double EncodeDay(std::int32_t y, std::int32_t m, std::int32_t d) {
  return static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kUnixDay);
}

struct Parts {
  std::int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
};

// Whole days by truncation, the time from the fraction's magnitude, as TDateTime does.
bool Decode(double dt, Parts& p) {
  if (!std::isfinite(dt) || std::fabs(dt) > 3000000.0) return false;
  double day = std::trunc(dt);
  Civil c = CivilFromDays(static_cast<std::int64_t>(day) - kUnixDay);
  p.y = c.y;
  p.mo = c.m;
  p.d = c.d;
  std::int64_t ms = std::llround(std::fabs(dt - day) * 86400000.0);
  if (ms >= 86400000) ms = 86399999;
  p.h = static_cast<std::int32_t>(ms / 3600000);
  p.mi = static_cast<std::int32_t>(ms / 60000 % 60);
  p.s = static_cast<std::int32_t>(ms / 1000 % 60);
  p.ms = static_cast<std::int32_t>(ms % 1000);
  return true;
}

double NowValue() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return EncodeDay(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
         (tm.tm_hour * 3600000.0 + tm.tm_min * 60000.0 + tm.tm_sec * 1000.0 + static_cast<double>(ms)) / 86400000.0;
}

std::string Num(std::int32_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

bool StartsWithNoCase(const std::string& s, std::size_t i, const char* word) {
  for (std::size_t k = 0; word[k]; ++k) {
    if (i + k >= s.size() || std::tolower(static_cast<unsigned char>(s[i + k])) != word[k]) return false;
  }
  return true;
}

std::string Format(const std::string& fmtIn, double dt);

const char* kShortDate = "yyyy/mm/dd";
const char* kLongTime = "h:nn:ss";

std::string Format(const std::string& fmtIn, double dt) {
  Parts p;
  if (!Decode(dt, p)) return {};
  std::string fmt = fmtIn.empty() ? "c" : fmtIn;
  bool twelve = false;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (StartsWithNoCase(fmt, i, "am/pm") || StartsWithNoCase(fmt, i, "a/p")) twelve = true;
  }
  std::string out;
  bool afterHour = false;
  for (std::size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t run = 1;
    while (i + run < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[i + run])) == lc) ++run;
    if (c == '"' || c == '\'') {
      std::size_t j = fmt.find(c, i + 1);
      if (j == std::string::npos) j = fmt.size();
      out += fmt.substr(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    if (lc == 'a' && StartsWithNoCase(fmt, i, "am/pm")) {
      out += p.h < 12 ? "AM" : "PM";
      i += 5;
      continue;
    }
    if (lc == 'a' && StartsWithNoCase(fmt, i, "a/p")) {
      out += p.h < 12 ? "a" : "p";
      i += 3;
      continue;
    }
    switch (lc) {
      case 'y':
        out += run <= 2 ? Num(p.y % 100, 2) : Num(p.y, 4);
        break;
      case 'm':
        if (afterHour) out += run == 1 ? Num(p.mi, 1) : Num(p.mi, 2);
        else out += run == 1 ? Num(p.mo, 1) : Num(p.mo, 2);
        break;
      case 'd':
        if (run == 5) out += Format(kShortDate, dt);
        else out += run == 1 ? Num(p.d, 1) : Num(p.d, 2);
        break;
      case 'h': {
        std::int32_t h = p.h;
        if (twelve) {
          h %= 12;
          if (h == 0) h = 12;
        }
        out += run == 1 ? Num(h, 1) : Num(h, 2);
        break;
      }
      case 'n': out += run == 1 ? Num(p.mi, 1) : Num(p.mi, 2); break;
      case 's': out += run == 1 ? Num(p.s, 1) : Num(p.s, 2); break;
      case 'z': out += run >= 3 ? Num(p.ms, 3) : Num(p.ms, 1); break;
      case 't': out += Format(run == 1 ? "h:nn" : kLongTime, dt); break;
      case 'c':
        out += Format(kShortDate, dt);
        if (p.h || p.mi || p.s || p.ms) out += " " + Format(kLongTime, dt);
        break;
      default:
        out.append(run, c);
        break;
    }
    afterHour = lc == 'h' || (afterHour && (lc == ':' || lc == ' '));
    i += run;
  }
  return out;
}

}  // namespace

void RegisterDateTimeLib(TIfPasScript& engine) {
  using lib::Arg;
  engine.AddType("TDateTime", TIfPasScript::DoubleType());
  lib::Add(engine, "function EncodeDate(Year, Month, Day: Word): TDateTime", [](TIfPasScript& e, TIfVariant* r, TIfList& a) -> std::uint16_t {
    std::int32_t y = GetInteger(Arg(a, 0)), m = GetInteger(Arg(a, 1)), d = GetInteger(Arg(a, 2));
    if (!ValidDate(y, m, d)) return lib::Fail(e, "Invalid argument to date encode");
    SetReal(r, EncodeDay(y, m, d));
    return 0;
  });
  lib::Add(engine, "function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", [](TIfPasScript& e, TIfVariant* r, TIfList& a) -> std::uint16_t {
    std::int32_t h = GetInteger(Arg(a, 0)), mi = GetInteger(Arg(a, 1)), s = GetInteger(Arg(a, 2)), ms = GetInteger(Arg(a, 3));
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) {
      return lib::Fail(e, "Invalid argument to time encode");
    }
    SetReal(r, (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / 86400000.0);
    return 0;
  });
  lib::Add(engine, "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", [](TIfPasScript& e, TIfVariant*, TIfList& a) -> std::uint16_t {
    Parts p;
    if (!Decode(GetReal(Arg(a, 0)), p)) return lib::Fail(e, "Invalid date");
    SetInteger(GetVarLink(Arg(a, 1)), p.y);
    SetInteger(GetVarLink(Arg(a, 2)), p.mo);
    SetInteger(GetVarLink(Arg(a, 3)), p.d);
    return 0;
  });
  lib::Add(engine, "procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", [](TIfPasScript& e, TIfVariant*, TIfList& a) -> std::uint16_t {
    Parts p;
    if (!Decode(GetReal(Arg(a, 0)), p)) return lib::Fail(e, "Invalid date");
    SetInteger(GetVarLink(Arg(a, 1)), p.h);
    SetInteger(GetVarLink(Arg(a, 2)), p.mi);
    SetInteger(GetVarLink(Arg(a, 3)), p.s);
    SetInteger(GetVarLink(Arg(a, 4)), p.ms);
    return 0;
  });
  lib::Add(engine, "function Now: TDateTime", [](TIfPasScript&, TIfVariant* r, TIfList&) -> std::uint16_t {
    SetReal(r, NowValue());
    return 0;
  });
  lib::Add(engine, "function Date: TDateTime", [](TIfPasScript&, TIfVariant* r, TIfList&) -> std::uint16_t {
    SetReal(r, std::trunc(NowValue()));
    return 0;
  });
  lib::Add(engine, "function Time: TDateTime", [](TIfPasScript&, TIfVariant* r, TIfList&) -> std::uint16_t {
    double n = NowValue();
    SetReal(r, n - std::trunc(n));
    return 0;
  });
  lib::Add(engine, "function DateToStr(D: TDateTime): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetString(r, Format(kShortDate, GetReal(Arg(a, 0))));
    return 0;
  });
  lib::Add(engine, "function TimeToStr(T: TDateTime): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetString(r, Format(kLongTime, GetReal(Arg(a, 0))));
    return 0;
  });
  lib::Add(engine, "function FormatDateTime(Format: String; DT: TDateTime): String", [](TIfPasScript&, TIfVariant* r, TIfList& a) -> std::uint16_t {
    SetString(r, Format(GetString(Arg(a, 0)), GetReal(Arg(a, 1))));
    return 0;
  });
  lib::Add(engine, "function IncMonth(D: TDateTime; N: Integer): TDateTime", [](TIfPasScript& e, TIfVariant* r, TIfList& a) -> std::uint16_t {
    double dt = GetReal(Arg(a, 0));
    Parts p;
    if (!Decode(dt, p)) return lib::Fail(e, "Invalid date");
    std::int64_t months = static_cast<std::int64_t>(p.y) * 12 + (p.mo - 1) + GetInteger(Arg(a, 1));
    std::int32_t y = static_cast<std::int32_t>(months / 12);
    std::int32_t m = static_cast<std::int32_t>(months % 12) + 1;
    if (months < 0 || y < 1 || y > 9999) return lib::Fail(e, "Invalid argument to date encode");
    std::int32_t d = std::min(p.d, DaysInMonth(y, m));
    double day = std::trunc(dt);
    SetReal(r, EncodeDay(y, m, d) + (dt - day));
    return 0;
  });
}

}  // namespace korvo
