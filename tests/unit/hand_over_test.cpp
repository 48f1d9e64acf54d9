// The hand-over of an assembly's components to the PDM against the
// simulated Corvael and Kestrana: a two-level assembly of new documents,
// the documents counted, the files saved under the PDM's names and swapped
// into their parents, and the PDM's transfer bracket closed on every way
// out.
#include <io.h>

#include <filesystem>
#include <fstream>

#include "registration_support.h"
#include "sim/host/invoke.h"

namespace {

using namespace registrationtest;

class HandOverTest : public RegistrationTest {
 protected:
  // Top (new) places Sub and the parts B and C; Sub (new) places A and B.
  void SetUp() override {
    RegistrationTest::SetUp();
    top_ = Track(New(DocumentType::kAssembly));
    sub_ = New(DocumentType::kAssembly);
    a_ = New(DocumentType::kPart);
    b_ = New(DocumentType::kPart);
    c_ = New(DocumentType::kPart);
    sub_->AddOccurrence(a_);
    sub_->AddOccurrence(b_);
    top_->AddOccurrence(sub_);
    top_->AddOccurrence(b_);
    top_->AddOccurrence(c_);
    ASSERT_EQ(host_.User().ActivateDocument(top_), S_OK);
    top_ = Track(top_);
  }

  HRESULT HandOver() {
    IDispatch* document = top_;
    return theComponentManager.TransferComponents(&document, count_, withoutKey_);
  }
  std::wstring Named(const wchar_t* name) const { return Folder() + name; }
  static bool FileExists(const std::wstring& path) { return _waccess(path.c_str(), 0) == 0; }
  Lines Bracket() { return RequestsHolding(L"CrvTransferComponentsMode"); }

