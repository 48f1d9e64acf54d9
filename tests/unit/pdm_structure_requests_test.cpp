// Golden transcripts of the gateway's record traffic against the simulated
// Kestrana client: document structures, bills of materials, the part and
// missing-item checks, registered files, the markup pre-check and the
// component-transfer bracket; with their failure paths, what the PDM holds
// afterwards, and what hostile values send.
#include <gtest/gtest.h>

#include <atlbase.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "pdm/KestranaApplication.h"
#include "pdm_test_support.h"
#include "simulated_pdm.h"
#include "sim/pdm/kestrana_client.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/record_book.h"
#include "sim/pdm/transcript_verifier.h"

namespace {

using Lines = std::vector<std::wstring>;
using sim::pdm::RequestKind;
using sim::pdm::RequestMatcher;

// The cases rest on what the documents leave out as much as on what they state. 2002 has no
// HasPart at all, beside the explicit 0 of 2001, and 3001 has no markup entries. No test may add a
// document 9999, which stands for one the PDM does not hold.
constexpr wchar_t kFixture[] =
    LR"(
[document 1001]
DOCNAME0 = C:\Work\Frame.crvasm
HasPart = 1
MarkupFileNum = 2
MarkupFileName = C:\Work\Frame_markup.dwf

[document 2001]
DOCNAME0 = C:\Work\Shaft.crvprt
HasPart = 0

[document 2002]
DOCNAME0 = C:\Work\Bolt.crvprt

[document 3001]
DOCNAME0 = C:\Work\Plan.crvdrw

[symbols]
USERID = designer
)";

// The lines of one record procedure for document 1001.
std::wstring ForRela(const std::wstring& procedure, const std::wstring& answer = L"0") {
  // The procedure goes into the line as it stands, with its own double quotes unescaped, because
  // the transcript shows them that way. ForRela(L"BomEnd 1") gives Call "___ForRela"
  // "db=Folder_All_Document ZELKEY=1001 BomEnd 1" "" -> 0. Pass the answer when the PDM is to
  // refuse, such as "-1".
  return L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 " + procedure + L"\" \"\" -> " + answer;
}

// Every test gets its own instance from gtest, so records, symbols and armed failures do not carry
// over from one test to the next. Tests act through app_ and look at two things: the requests in
// the client's transcript, and the model behind client_. The model stays readable after app_ has
// released its client.
class StructureRequestsTest : public ::testing::Test {
 protected:
  // The apartment has to exist before the client is handed to the application. Both steps are
  // asserts, so the test body does not run when either fails; TearDown still does.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(pdmtest::StartWithFixture(client_, kFixture, &app_));
  }
  // Members are destroyed after TearDown, so the application must let go of its client here, while
  // the apartment is still open. Several tests have called ReleaseCallback already, so it runs a
  // second time for them and has to bear that.
  void TearDown() override {
    app_.ReleaseCallback();
    CAddInCore::DeleteInstance();  // a failed request's connection probe may create it
    CoUninitialize();
  }

  // The requests that one action sent, from a clean transcript.
  Lines Sent(const std::function<void()>& action) { return pdmtest::RequestsSentBy(client_, action); }

  // What the PDM holds for a document, as short lines.
  Lines StructureOf(const wchar_t* key) {
    // The local model has to outlive the records pointer, which leads into its book. Calling Find
    // on the temporary instead would leave the pointer dangling on the next line.
    const sim::pdm::PdmModel model = client_.Core().ModelForTesting();
    const sim::pdm::DocumentRecords* records = model.Book().Find(key);
    // "(none)" keeps a document without a finished structure apart from one whose structure has no
    // children, which would show its end line alone.
    if (records == nullptr || !records->structure) return {L"(none)"};
    Lines lines;
    for (const sim::pdm::StructureElement& element : records->structure->elements)
      lines.push_back(element.child + L" x" + std::to_wstring(element.count));
    // The quotes around the end text make an empty one visible: number 0 without text reads end 0
    // '', number 1 with "done" reads end 1 'done'.
    lines.push_back(L"end " + std::to_wstring(records->structure->endNumber) + L" '" + records->structure->endText +
                    L"'");
    return lines;
  }
  // Elements come out in the order the PDM holds them, one line for each, followed by the BOM's
  // own status. An element closed with 0 after two fields reads "element 0: PART_IDENT=P-100
  // QTY=2".
  Lines BomOf(const wchar_t* key) {
    const sim::pdm::PdmModel model = client_.Core().ModelForTesting();
    const sim::pdm::DocumentRecords* records = model.Book().Find(key);
    if (records == nullptr || !records->bom) return {L"(none)"};
    Lines lines;
    for (const sim::pdm::BomElement& element : records->bom->elements) {
      std::wstring line = L"element " + element.status + L":";
      // A field name may occur more than once in an element, and each occurrence is printed. The
      // hostile-value test relies on this with its two DESC fields.
      for (const auto& [field, value] : element.fields) line += L" " + field + L"=" + value;
      lines.push_back(line);
    }
    lines.push_back(L"end " + records->bom->status);
    return lines;
  }
  // Returns a copy, since the book it comes from dies with the local model. An unknown key gives
  // empty records, so this helper does not tell an unknown document from one without any records.
  sim::pdm::DocumentRecords RecordsOf(const wchar_t* key) {
    const sim::pdm::PdmModel model = client_.Core().ModelForTesting();
    const sim::pdm::DocumentRecords* records = model.Book().Find(key);
    return records != nullptr ? *records : sim::pdm::DocumentRecords{};
  }
  // "(unset)" tells a symbol that was never set from one that holds an empty text.
  std::wstring Symbol(const wchar_t* name) {
    return client_.Core().ModelForTesting().Symbol(name).value_or(L"(unset)");
  }
  // The log's error lines, which tell why a request was not sent.
  Lines Errors() const {
    Lines errors;
    for (const std::wstring& line : log_.Read())
      if (line.rfind(L"ERROR: ", 0) == 0) errors.push_back(line);
    return errors;
  }

  // The order of these members matters: the log is built before the client and the application and
  // destroyed after them, and the application goes before the client it was started with.
  pdmtest::LogLines log_;
  sim::pdm::KestranaClient client_;
  CKestranaApplication app_;
};

