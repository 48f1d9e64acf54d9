/*
 * Builds the seed text for the simulated PDM and ties the add-in's dialog sink to the simulated
 * host for one test. The sink is created and advised once the base fixture is up and is unadvised
 * and released before the base goes down. In between, a test sets the running command, raises the
 * dialog and reads the outcome from the journal.
 */
#include "hosted_pdm_test.h"

#include <filesystem>
#include <fstream>

#include "sim/host/host_files.h"
#include "sim/host/host_journal.h"

namespace registrationtest {

const wchar_t* HostedPdmTest::Fixture() const {
  static constexpr wchar_t kFolder[] = L"{folder}";
  std::wstring own = OwnFixture();
  // The search resumes at the inserted text, so the folder's own path must not contain the
  // placeholder.
  for (std::size_t at = own.find(kFolder); at != std::wstring::npos; at = own.find(kFolder, at))
    own.replace(at, std::char_traits<wchar_t>::length(kFolder), Folder());
  fixture_ = std::wstring(RegistrationTest::Fixture()) + own;
  // The pointer leads into fixture_ and holds only until the next call.
  return fixture_.c_str();
}

Document* HostedPdmTest::OpenKeyed(const wchar_t* name) {
  Document* document = nullptr;
  EXPECT_EQ(host_.User().OpenDocument(Folder() + L"\\" + name, &document), S_OK);
  return Track(document);
}

void HostedPdmTest::WriteFile(const std::wstring& path) {
  const std::filesystem::path file = sim::host::HostFilePath(path);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "written";
}

void FileDialogTest::SetUp() {
  HostedPdmTest::SetUp();
  ASSERT_EQ(CComObject<CZELDFileUIEvents>::CreateInstance(&sink_), S_OK);
  // CreateInstance leaves the reference count at zero; holder_ takes the first reference and owns
  // the sink, while sink_ only points to it.
  holder_ = sink_->GetUnknown();
  ASSERT_EQ(sink_->DispEventAdvise(Source()), S_OK);
}

void FileDialogTest::TearDown() {
  EXPECT_EQ(sink_->DispEventUnadvise(Source()), S_OK);
  holder_.Release();
  HostedPdmTest::TearDown();
}

void FileDialogTest::RunCommand(const wchar_t* name) {
  host_.App().CommandManager().SetProperty(sim::host::ids::kActiveCommandName, sim::host::Variant::String(name));
}

void FileDialogTest::RunCommand(LONG type, const wchar_t* name) {
  host_.App().CommandManager().SetProperty(sim::host::ids::kActiveCommandType, sim::host::Variant::Int(type));
  RunCommand(name);
}

std::wstring FileDialogTest::DialogLine() {
  const std::wstring event(event_);
  // The first match wins, so a test that raises several dialogs clears the journal between them.
  for (const std::wstring& line : host_.App().Journal().Lines())
    if (line.rfind(event, 0) == 0) return line;
  return L"(no event)";
}

IDispatch* FileDialogTest::Source() {
  return static_cast<sim::host::DispatchObject*>(&host_.App().Events(sim::host::HostEvents::kFileUI));
}

}  // namespace registrationtest
