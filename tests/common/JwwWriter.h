#pragma once
// A JWW archive written byte by byte for the tests: the header with every
// group at one scale (group 2 at twice it; group 1 and layer 5 of every group
// hidden; group 2 named "平面", its layer 3 "壁"), then whatever figures and
// block definitions a test writes, each object tagged as the archive does.

#include "platform/Sjis.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvo::test {

class JwwWriter {
 public:
  explicit JwwWriter(std::uint32_t version = 600, double scale = 1) : version_(version) {
    bytes_.assign({'J', 'w', 'w', 'D', 'a', 't', 'a', '.'});
    Dword(version);
    String("");  // memo
    Dword(3);    // A3
    Dword(0);
    for (int g = 0; g < 16; ++g) {
      Dword(g == 1 ? 0 : 2);  // group 1 hidden
      Dword(0);
      Double(g == 2 ? 2 * scale : scale);
      Dword(0);
      for (int l = 0; l < 16; ++l) {
        Dword(l == 5 ? 0 : 2);  // layer 5 of every group hidden
        Dword(0);
      }
    }
    for (int i = 0; i < 21; ++i) Dword(0);
    for (int i = 0; i < 3; ++i) Double(0);
    Dword(0), Dword(0);
    for (int i = 0; i < 5; ++i) Double(0);
    for (int i = 0; i < 256; ++i) String(i == 16 * 2 + 3 ? "壁" : "");
    for (int i = 0; i < 16; ++i) String(i == 2 ? "平面" : "");
    Double(1);  // settings the reader passes over
  }

  // An object count: a word, or 0xFFFF and a double word.
  void Count(std::uint32_t n) {
    if (n < 0xFFFF) return Word(std::uint16_t(n));
    Word(0xFFFF);
    Dword(n);
  }
  // A figure's class tag and common members; the object's index, which
  // Reference writes to archive the object again.
  std::uint32_t Begin(const std::string& name, int layer = 0, int group = 0, int color = 2, int style = 1,
                      int width = 0) {
    const auto known = classes_.find(name);
    if (known == classes_.end()) {
      Word(0xFFFF);
      Word(std::uint16_t(version_));
      Word(std::uint16_t(name.size()));
      bytes_.insert(bytes_.end(), name.begin(), name.end());
      classes_[name] = next_++;
    } else {
      Word(std::uint16_t(0x8000 | known->second));
    }
    const std::uint32_t index = next_++;
    Base(layer, group, color, style, width);
    return index;
  }
  void Reference(std::uint32_t index) { Word(std::uint16_t(index)); }
  void Base(int layer = 0, int group = 0, int color = 2, int style = 1, int width = 0) {
    Dword(0);
    bytes_.push_back(std::uint8_t(style));
    Word(std::uint16_t(color));
    Word(std::uint16_t(width));
    Word(std::uint16_t(layer));
    Word(std::uint16_t(group));
    Word(0);
  }
  void Line(double x1, double y1, double x2, double y2) { Double(x1), Double(y1), Double(x2), Double(y2); }
  void Arc(double cx, double cy, double r, double start, double sweep, double tilt, double flat, bool full) {
    Double(cx), Double(cy), Double(r), Double(start), Double(sweep), Double(tilt), Double(flat), Dword(full);
  }
  void Point(double x, double y, bool temporary) { Double(x), Double(y), Dword(temporary); }
  void Text(double x, double y, double size, double degrees, const std::string& utf8) {
    Double(x), Double(y), Double(x + 10), Double(y), Dword(1), Double(size), Double(size), Double(0);
    Double(degrees);
    String("ＭＳ ゴシック");
    String(utf8);
  }
  void Definition(std::uint32_t number, const std::string& name) {
    Dword(number), Dword(1), Dword(0);
    String(name);
  }
  void Block(double x, double y, double sx, double sy, double radians, std::uint32_t number) {
    Double(x), Double(y), Double(sx), Double(sy), Double(radians), Dword(number);
  }

  void Word(std::uint16_t v) { Bytes(&v, 2); }
  void Dword(std::uint32_t v) { Bytes(&v, 4); }
  void Double(double v) { Bytes(&v, 8); }
  // A string's length: a byte, 0xFF then a word, 0xFFFF then a double word.
  void String(const std::string& utf8) {
    const std::string sjis = U8ToSjis(utf8);
    if (sjis.size() < 0xFF) {
      bytes_.push_back(std::uint8_t(sjis.size()));
    } else {
      bytes_.push_back(0xFF);
      if (sjis.size() < 0xFFFE) {
        Word(std::uint16_t(sjis.size()));
      } else {
        Word(0xFFFF);
        Dword(std::uint32_t(sjis.size()));
      }
    }
    bytes_.insert(bytes_.end(), sjis.begin(), sjis.end());
  }

  const std::vector<std::uint8_t>& Data() const { return bytes_; }

 private:
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  std::uint32_t version_;
  std::vector<std::uint8_t> bytes_;
  std::map<std::string, std::uint32_t> classes_;
  std::uint32_t next_ = 1;
};

}  // namespace korvo::test