// ---------------------------------------------------------------------------
// Document structure

TEST_F(StructureRequestsTest, StructureIsOneStartOneElementPerChildAndOneEnd) {
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.BeginDocumentStructure(L"1001"), 0);
              EXPECT_EQ(app_.AddDocumentStructureElement(L"1001", L"2001", 2), 0);
              // A count of 0 is sent and stored like any other number; it does not drop the child.
              EXPECT_EQ(app_.AddDocumentStructureElement(L"1001", L"2002", 0), 0);
              // An empty end text still leaves the blank that separates it from the number, so the
              // expected request is "1001 0 " with a blank at its end.
              EXPECT_EQ(app_.EndDocumentStructure(L"1001", 0, L""), 0);
            }),
            (Lines{L"Call \"DocumentStructureStart\" \"1001\" \"\" -> 0",
                   L"Call \"DocumentStructureElement\" \"1001 2001 2\" \"\" -> 0",
                   L"Call \"DocumentStructureElement\" \"1001 2002 0\" \"\" -> 0",
                   L"Call \"DocumentStructureEnd\" \"1001 0 \" \"\" -> 0"}));
  EXPECT_EQ(StructureOf(L"1001"), (Lines{L"2001 x2", L"2002 x0", L"end 0 ''"}));

  // The next save's structure replaces it; one that breaks off before its
  // end record leaves the PDM with the last complete one.
  app_.BeginDocumentStructure(L"1001");
  // The new structure names 2002 alone. Were it merged with the first one, 2001 x2 would still
  // show up below.
  app_.AddDocumentStructureElement(L"1001", L"2002", 4);
  app_.EndDocumentStructure(L"1001", 1, L"done");
  EXPECT_EQ(StructureOf(L"1001"), (Lines{L"2002 x4", L"end 1 'done'"}));
  app_.BeginDocumentStructure(L"1001");
  // No end record follows, so 2001 must not appear in the structure that the PDM reports.
  app_.AddDocumentStructureElement(L"1001", L"2001", 1);
  EXPECT_EQ(StructureOf(L"1001"), (Lines{L"2002 x4", L"end 1 'done'"}));
}

TEST_F(StructureRequestsTest, StructureWithoutClientOrKeyAndWithAFailingRecord) {
  // Only the start record goes out without key, as the PDM always had it;
  // records that would name no parent or child are not sent at all.
  EXPECT_EQ(Sent([&] {
              // This -1 is the PDM's answer to a request that was sent, while the three below it
              // are -1 without any request. The return value alone does not tell them apart; the
              // transcript does.
              EXPECT_EQ(app_.BeginDocumentStructure(L""), -1);
              EXPECT_EQ(app_.AddDocumentStructureElement(L"", L"2001", 1), -1);
              EXPECT_EQ(app_.AddDocumentStructureElement(L"1001", L"", 1), -1);
              EXPECT_EQ(app_.EndDocumentStructure(L"", 0, L""), -1);
            }),
            (Lines{L"Call \"DocumentStructureStart\" \"\" \"\" -> -1"}));
  EXPECT_EQ(StructureOf(L""), Lines{L"(none)"});

  // A failing element record answers the call layer's -2; the rest go on
  // and the PDM holds what reached it.
  client_.Core().FailMatchingRequest(
      RequestMatcher::Exactly(RequestKind::kCall, L"DocumentStructureElement 1001 2001 2"), E_FAIL);
  // The returned lines are dropped here because the transcript is checked afterwards with the
  // verifier. Sent is used for the clean transcript it starts from.
  Sent([&] {
    EXPECT_EQ(app_.BeginDocumentStructure(L"1001"), 0);
    // -2 means that the call itself failed, here with E_FAIL, whereas -1 is a refusal. The failure
    // matches the count as well as the keys, so the element for 2002 is not touched by it.
    EXPECT_EQ(app_.AddDocumentStructureElement(L"1001", L"2001", 2), -2);
    EXPECT_EQ(app_.AddDocumentStructureElement(L"1001", L"2002", 1), 0);
    EXPECT_EQ(app_.EndDocumentStructure(L"1001", 0, L""), 0);
  });
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript())
                  .ContainsInOrder({L"Call \"DocumentStructureStart\" \"1001\" \"\" -> 0",
                                    L"Call \"DocumentStructureElement\" \"1001 2001 2\" \"\" -> failed 0x80004005",
                                    L"Call \"DocumentStructureElement\" \"1001 2002 1\" \"\" -> 0",
                                    L"Call \"DocumentStructureEnd\" \"1001 0 \" \"\" -> 0"}));
  // The sequence was closed properly, so the PDM takes it as complete although 2001 never arrived.
  EXPECT_EQ(StructureOf(L"1001"), (Lines{L"2002 x1", L"end 0 ''"}));

  // A document the PDM does not hold: its refusal is the result.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.BeginDocumentStructure(L"9999"), -1); }),
            (Lines{L"Call \"DocumentStructureStart\" \"9999\" \"\" -> -1"}));

  // Without a client even the start record, which goes out with an empty key, is not sent. The
  // structure from before the release must stay as it was.
  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.BeginDocumentStructure(L"1001"), -1);
              EXPECT_EQ(app_.AddDocumentStructureElement(L"1001", L"2001", 2), -1);
              EXPECT_EQ(app_.EndDocumentStructure(L"1001", 0, L""), -1);
            }),
            Lines{});
  EXPECT_EQ(StructureOf(L"1001"), (Lines{L"2002 x1", L"end 0 ''"}));
}

