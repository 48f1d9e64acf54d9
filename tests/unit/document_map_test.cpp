// The document map against the simulated Corvael's documents: records are
// made on first lookup, keep what is stored in them, and each one holds
// exactly one reference on its document for as long as it exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/DocumentInfoMap.h"
#include "core/kernel/AddInCore.h"
#include "core/module/ZELDAddInServer.h"
#include "sim/host/corvael.h"

namespace {

using sim::host::Corvael;
using sim::host::Document;
using sim::host::DocumentType;

// Lookups go by IDispatch pointer, so every place that names a document in these tests has to
// arrive at the same pointer value for it.
IDispatch* AsDispatch(Document* document) { return static_cast<IDispatch*>(document); }

class DocumentMapTest : public ::testing::Test {
 protected:
  // Both counts are read only once the second document exists. Creating the assembly takes the
  // active-document reference away from the part, so a count read before that would be one too
  // high for the part.
  DocumentMapTest() {
    m_part = m_host.User().NewDocument(DocumentType::kPart);
    m_assembly = m_host.User().NewDocument(DocumentType::kAssembly);
    m_partRefs = m_part->RefCountForTesting();
    m_assemblyRefs = m_assembly->RefCountForTesting();
  }
  // The map is global and outlives the fixture. Emptying it in the destructor body gives the
  // references back while m_host still exists, since members are destroyed after the body, and
  // leaves the next test an empty map.
  ~DocumentMapTest() override { theDocumentInfoMap.RemoveAll(); }

  Corvael m_host;
  Document* m_part = nullptr;
  Document* m_assembly = nullptr;
  ULONG m_partRefs = 0;
  ULONG m_assemblyRefs = 0;
};

TEST_F(DocumentMapTest, FirstLookupAddsAnEmptyRecordHoldingOneReference) {
  ASSERT_TRUE(theDocumentInfoMap.empty());
  DocumentInfo& info = theDocumentInfoMap[AsDispatch(m_part)];
  EXPECT_EQ(theDocumentInfoMap.size(), 1u);
  EXPECT_EQ(m_part->RefCountForTesting(), m_partRefs + 1) << "the lookup's own reference is gone again";
  // Has to run before GetKey, which inserts a field and would make this check fail.
  EXPECT_TRUE(info.m_Fields.empty());
  EXPECT_TRUE(info.GetKey().IsEmpty());
  EXPECT_EQ(info.m_Fields.count(L"ZELKEY"), 1u) << "reading the key inserts the field empty";
  EXPECT_EQ(info.GetStdPartLibrary(), 0);
  EXPECT_EQ(info.GetVaripieceKind(), 0);
  EXPECT_EQ(info.GetVarigroupKind(), 0);
  EXPECT_TRUE(info.GetFileName().IsEmpty());
  EXPECT_EQ(info.GetNonEditMode(), FALSE);
  EXPECT_EQ(info.GetSavedEditProperty(), 0);
  EXPECT_TRUE(info.GetSecondaryDocumentKeys().empty());
}

TEST_F(DocumentMapTest, RecordsKeepWhatIsStoredAndAreOnePerPointer) {
  DocumentInfo& part = theDocumentInfoMap[AsDispatch(m_part)];
  part.SetKey(L"K-0001");
  part.SetProperty(L"#(LockUser)", L"mira");
  part.SetStdPartLibrary(-1);
  part.SetVaripieceKind(3);
  part.SetFileName(L"/data/bracket.qpt");
  // One call stores two values: the mode comes back through GetNonEditMode, the 7 through
  // GetSavedEditProperty.
  part.SetNonEditMode(TRUE, 7);
  theDocumentInfoMap[AsDispatch(m_assembly)].SetVarigroupKind(2);
  DocumentInfo& none = theDocumentInfoMap[nullptr];
  none.SetKey(L"K-NULL");

  DocumentInfo& again = theDocumentInfoMap[AsDispatch(m_part)];
  // Two more records were inserted since part was taken, so this also shows that a reference into
  // the map survives later insertions.
  EXPECT_EQ(&again, &part);
  EXPECT_STREQ(static_cast<const wchar_t*>(again.GetKey()), L"K-0001");
  EXPECT_STREQ(static_cast<const wchar_t*>(again.GetProperty(L"#(LockUser)")), L"mira");
  EXPECT_EQ(again.GetStdPartLibrary(), -1);
  EXPECT_EQ(again.GetVaripieceKind(), 3);
  EXPECT_STREQ(static_cast<const wchar_t*>(again.GetFileName()), L"/data/bracket.qpt");
  EXPECT_EQ(again.GetNonEditMode(), TRUE);
  EXPECT_EQ(again.GetSavedEditProperty(), 7);
  EXPECT_EQ(theDocumentInfoMap[AsDispatch(m_assembly)].GetVarigroupKind(), 2);
  EXPECT_TRUE(theDocumentInfoMap[AsDispatch(m_assembly)].GetKey().IsEmpty());
  EXPECT_STREQ(static_cast<const wchar_t*>(theDocumentInfoMap[nullptr].GetKey()), L"K-NULL")
      << "a null document has a record of its own";
  EXPECT_EQ(theDocumentInfoMap.size(), 3u);
  EXPECT_EQ(m_part->RefCountForTesting(), m_partRefs + 1) << "repeated lookups take no further reference";
}

TEST_F(DocumentMapTest, RemovalReleasesExactlyOnceAndForgetsTheRecord) {
  theDocumentInfoMap[AsDispatch(m_part)].SetKey(L"K-0001");
  theDocumentInfoMap[AsDispatch(m_assembly)].SetKey(L"K-0002");
  auto position = theDocumentInfoMap.find(AsDispatch(m_part));
  ASSERT_NE(position, theDocumentInfoMap.end());
  theDocumentInfoMap.erase(position);

  EXPECT_EQ(m_part->RefCountForTesting(), m_partRefs);
  EXPECT_EQ(m_assembly->RefCountForTesting(), m_assemblyRefs + 1);
  // Checked with find, because the operator[] below would itself create the record again.
  EXPECT_EQ(theDocumentInfoMap.find(AsDispatch(m_part)), theDocumentInfoMap.end());
  EXPECT_TRUE(theDocumentInfoMap[AsDispatch(m_part)].GetKey().IsEmpty()) << "a later lookup starts afresh";
}

TEST_F(DocumentMapTest, DeactivateEmptiesTheMapAndReleasesEveryDocument) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    CComObject<CZELDAddInServer>* created = nullptr;
    ASSERT_EQ(CComObject<CZELDAddInServer>::CreateInstance(&created), S_OK);
    // CreateInstance hands the object out with a reference count of zero. The CComPtr takes the
    // first reference and drops it at the end of the inner block, before the core is deleted and
    // COM is closed.
    CComPtr<CComObject<CZELDAddInServer>> server = created;
    ASSERT_EQ(server->Activate(m_host.Site(), VARIANT_TRUE), S_OK);
    // Taken once every document exists: a new document takes the host's
    // active-document reference from the one before it.
    Document* drawing = m_host.User().NewDocument(DocumentType::kDrawing);
    const std::vector<Document*> documents = {m_part, m_assembly, drawing};
    // The fixture's m_assemblyRefs does not fit here: it was read while the assembly was still the
    // active document, which the drawing has since become.
    std::vector<ULONG> startRefs;
    for (Document* document : documents) startRefs.push_back(document->RefCountForTesting());
    for (Document* document : documents) theDocumentInfoMap[AsDispatch(document)].SetKey(L"K");
    // Adds a record with no document behind it, so that emptying the map also meets a key with
    // nothing to release.
    theDocumentInfoMap[nullptr];

