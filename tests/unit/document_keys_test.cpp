// The ZELKEY of host documents against the simulated Corvael and Kestrana:
// the fixed order of the lookups with the exact requests each one sends,
// what the record keeps, the batch lookup by file name with its link-name
// check, the named values of many documents, and the references on the
// host's documents, which the records give back when they go.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "components/DocumentInfoMap.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/module/ZELDAddInServer.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/host/addin_boundary.h"
#include "sim/host/corvael.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/transcript.h"

namespace {

using Lines = std::vector<std::wstring>;

// The data folder and the Varipiece member folder are stored as macros in
// the link names; the Varigroup folder is not configured.
constexpr wchar_t kFixture[] =
    LR"(
[client]
current document = 1001

[symbols]
DATPATH = C:\Vault\Data

[configuration VARIPIECE]
PATH0 = C:\Families\Pieces

[field types]
FILE_LINKNAME = W
FILE_NAME = W

[document 1001]
path = C:\Work\Bracket.qpt
FILE_NAME = Bracket
FILE_EXT = qpt
FILE_LINKNAME = C:\WORK\BRACKET.QPT

[document 1002]
FILE_NAME = Cover
FILE_EXT = qpt
FILE_LINKNAME = C:\Work\Cover.qpt

[document 1003]
FILE_NAME = Shaft
FILE_EXT = qpt
FILE_LINKNAME = $$(DATPATH)\PARTS\SHAFT.QPT

[document 1004]
FILE_NAME = Bolt_M8
FILE_EXT = qpt
FILE_LINKNAME = ##(INI:VARIPIECE:PATH0)\M8\BOLT_M8.QPT

[document 2001]
FILE_NAME = Frame
FILE_EXT = qam
FILE_LINKNAME = $$(DATPATH)\FRAME.QAM

[document 3001]
FILE_NAME = Gear
FILE_EXT = qpt
FILE_LINKNAME = C:\WORK\GEAR.QPT

[document 3002]
FILE_NAME = Gear
FILE_EXT = qpt
FILE_LINKNAME = C:\OLD\GEAR.QPT
)";

// The requests of the path forms for a name the PDM does not know and that
// lies below none of the folders: each folder form equals the plain name, so
// the name is asked once.
Lines PathFormsOf(const std::wstring& path, const std::wstring& upper) {
  const std::wstring byLinkName = L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER(N'" +
                                  upper + L"')\" #ZELKEY)\" -> \"\"";
  return {L"Prep \"@(ZELKEYfromPath \"" + path + L"\")\" -> \"0\"", byLinkName,
          L"Prep \"#(INI:VARIGROUP:PATH0)\" -> \"\"", L"Prep \"#(INI:VARIPIECE:PATH0)\" -> \"C:\\Families\\Pieces\""};
}

class DocumentKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::host::ResetEscapedExceptionsForTesting();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(pdmtest::StartWithFixture(client_, kFixture, &theKestranaApp));
    // The gateway keeps the data folder and the link-name column's type once
    // asked: asked here, so that every case sends the same requests.
    ASSERT_STREQ(theKestranaApp.GetDataPath(), L"C:\\VAULT\\DATA");
    IGNORE_RESULT(theKestranaApp.FindKeyByLinkName(L"WARM-UP"));
    client_.Core().ClearTranscript();
  }
  void TearDown() override {
    theDocumentInfoMap.RemoveAll();
    theKestranaApp.ReleaseCallback();
    CAddInCore::DeleteInstance();
    CoUninitialize();
    EXPECT_TRUE(sim::host::EscapedExceptionsForTesting().empty());
  }

  sim::host::Document* Open(const wchar_t* path) {
    sim::host::Document* document = nullptr;
    EXPECT_EQ(host_.User().OpenDocument(path, &document), S_OK);
    return document;
  }
  // The requests since the last call, one line each.
  Lines Requests() {
    Lines lines;
    for (const auto& entry : client_.Core().Transcript()) lines.push_back(sim::pdm::DescribeEntry(entry));
    client_.Core().ClearTranscript();
    return lines;
  }
  static CAddInCore* Core() { return CAddInCore::GetInstance(); }
  static ReferencedDocumentMap Batch(std::initializer_list<IDispatch*> documents) {
    ReferencedDocumentMap batch;
    for (IDispatch* document : documents) batch[CComPtr<IDispatch>(document)] = 1;
    return batch;
  }
  static std::wstring StoredKey(IDispatch* document) {
    const auto found = theDocumentInfoMap.find(document);
    return found == theDocumentInfoMap.end() ? L"(no record)" : std::wstring(found->second.m_Info.GetKey());
  }

  sim::host::Corvael host_;
  sim::pdm::KestranaClient client_;
};