// ---------------------------------------------------------------------------
// Bill of materials

TEST_F(StructureRequestsTest, BomIsHandedOverElementByElementWithOnlyStatusOneAsAFault) {
  // The status arguments are reduced to 0 or 1 before they are sent. EndBomElement with 2 goes out
  // as "BomElementEnd 0" and with 1 as "BomElementEnd 1"; EndBom with -1, further down, goes out
  // as "BomEnd 0".
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.StartBom(L"1001"), 0);
              EXPECT_EQ(app_.StartBomElement(L"1001"), 0);
              EXPECT_EQ(app_.AddBomElementInfo(L"1001", L"PART_IDENT", L"P-100"), 0);
              EXPECT_EQ(app_.AddBomElementInfo(L"1001", L"QTY", L"2"), 0);
              EXPECT_EQ(app_.EndBomElement(L"1001", 2), 0);
              EXPECT_EQ(app_.StartBomElement(L"1001"), 0);
              // An empty value is still a record of its own, sent as a pair of quotes, and the PDM
              // keeps the field with an empty text.
              EXPECT_EQ(app_.AddBomElementInfo(L"1001", L"PART_IDENT", L""), 0);
              EXPECT_EQ(app_.EndBomElement(L"1001", 1), 0);
              EXPECT_EQ(app_.EndBom(L"1001", 1), 0);
            }),
            (Lines{ForRela(L"BomStart"), ForRela(L"BomElementStart"), ForRela(L"BomElementInfo PART_IDENT \"P-100\""),
                   ForRela(L"BomElementInfo QTY \"2\""), ForRela(L"BomElementEnd 0"), ForRela(L"BomElementStart"),
                   ForRela(L"BomElementInfo PART_IDENT \"\""), ForRela(L"BomElementEnd 1"), ForRela(L"BomEnd 1")}));
  // The first element shows status 0, not the 2 that was passed in, because the PDM sees the
  // reduced value.
  EXPECT_EQ(BomOf(L"1001"), (Lines{L"element 0: PART_IDENT=P-100 QTY=2", L"element 1: PART_IDENT=", L"end 1"}));

  // A second BOM for the same document replaces the first. It has no elements, so only its end
  // line is left.
  EXPECT_EQ(Sent([&] {
              app_.StartBom(L"1001");
              EXPECT_EQ(app_.EndBom(L"1001", -1), 0);
            }),
            (Lines{ForRela(L"BomStart"), ForRela(L"BomEnd 0")}));
  EXPECT_EQ(BomOf(L"1001"), (Lines{L"end 0"}));
}

TEST_F(StructureRequestsTest, BomWithoutKeyOrClientAndWithFailingRecords) {
  using Record = std::function<int(CKestranaApplication&, const CString&)>;
  // The entries stand in the order the PDM accepts them, so running the whole table on one key
  // hands over a complete BOM with one element. Index 2 is the field record, which is called by
  // that index below; keep both in mind when adding an entry.
  const Record records[] = {
      [](CKestranaApplication& app, const CString& key) { return app.StartBom(key); },
      [](CKestranaApplication& app, const CString& key) { return app.StartBomElement(key); },
      [](CKestranaApplication& app, const CString& key) { return app.AddBomElementInfo(key, L"QTY", L"1"); },
      [](CKestranaApplication& app, const CString& key) { return app.EndBomElement(key, 0); },
      [](CKestranaApplication& app, const CString& key) { return app.EndBom(key, 0); },
  };
  // Without key each answers 0 unsent; a text that is no key is refused.
  EXPECT_EQ(Sent([&] {
              for (const Record& record : records) {
                // The empty key is a quiet success for BOM records, unlike the structure records,
                // which answer -1 to it. A key with a blank inside is an error in both.
                EXPECT_EQ(record(app_, L""), 0);
                EXPECT_EQ(record(app_, L"10 01"), -1);
              }
            }),
            Lines{});

  // Records out of their order, or for a document it does not hold, the PDM refuses.
  EXPECT_EQ(Sent([&] {
              // No BOM has been started in this test yet, so a field record has no element to go
              // into. It is sent all the same: the PDM keeps watch over the order, not the
              // application.
              EXPECT_EQ(app_.AddBomElementInfo(L"1001", L"QTY", L"1"), -1);
              EXPECT_EQ(app_.StartBom(L"9999"), -1);
            }),
            (Lines{ForRela(L"BomElementInfo QTY \"1\"", L"-1"),
                   L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=9999 BomStart\" \"\" -> -1"}));

  // A failing record answers -2 and the sequence goes on to its end.
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kCall, L"BomElementInfo"), E_FAIL);
  // Results are ignored because the point is what the PDM holds after the run: the field record is
  // lost, yet the element and the BOM are both closed, so the element has no QTY.
  for (const Record& record : records) IGNORE_RESULT(record(app_, L"1001"));
  EXPECT_EQ(BomOf(L"1001"), (Lines{L"element 0:", L"end 0"}));
  // An armed failure serves one request. The loop above has used up the first one, so it is armed
  // again to check the -2.
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kCall, L"BomElementInfo"), E_FAIL);
  EXPECT_EQ(records[2](app_, L"1001"), -2);

  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] {
              for (const Record& record : records) EXPECT_EQ(record(app_, L"1001"), -1);
            }),
            Lines{});
}

