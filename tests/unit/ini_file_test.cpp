// The INI reader: sections and entries as the file's lines give them (no
// trimming around "=", exact names, a repeated section replacing the
// earlier), the walk over the sections with typed values and defaults, and
// a section's entries with those of its "Super" section.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/base/IniFile.h"

namespace {

namespace fs = std::filesystem;
using Entries = std::map<CString, CString>;

// Each test writes real files into a folder of its own and loads them through CIniFile, so the
// reading of bytes is tested together with the parsing.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A run that was broken off may have left files behind, and the missing-file check needs a
    // folder without them.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  CString Write(const std::string& bytes, const char* name = "config.ini") {
    const fs::path path = folder_ / name;
    // Binary mode keeps the bytes as given; text mode would turn each \n into \r\n and so damage
    // the UTF-16 cases.
    std::ofstream(path, std::ios::binary) << bytes;
    return CString(path.wstring().c_str());
  }

  // The sections and their entries, "[name] key=value; key=value" each.
  static std::vector<std::wstring> Describe(const CIniFile& ini) {
    std::vector<std::wstring> described;
    // Sections and entries come in the order of their maps, not of the file, so the expected lists
    // are sorted: the entries k, e and an empty key are listed as the empty key, e, k.
    for (const auto& [name, section] : ini.m_sections) {
      std::wstring text = L"[" + std::wstring(name.GetString()) + L"]";
      for (const auto& [key, value] : section->m_entries) {
        // The angle brackets show blanks at the edges: "x = 1" becomes <x >=< 1>.
        text += L" <" + std::wstring(key.GetString()) + L">=<" + std::wstring(value.GetString()) + L">";
      }
      described.push_back(text);
    }
    return described;
  }

  // The process id keeps test programs that run at the same time out of each other's folder.
  const fs::path folder_ = fs::temp_directory_path() / ("ini_file_test_" + std::to_string(GetCurrentProcessId()));
};

struct LoadCase {
  const char* what;
  std::string text;
  std::vector<std::wstring> sections;
};

TEST_F(IniFileTest, ReadsSectionsAndEntriesAsTheLinesGiveThem) {
  const LoadCase cases[] = {
      {"a repeated section replaces the earlier", "[A]\r\nx=1\r\n[A]\r\ny=2\r\n", {L"[A] <y>=<2>"}},
      {"blanks around = stay in key and value", "[A]\nx = 1\n", {L"[A] <x >=< 1>"}},
      {"a repeated key keeps the last value", "[A]\nx=1\nx=2\n", {L"[A] <x>=<2>"}},
      {"comments only at the start; ; later is value", "[A]\n; x=1\n  ;y=2\nz=a;b\n", {L"[A] <z>=<a;b>"}},
      {"only the first = splits; an empty value is kept", "[A]\nk=a=b\ne=\n=v\n", {L"[A] <>=<v> <e>=<> <k>=<a=b>"}},
      {"lines before any section and lines without = are lost", "x=1\n[A]\nno equals\n", {L"[A]"}},
      {"the name runs to the last ]; untrimmed", "[ My [Lib] ] tail\n[Open\n", {L"[ My [Lib] ]", L"[Open]"}},
      {"lines are trimmed, the terminator with them", "  [A]  \r\n\t k=v \t\r\n", {L"[A] <k>=<v>"}},
      {"sections in ordinal order of their names", "[b]\n[B]\n[a]\n", {L"[B]", L"[a]", L"[b]"}},
  };
  for (const LoadCase& c : cases) {
    // A new reader for each case, because a second Load keeps the sections of the first.
    CIniFile ini;
    EXPECT_TRUE(ini.Load(Write(c.text)));
    EXPECT_EQ(ini.GetState(), CIniFile::kLoaded) << c.what;
    EXPECT_EQ(Describe(ini), c.sections) << c.what;
  }
}

TEST_F(IniFileTest, EveryEncodingGivesTheSameSections) {
  const std::string text = "[Lib]\r\nName=K\xC3\xA4se\r\n";
  // Only the first two strings start with a byte order mark; the third has to be recognised as
  // UTF-16 without one.
  std::string le = "\xFF\xFE", be = "\xFE\xFF", leWithoutMark;
  for (const wchar_t c : std::wstring(L"[Lib]\r\nName=K\u00E4se\r\n")) {
    // The low byte goes first here and second in the big-endian text: U+00E4 becomes E4 00 or 00
    // E4. Appending character lists keeps the zero bytes, at which a C string would end.
    le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    leWithoutMark += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  }
  // The first text is ANSI and needs a code page in which 0xE4 is the a-umlaut, as in
  // Windows-1252.
  for (const std::string& bytes :
       {std::string("[Lib]\r\nName=K\xE4se\r\n"), "\xEF\xBB\xBF" + text, le, be, leWithoutMark}) {
    CIniFile ini;
    ini.Load(Write(bytes));
    EXPECT_EQ(Describe(ini), std::vector<std::wstring>{L"[Lib] <Name>=<K\u00E4se>"});
  }
  CIniFile ansi;  // UTF-8 without mark is read as ANSI
  ansi.Load(Write(text));
  // The two UTF-8 bytes C3 A4 arrive as two characters, one for each byte.
  EXPECT_EQ(Describe(ansi), std::vector<std::wstring>{L"[Lib] <Name>=<K\u00C3\u00A4se>"});
}