TEST_F(DocumentKeysTest, ResolvesInTheFixedOrderAndSendsExactlyTheRequestsItNeeds) {
  struct Case {
    const char* name;
    const wchar_t* path;  // "" for a never-saved part, nullptr for no document
    const wchar_t* cachedKey;
    const wchar_t* expected;
    Lines requests;
  };
  const Lines unknown = PathFormsOf(L"C:\\Work\\Unknown.qpt", L"C:\\WORK\\UNKNOWN.QPT");
  const std::wstring plainBolt =
      L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
      L"UPPER(N'C:\\FAMILIES\\PIECES\\M8\\BOLT_M8.QPT')\" #ZELKEY)\" -> \"\"";
  const Case cases[] = {
      {"cached key", L"C:\\Work\\Elsewhere.qpt", L"1001", L"1001", {}},
      {"stored under its path",
       L"C:\\Work\\Bracket.qpt",
       nullptr,
       L"1001",
       {L"Prep \"@(ZELKEYfromPath \"C:\\Work\\Bracket.qpt\")\" -> \"1001\""}},
      {"plain link name, other letter case",
       L"C:\\Work\\cover.QPT",
       nullptr,
       L"1002",
       {L"Prep \"@(ZELKEYfromPath \"C:\\Work\\cover.QPT\")\" -> \"0\"",
        L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = UPPER(N'C:\\WORK\\COVER.QPT')\" "
        L"#ZELKEY)\" -> \"1002\""}},
      {"below the data folder",
       L"C:\\Vault\\Data\\Parts\\Shaft.qpt",
       nullptr,
       L"1003",
       {L"Prep \"@(ZELKEYfromPath \"C:\\Vault\\Data\\Parts\\Shaft.qpt\")\" -> \"0\"",
        L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
        L"UPPER(N'C:\\VAULT\\DATA\\PARTS\\SHAFT.QPT')\" #ZELKEY)\" -> \"\"",
        L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
        L"UPPER(N'$$(DATPATH)\\PARTS\\SHAFT.QPT')\" #ZELKEY)\" -> \"1003\""}},
      {"below the Varipiece member folder, found only by the last form",
       L"C:\\Families\\Pieces\\M8\\Bolt_M8.qpt",
       nullptr,
       L"1004",
       {L"Prep \"@(ZELKEYfromPath \"C:\\Families\\Pieces\\M8\\Bolt_M8.qpt\")\" -> \"0\"", plainBolt,
        L"Prep \"#(INI:VARIGROUP:PATH0)\" -> \"\"", L"Prep \"#(INI:VARIPIECE:PATH0)\" -> \"C:\\Families\\Pieces\"",
        L"Prep \"@(Where \"db=Folder_All_Document\" \"UPPER(FILE_LINKNAME) = "
        L"UPPER(N'##(INI:VARIPIECE:PATH0)\\M8\\BOLT_M8.QPT')\" #ZELKEY)\" -> \"1004\""}},
      {"unknown to the PDM", L"C:\\Work\\Unknown.qpt", nullptr, L"", unknown},
      {"never saved", L"", nullptr, L"", {}},
      {"no document, a never-saved one active", nullptr, nullptr, L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDispatch* document = nullptr;
    if (c.path != nullptr) {
      document = *c.path == L'\0' ? host_.User().NewDocument(sim::host::DocumentType::kPart) : Open(c.path);
    }
    if (c.cachedKey != nullptr) Core()->SetKeyForDocument(document, c.cachedKey);
    // Each lookup that asks the PDM asks for the standard-parts
    // configuration first, which this PDM has none of.
    const Lines asked = c.requests.empty() ? Lines{} : pdmtest::WithStdPartsConfigurationAsked(c.requests);
    EXPECT_EQ(std::wstring(Core()->GetKeyForDocument(document)), c.expected);
    EXPECT_EQ(Requests(), asked);
    if (document == nullptr) continue;
    EXPECT_EQ(StoredKey(document), c.expected);
    // A key found is never asked again; no key is asked afresh.
    EXPECT_EQ(std::wstring(Core()->GetKeyForDocument(document)), c.expected);
    EXPECT_EQ(Requests(), *c.expected == L'\0' ? asked : Lines{});
  }
}

// The add-in activated in the host, so that the host's active document is
// within reach.
class ActiveDocumentKeysTest : public DocumentKeysTest {
 protected:
  void SetUp() override {
    DocumentKeysTest::SetUp();
    CComObject<CZELDAddInServer>* server = nullptr;
    ASSERT_EQ(CComObject<CZELDAddInServer>::CreateInstance(&server), S_OK);
    server_ = server;
    ASSERT_EQ(server_->Activate(host_.Site(), VARIANT_TRUE), S_OK);
    client_.Core().ClearTranscript();
  }
  void TearDown() override {
    IGNORE_RESULT(server_->Deactivate());
    server_.Release();
    DocumentKeysTest::TearDown();
  }

  CComPtr<CComObject<CZELDAddInServer>> server_;
};

TEST_F(ActiveDocumentKeysTest, NoDocumentStandsForTheActiveOne) {
  const std::size_t records = theDocumentInfoMap.size();
  EXPECT_STREQ(Core()->GetKeyForDocument(nullptr), L"");
  EXPECT_EQ(Requests(), Lines{});
  EXPECT_EQ(theDocumentInfoMap.size(), records);

  Open(L"C:\\Work\\Cover.qpt");
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  EXPECT_STREQ(Core()->GetKeyForDocument(nullptr), L"1001");
  EXPECT_EQ(Requests(), pdmtest::WithStdPartsConfigurationAsked(
                            {L"Prep \"@(ZELKEYfromPath \"C:\\Work\\Bracket.qpt\")\" -> \"1001\""}));
  EXPECT_EQ(StoredKey(bracket), L"1001");
  EXPECT_EQ(theDocumentInfoMap.find(nullptr), theDocumentInfoMap.end());
}

TEST_F(DocumentKeysTest, ADocumentWhoseNameCannotBeReadSendsNothingAndIsAskedAgain) {
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  bracket->FailNextCalls(sim::host::ids::kFullFileName, 1, E_FAIL);
  EXPECT_STREQ(Core()->GetKeyForDocument(bracket), L"");
  EXPECT_EQ(Requests(), Lines{});
  EXPECT_EQ(StoredKey(bracket), L"");
  EXPECT_STREQ(Core()->GetKeyForDocument(bracket), L"1001");
}

// The host's name arrives by its BSTR's length: a NUL inside reaches the
// quoting, which refuses the requests, instead of the part before the NUL
// being asked for as if it were the name.
class HostTextsWithNulTest : public DocumentKeysTest {
 protected:
  pdmtest::LogLines log_;
};

TEST_F(HostTextsWithNulTest, ANameWithANulInsideIsRefusedWithALogLineAndNeverAskedFor) {
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  const std::wstring withNul(L"C:\\Work\\Bracket.qpt\0.old", 24);
  bracket->Rename(withNul, L"Bracket.qpt");
  EXPECT_STREQ(Core()->GetKeyForDocument(bracket), L"");
  for (const std::wstring& request : Requests()) EXPECT_EQ(request.find(L"Bracket"), std::wstring::npos) << request;
  EXPECT_EQ(StoredKey(bracket), L"");
  const Lines lines = log_.Read();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
    return line.find(L"PDM request not sent, a text holds a NUL: C:\\Work\\Bracket.qpt") != std::wstring::npos;
  }));
}