TEST_F(StructureRequestsTest, PartIsAskedForTheDocumentAndMissingItemsAreNoted) {
  // An empty list in sent means that no request may go out for that key.
  struct PartCase {
    const wchar_t* key;
    BOOL hasPart;
    Lines sent;
  };
  // The common start of the query up to the key. For 1001 the full line is Prep "@(Where
  // "db=Folder_All_Document" "ZELKEY=1001" #(HasPart))" -> "1", and each row adds its key, the
  // tail and the answer.
  const std::wstring where = L"Prep \"@(Where \"db=Folder_All_Document\" \"ZELKEY=";
  const PartCase cases[] = {
      {L"1001", TRUE, {where + L"1001\" #(HasPart))\" -> \"1\""}},
      {L"2001", FALSE, {where + L"2001\" #(HasPart))\" -> \"0\""}},
      {L"2002", FALSE, {where + L"2002\" #(HasPart))\" -> \"\""}},
      {L"", FALSE, {}},
  };
  // The answers "0" and "" both count as no part, and so does an empty key, for which the PDM is
  // not asked.
  for (const PartCase& c : cases) {
    EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.HasPart(c.key), c.hasPart) << c.key; }), c.sent) << c.key;
  }

  // Three outcomes are told apart here. Blanks around a key are trimmed, so " 2002 " is sent as
  // 2002; 9999 is well formed, is sent and is refused by the PDM; an empty key and two keys in one
  // text are refused before sending.
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.FillMissingItemLinkMap(L"2001"), 0);
              EXPECT_EQ(app_.FillMissingItemLinkMap(L" 2002 "), 0);
              EXPECT_EQ(app_.FillMissingItemLinkMap(L"9999"), -1);
              EXPECT_EQ(app_.FillMissingItemLinkMap(L""), -1);
              EXPECT_EQ(app_.FillMissingItemLinkMap(L"2001 2002"), -1);
            }),
            (Lines{L"Call \"FillMissingItemLinkMap\" \"2001\" \"\" -> 0",
                   L"Call \"FillMissingItemLinkMap\" \"2002\" \"\" -> 0",
                   L"Call \"FillMissingItemLinkMap\" \"9999\" \"\" -> -1"}));
  // The list belongs to the whole book, not to one document, and runs in the order of the calls.
  // 9999 was refused, so it is not in it.
  EXPECT_EQ(client_.Core().ModelForTesting().Book().missingItems, (Lines{L"2001", L"2002"}));

  client_.Core().FailMatchingRequest(RequestMatcher::AnyOf(RequestKind::kCall), E_FAIL);
  EXPECT_EQ(app_.FillMissingItemLinkMap(L"1001"), -2);

  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] {
              // Without a client HasPart answers FALSE, the same as for a document without a part,
              // so callers cannot tell the two apart by the result.
              EXPECT_FALSE(app_.HasPart(L"1001"));
              EXPECT_EQ(app_.FillMissingItemLinkMap(L"1001"), -1);
            }),
            Lines{});
}

// ---------------------------------------------------------------------------
// Registered files

TEST_F(StructureRequestsTest, ExportedBomIsRegisteredWithTheDocument) {
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.RegisterExternBom(L"1001", L"C:\\Kestrana\\Workspace\\KstBom.txt"), 0); }),
            (Lines{ForRela(L"NewExternBom \"C:\\Kestrana\\Workspace\\KstBom.txt\" 1")}));
  EXPECT_EQ(RecordsOf(L"1001").externBoms, (Lines{L"C:\\Kestrana\\Workspace\\KstBom.txt"}));

  // Three ways of not sending, with two results: an empty key answers 0, while a malformed key and
  // a path with a double quote answer -1. The path would stand between double quotes in the
  // request, so a quote inside would end it early.
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.RegisterExternBom(L"", L"C:\\Work\\KstBom.txt"), 0);
              EXPECT_EQ(app_.RegisterExternBom(L"10 01", L"C:\\Work\\KstBom.txt"), -1);
              EXPECT_EQ(app_.RegisterExternBom(L"1001", L"C:\\Work\\12\" bolt.txt"), -1);
            }),
            Lines{});
  // Exactly one error line is expected although two calls answered -1: the malformed key writes no
  // error line, the quote does.
  EXPECT_EQ(Errors(),
            (Lines{L"ERROR: PDM request not sent, a file path holds a double quote: C:\\Work\\12\" bolt.txt"}));

  // The failure is spent on the first call. The second one, for 9999, reaches the PDM and comes
  // back with its refusal, hence -1 and not -2.
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kCall, L"NewExternBom"), E_FAIL);
  EXPECT_EQ(app_.RegisterExternBom(L"1001", L"C:\\Work\\Second.txt"), -2);
  EXPECT_EQ(app_.RegisterExternBom(L"9999", L"C:\\Work\\Second.txt"), -1);
  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.RegisterExternBom(L"1001", L"C:\\Work\\Second.txt"), -1); }), Lines{});
  // Neither the failed nor the refused nor the unsent registration may leave a trace, so the first
  // file stands alone.
  EXPECT_EQ(RecordsOf(L"1001").externBoms, (Lines{L"C:\\Kestrana\\Workspace\\KstBom.txt"}));
}