// The state separates an empty path, a file that can't be opened and a file without a section
// header, for all of which Load returns false.
TEST_F(IniFileTest, TheStateTellsWhyNothingIsThere) {
  CIniFile empty;
  EXPECT_FALSE(empty.Load(CString()));
  EXPECT_EQ(empty.GetState(), CIniFile::kNotLoaded);

  CIniFile missing;
  EXPECT_FALSE(missing.Load(CString((folder_ / "missing.ini").wstring().c_str())));
  EXPECT_EQ(missing.GetState(), CIniFile::kNotOpened);

  CIniFile noSection;
  EXPECT_FALSE(noSection.Load(Write("x=1\ny=2\n")));
  EXPECT_EQ(noSection.GetState(), CIniFile::kNoSection);
  EXPECT_TRUE(noSection.m_sections.empty());

  CIniFile sectionWithoutEntries;
  // A header alone is enough for success, and its section is found although it adds no entries.
  EXPECT_TRUE(sectionWithoutEntries.Load(Write("[Empty]\n")));
  Entries out;
  EXPECT_TRUE(sectionWithoutEntries.GetSectionEntries(L"Empty", FALSE, out));
  EXPECT_TRUE(out.empty());
}

TEST_F(IniFileTest, LoadingAgainAddsToAndReplacesSections) {
  CIniFile ini;
  ini.Load(Write("[A]\nx=1\n[B]\ny=1\n", "first.ini"));
  // The second [B] replaces the first as a whole, so y is gone and not merged with z; [A] stays as
  // it was.
  ini.Load(Write("[B]\nz=2\n[C]\n", "second.ini"));
  EXPECT_EQ(Describe(ini), (std::vector<std::wstring>{L"[A] <x>=<1>", L"[B] <z>=<2>", L"[C]"}));
}

TEST_F(IniFileTest, WalkingTheSectionsReadsTypedValuesWithDefaults) {
  CIniFile ini;
  ASSERT_TRUE(ini.Load(Write("[Main]\nNumber=42\nNegative= -7x\nLetters=abc\nEmpty=\nText=hello\n[main]\nNumber=1\n")));
  // The caller places the iterator. While it stands at the end, the name is empty and each value
  // is the default.
  EXPECT_EQ(ini.m_itSection, ini.m_sections.cend());  // loading does not move it
  CString name;
  ini.GetSectionName(name);
  EXPECT_EQ(name, L"");
  EXPECT_EQ(ini.GetInt(L"Number", 5), 5);

  ini.m_itSection = ini.m_sections.find(L"Main");
  ini.GetSectionName(name);
  EXPECT_EQ(name, L"Main");
  EXPECT_EQ(ini.GetInt(L"Number", 5), 42);
  // The value is " -7x": the leading blank is skipped and the number ends at the x.
  EXPECT_EQ(ini.GetInt(L"Negative", 5), -7);
  // A text without digits gives 0, not the default; the default is for missing and empty values.
  EXPECT_EQ(ini.GetInt(L"Letters", 5), 0);
  EXPECT_EQ(ini.GetInt(L"Empty", 5), 5);
  EXPECT_EQ(ini.GetInt(L"number", 5), 5);  // names are exact
  CString text;
  ini.GetString(text, L"Text", L"default");
  EXPECT_EQ(text, L"hello");
  ini.GetString(text, L"Empty", L"default");
  EXPECT_EQ(text, L"default");
  ini.GetString(text, L"TEXT", L"default");
  EXPECT_EQ(text, L"default");

  // [main] is a section of its own, which is why Number above is still 42 and not 1.
  EXPECT_EQ(ini.m_sections.count(L"main"), 1u);
  EXPECT_EQ(ini.m_sections.count(L"MAIN"), 0u);
}

TEST_F(IniFileTest, SectionEntriesTakeTheSuperSectionsOneLevel) {
  CIniFile ini;
  ASSERT_TRUE(
      ini.Load(Write("[Part]\nSuper=Base\nk=own\nonly=part\n"
                     "[Base]\nk=base\nSuper=Root\nb=1\n"
                     "[Root]\nr=1\n"
                     "[Orphan]\nSuper=Nowhere\nk=v\n")));
  // The map is not cleared first: "kept" survives, while "k" goes from "before" to the section's
  // value and then to the super section's "base".
  Entries out{{L"kept", L"x"}, {L"k", L"before"}};
  EXPECT_TRUE(ini.GetSectionEntries(L"Part", FALSE, out));
  // The super section's values win; its own "Super" is copied, not followed.
  EXPECT_EQ(out, (Entries{{L"Super", L"Root"}, {L"b", L"1"}, {L"k", L"base"}, {L"kept", L"x"}, {L"only", L"part"}}));

  Entries orphan;
  // A "Super" that names no section is no failure; the section's own entries still arrive.
  EXPECT_TRUE(ini.GetSectionEntries(L"Orphan", FALSE, orphan));
  EXPECT_EQ(orphan, (Entries{{L"Super", L"Nowhere"}, {L"k", L"v"}}));

  Entries swapped;
  // TRUE swaps the sides, so r=1 arrives as key "1" with value "r". Entries with equal values
  // would share one key.
  EXPECT_TRUE(ini.GetSectionEntries(L"Root", TRUE, swapped));
  EXPECT_EQ(swapped, (Entries{{L"1", L"r"}}));

  Entries none;
  // The section's name is matched exactly here too: "part" does not find [Part], and the map stays
  // as it was.
  EXPECT_FALSE(ini.GetSectionEntries(L"part", FALSE, none));
  EXPECT_TRUE(none.empty());
}

}  // namespace
