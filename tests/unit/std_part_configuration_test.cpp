// The standard-parts configuration: the libraries that the configuration
// file describes, each with its folder from the PDM's configuration, every
// key with its default, every library that cannot stand logged while the
// others load, and the file read once.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "components/StdPartManager.h"
#include "pdm_test_support.h"

namespace {

namespace fs = std::filesystem;

// The text the manager sends to ask the PDM for the configuration file's path. The fake client
// looks answers up by request text, so this has to match the manager's request character for
// character.
constexpr wchar_t kConfigRequest[] = L"Prep $(QRTPATH:|+)Brovane\\Corvael\\StdPartsConfig.ini";

// Each test writes an INI text into a scratch folder, lets a fresh CStdPartManager load it, and
// compares the resulting libraries and the log lines. The fake PDM client supplies both the path
// of that file and the folder of each library number, so a library stands only if its number has
// an answer here and the answered folder exists on disk.
class StdPartConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier, aborted run with the same process id may have left.
    fs::remove_all(folder_);
    fs::create_directories(folder_ + "/Screws");
    fs::create_directories(folder_ + "/Screws/Metric");
    fs::create_directories(folder_ + "/Nuts");
    // Folders are given relative to the working folder, in the Windows form
    // the PDM answers.
    pdm_.answers[L"Prep #(INI:Corvael:StdPartPath_1)"].text = Folder(L"\\Screws");
    // The trailing backslash is deliberate: this is the one folder that shows how a prefix is
    // built when the separator is already there.
    pdm_.answers[L"Prep #(INI:Corvael:StdPartPath_2)"].text = Folder(L"\\Nuts\\");
    pdm_.answers[L"Prep #(INI:Corvael:StdPartPath_3)"].text = Folder(L"\\Screws\\Metric");
    // This folder is never created, so number 4 has a configured path that does not exist, while a
    // number such as 9 has no path at all.
    pdm_.answers[L"Prep #(INI:Corvael:StdPartPath_4)"].text = Folder(L"\\Missing");
    ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&pdm_)), S_OK);
  }
  void TearDown() override {
    // The application object outlives the fixture, so it has to let go of pdm_ before that member
    // is destroyed.
    theKestranaApp.ReleaseCallback();
    fs::remove_all(folder_);
  }

  // Widens character by character, which is right only because folder_ holds plain ASCII.
  std::wstring Folder(const std::wstring& below) const { return std::wstring(folder_.begin(), folder_.end()) + below; }
  // The manager stores folders in upper case, so expected values go through the same CString
  // conversion.
  std::wstring Upper(std::wstring text) const {
    CString upper(text.c_str());
    upper.MakeUpper();
    return upper.GetString();
  }

  // The temporary stream closes at the end of its statement, so the file is complete before any
  // load. Binary mode keeps the line ends as each test wrote them, CRLF or bare LF.
  void WriteConfiguration(const std::string& text) {
    std::ofstream(folder_ + "/StdPartsConfig.ini", std::ios::binary) << text;
    pdm_.answers[kConfigRequest].text = Folder(L"\\StdPartsConfig.ini");
  }

  // "<number>: <folder> | <prefix> | <macro> | <set>.<name>=<value> | not
  // <set>.<name>=<value> | <sheet> | mode, names, properties, counter".
  static std::vector<std::wstring> Describe(const CStdPartManager& manager) {
    // One row per library lets a single comparison cover all its fields. A library without rules
    // shows ".=" and "not .=", since set, name and value are all empty.
    std::vector<std::wstring> rows;
    for (const auto& [number, library] : manager.GetLibraries()) {
      const StdPartLibrary& l = *library;
      rows.push_back(std::to_wstring(number) + L": " + l.m_strFolder.GetString() + L" | " +
                     l.m_strFolderPrefix.GetString() + L" | " + l.m_strFolderMacro.GetString() + L" | " +
                     l.m_strPropertySet.GetString() + L"." + l.m_strPropertyName.GetString() + L"=" +
                     l.m_strPropertyValue.GetString() + L" | not " + l.m_strExcludePropertySet.GetString() + L"." +
                     l.m_strExcludePropertyName.GetString() + L"=" + l.m_strExcludePropertyValue.GetString() + L" | " +
                     l.m_strNewDefinitions.GetString() + L" | " + std::to_wstring(l.m_nMode) + L", " +
                     std::to_wstring(l.m_nUpdateNames) + L", " + std::to_wstring(l.m_nUpdateProperties) + L", " +
                     std::to_wstring(l.m_nOnSaveCounter));
    }
    return rows;
  }

  // Keeps only the lines with the manager's own marker, so that other log output cannot disturb an
  // exact comparison.
  std::vector<std::wstring> StandardPartsLines() const {
    std::vector<std::wstring> lines;
    for (const std::wstring& line : log_.Read()) {
      if (line.find(L"StandardParts: ") != std::wstring::npos) lines.push_back(line);
    }
    return lines;
  }

  // The process id keeps test programs running at the same time out of each other's folder.
  const std::string folder_ = "stdparts_test_" + std::to_string(GetCurrentProcessId());
  pdmtest::LogLines log_;
  pdmtest::FakeCallback pdm_;
};

