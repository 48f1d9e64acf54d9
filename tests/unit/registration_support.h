// The add-in activated in the simulated Corvael with the simulated Kestrana
// client connected, as the registration tests use them: documents made and
// placed in the host, the requests of one action, the records the PDM made,
// and the checks that follow every test (the host's windows enabled again,
// no host reference left with the add-in).
#pragma once

#include <gtest/gtest.h>

#include <atlbase.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "components/ComponentManager.h"
#include "components/DocumentInfoMap.h"
#include "core/kernel/AddInCore.h"
#include "core/base/MsgHandler.h"
#include "core/module/ZELDAddInServer.h"
#include "lifecycle/IComponentManager.h"
#include "pdm/KestranaApplication.h"
#include "simulated_pdm.h"
#include "sim/host/addin_boundary.h"
#include "sim/host/components.h"
#include "sim/host/corvael.h"
#include "sim/host/host_files.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/transcript.h"

namespace registrationtest {

using Lines = std::vector<std::wstring>;
using sim::host::Document;
using sim::host::DocumentType;

// Where this test program's documents get their files: a folder of its own
// per process, so that programs running side by side do not meet.
inline std::wstring Folder() { return L"C:\\ZeldRegistration" + std::to_wstring(GetCurrentProcessId()); }

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::host::ResetEscapedExceptionsForTesting();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    sim::host::InstallMessageBoxScript(boxes_);
    ASSERT_TRUE(pdmtest::StartWithFixture(client_, Fixture(), &theKestranaApp));
    NameNewDocuments(L"DTY:QPT", L"\\Parts\\P{n}.qpt");
    NameNewDocuments(L"DTY:QAM", L"\\Assemblies\\A{n}.qam");
    NameNewDocuments(L"QPT", L"\\Custom\\C{n}.qpt");
    CComObject<CZELDAddInServer>* server = nullptr;
    ASSERT_EQ(CComObject<CZELDAddInServer>::CreateInstance(&server), S_OK);
    server_ = server;
    ASSERT_EQ(server_->Activate(host_.Site(), VARIANT_TRUE), S_OK);
    // Asked once for the life of the gateway: asked here, so that every
    // case sends the same requests.
    IGNORE_RESULT(theKestranaApp.GetDataPath());
    IGNORE_RESULT(theKestranaApp.FindKeyByLinkName(L"WARM-UP"));
    client_.Core().ClearTranscript();
  }
  void TearDown() override {
    IGNORE_RESULT(server_->Deactivate());
    server_.Release();
    // Whatever the test did, the designer can work in the host again.
    EXPECT_TRUE(IsWindowEnabled(host_.App().MainWindow()));
    // The add-in holds no host document any more.
    EXPECT_TRUE(theDocumentInfoMap.empty());
    EXPECT_TRUE(theComponentManager.m_RegisteredNames.empty());
    EXPECT_FALSE(theComponentManager.m_pTransferDocument);
    for (const auto& [document, count] : tracked_) EXPECT_EQ(document->RefCountForTesting(), count);
    EXPECT_FALSE(theKestranaApp.IsTransferringComponents());
    theKestranaApp.ReleaseCallback();
    CAddInCore::DeleteInstance();
    sim::host::RemoveMessageBoxScript();
    std::error_code ignored;
    std::filesystem::remove_all(sim::host::HostFilePath(Folder()), ignored);
    CoUninitialize();
    EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty());
  }

  virtual const wchar_t* Fixture() const {
    return LR"(
[symbols]
DATPATH = C:\Vault\Data

[field types]
FILE_LINKNAME = W
FILE_NAME = W

# The link-name column's type is read through the current document once
# for the gateway's life: it must be there whichever test asks first.
[client]
current document = 4000

[document 4000]
FILE_NAME = Seed
)";
  }

  void NameNewDocuments(const wchar_t* type, const std::wstring& pattern) {
    client_.Core().EditModel(
        [&](sim::pdm::PdmModel& model) { model.Dialogs().NameNewDocuments(type, Folder() + pattern); });
  }
  // A document's references from now on must be those of the host alone
  // once the add-in is gone: its count now is compared after the test.
  Document* Track(Document* document) {
    tracked_[document] = document->RefCountForTesting();
    return document;
  }
  Document* New(DocumentType type) { return host_.User().NewDocument(type); }
  // The requests since the last call, one line each.
  Lines Requests() {
    Lines lines = sim::pdm::DescribeEntries(client_.Core().Transcript());
    client_.Core().ClearTranscript();
    return lines;
  }
  // The requests whose line holds the text.
  Lines RequestsHolding(const std::wstring& text) {
    Lines found;
    for (const std::wstring& line : Requests())
      if (line.find(text) != std::wstring::npos) found.push_back(line);
    return found;
  }
  // The PDM's record stored under the path; null when none.
  const sim::pdm::Record* RecordOf(const std::wstring& path) {
    model_ = client_.Core().ModelForTesting();
    return model_.FindDocumentByPath(path);
  }
  // What the occurrences of a part or an assembly place, by full file name.
  static Lines Placed(Document* document) {
    Lines names;
    sim::host::Collection& occurrences = document->Definition()->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i)
      names.push_back(static_cast<sim::host::Occurrence*>(occurrences.At(i))->Placed()->FullFileName());
    return names;
  }
  // The open document of a file; null when none.
  Document* OpenDocumentOf(const std::wstring& path) {
    return static_cast<Document*>(host_.App().Documents().Find(path));
  }
  static CAddInCore* Core() { return CAddInCore::GetInstance(); }

  sim::host::Corvael host_;
  sim::host::MessageBoxScript boxes_;
  sim::pdm::KestranaClient client_;
  CComPtr<CComObject<CZELDAddInServer>> server_;
  std::map<Document*, ULONG> tracked_;
  sim::pdm::PdmModel model_;
};

}  // namespace registrationtest