  Document* top_ = nullptr;
  Document* sub_ = nullptr;
  Document* a_ = nullptr;
  Document* b_ = nullptr;
  Document* c_ = nullptr;
  int count_ = -1;
  ULONGLONG withoutKey_ = 0;
};

const Lines kBracketOpenedAndClosed = {
    L"Call \"___Environment\" \"CrvTransferComponentsMode=TRUE\" \"\" -> 0",
    L"Call \"___Environment\" \"CrvTransferComponentsMode=FALSE\" \"\" -> 0",
};

TEST_F(HandOverTest, RegistersEveryDocumentOnceSavesItUnderItsNewNameAndSwapsItIn) {
  EXPECT_EQ(HandOver(), S_OK);
  EXPECT_EQ(withoutKey_, 5u);
  EXPECT_EQ(count_, 5);
  // The top document takes its name; the components are saved under theirs.
  EXPECT_EQ(top_->FullFileName(), Named(L"\\Assemblies\\A1.qam"));
  for (const wchar_t* file : {L"\\Assemblies\\A2.qam", L"\\Parts\\P1.qpt", L"\\Parts\\P2.qpt", L"\\Parts\\P3.qpt"}) {
    SCOPED_TRACE(std::wstring(file));
    EXPECT_TRUE(FileExists(Named(file)));
    EXPECT_NE(RecordOf(Named(file)), nullptr);
  }
  EXPECT_EQ(Placed(top_),
            (Lines{Named(L"\\Assemblies\\A2.qam"), Named(L"\\Parts\\P2.qpt"), Named(L"\\Parts\\P3.qpt")}));
  Document* newSub = OpenDocumentOf(Named(L"\\Assemblies\\A2.qam"));
  ASSERT_NE(newSub, nullptr);
  EXPECT_EQ(Placed(newSub), (Lines{Named(L"\\Parts\\P1.qpt"), Named(L"\\Parts\\P2.qpt")}));
  // B, placed below both assemblies, got one record and was written once.
  EXPECT_EQ(b_->CallCountForTesting(sim::host::ids::kSaveDocumentAs), 1);
  for (Document* old : {sub_, a_, b_, c_}) EXPECT_TRUE(old->IsClosed());
  EXPECT_EQ(Bracket(), kBracketOpenedAndClosed);
}

TEST_F(HandOverTest, ACancelHalfwayLeavesThatComponentInPlaceAndClosesTheBracket) {
  client_.Core().EditModel([&](sim::pdm::PdmModel& model) {
    model.Dialogs().ScriptAnswer(L"ConfirmNewModal", Named(L"\\Assemblies\\Top.qam"));
    model.Dialogs().ScriptAnswer(L"ConfirmNewModal", Named(L"\\Assemblies\\Sub.qam"));
    model.Dialogs().ScriptAnswer(L"ConfirmNewModal", L"!");
  });
  EXPECT_EQ(HandOver(), S_OK);
  EXPECT_EQ(count_, 4);
  EXPECT_FALSE(a_->IsClosed());
  EXPECT_STREQ(Core()->GetKeyForDocument(a_), L"");
  EXPECT_EQ(Placed(top_),
            (Lines{Named(L"\\Assemblies\\Sub.qam"), Named(L"\\Parts\\P1.qpt"), Named(L"\\Parts\\P2.qpt")}));
  EXPECT_EQ(Bracket(), kBracketOpenedAndClosed);
}

TEST_F(HandOverTest, WithoutRecursionTheSubAssemblysOwnComponentsAreNotVisited) {
  client_.Core().EditModel(
      [](sim::pdm::PdmModel& model) { model.SetConfiguration(L"Corvael", L"TransferComponentsRecursive", L"0"); });
  EXPECT_EQ(HandOver(), S_OK);
  // Top, Sub, and B and C as Top's own components; A is left without record.
  EXPECT_EQ(count_, 4);
  EXPECT_FALSE(a_->IsClosed());
  EXPECT_EQ(Placed(top_),
            (Lines{Named(L"\\Assemblies\\A2.qam"), Named(L"\\Parts\\P1.qpt"), Named(L"\\Parts\\P2.qpt")}));
}

TEST_F(HandOverTest, ADocumentThePDMExcludesIsNeitherRegisteredNorSwapped) {
  client_.Core().EditModel([](sim::pdm::PdmModel& model) {
    model.SetDocumentTypeSetting(L"QPT", L"NoTransferToKESTRANA", L"Design Tracking Properties.Vendor");
  });
  c_->Properties()
      .AddSet(L"Design Tracking Properties", L"32853F0F-3444-11d1-9E93-0060B03C1CA6")
      ->AddProperty(L"Vendor", CComVariant(L""));
  EXPECT_EQ(HandOver(), S_OK);
  EXPECT_EQ(count_, 4);
  EXPECT_FALSE(c_->IsClosed());
  EXPECT_EQ(Placed(top_), (Lines{Named(L"\\Assemblies\\A2.qam"), Named(L"\\Parts\\P2.qpt"), L""}));
  EXPECT_EQ(theComponentManager.m_RegisteredNames.count(CComPtr<IDispatch>(c_)), 0u);
}

TEST_F(HandOverTest, ATopDocumentWrittenUnderItsOwnNameIsNotRegistered) {
  // The designer saved the assembly once under a name of his own, and the
  // file is still there.
  const std::wstring written = Named(L"\\Work\\Gearbox.qam");
  top_->SetProperty(sim::host::ids::kFullFileName, sim::host::Variant::String(written));
  top_->SetSaveCount(1);
  std::filesystem::create_directories(sim::host::HostFilePath(written).parent_path());
  std::ofstream(sim::host::HostFilePath(written)).flush();
  client_.Core().EditModel([](sim::pdm::PdmModel& model) { model.SetText(L"crvt689", L"Save it through the PDM."); });
  EXPECT_EQ(HandOver(), S_OK);
  EXPECT_EQ(count_, 0);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_EQ(boxes_.Shown()[0].text, L"Save it through the PDM.");
  EXPECT_EQ(boxes_.Shown()[0].style & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_FALSE(sub_->IsClosed());
  EXPECT_EQ(Bracket(), kBracketOpenedAndClosed);
}

TEST_F(HandOverTest, NothingToRegisterLeavesNoBracketOpen) {
  for (Document* component : {sub_, a_, b_, c_}) Core()->SetKeyForDocument(component, L"1001");
  Core()->SetKeyForDocument(top_, L"1000");
  EXPECT_EQ(HandOver(), S_OK);
  EXPECT_EQ(count_, 0);
  EXPECT_EQ(withoutKey_, 0u);
  EXPECT_EQ(RequestsHolding(L"StartNewModal"), Lines{});
  EXPECT_FALSE(theKestranaApp.IsTransferringComponents());
}

TEST_F(HandOverTest, ADocumentClosedMeanwhileIsLeftAlone) {
  // B is closed for good as soon as the walk below Sub has swapped it: the
  // walk below Top meets a document that answers nothing any more. The
  // host's release takes its record, as the release handler does.
  b_->RunBeforeNextCall(sim::host::ids::kCloseDocument, [this] {
    ASSERT_EQ(host_.User().CloseDocument(b_), S_OK);
    const auto record = theDocumentInfoMap.find(b_);
    if (record != theDocumentInfoMap.end()) theDocumentInfoMap.erase(record);
  });
  EXPECT_EQ(HandOver(), S_OK);
  // No record comes back for the closed document, so no reference on it
  // is held, and nothing is asked about it.
  EXPECT_EQ(theDocumentInfoMap.find(b_), theDocumentInfoMap.end());
  EXPECT_TRUE(b_->IsClosed());
  EXPECT_EQ(Placed(OpenDocumentOf(Named(L"\\Assemblies\\A2.qam"))),
            (Lines{Named(L"\\Parts\\P1.qpt"), Named(L"\\Parts\\P2.qpt")}));
}

TEST_F(HandOverTest, DeactivationLetsGoOfTheHandOversDocuments) {
  EXPECT_EQ(HandOver(), S_OK);
  ASSERT_FALSE(theComponentManager.m_RegisteredNames.empty());
  EXPECT_GT(top_->RefCountForTesting(), tracked_[top_]);
  IGNORE_RESULT(server_->Deactivate());
  EXPECT_TRUE(theComponentManager.m_RegisteredNames.empty());
  EXPECT_EQ(top_->RefCountForTesting(), tracked_[top_]);
}

}  // namespace

namespace {

using namespace registrationtest;

class DerivedPartHandOverTest : public RegistrationTest {};

// A part made from another part refers to it by file reference, not by
// occurrence: the reference takes the new file.
TEST_F(DerivedPartHandOverTest, ThePartsFileReferenceTakesTheNewFile) {
  Document* derived = New(DocumentType::kPart);
  Document* base = New(DocumentType::kPart);
  derived->AddReference(base);
  ASSERT_EQ(host_.User().ActivateDocument(derived), S_OK);
  Track(derived);
  IDispatch* document = derived;
  int count = 0;
  ULONGLONG withoutKey = 0;
  EXPECT_EQ(theComponentManager.TransferComponents(&document, count, withoutKey), S_OK);
  EXPECT_EQ(count, 2);
  const std::wstring baseFile = Folder() + L"\\Parts\\P2.qpt";
  ASSERT_EQ(derived->References().Count(), 1u);
  EXPECT_EQ(static_cast<Document*>(derived->References().At(0))->FullFileName(), baseFile);
  EXPECT_EQ(base->CallCountForTesting(sim::host::ids::kSaveDocumentAs), 1);
  CString name;
  EXPECT_STREQ(theComponentManager.GetRegisteredName(name, base), baseFile.c_str());
}

}  // namespace
