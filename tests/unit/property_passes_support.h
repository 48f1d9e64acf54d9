// The property passes against the simulated Corvael and Kestrana: transfer
// files written per test, documents with property sets, keys given through
// the document map, the add-in's log read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "pdm_test_support.h"
#include "registration_support.h"
#include "transfer/PropertyManager.h"

namespace propertytest {

using namespace registrationtest;

inline constexpr wchar_t kSummary[] = L"Summary Information";
inline constexpr wchar_t kSummaryId[] = L"F29F85E0-4FF9-1068-AB91-08002B27B3D9";
inline constexpr wchar_t kUserDefined[] = L"User Defined Properties";
inline constexpr wchar_t kUserDefinedId[] = L"D5CDD505-2E9C-101B-9397-08002B2CF9AE";

class PropertyPassTest : public RegistrationTest {
 protected:
  void SetUp() override {
    fixture_ = std::wstring(RegistrationTest::Fixture()) + L"\n[configuration QPT]\nTransferDataFile = " +
               TransferFile(L"qpt.txt") + L"\n\n[configuration QAM]\nTransferDataFile = " + TransferFile(L"qam.txt") +
               L"\n\n[configuration QDW]\nTransferDataFile = " + TransferFile(L"qdw.txt") +
               L"\n\n[configuration CRV_COMMON]\nTransferDataFileForVirtualComponent = " +
               TransferFile(L"virtual.txt") + L"\n" + Extra();
    RegistrationTest::SetUp();
  }
  const wchar_t* Fixture() const override { return fixture_.c_str(); }
  // What the test's PDM holds beside the transfer files' names.
  virtual std::wstring Extra() const { return {}; }

  static std::wstring TransferFile(const wchar_t* name) { return Folder() + L"\\Transfer\\" + name; }
  // Writes a transfer file (ASCII text).
  static void WriteTransfer(const wchar_t* name, const std::string& text) {
    const std::filesystem::path path = sim::host::HostFilePath(TransferFile(name));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // Writes the document's file, so that the host asks before its first
  // change, and leaves the document clean.
  static void GiveFile(Document* document, const std::wstring& path) {
    const std::filesystem::path file = sim::host::HostFilePath(path);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "file";
    document->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(path));
    document->SetModified(false);
  }
  static Document* Keyed(Document* document, const wchar_t* key) {
    theDocumentInfoMap[document].SetKey(key);
    return document;
  }
  static sim::host::PropertySet* Summary(Document* document) {
    sim::host::PropertySet* set = document->Properties().FindSet(kSummary);
    return set != nullptr ? set : document->Properties().AddSet(kSummary, kSummaryId);
  }
  static sim::host::Variant Text(const wchar_t* text) { return sim::host::Variant::String(text); }
  std::wstring StoredField(const wchar_t* key, const wchar_t* field) {
    const sim::pdm::PdmModel model = client_.Core().ModelForTesting();
    const sim::pdm::Record* document = model.FindRecord(sim::pdm::Folder::kDocuments, key);
    return document != nullptr ? document->Field(field).value_or(L"(none)") : L"(no document)";
  }

  // Started before the add-in: the passes' log lines are read back.
  pdmtest::LogLines log_;
  std::wstring fixture_;
};

}  // namespace propertytest
