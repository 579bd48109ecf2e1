#pragma once
// A settings file with the semantics of the classic Windows profile files:
// sections in brackets, plain key=value lines, case-insensitive section and key
// names, typed reads with defaults. Values are bytes as they stand on disk
// (Shift-JIS); nothing is quoted or escaped. Every write goes to the file at
// once, through a temporary file renamed over the old one.

#include <string>
#include <vector>

namespace korvo {

class IniFile {
 public:
  // Reads the file; a missing or unreadable file reads as empty.
  explicit IniFile(std::string path);

  const std::string& FileName() const { return path_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // Decimal, "$" hex or "0x" hex; anything else gives the fallback.
  int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
  // True for any integer other than 0.
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
  // "C"-locale decimal; an unreadable number gives the fallback.
  double ReadFloat(const std::string& section, const std::string& key, double fallback) const;

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSection(const std::string& section) const;  // the keys
  std::vector<std::string> ReadSections() const;

  // Writes return false when the file could not be written; the file on disk
  // is then the one before the write.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInteger(const std::string& section, const std::string& key, int value);
  bool WriteBool(const std::string& section, const std::string& key, bool value);
  bool WriteFloat(const std::string& section, const std::string& key, double value);
  bool DeleteKey(const std::string& section, const std::string& key);
  bool EraseSection(const std::string& section);

  // General decimal form with up to 15 significant digits ("0.5", "3.2", "1E-5").
  static std::string FormatFloat(double value);

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  const Section* FindSection(const std::string& name) const;
  Section* FindSection(const std::string& name);
  const Entry* FindEntry(const std::string& section, const std::string& key) const;
  void Parse(const std::string& text);
  bool Save() const;

  std::string path_;
  std::vector<Section> sections_;
};

}  // namespace korvo