    EXPECT_EQ(server->Deactivate(), S_OK);
    EXPECT_TRUE(theDocumentInfoMap.empty());
    for (std::size_t i = 0; i < documents.size(); ++i) {
      EXPECT_EQ(documents[i]->RefCountForTesting(), startRefs[i]) << "document " << i;
    }
  }
  CAddInCore::DeleteInstance();
  CoUninitialize();
}

TEST_F(DocumentMapTest, SecondaryKeysComeBackInCaseSensitiveKeyOrder) {
  DocumentInfo& info = theDocumentInfoMap[AsDispatch(m_part)];
  // A new key starts at 0 and is incremented, so b-10, given twice, ends at 2 and the others at 1.
  for (const wchar_t* key : {L"b-10", L"B-10", L"a-2", L"A-2", L"b-10"}) ++info.m_SecondaryKeys[key];

  std::vector<std::wstring> keys;
  std::vector<int> counts;
  for (const auto& [key, count] : info.GetSecondaryDocumentKeys()) {
    keys.emplace_back(static_cast<const wchar_t*>(key));
    counts.push_back(count);
  }
  // Upper-case letters sort before lower-case ones by character code. An order that ignored case
  // would merge the spellings into two keys, a-2 with 2 and b-10 with 3.
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"A-2", L"B-10", L"a-2", L"b-10"}));
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2}));
  // The increment adds c-3 to the returned temporary only, so the record still holds its four
  // keys.
  ++info.GetSecondaryDocumentKeys()[L"c-3"];
  EXPECT_EQ(info.m_SecondaryKeys.size(), 4u) << "the caller gets a copy";
}

}  // namespace
