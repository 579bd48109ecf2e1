#include "platform/IniFile.h"

#include "platform/Numbers.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace korvo {

namespace {

// Keys of one section share long prefixes (the paths of the installed
// parts): equal bytes are told apart from folded ones without the locale.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return x == y || std::tolower(x) == std::tolower(y);
         });
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The profile functions drop one pair of enclosing quotes.
std::string Unquote(const std::string& s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  Parse(text.str());
}

void IniFile::Parse(const std::string& text) {
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = Trim(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      current = FindSection(name);
      if (!current) {
        sections_.push_back({name, {}});
        current = &sections_.back();
      }
      continue;
    }
    std::size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;  // garbage line
    std::string key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    std::string value = Unquote(Trim(line.substr(eq + 1)));
    auto it = std::find_if(current->entries.begin(), current->entries.end(),
                           [&](const Entry& e) { return SameName(e.key, key); });
    if (it == current->entries.end()) current->entries.push_back({key, value});
    // The first of duplicated keys wins, as with the profile functions.
  }
}

const IniFile::Section* IniFile::FindSection(const std::string& name) const {
  for (const Section& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

IniFile::Section* IniFile::FindSection(const std::string& name) {
  for (Section& s : sections_)
    if (SameName(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Entry* IniFile::FindEntry(const std::string& section, const std::string& key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  for (const Entry& e : s->entries)
    if (SameName(e.key, key)) return &e;
  return nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  const Entry* e = FindEntry(section, key);
  return e ? e->value : fallback;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
  const Entry* e = FindEntry(section, key);
  if (!e) return fallback;
  std::string s = e->value;
  int base = 10;
  std::size_t start = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    start = 1;
  }
  if (s.compare(start, 1, "$") == 0) {
    base = 16;
    start += 1;
  } else if (s.size() > start + 2 && s[start] == '0' && (s[start + 1] == 'x' || s[start + 1] == 'X')) {
    base = 16;
    start += 2;
  }
  if (start >= s.size()) return fallback;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v, base);
  if (ec != std::errc() || ptr != s.data() + s.size()) return fallback;
  if (negative) v = -v;
  // Hex texts name 32-bit patterns ($FFFFFFFF is -1); decimals must fit.
  if (base == 16 && v >= 0 && v <= 0xFFFFFFFFLL) return static_cast<int>(static_cast<unsigned>(v));
  if (v < INT32_MIN || v > INT32_MAX) return fallback;
  return static_cast<int>(v);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double fallback) const {
  const Entry* e = FindEntry(section, key);
  if (!e) return fallback;
  return FiniteNumber(e->value).value_or(fallback);
}

bool IniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindEntry(section, key) != nullptr;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->entries) keys.push_back(e.key);
  return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

bool IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back({section, {}});
    s = &sections_.back();
  }
  // A value cannot hold a line break: it would split into a garbage line.
  std::string clean = value;
  std::replace(clean.begin(), clean.end(), '\r', ' ');
  std::replace(clean.begin(), clean.end(), '\n', ' ');
  auto it = std::find_if(s->entries.begin(), s->entries.end(),
                         [&](const Entry& e) { return SameName(e.key, key); });
  if (it == s->entries.end())
    s->entries.push_back({key, clean});
  else
    it->value = clean;
  return Save();
}

bool IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  return WriteString(section, key, FormatFloat(value));
}

bool IniFile::DeleteKey(const std::string& section, const std::string& key) {
  Section* s = FindSection(section);
  if (!s) return true;
  std::erase_if(s->entries, [&](const Entry& e) { return SameName(e.key, key); });
  return Save();
}

bool IniFile::EraseSection(const std::string& section) {
  std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); });
  return Save();
}

std::string IniFile::FormatFloat(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  // "1E-05" -> "1E-5", the usual form of the profile files.
  std::string s = buf;
  std::size_t e = s.find('E');
  if (e != std::string::npos) {
    std::size_t digits = e + 1;
    if (digits < s.size() && (s[digits] == '+' || s[digits] == '-')) {
      if (s[digits] == '+') s.erase(digits, 1);
      else ++digits;
    }
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

bool IniFile::Save() const {
  std::string text;
  for (const Section& s : sections_) {
    text += "[" + s.name + "]\r\n";
    for (const Entry& e : s.entries) text += e.key + "=" + e.value + "\r\n";
    text += "\r\n";
  }
  return WriteFileSafely(path_, text);
}

}  // namespace korvo