TEST_F(DocumentKeysTest, KeyForPathTriesThePathFormsAndKeepsNothing) {
  EXPECT_STREQ(Core()->GetKeyForPath(L""), L"");
  EXPECT_EQ(Requests(), Lines{});
  EXPECT_STREQ(Core()->GetKeyForPath(L"C:\\Vault\\Data\\Parts\\Shaft.qpt"), L"1003");
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_STREQ(Core()->GetKeyForPath(L"C:\\Work\\Unknown.qpt"), L"");
  EXPECT_EQ(Requests(), PathFormsOf(L"C:\\Work\\Unknown.qpt", L"C:\\WORK\\UNKNOWN.QPT"));
  EXPECT_EQ(theDocumentInfoMap.size(), 0u);
}

TEST_F(DocumentKeysTest, SetKeyReplacesTheCachedKeyAndIgnoresNoDocument) {
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  EXPECT_STREQ(Core()->GetKeyForDocument(bracket), L"1001");
  Core()->SetKeyForDocument(bracket, L"1009");
  EXPECT_STREQ(Core()->GetKeyForDocument(bracket), L"1009");
  Core()->SetKeyForDocument(bracket, L"");
  EXPECT_STREQ(Core()->GetKeyForDocument(bracket), L"1001");
  Core()->SetKeyForDocument(nullptr, L"1001");
  EXPECT_EQ(theDocumentInfoMap.find(nullptr), theDocumentInfoMap.end());
}