TEST_F(StructureRequestsTest, AttachmentIsRegisteredWithTheFirstFlagAsGivenAndTheSecondInverted) {
  struct FlagCase {
    int first;
    int second;
    const wchar_t* sentAs;
    int storedFirst;
    int storedSecond;
  };
  // Just the value 1 counts as set. A first flag of 2 is therefore sent as 0, and a second flag of
  // -1 as 1, since the second is 0 for the value 1 and 1 otherwise. The last row pins both: {2,
  // -1} goes out as "0 1".
  const FlagCase cases[] = {
      {1, 1, L"1 0", 1, 0},  // the attachment-export command's flags
      {0, 0, L"0 1", 0, 1}, {0, 1, L"0 0", 0, 0}, {1, 0, L"1 1", 1, 1}, {2, -1, L"0 1", 0, 1},
  };
  std::vector<sim::pdm::Attachment> expected;
  for (const FlagCase& c : cases) {
    EXPECT_EQ(
        Sent([&] { EXPECT_EQ(app_.AddAttachmentFile(L"3001", L"C:\\Work\\Plan.pdf", L"5001", c.first, c.second), 0); }),
        (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=3001 NewAttachmentFile "
               L"\"C:\\Work\\Plan.pdf\" \"5001\" " +
               std::wstring(c.sentAs) + L"\" \"\" -> 0"}))
        << c.first << " " << c.second;
    expected.push_back({L"C:\\Work\\Plan.pdf", L"5001", c.storedFirst, c.storedSecond});
  }
  // The same path and start key registered again adds a further record and does not replace the
  // earlier one, so the list grows by one per row and keeps the order of the rows.
  EXPECT_TRUE(RecordsOf(L"3001").attachments == expected);

  // A document type without start key sends the empty one.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.AddAttachmentFile(L"3001", L"C:\\Work\\Plan.pdf", L"", 1, 1), 0); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=3001 NewAttachmentFile "
                   L"\"C:\\Work\\Plan.pdf\" \"\" 1 0\" \"\" -> 0"}));
}

TEST_F(StructureRequestsTest, AttachmentWithoutKeyOrClientOrWithAFailingCall) {
  // As with the exported BOM, an empty document key answers 0. The path and the start key both go
  // between double quotes, so a quote in either one stops the request.
  EXPECT_EQ(Sent([&] {
              EXPECT_EQ(app_.AddAttachmentFile(L"", L"C:\\Work\\Plan.pdf", L"5001", 1, 1), 0);
              EXPECT_EQ(app_.AddAttachmentFile(L"30 01", L"C:\\Work\\Plan.pdf", L"5001", 1, 1), -1);
              EXPECT_EQ(app_.AddAttachmentFile(L"3001", L"C:\\Work\\12\" plan.pdf", L"5001", 1, 1), -1);
              EXPECT_EQ(app_.AddAttachmentFile(L"3001", L"C:\\Work\\Plan.pdf", L"50\"01", 1, 1), -1);
            }),
            Lines{});
  // The two messages differ in wording, "a file path" against "a text", which shows which argument
  // was turned down. The malformed key in the second call again adds no line.
  EXPECT_EQ(Errors(), (Lines{L"ERROR: PDM request not sent, a file path holds a double quote: C:\\Work\\12\" plan.pdf",
                             L"ERROR: PDM request not sent, a text holds a double quote: 50\"01"}));

  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kCall, L"NewAttachmentFile"), E_FAIL);
  EXPECT_EQ(app_.AddAttachmentFile(L"3001", L"C:\\Work\\Plan.pdf", L"5001", 1, 1), -2);
  EXPECT_EQ(app_.AddAttachmentFile(L"9999", L"C:\\Work\\Plan.pdf", L"5001", 1, 1), -1);
  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.AddAttachmentFile(L"3001", L"C:\\Work\\Plan.pdf", L"5001", 1, 1), -1); }),
            Lines{});
  EXPECT_TRUE(RecordsOf(L"3001").attachments.empty());
}