TEST_F(StdPartConfigurationTest, ReadsEveryKeyOrItsDefault) {
  WriteConfiguration(
      "[Screws]\r\nNumber=1\r\nMode=2\r\nUpdateNames=0\r\nUpdateProperties=0\r\nOnSaveCounter=1\r\n"
      "NewDefinitions=NewScrew\r\nProperty=Design Tracking Properties.Vendor\r\nPropertyValue=ACME\r\n"
      "ExcludeProperty=Custom.Kind\r\nExcludePropertyValue=Special\r\n"
      "[Nuts]\r\nNumber=2\r\n");
  CStdPartManager manager;
  manager.LoadConfiguration();
  EXPECT_TRUE(manager.IsLoaded());
  // Nuts gives only its number, so its row shows the defaults: mode 1, names 1, properties 1,
  // counter 0. Folder 1 comes without a backslash and gains one in its prefix only.
  EXPECT_EQ(Describe(manager),
            (std::vector<std::wstring>{
                L"1: " + Upper(Folder(L"\\Screws")) + L" | " + Upper(Folder(L"\\Screws\\")) +
                    L" | #(INI:Corvael:StdPartPath_1) | Design Tracking Properties.Vendor=ACME | not "
                    L"Custom.Kind=Special | NewScrew | 2, 0, 0, 1",
                // A folder configured with its backslash keeps it, and the prefix has just one.
                L"2: " + Upper(Folder(L"\\Nuts\\")) + L" | " + Upper(Folder(L"\\Nuts\\")) +
                    L" | #(INI:Corvael:StdPartPath_2) | .= | not .= | NewDocumentInKESTRANA | 1, 1, 1, 0",
            }));
  EXPECT_TRUE(StandardPartsLines().empty());
}

TEST_F(StdPartConfigurationTest, RulesWithoutADotInTheirPlaceAndEmptyValuesTakeTheDefaults) {
  WriteConfiguration(
      "[Screws]\nNumber=1\nProperty=NoDot\nExcludeProperty=.Leading\nMode=\nNewDefinitions=\nUpdateNames=\n"
      "[Nuts]\nNumber=2\nProperty=Set.Name.With.Dots\n");
  CStdPartManager manager;
  manager.LoadConfiguration();
  const auto& libraries = manager.GetLibraries();
  ASSERT_EQ(libraries.size(), 2u);
  const StdPartLibrary& screws = *libraries.at(1);
  // "NoDot" has nothing to split at and ".Leading" would leave the set name empty, so both rules
  // are dropped whole, not half filled.
  EXPECT_EQ(screws.m_strPropertySet, L"");
  EXPECT_EQ(screws.m_strPropertyName, L"");
  EXPECT_EQ(screws.m_strExcludePropertySet, L"");
  EXPECT_EQ(screws.m_strExcludePropertyName, L"");
  EXPECT_EQ(screws.m_nMode, 1);
  EXPECT_EQ(screws.m_nUpdateNames, 1);
  EXPECT_EQ(screws.m_strNewDefinitions, L"NewDocumentInKESTRANA");
  EXPECT_EQ(libraries.at(2)->m_strPropertySet, L"Set");
  // Only the first dot separates set from name; the later ones belong to the name.
  EXPECT_EQ(libraries.at(2)->m_strPropertyName, L"Name.With.Dots");
}

TEST_F(StdPartConfigurationTest, AModeIsTakenAsItsNumberWhateverItSays) {
  // Any mode but 0 and 2 makes records with the PDM's dialog; a text that is
  // no number reads as 0, and so makes none.
  WriteConfiguration("[A]\nNumber=1\nMode=7\n[B]\nNumber=2\nMode=none\n[C]\nNumber=3\nMode=-1\n");
  CStdPartManager manager;
  manager.LoadConfiguration();
  const auto& libraries = manager.GetLibraries();
  ASSERT_EQ(libraries.size(), 3u);
  EXPECT_EQ(libraries.at(1)->m_nMode, 7);
  // A text that is no number differs from an empty value: "Mode=none" gives 0, whereas "Mode="
  // gives the default 1.
  EXPECT_EQ(libraries.at(2)->m_nMode, 0);
  EXPECT_EQ(libraries.at(3)->m_nMode, -1);
}