class BatchKeysTest : public DocumentKeysTest {
 protected:
  std::size_t QueriesSent() {
    std::size_t queries = 0;
    for (const std::wstring& line : Requests()) queries += line.rfind(L"Call \"___ForAllRela\"", 0) == 0 ? 1 : 0;
    return queries;
  }
};

TEST_F(BatchKeysTest, ResolvesManyDocumentsWithOneQueryAndChecksTheLinkName) {
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  sim::host::Document* shaft = Open(L"C:\\Vault\\Data\\Parts\\Shaft.qpt");
  sim::host::Document* bolt = Open(L"C:\\Families\\Pieces\\M8\\Bolt_M8.qpt");
  sim::host::Document* frame = Open(L"C:\\Vault\\Data\\Frame.qam");
  // A local file of the same name as a PDM document elsewhere.
  sim::host::Document* localCover = Open(L"C:\\Temp\\Cover.qpt");
  // Two PDM documents of that name: which one it is cannot be told.
  sim::host::Document* gear = Open(L"C:\\Work\\Gear.qpt");
  sim::host::Document* unsaved = host_.User().NewDocument(sim::host::DocumentType::kPart);
  // A document with a key already is not asked for.
  Core()->SetKeyForDocument(frame, L"2001");

  Core()->GetKeysForDocuments(Batch({bracket, shaft, bolt, frame, localCover, gear, unsaved}));

  EXPECT_EQ(QueriesSent(), 1u);
  EXPECT_EQ(StoredKey(bracket), L"1001");
  EXPECT_EQ(StoredKey(shaft), L"1003");
  EXPECT_EQ(StoredKey(bolt), L"1004");
  EXPECT_EQ(StoredKey(frame), L"2001");
  EXPECT_EQ(StoredKey(localCover), L"");
  EXPECT_EQ(StoredKey(gear), L"");
  EXPECT_EQ(StoredKey(unsaved), L"");

  // The documents left without key are resolved by their single request:
  // the local copy does not take the PDM document's key there either.
  EXPECT_STREQ(Core()->GetKeyForDocument(localCover), L"");
  EXPECT_STREQ(Core()->GetKeyForDocument(gear), L"3001");
}

// The PDM keeps the extension in lower case and the link name as it was
// typed; the host spells the file its own way.
TEST_F(BatchKeysTest, TheExtensionAndTheLinkNameAreComparedIgnoringCase) {
  sim::host::Document* cover = Open(L"C:\\Work\\Cover.QPT");
  Core()->GetKeysForDocuments(Batch({cover}));
  EXPECT_EQ(StoredKey(cover), L"1002");
}

