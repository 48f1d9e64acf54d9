// The file-dialog sink's shared steps: the document-type list built from
// the host's filters, the exclusion lists read once, the pre-selection
// question, the named-constraints question and the string array that wraps
// the host's filters or hands strings out.
#include <gtest/gtest.h>

#include <atlbase.h>
#include <atlcom.h>

#include <algorithm>
#include <string>
#include <vector>

#include "addin_dialog_support.h"
#include "core/base/BstrArray.h"
#include "lifecycle/FileDialogState.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "resource.h"

namespace {

using sim::host::DialogAction;

// A string SAFEARRAY of the host, with the lower bound given.
SAFEARRAY* Filters(const std::vector<std::wstring>& texts, LONG lower = 0) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, lower, static_cast<ULONG>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // SafeArrayPutElement takes the index in the array's own bounds: with a lower bound of 1, the
    // first text goes to index 1, not 0.
    LONG index = lower + static_cast<LONG>(i);
    BSTR text = SysAllocString(texts[i].c_str());
    SafeArrayPutElement(array, &index, text);
    // SafeArrayPutElement stores its own copy of a BSTR, so the one made here has to be freed.
    SysFreeString(text);
  }
  // The caller owns the array and destroys it.
  return array;
}

// Holds one counted reference to the sink for each test. A test that releases the sink itself must
// set sink_ to null, or the tear-down would release it a second time.
class FileDialogSinkTest : public dialogtest::AddInDialogTest {
 protected:
  void SetUp() override {
    AddInDialogTest::SetUp();
    ASSERT_EQ(CComObject<CZELDFileUIEvents>::CreateInstance(&sink_), S_OK);
    // CreateInstance of CComObject hands the object out with a count of zero; without this AddRef
    // the first AddRef and Release pair inside a call would delete it.
    sink_->AddRef();
  }
  void TearDown() override {
    // The pointer is null when the creation failed or the test has already released the sink.
    if (sink_) sink_->Release();
    sink_ = nullptr;
    AddInDialogTest::TearDown();
  }

  CComObject<CZELDFileUIEvents>* sink_ = nullptr;
};

// The list is either the extensions themselves or, with asDocTypes, the PDM's types for them,
// joined by blanks without repeats. For *.qpt;*.qam and *.ipt the PDM gives QPT VARIPIECE, QAM and
// QPT: QAM is on the open list and drops out, the second QPT is a repeat, and "QPT VARIPIECE "
// with its trailing blank remains.
TEST_F(FileDialogSinkTest, TheDocumentTypeListFollowsTheFilters) {
  GiveAnswer(L"Prep #(DTYDocTypes:Ext0=qpt)", L"QPT VARIPIECE");
  GiveAnswer(L"Prep #(DTYDocTypes:Ext0=qam)", L"QAM");
  GiveAnswer(L"Prep #(DTYDocTypes:Ext0=ipt)", L"QPT");
  // The mixed case is deliberate, since exclusions compare by exact case. The extension qdw
  // matches and drops out, while QDW from *.QDW does not match and stays.
  GiveAnswer(L"Prep #(INI:Corvael:ExcludeDocTypesOnOpen)", L"qdw;QAM");
  GiveAnswer(L"Prep #(INI:Corvael:ExcludeDocTypesOnInsert)", L"qpt");
  struct Case {
    const char* name;
    std::vector<std::wstring> filters;
    BOOL asDocTypes;
    int exclusion;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"extensions", {L"Part Files (*.qpt)|*.qpt", L"All Files (*.*)|*.*"}, FALSE, 1, L"QPT ALLFILES"},
      {"dwfx is dwf", {L"DWF (*.dwf;*.dwfx)|*.dwf;*.dwfx"}, FALSE, 1, L"DWF"},
      {"comma separated, no bar", {L"*.QPN,*.qpt,*.Qpn"}, FALSE, 1, L"QPN QPT QPN"},
      {"all files once", {L"*.*", L"Any|*"}, FALSE, 1, L"ALLFILES"},
      {"excluded last entry leaves a blank", {L"*.qpt;*.qdw"}, FALSE, 1, L"QPT "},
      {"exclusion before upper-casing", {L"*.QDW;*.qpt"}, FALSE, 1, L"QDW QPT"},
      {"document types, the excluded last one leaves its blank",
       {L"*.qpt;*.qam", L"*.ipt"},
       TRUE,
       1,
       L"QPT VARIPIECE "},
      {"a lower-case exclusion keeps a PDM type", {L"*.qpt"}, TRUE, 2, L"QPT VARIPIECE"},
      {"no pattern", {L"Parts"}, FALSE, 1, L"PARTS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SAFEARRAY* filters = Filters(c.filters);
    // The old content shows that the list is replaced and not appended to.
    CString types = L"stale";
    EXPECT_EQ(sink_->BuildDocTypeList(filters, types, c.asDocTypes, c.exclusion, 0), S_OK);
    EXPECT_EQ(std::wstring(types), c.expected);
    // SafeArrayDestroy fails on an array that is still locked, so S_OK here proves that the sink
    // gave back its access.
    EXPECT_EQ(SafeArrayDestroy(filters), S_OK) << "the host's array is left to the host, unlocked";
  }
}