TEST_F(StructureRequestsTest, MarkupPreCheckReadsTheNumberThenTheNameOnlyAfterSuccess) {
  // Both outs start with a marker text, so a value that was not written would show.
  CString fileName = L"kept";
  CString number = L"kept";
  // The call comes first because its answer decides whether the two symbols are read at all; then
  // the number, then the name. The path stands between apostrophes here, not between double quotes
  // as in the other file records.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.PreCheckMarkupFile(L"C:\\Work\\Frame.dwf", fileName, number, L"1001"), 0); }),
            (Lines{ForRela(L"PreCheckMarkupFile 'C:\\Work\\Frame.dwf'"), L"Prep \"$markupFileNum\" -> \"2\"",
                   L"Prep \"$fileName\" -> \"C:\\Work\\Frame_markup.dwf\""}));
  EXPECT_STREQ(number, L"2");
  EXPECT_STREQ(fileName, L"C:\\Work\\Frame_markup.dwf");

  // The open dialog passes its document-type list in the file's place; a
  // drawing without markups leaves "0" and no name.
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.PreCheckMarkupFile(L"DWF_MARKUP QDW", fileName, number, L"3001"), 0); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=3001 PreCheckMarkupFile 'DWF_MARKUP QDW'\" "
                   L"\"\" -> 0",
                   L"Prep \"$markupFileNum\" -> \"0\"", L"Prep \"$fileName\" -> \"\""}));
  // Both outs still held the values of the first check, so this also shows that "0" and the empty
  // name overwrite them.
  EXPECT_STREQ(number, L"0");
  EXPECT_STREQ(fileName, L"");
  EXPECT_EQ(RecordsOf(L"3001").markupChecks, (Lines{L"DWF_MARKUP QDW"}));
}

TEST_F(StructureRequestsTest, MarkupPreCheckThatFailsOrIsNotSentLeavesTheOutsAlone) {
  // The same two strings go through every call of this test and are compared once at the end, so a
  // single call that writes to them is enough to fail it.
  CString fileName = L"kept";
  CString number = L"kept";
  EXPECT_EQ(Sent([&] { EXPECT_EQ(app_.PreCheckMarkupFile(L"C:\\Work\\Frame.dwf", fileName, number, L"9999"), -1); }),
            (Lines{L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=9999 PreCheckMarkupFile "
                   L"'C:\\Work\\Frame.dwf'\" \"\" -> -1"}));
  // A positive answer is neither a refusal nor a failed call. It is passed on unchanged as 3, and
  // since it is not 0 the symbols are not read.
  client_.Core().ScriptReply(RequestMatcher::Containing(RequestKind::kCall, L"PreCheckMarkupFile"),
                             sim::pdm::Reply::Value(3));
  EXPECT_EQ(app_.PreCheckMarkupFile(L"C:\\Work\\Frame.dwf", fileName, number, L"1001"), 3);
  // The scripted reply matches the same requests as the failure armed next, so it is removed first
  // to let the failure be what the call meets.
  client_.Core().ClearScripts();
  client_.Core().FailMatchingRequest(RequestMatcher::Containing(RequestKind::kCall, L"PreCheckMarkupFile"), E_FAIL);
  EXPECT_EQ(app_.PreCheckMarkupFile(L"C:\\Work\\Frame.dwf", fileName, number, L"1001"), -2);
  EXPECT_EQ(Sent([&] {
              // Here an empty key is an error, whereas registering a file without key answers 0.
              EXPECT_EQ(app_.PreCheckMarkupFile(L"C:\\Work\\Frame.dwf", fileName, number, L""), -1);
              EXPECT_EQ(app_.PreCheckMarkupFile(L"C:\\Work\\12\" Frame.dwf", fileName, number, L"1001"), -1);
            }),
            Lines{});
  app_.ReleaseCallback();
  EXPECT_EQ(app_.PreCheckMarkupFile(L"C:\\Work\\Frame.dwf", fileName, number, L"1001"), -1);
  EXPECT_STREQ(number, L"kept");
  EXPECT_STREQ(fileName, L"kept");
  const std::vector<sim::pdm::TranscriptEntry> transcript = client_.Core().Transcript();
  EXPECT_TRUE(std::none_of(transcript.begin(), transcript.end(),
                           [](const sim::pdm::TranscriptEntry& e) { return e.request.kind == RequestKind::kPrep; }));
}

// ---------------------------------------------------------------------------
// Transfer bracket

TEST_F(StructureRequestsTest, TransferBracketSetsTheModeAndHandsTheSaveAllChoiceBack) {
  EXPECT_FALSE(app_.IsTransferringComponents());
  EXPECT_EQ(Sent([&] { app_.BeginTransferComponents(); }),
            (Lines{L"Call \"___Environment\" \"CrvTransferComponentsMode=TRUE\" \"\" -> 0"}));
  EXPECT_TRUE(app_.IsTransferringComponents());
  EXPECT_EQ(Symbol(L"CrvTransferComponentsMode"), L"TRUE");

  // The designer chose "save all" in a PDM dialog of the transfer.
  client_.Core().EditModel([](sim::pdm::PdmModel& model) { model.SetSymbol(L"CrvSaveAll", L"1"); });
  // The end sends two symbols in a fixed order: the mode goes to FALSE first, then the save-all
  // choice back to 0.
  EXPECT_EQ(Sent([&] { app_.EndTransferComponents(); }),
            (Lines{L"Call \"___Environment\" \"CrvTransferComponentsMode=FALSE\" \"\" -> 0",
                   L"Call \"___Environment\" \"CrvSaveAll=0\" \"\" -> 0"}));
  EXPECT_FALSE(app_.IsTransferringComponents());
  EXPECT_EQ(Symbol(L"CrvTransferComponentsMode"), L"FALSE");
  EXPECT_EQ(Symbol(L"CrvSaveAll"), L"0");

  // The bracket does not count: the first end leaves it.
  app_.BeginTransferComponents();
  // Two begins are closed by one end, because the state is a plain flag. Nested callers would lose
  // the mode at the inner end.
  app_.BeginTransferComponents();
  app_.EndTransferComponents();
  EXPECT_FALSE(app_.IsTransferringComponents());
}

