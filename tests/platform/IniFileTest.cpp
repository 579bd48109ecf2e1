#include "platform/IniFile.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

class IniFileTest : public test::ProgramFolderTest {};

TEST_F(IniFileTest, TypedReadsWithDefaults) {
  WriteFile("a.ini",
            "[Main]\r\nInt=42\r\nHex=$1F\r\nHex2=0x10\r\nNeg=-7\r\nBad=12x\r\nBig=99999999999\r\n"
            "Bool=0\r\nTrue=3\r\nFloat=2.75\r\nExp=1E-5\r\nQuoted=\"a b\"\r\nText=\x90\x7D\r\n");
  IniFile ini(Path("a.ini"));
  EXPECT_EQ(ini.ReadInteger("main", "int", 0), 42);
  EXPECT_EQ(ini.ReadInteger("Main", "Hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("Main", "Hex2", 0), 16);
  EXPECT_EQ(ini.ReadInteger("Main", "Neg", 0), -7);
  EXPECT_EQ(ini.ReadInteger("Main", "Bad", 5), 5);
  EXPECT_EQ(ini.ReadInteger("Main", "Big", 5), 5);
  EXPECT_EQ(ini.ReadInteger("Main", "Missing", 9), 9);
  EXPECT_FALSE(ini.ReadBool("Main", "Bool", true));
  EXPECT_TRUE(ini.ReadBool("Main", "True", false));
  EXPECT_EQ(ini.ReadFloat("Main", "Float", 0), 2.75);
  EXPECT_EQ(ini.ReadFloat("Main", "Exp", 0), 1e-5);
  EXPECT_EQ(ini.ReadFloat("Main", "Text", 1.5), 1.5);
  EXPECT_EQ(ini.ReadString("Main", "Quoted", ""), "a b");
  EXPECT_EQ(ini.ReadString("Main", "Text", ""), "\x90\x7D");
  EXPECT_TRUE(ini.ValueExists("MAIN", "TEXT"));
  EXPECT_FALSE(ini.SectionExists("Other"));
}

TEST_F(IniFileTest, WritesGoToTheFileAtOnce) {
  IniFile ini(Path("b.ini"));
  EXPECT_TRUE(ini.WriteFloat("S", "F", 0.5));
  EXPECT_TRUE(ini.WriteFloat("S", "G", 1e-5));
  EXPECT_TRUE(ini.WriteInteger("S", "I", -3));
  EXPECT_TRUE(ini.WriteBool("T", "B", true));
  EXPECT_TRUE(ini.WriteString("s", "f", "3.2"));  // same key, other case: replaced
  EXPECT_TRUE(ini.WriteString("T", "Line", "a\nb"));
  EXPECT_EQ(ReadFile("b.ini"), "[S]\r\nF=3.2\r\nG=1E-5\r\nI=-3\r\n\r\n[T]\r\nB=1\r\nLine=a b\r\n\r\n");

  EXPECT_TRUE(ini.DeleteKey("S", "G"));
  EXPECT_TRUE(ini.EraseSection("t"));
  IniFile again(Path("b.ini"));
  EXPECT_EQ(again.ReadSections(), std::vector<std::string>{"S"});
  EXPECT_EQ(again.ReadSection("S"), (std::vector<std::string>{"F", "I"}));

  IniFile nowhere(Path("no/such/folder/c.ini"));
  EXPECT_FALSE(nowhere.WriteInteger("S", "I", 1));
}

TEST(IniFileFormat, FloatsInGeneralForm) {
  EXPECT_EQ(IniFile::FormatFloat(0.5), "0.5");
  EXPECT_EQ(IniFile::FormatFloat(3.2), "3.2");
  EXPECT_EQ(IniFile::FormatFloat(10), "10");
  EXPECT_EQ(IniFile::FormatFloat(1e-5), "1E-5");
  EXPECT_EQ(IniFile::FormatFloat(1e20), "1E20");
  EXPECT_EQ(IniFile::FormatFloat(0.1 + 0.2), "0.3");
}

}  // namespace
}  // namespace korvo