// A failing call has to clear the output too, so that a caller who ignores the result does not
// work with an old list.
TEST_F(FileDialogSinkTest, FiltersAreReadOnlyAsStringsAndNeverPastTheirBounds) {
  CString types = L"stale";
  EXPECT_EQ(sink_->BuildDocTypeList(nullptr, types, FALSE, 1, 0), E_FAIL);
  EXPECT_TRUE(types.IsEmpty());

  SAFEARRAY* filters = Filters({L"*.qpt", L"*.qam"}, 1);
  EXPECT_EQ(sink_->BuildDocTypeList(filters, types, FALSE, 1, 0), S_OK);
  EXPECT_EQ(types, L"QPT QAM") << "lower bound 1";
  // The last argument limits how many filters are read: 0 takes the whole array, 1 only the first,
  // and 7 is cut down to the two that exist.
  EXPECT_EQ(sink_->BuildDocTypeList(filters, types, FALSE, 1, 1), S_OK);
  EXPECT_EQ(types, L"QPT");
  EXPECT_EQ(sink_->BuildDocTypeList(filters, types, FALSE, 1, 7), S_OK);
  EXPECT_EQ(types, L"QPT QAM") << "a count beyond the array";
  SafeArrayDestroy(filters);

  // Elements of VT_I4 read as BSTR would be taken for pointers, so the element type has to be
  // checked before the data is touched.
  SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 2);
  types = L"stale";
  EXPECT_EQ(sink_->BuildDocTypeList(numbers, types, FALSE, 1, 0), DISP_E_TYPEMISMATCH);
  EXPECT_TRUE(types.IsEmpty());
  SafeArrayDestroy(numbers);
}

TEST_F(FileDialogSinkTest, TheExclusionListsAreReadOncePerSinkAndCutWithoutTrimming) {
  // The text is cut at each semicolon and nothing else: the blank stays in " QAM", and the last
  // semicolon yields an empty third entry.
  GiveAnswer(L"Prep #(INI:Corvael:ExcludeDocTypesOnOpen)", L"QDW; QAM;");
  const std::vector<CString> expected = {L"QDW", L" QAM", L""};
  EXPECT_EQ(sink_->GetExcludedDocTypes(CZELDFileUIEvents::kExcludedOnOpen), expected);
  // Counts the requests for the open list, so that a second read can be told from an answer the
  // sink has kept.
  const auto asked = [&] {
    std::size_t count = 0;
    for (const std::wstring& request : PdmRequests())
      count += request.find(L"ExcludeDocTypesOnOpen") != std::wstring::npos;
    return count;
  };
  const std::size_t before = asked();
  // The PDM now answers differently, yet the same sink must return the first list and send no
  // further request.
  GiveAnswer(L"Prep #(INI:Corvael:ExcludeDocTypesOnOpen)", L"QPT");
  EXPECT_EQ(sink_->GetExcludedDocTypes(CZELDFileUIEvents::kExcludedOnOpen), expected);
  EXPECT_EQ(asked(), before);
  // The other list is kept separately; with no answer set up for it, it is empty and does not hold
  // one empty entry.
  EXPECT_TRUE(sink_->GetExcludedDocTypes(CZELDFileUIEvents::kExcludedOnInsert).empty());
}