TEST_F(BatchKeysTest, SendsTheTitlesAndTheThreeExpressions) {
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  sim::host::Document* cover = Open(L"C:\\Work\\O'Cover.qpt");
  Core()->GetKeysForDocuments(Batch({bracket, cover}));
  // After the standard-parts configuration asked for each document.
  Lines requests = Requests();
  ASSERT_GE(requests.size(), 8u);
  EXPECT_EQ(Lines(requests.begin(), requests.begin() + 4),
            pdmtest::WithStdPartsConfigurationAsked(pdmtest::WithStdPartsConfigurationAsked({})));
  requests.erase(requests.begin(), requests.begin() + 4);
  EXPECT_EQ(requests[0], L"Call \"___Environment\" \"CrvKestranaValues=\" \"\" -> 0");
  EXPECT_EQ(requests[1],
            L"Prep \"#(where db=Folder_All_Document \"ZELKEY=#ZELKEY\" #(=fieldtype(\"FILE_NAME\")))\" -> \"W\"");
  // In the order of the titles; the apostrophe doubled inside its literal.
  const std::wstring inList = L"N'Bracket',N'O''Cover'";
  EXPECT_EQ(requests[2], L"Call \"___ForAllRela\" \"db=Folder_All_Document \"FILE_NAME IN (" + inList +
                             L")\" ___Environment CrvKestranaValues=$CrvKestranaValues "
                             L"<#FILE_NAME|#(ZELKEY)|#(FILE_EXT)|#(FILE_LINKNAME)>\" \"\" -> 0");
  EXPECT_EQ(requests[3], L"Prep \"$CrvKestranaValues\" -> \" <Bracket|1001|qpt|C:\\WORK\\BRACKET.QPT>\"");
  EXPECT_EQ(StoredKey(bracket), L"1001");
  EXPECT_EQ(StoredKey(cover), L"");
}

// A never-saved document has no file title: asking the PDM for the empty
// title would hand it the key of a record that has no file.
TEST_F(BatchKeysTest, ANeverSavedDocumentIsNotAskedForByAnEmptyTitle) {
  client_.Core().EditModel([](sim::pdm::PdmModel& model) {
    sim::pdm::Record& fileless = model.PutDocument(L"5001");
    fileless.fields[L"FILE_NAME"] = L"";
    fileless.fields[L"FILE_EXT"] = L"";
    fileless.fields[L"FILE_LINKNAME"] = L"";
  });
  sim::host::Document* unsaved = host_.User().NewDocument(sim::host::DocumentType::kPart);
  Core()->GetKeysForDocuments(Batch({unsaved}));
  EXPECT_EQ(Requests(), pdmtest::WithStdPartsConfigurationAsked({}));
  EXPECT_EQ(StoredKey(unsaved), L"");

  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  Core()->GetKeysForDocuments(Batch({bracket, unsaved}));
  std::size_t bracketOnly = 0;
  for (const std::wstring& line : Requests())
    bracketOnly += line.find(L"FILE_NAME IN (N'Bracket')\"") != std::wstring::npos;
  EXPECT_EQ(bracketOnly, 1u);
  EXPECT_EQ(StoredKey(bracket), L"1001");
  EXPECT_EQ(StoredKey(unsaved), L"");
}

TEST_F(BatchKeysTest, OfTwoDocumentsWithOneTitleOnlyTheLaterInTheMapCanBeResolved) {
  sim::host::Document* part = Open(L"C:\\Vault\\Data\\Twin.qpt");
  sim::host::Document* assembly = Open(L"C:\\Vault\\Data\\Twin.qam");
  const ReferencedDocumentMap batch = Batch({part, assembly});
  IDispatch* const later = std::prev(batch.end())->first;
  IDispatch* const earlier = batch.begin()->first;
  // The PDM knows the title only as the later document's file.
  const std::wstring extension = later == part ? L"qpt" : L"qam";
  client_.Core().EditModel([&](sim::pdm::PdmModel& model) {
    sim::pdm::Record& twin = model.PutDocument(L"4001");
    twin.fields[L"FILE_NAME"] = L"Twin";
    twin.fields[L"FILE_EXT"] = extension;
    twin.fields[L"FILE_LINKNAME"] = L"$$(DATPATH)\\TWIN." + extension;
  });
  Core()->GetKeysForDocuments(batch);
  EXPECT_EQ(StoredKey(later), L"4001");
  EXPECT_EQ(StoredKey(earlier), L"");
}

TEST_F(BatchKeysTest, AnEmptyBatchSendsNothing) {
  Core()->GetKeysForDocuments({});
  Core()->QueryDocumentsByKey({}, {L"#(LockUser)"});
  Core()->QueryDocumentsByKey(Batch({Open(L"C:\\Work\\Bracket.qpt")}), {});
  EXPECT_EQ(Requests(), Lines{});
}