TEST_F(StructureRequestsTest, TransferBracketWithoutClientOrWithFailingCallsStillMovesTheFlag) {
  // The first symbol fails: the save-all choice is handed back all the same.
  app_.BeginTransferComponents();
  // The choice has to be 1 beforehand, or the 0 checked at the end would prove nothing.
  client_.Core().EditModel([](sim::pdm::PdmModel& model) { model.SetSymbol(L"CrvSaveAll", L"1"); });
  client_.Core().FailMatchingRequest(
      RequestMatcher::Exactly(RequestKind::kCall, L"___Environment CrvTransferComponentsMode=FALSE"), E_FAIL);
  // Drops the begin call from the transcript so that the verifier sees the end of the bracket
  // alone.
  client_.Core().ClearTranscript();
  app_.EndTransferComponents();
  EXPECT_FALSE(app_.IsTransferringComponents());
  EXPECT_TRUE(sim::pdm::TranscriptVerifier(client_.Core().Transcript())
                  .ContainsInOrder({L"Call \"___Environment\" \"CrvTransferComponentsMode=FALSE\" \"\" -> failed "
                                    L"0x80004005",
                                    L"Call \"___Environment\" \"CrvSaveAll=0\" \"\" -> 0"}));
  EXPECT_EQ(Symbol(L"CrvSaveAll"), L"0");

  // The flag lives in the application and not in the PDM, so it follows begin and end even when
  // there is no client to tell.
  app_.ReleaseCallback();
  EXPECT_EQ(Sent([&] {
              app_.BeginTransferComponents();
              EXPECT_TRUE(app_.IsTransferringComponents());
              app_.EndTransferComponents();
              EXPECT_FALSE(app_.IsTransferringComponents());
            }),
            Lines{});
}