// The dialog's two answers pass through as 513 and 514, and cancelling becomes 515. With the
// setting off, the result is 513, the PDM dialog, and no question appears.
TEST_F(FileDialogSinkTest, ThePreSelectionAsksOnlyWhenTheSettingsSaySo) {
  struct Case {
    const char* name;
    UINT flag;
    std::vector<DialogAction> user;
    LONG code;
    std::size_t dialogs;
  };
  const Case cases[] = {
      {"flag off", 0, {}, 513, 0},
      {"PDM", 1, {DialogAction::Click(IDC_PREFILE_PDM)}, 513, 1},
      {"host", 1, {DialogAction::Click(IDC_PREFILE_HOST)}, 514, 1},
      {"cancel", 1, {DialogAction::Click(IDCANCEL)}, 515, 1},
      {"close box", 1, {DialogAction::CloseBox()}, 515, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSettings::GetInstance()->m_bShowPreFileDialog = c.flag;
    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    EXPECT_EQ(sink_->RunPreSelectionDialog(248, nullptr), c.code);
    // The number of dialogs shown tells a real answer from the same code returned without asking:
    // both "flag off" and "PDM" give 513.
    EXPECT_EQ(user.Shown().size(), c.dialogs);
  }
}

TEST_F(FileDialogSinkTest, WithoutThePdmClientThePreSelectionLeavesTheChoiceToTheHost) {
  CSettings::GetInstance()->m_bShowPreFileDialog = 1;
  // The setting would ask for the question, but without the client there is no PDM dialog to
  // offer. The result is 514, unlike the 513 of a switched-off question.
  theKestranaApp.ReleaseCallback();
  sim::host::DialogScript user;
  EXPECT_EQ(sink_->RunPreSelectionDialog(242, nullptr), 514);
  EXPECT_TRUE(user.Shown().empty());
}

// Unasked, the answer is the stored m_bUseJoinpins. A tick counts only after OK; escaped, the flag
// stays at its starting 0 and the answer is FALSE.
TEST_F(FileDialogSinkTest, TheNamedConstraintsQuestionAnswersTheStoredFlag) {
  CSettings* settings = CSettings::GetInstance();
  struct Case {
    const char* name;
    UINT show;
    UINT use;
    std::vector<DialogAction> user;
    BOOL placed;
    std::size_t dialogs;
  };
  const Case cases[] = {
      {"not asked", 0, 1, {}, TRUE, 0},
      {"asked, ticked", 1, 0, {DialogAction::Click(IDC_JOINPINS_USE), DialogAction::Click(IDOK)}, TRUE, 1},
      {"asked, escaped", 1, 0, {DialogAction::Click(IDC_JOINPINS_USE), DialogAction::Escape()}, FALSE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values are set for each row, because a confirmed answer changes the settings that the
    // next row would start from.
    settings->m_bShowJoinpinsDialog = c.show;
    settings->m_bUseJoinpins = c.use;
    sim::host::DialogScript user;
    user.QueueAnswer(c.user);
    EXPECT_EQ(sink_->AskUseJoinpins(nullptr), c.placed);
    EXPECT_EQ(user.Shown().size(), c.dialogs);
  }
}

TEST_F(FileDialogSinkTest, TheSinksReleaseTakesTheFileDialogsStateWithIt) {
  // Creates the state first; otherwise the null check at the end would hold even if the release
  // did nothing.
  CFileDialogState::GetInstance()->m_nMarkupChoice = CFileDialogState::kOpenMarkup;
  sink_->Release();
  // The reference is gone, so the tear-down must find nothing to release.
  sink_ = nullptr;
  EXPECT_EQ(g_pFileDialogState, nullptr);
}

TEST_F(FileDialogSinkTest, ASaveAsWithoutThePdmClientIsLoggedWithTheProposedName) {
  pdmtest::LogLines log;
  theKestranaApp.ReleaseCallback();
  CComVariant filters;
  BSTR name = SysAllocString(L"C:\\Work\\Bracket.qpt");
  LONG code = 0;
  // The name is logged before the call fails for want of the host's Application, so the log still
  // tells which document was affected.
  EXPECT_EQ(sink_->OnFileSaveAsDialog(filters, VARIANT_FALSE, 0, &name, nullptr, &code), E_POINTER)
      << "no host Application";
  SysFreeString(name);
  const std::vector<std::wstring> lines = log.Read();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      L"INFO: connection lost and connect to kestrana in backgroud:'C:\\Work\\Bracket.qpt'"),
            lines.end());
  // A null name pointer must take the same way out without being read.
  EXPECT_EQ(sink_->OnFileSaveAsDialog(filters, VARIANT_FALSE, 0, nullptr, nullptr, &code), E_POINTER);
}