TEST_F(BatchKeysTest, NamedValuesOfManyDocumentsGoIntoTheirRecords) {
  client_.Core().EditModel([](sim::pdm::PdmModel& model) {
    model.PutDocument(L"1001").fields[L"LockUser"] = L"colleague";
    model.PutDocument(L"1003").fields[L"REVISION"] = L"B";
  });
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  sim::host::Document* shaft = Open(L"C:\\Vault\\Data\\Parts\\Shaft.qpt");
  sim::host::Document* unknown = Open(L"C:\\Work\\Unknown.qpt");
  Core()->QueryDocumentsByKey(Batch({bracket, shaft, unknown}), {L"#(LockUser)", L"#(REVISION)"});
  EXPECT_EQ(QueriesSent(), 1u);
  auto& bracketInfo = theDocumentInfoMap[bracket];
  auto& shaftInfo = theDocumentInfoMap[shaft];
  EXPECT_STREQ(bracketInfo.GetProperty(L"#(LockUser)"), L"colleague");
  EXPECT_STREQ(bracketInfo.GetProperty(L"#(REVISION)"), L"");
  EXPECT_STREQ(shaftInfo.GetProperty(L"#(LockUser)"), L"");
  EXPECT_STREQ(shaftInfo.GetProperty(L"#(REVISION)"), L"B");
  EXPECT_EQ(theDocumentInfoMap[unknown].m_Fields.count(L"#(LockUser)"), 0u);
}

TEST_F(BatchKeysTest, OfTwoDocumentsWithOneKeyOnlyTheLaterInTheMapGetsTheValues) {
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  sim::host::Document* copy = Open(L"C:\\Temp\\Bracket.qpt");
  Core()->SetKeyForDocument(copy, L"1001");
  const ReferencedDocumentMap batch = Batch({bracket, copy});
  Core()->QueryDocumentsByKey(batch, {L"#(FILE_EXT)"});
  EXPECT_STREQ(theDocumentInfoMap[std::prev(batch.end())->first].GetProperty(L"#(FILE_EXT)"), L"qpt");
  EXPECT_EQ(theDocumentInfoMap[batch.begin()->first].m_Fields.count(L"#(FILE_EXT)"), 0u);
}

// The application sink of the add-in, advised on the host's events.
class ReleasedDocumentsTest : public DocumentKeysTest {
 protected:
  void SetUp() override {
    DocumentKeysTest::SetUp();
    ASSERT_EQ(CComObject<CZELDApplicationEvents>::CreateInstance(&sink_), S_OK);
    holder_ = sink_->GetUnknown();
    ASSERT_EQ(sink_->DispEventAdvise(Source()), S_OK);
  }
  void TearDown() override {
    EXPECT_EQ(sink_->DispEventUnadvise(Source()), S_OK);
    holder_.Release();
    DocumentKeysTest::TearDown();
  }
  IDispatch* Source() {
    return static_cast<sim::host::DispatchObject*>(&host_.App().Events(sim::host::HostEvents::kApplication));
  }

  CComObject<CZELDApplicationEvents>* sink_ = nullptr;
  CComPtr<IUnknown> holder_;
};