// ---------------------------------------------------------------------------
// Hostile values: what each record sends for a value from outside. A row
// whose request is refused sends nothing and answers the method's result
// for it; every other row sends exactly one line.
TEST_F(StructureRequestsTest, HostileValuesAreSentAsTextOrNotAtAll) {
  // One row is one call with one value. The field what names the row in failure messages, result
  // is the expected return value and sent the expected requests, empty where the value is refused.
  struct HostileRow {
    const char* what;
    std::function<int(CKestranaApplication&)> request;
    int result;
    Lines sent;
  };
  // These prefixes stop just before the first argument, and the rows add the rest. In a tail such
  // as DESC "O'Brien's"" "" -> 0 the first quote after the value closes the value, the next closes
  // the request text, and the empty pair is the call's second argument.
  const std::wstring info = L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 BomElementInfo ";
  const std::wstring externBom = L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 NewExternBom ";
  const std::wstring attach = L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=3001 NewAttachmentFile ";
  const std::wstring markup = L"Call \"___ForRela\" \"db=Folder_All_Document ZELKEY=1001 PreCheckMarkupFile ";
  // A markup check that succeeds is followed by two reads, so its row expects three lines: the
  // call and these two.
  const Lines markupAnswers = {L"Prep \"$markupFileNum\" -> \"2\"",
                               L"Prep \"$fileName\" -> \"C:\\Work\\Frame_markup.dwf\""};
  // The markup rows capture these two by reference as their outs, so they must be declared before
  // the table and live as long as it does.
  CString name;
  CString number;
  const HostileRow rows[] = {
      // BOM values go between the record's double quotes, field names bare.
      {"apostrophes in a value",
       [](CKestranaApplication& app) { return app.AddBomElementInfo(L"1001", L"DESC", L"O'Brien's"); },
       0,
       {info + L"DESC \"O'Brien's\"\" \"\" -> 0"}},
      {"double quotes in a value",
       [](CKestranaApplication& app) { return app.AddBomElementInfo(L"1001", L"DESC", L"say \"yes\""); },
       -1,
       {}},
      {"inch mark in a value",
       [](CKestranaApplication& app) { return app.AddBomElementInfo(L"1001", L"DESC", L"12\" bolt"); },
       -1,
       {}},
      {"expression in a value",
       [](CKestranaApplication& app) { return app.AddBomElementInfo(L"1001", L"DESC", L"=#(=sqrt(4))"); },
       0,
       {info + L"DESC \"=#(=sqrt(4))\"\" \"\" -> 0"}},
      {"wildcards in name and value",
       [](CKestranaApplication& app) { return app.AddBomElementInfo(L"1001", L"RATE_50_", L"100%_"); },
       0,
       {info + L"RATE_50_ \"100%_\"\" \"\" -> 0"}},
      {"blanks around a key",
       [](CKestranaApplication& app) { return app.AddBomElementInfo(L" 1001 ", L"QTY", L"1"); },
       0,
       {info + L"QTY \"1\"\" \"\" -> 0"}},
      {"blank inside a key",
       [](CKestranaApplication& app) { return app.AddBomElementInfo(L"10 01", L"QTY", L"1"); },
       -1,
       {}},
      {"record inside a key", [](CKestranaApplication& app) { return app.EndBom(L"1001 BomEnd", 1); }, -1, {}},
      // Paths between double quotes, and between apostrophes.
      {"apostrophe and wildcards in a BOM file",
       [](CKestranaApplication& app) { return app.RegisterExternBom(L"1001", L"C:\\Work\\O'Brien's 50%_bom.txt"); },
       0,
       {externBom + L"\"C:\\Work\\O'Brien's 50%_bom.txt\" 1\" \"\" -> 0"}},
      {"inch mark in a BOM file",
       [](CKestranaApplication& app) { return app.RegisterExternBom(L"1001", L"C:\\Work\\12\".txt"); },
       -1,
       {}},
      {"apostrophe in an attachment",
       [](CKestranaApplication& app) {
         // Between double quotes an apostrophe needs no treatment, so the path goes out unchanged.
         return app.AddAttachmentFile(L"3001", L"C:\\Work\\O'Brien's.pdf", L"5001", 1, 1);
       },
       0,
       {attach + L"\"C:\\Work\\O'Brien's.pdf\" \"5001\" 1 0\" \"\" -> 0"}},
      {"expression as a start key",
       [](CKestranaApplication& app) {
         // The start key looks like an expression but is sent as quoted text, and the PDM must
         // store it literally instead of evaluating it.
         return app.AddAttachmentFile(L"3001", L"C:\\Work\\Plan.pdf", L"=#(=x())", 1, 1);
       },
       0,
       {attach + L"\"C:\\Work\\Plan.pdf\" \"=#(=x())\" 1 0\" \"\" -> 0"}},
      {"apostrophes in a markup file",
       [&](CKestranaApplication& app) {
         // Between apostrophes an apostrophe in the path has to be doubled, or it would end the
         // text early. O'Brien's is sent as O''Brien''s; the percent sign and the underscore stay
         // as they are.
         return app.PreCheckMarkupFile(L"C:\\Work\\O'Brien's 50%_.dwf", name, number, L"1001");
       },
       0,
       {markup + L"'C:\\Work\\O''Brien''s 50%_.dwf'\" \"\" -> 0", markupAnswers[0], markupAnswers[1]}},
      {"inch mark in a markup file",
       [&](CKestranaApplication& app) { return app.PreCheckMarkupFile(L"C:\\Work\\12\".dwf", name, number, L"1001"); },
       -1,
       {}},
      // Keys of structure children and missing items.
      {"blanks around a child",
       [](CKestranaApplication& app) { return app.AddDocumentStructureElement(L"1001", L" 2001 ", 1); },
       0,
       {L"Call \"DocumentStructureElement\" \"1001 2001 1\" \"\" -> 0"}},
      {"count inside a child",
       [](CKestranaApplication& app) { return app.AddDocumentStructureElement(L"1001", L"2001 7", 1); },
       -1,
       {}},
      {"title-block text as a child",
       [](CKestranaApplication& app) { return app.AddDocumentStructureElement(L"1001", L"O'Brien \"A\"", 1); },
       -1,
       {}},
      {"expression as a missing item",
       [](CKestranaApplication& app) { return app.FillMissingItemLinkMap(L"=#(=x())"); },
       -1,
       {}},
      {"wildcards as a missing item",
       [](CKestranaApplication& app) { return app.FillMissingItemLinkMap(L"%_"); },
       -1,
       {}},
  };
  // The sequences are open, so the PDM takes every record that reaches it.
  ASSERT_EQ(app_.StartBom(L"1001"), 0);
  // A field record without an open element is refused with -1, which would look like a value that
  // was turned down. With the element open, a -1 in the table comes from the value itself.
  ASSERT_EQ(app_.StartBomElement(L"1001"), 0);
  ASSERT_EQ(app_.BeginDocumentStructure(L"1001"), 0);
  for (const HostileRow& row : rows) {
    int result = 0;
    // The result is carried out of the lambda and compared on its own, so a wrong request and a
    // wrong return value are reported separately under the row's name.
    EXPECT_EQ(Sent([&] { result = row.request(app_); }), row.sent) << row.what;
    EXPECT_EQ(result, row.result) << row.what;
  }
  // The PDM keeps the texts as the add-in had them.
  ASSERT_EQ(app_.EndBomElement(L"1001", 0), 0);
  // These closing records also show that the row with "BomEnd" inside its key did not close the
  // BOM early. The BOM has to be ended before it is read back.
  ASSERT_EQ(app_.EndBom(L"1001", 0), 0);
  // The four accepted field rows appear in table order, and the refused ones are absent. QTY came
  // with the key " 1001 " and landed in the same element, so the trimmed key names the same
  // document.
  EXPECT_EQ(BomOf(L"1001"), (Lines{L"element 0: DESC=O'Brien's DESC==#(=sqrt(4)) RATE_50_=100%_ QTY=1", L"end 0"}));
  // The apostrophes are single again: the doubling belongs to the request text alone, and the PDM
  // undoes it when it reads the path.
  EXPECT_EQ(RecordsOf(L"1001").markupChecks, (Lines{L"C:\\Work\\O'Brien's 50%_.dwf"}));
  EXPECT_EQ(RecordsOf(L"1001").externBoms, (Lines{L"C:\\Work\\O'Brien's 50%_bom.txt"}));
  const std::vector<sim::pdm::Attachment> attachments = RecordsOf(L"3001").attachments;
  // An assert, because the lines below index into the list and must not run when it is shorter.
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[0].path, L"C:\\Work\\O'Brien's.pdf");
  EXPECT_EQ(attachments[1].startKey, L"=#(=x())");
}

}  // namespace