TEST_F(FileDialogSinkTest, AVaripieceMemberWithoutTheHostsApplicationDisablesNoWindow) {
  // The test depends on there being no Application: with one, the calls below would take another
  // path.
  ASSERT_EQ(CAddInCore::GetInstance()->GetApplication(), nullptr);
  BSTR file = nullptr;
  EXPECT_EQ(sink_->CreateVaripieceMember(nullptr), CZELDFileUIEvents::kNotHandled);
  const LONG code = sink_->CreateVaripieceMember(&file);
  EXPECT_TRUE(code == CZELDFileUIEvents::kNotHandled || code == CZELDFileUIEvents::kCancel) << code;
  // SysFreeString accepts null, so this holds whether or not the call filled in a name.
  SysFreeString(file);
}

// Add takes over the BSTR, so the test frees none itself. GetSafeArray moves the strings into an
// array that it builds once, and a second call returns the same pointer.
TEST(BstrArrayTest, StringsPassToTheArrayItHandsOut) {
  CBstrArray strings;
  strings.Add(SysAllocString(L"Master"));
  strings.Add(SysAllocString(L"Light"));
  SAFEARRAY* array = strings.GetSafeArray();
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(strings.GetSafeArray(), array) << "built once";
  // Starting at -1 makes a failed bounds call visible, since neither expected bound is -1.
  LONG lower = -1;
  LONG upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 1);
  // The strings have passed to the array by now, so Clear must not free them again.
  strings.Clear();

  CBstrArray empty;
  SAFEARRAY* one = empty.GetSafeArray();
  ASSERT_NE(one, nullptr);
  // The variable still holds 1 from the first array, so the 0 below can only come from this call.
  // An upper bound of 0 with the lower bound 0 is one element, even though no string was added.
  SafeArrayGetUBound(one, 1, &upper);
  EXPECT_EQ(upper, 0) << "at least one element";
}

TEST(BstrArrayTest, StringsThatNoArrayTookAreFreed) {
  // Under the sanitizer build a string left behind is reported as a leak.
  CBstrArray strings;
  strings.Add(SysAllocString(L"never handed out"));
  // The first string goes through Clear and the second through the destructor, which covers both
  // ways of freeing.
  strings.Clear();
  strings.Add(SysAllocString(L"freed with the object"));
}

TEST(BstrArrayTest, AWrappedArrayIsReadAndLeftToItsOwner) {
  SAFEARRAY* host = Filters({L"a", L"b"});
  {
    // The inner scope ends the wrapper before the array is destroyed; while its lock was held,
    // SafeArrayDestroy would fail.
    CBstrArray wrapped;
    wrapped.Wrap(host);
    LONG count = 0;
    // The pointer leads into the host's own data and is good only while the wrapper holds the
    // lock.
    const BSTR* texts = wrapped.LockStrings(count);
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(texts[1], L"b");
  }
  EXPECT_EQ(SafeArrayDestroy(host), S_OK) << "unlocked and not destroyed";
}

}  // namespace