TEST_F(ReleasedDocumentsTest, EveryReferenceGoesBackWhenTheRecordsGo) {
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  sim::host::Document* shaft = Open(L"C:\\Vault\\Data\\Parts\\Shaft.qpt");
  sim::host::Document* frame = Open(L"C:\\Vault\\Data\\Frame.qam");
  sim::host::Document* unsaved = host_.User().NewDocument(sim::host::DocumentType::kPart);
  sim::host::Document* const documents[] = {bracket, shaft, frame, unsaved};
  std::vector<ULONG> before;
  for (sim::host::Document* document : documents) before.push_back(document->RefCountForTesting());

  EXPECT_STREQ(Core()->GetKeyForDocument(bracket), L"1001");
  EXPECT_STREQ(Core()->GetKeyForDocument(unsaved), L"");
  EXPECT_STREQ(Core()->GetKeyForDocument(shaft), L"1003");
  Core()->GetKeysForDocuments(Batch({frame, unsaved}));
  Core()->QueryDocumentsByKey(Batch({bracket, frame}), {L"#(FILE_EXT)"});
  EXPECT_EQ(StoredKey(frame), L"2001");
  EXPECT_EQ(theDocumentInfoMap.size(), 4u);
  for (std::size_t i = 0; i < std::size(documents); ++i)
    EXPECT_EQ(documents[i]->RefCountForTesting(), before[i] + 1) << "document " << i;

  // The host lets go of a closed document: its record and its reference go.
  ASSERT_EQ(host_.User().CloseDocument(bracket), S_OK);
  const ULONG closed = bracket->RefCountForTesting();
  ASSERT_EQ(host_.User().ReleaseDocument(bracket), S_OK);
  EXPECT_EQ(theDocumentInfoMap.find(bracket), theDocumentInfoMap.end());
  EXPECT_EQ(bracket->RefCountForTesting(), closed - 1);
  // Released again (nothing recorded any more): no record is made.
  ASSERT_EQ(host_.User().ReleaseDocument(bracket), S_OK);
  EXPECT_EQ(theDocumentInfoMap.size(), 3u);
  // A later lookup starts from an empty record.
  EXPECT_STREQ(theDocumentInfoMap[bracket].GetKey(), L"");

  theDocumentInfoMap.RemoveAll();
  EXPECT_EQ(bracket->RefCountForTesting(), closed - 1);
  for (std::size_t i = 1; i < std::size(documents); ++i)
    EXPECT_EQ(documents[i]->RefCountForTesting(), before[i]) << "document " << i;
}

TEST_F(ReleasedDocumentsTest, OnlyTheEventBeforeTheReleaseForgetsTheRecord) {
  constexpr DISPID kReleaseDocumentEvent = 0x300062A;
  struct Case {
    const char* name;
    LONG timing;
    bool forgotten;
  };
  const Case cases[] = {
      {"after the release", 4098, false}, {"an unknown timing", 0, false}, {"before the release", 4097, true}};
  sim::host::Document* bracket = Open(L"C:\\Work\\Bracket.qpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Core()->SetKeyForDocument(bracket, L"1001");
    LONG handlingCode = 0;
    const std::vector<HRESULT> results =
        sim::host::FireHostEvent(host_.App(), sim::host::HostEvents::kApplication, kReleaseDocumentEvent,
                                 {sim::host::Variant::Object(bracket), sim::host::Variant::Object(nullptr),
                                  sim::host::Variant::Int(c.timing), sim::host::Variant::IntRef(&handlingCode)});
    EXPECT_EQ(results, std::vector<HRESULT>{S_OK});
    EXPECT_EQ(StoredKey(bracket), c.forgotten ? L"(no record)" : L"1001");
    EXPECT_EQ(handlingCode, 0);
  }
}

}  // namespace

namespace {

// A PDM request pumps messages, so the host may release the document while
// its key is being looked up: the key then has no record to go into, and
// none is made for it.
TEST(DocumentKeysReentry, ADocumentReleasedDuringTheLookupGetsNoRecord) {
  sim::host::Corvael host;
  sim::host::Document* bracket = nullptr;
  ASSERT_EQ(host.User().OpenDocument(L"C:\\Work\\Bracket.qpt", &bracket), S_OK);
  const ULONG before = bracket->RefCountForTesting();
  pdmtest::FakeCallback pdm;
  pdm.answers[L"Prep @(ZELKEYfromPath \"C:\\Work\\Bracket.qpt\")"].text = L"1001";
  pdm.during = [&] {
    const auto found = theDocumentInfoMap.find(bracket);
    if (found != theDocumentInfoMap.end()) theDocumentInfoMap.erase(found);
  };
  ASSERT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&pdm)), S_OK);
  EXPECT_STREQ(CAddInCore::GetInstance()->GetKeyForDocument(bracket), L"1001");
  EXPECT_EQ(theDocumentInfoMap.find(bracket), theDocumentInfoMap.end());
  EXPECT_EQ(bracket->RefCountForTesting(), before);
  theKestranaApp.ReleaseCallback();
  CAddInCore::DeleteInstance();
}

}  // namespace