TEST_F(StdPartConfigurationTest, EachLibraryThatCannotStandIsLoggedWhileTheOthersLoad) {
  WriteConfiguration(
      "[Anchors]\nNumber=abc\n"       // no number
      "[Bolts]\nNumber=1\n"           // wins number 1: its name sorts first
      "[Screws]\nNumber=1\n"          // number in use
      "[Nuts]\nNumber=2\n"            // loads
      "[Pins]\nNumber=9\n"            // no folder in the PDM's configuration
      "[Washers]\nNumber=4\n"         // a folder that is not there
      "[Zero]\nNumber=0\nMode=2\n");  // no number
  CStdPartManager manager;
  manager.LoadConfiguration();
  EXPECT_TRUE(manager.IsLoaded());
  // The lines follow the section names in sorted order, not the file's order: Screws is written
  // before Pins but reported after it.
  EXPECT_EQ(
      StandardPartsLines(),
      (std::vector<std::wstring>{
          L"ERROR: StandardParts: Library Anchors has no number",
          L"INFO: StandardParts: Library 'Pins' not activated (StdPartPath_9 is not defined in configuration)",
          L"ERROR: StandardParts: 'Screws': Number 1 already in use",
          L"INFO: StandardParts: Library 'Washers' not activated (" + Folder(L"\\Missing") + L" is no valid path)",
          L"ERROR: StandardParts: Library Zero has no number",
      }));
  const auto& libraries = manager.GetLibraries();
  ASSERT_EQ(libraries.size(), 2u);
  // Number 1 belongs to Bolts here, yet its folder is Screws: the folder follows the number, never
  // the section name.
  EXPECT_EQ(libraries.at(1)->m_strFolder, Upper(Folder(L"\\Screws")).c_str());
  EXPECT_EQ(libraries.at(2)->m_strFolder, Upper(Folder(L"\\Nuts\\")).c_str());
}

TEST_F(StdPartConfigurationTest, OverlappingLibrariesEachStand) {
  // The folder of library 3 lies inside that of library 1; which one a
  // document belongs to is for the identification to decide.
  WriteConfiguration("[Metric screws]\nNumber=3\n[Screws]\nNumber=1\n");
  CStdPartManager manager;
  manager.LoadConfiguration();
  const auto& libraries = manager.GetLibraries();
  ASSERT_EQ(libraries.size(), 2u);
  // "Metric screws" sorts first by name, but the libraries are ordered by number.
  EXPECT_EQ(libraries.begin()->first, 1);
  EXPECT_EQ(libraries.at(1)->m_strFolderPrefix, Upper(Folder(L"\\Screws\\")).c_str());
  EXPECT_EQ(libraries.at(3)->m_strFolderPrefix, Upper(Folder(L"\\Screws\\Metric\\")).c_str());
}

TEST_F(StdPartConfigurationTest, TheFileIsReadOnceAndAFailedReadIsTriedAgain) {
  pdm_.answers[kConfigRequest].text = Folder(L"\\StdPartsConfig.ini");  // not written yet
  CStdPartManager manager;
  manager.LoadConfiguration();
  manager.LoadConfiguration();
  EXPECT_FALSE(manager.IsLoaded());
  const std::wstring error =
      L"ERROR: StandardParts: Error in configuration file for standard parts: " + Folder(L"\\StdPartsConfig.ini");
  // Two equal lines prove that the second call tried the file again.
  EXPECT_EQ(StandardPartsLines(), (std::vector<std::wstring>{error, error}));

  WriteConfiguration("[Screws]\nNumber=1\n");
  manager.LoadConfiguration();
  EXPECT_TRUE(manager.IsLoaded());
  EXPECT_EQ(manager.GetLibraries().size(), 1u);

  // Changes of the file or of the PDM's folders wait for the next load of the add-in.
  WriteConfiguration("[Screws]\nNumber=1\n[Nuts]\nNumber=2\n");
  // Forgets the requests of the earlier loads, so the check below sees only those of the next
  // call.
  pdm_.requests.clear();
  manager.LoadConfiguration();
  EXPECT_TRUE(pdm_.requests.empty());
  EXPECT_EQ(manager.GetLibraries().size(), 1u);
}

TEST_F(StdPartConfigurationTest, WithoutThePdmClientNothingLoadsAndTheErrorNamesNoFile) {
  // Without a client there is no answer for the path, so the expected error ends after its colon.
  theKestranaApp.ReleaseCallback();
  CStdPartManager manager;
  manager.LoadConfiguration();
  EXPECT_FALSE(manager.IsLoaded());
  EXPECT_EQ(StandardPartsLines(),
            std::vector<std::wstring>{L"ERROR: StandardParts: Error in configuration file for standard parts: "});
}

TEST_F(StdPartConfigurationTest, AFileWithoutSectionsLoadsNothing) {
  // The key stands before any section header and so describes no library; the load counts as
  // failed and logs one line.
  WriteConfiguration("Number=1\n");
  CStdPartManager manager;
  manager.LoadConfiguration();
  EXPECT_FALSE(manager.IsLoaded());
  EXPECT_TRUE(manager.GetLibraries().empty());
  EXPECT_EQ(StandardPartsLines().size(), 1u);
}

}  // namespace
