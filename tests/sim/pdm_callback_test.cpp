// The client's callback object as COM sees it: its interfaces, its counted
// references and its out parameters.
#include <gtest/gtest.h>

#include <vector>

#include "sim/pdm/transcript.h"
#include "tests/sim/pdm_test_support.h"

namespace sim::pdm {
namespace {

using testing_support::InThreadClient;

TEST(PdmCallbackTest, AnswersItsThreeInterfacesWithOnePointerAndCountsEveryReference) {
  InThreadClient client;
  CallbackObject* object = client.Callback();
  const ReferenceCounts& counts = object->ReferencesForTesting();
  const ULONG before = counts.current;
  const ULONG addRefsBefore = counts.addRefs;
  const ULONG releasesBefore = counts.releases;

  for (const IID& iid : {__uuidof(IUnknown), __uuidof(IDispatch), __uuidof(IQRTCallback)}) {
    void* answered = nullptr;
    ASSERT_EQ(S_OK, object->QueryInterface(iid, &answered));
    EXPECT_EQ(static_cast<IQRTCallback*>(object), answered);
    EXPECT_EQ(before + 1, counts.current);
    static_cast<IUnknown*>(answered)->Release();
  }
  void* none = &none;
  EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(__uuidof(IClassFactory), &none));
  EXPECT_EQ(nullptr, none);

  EXPECT_EQ(before, counts.current);
  EXPECT_EQ(addRefsBefore + 3, counts.addRefs);
  EXPECT_EQ(releasesBefore + 3, counts.releases);
}

TEST(PdmCallbackTest, RefusesNullOutParametersAndAnswersNothingInTheReservedSlots) {
  InThreadClient client;
  IQRTCallback* callback = client.Callback();
  BSTR text = SysAllocString(L"#ZELKEY");
  EXPECT_EQ(E_POINTER, callback->Prep(text, nullptr));
  EXPECT_EQ(E_POINTER, callback->Utex(text, nullptr));
  EXPECT_EQ(E_POINTER, callback->Call(text, nullptr, nullptr, nullptr));
  BSTR out = nullptr;
  EXPECT_EQ(E_NOTIMPL, callback->Reserved8(text, &out));
  EXPECT_EQ(E_NOTIMPL, callback->Reserved9(text, &out));
  EXPECT_EQ(E_NOTIMPL, callback->Reserved10(text, &out));
  SysFreeString(text);
  EXPECT_TRUE(client.Core().Transcript().empty()) << "none of these is a request";
}

TEST(PdmCallbackTest, NullTextsArriveEmpty) {
  InThreadClient client;
  LONG value = 5;
  BSTR command = SysAllocString(L"___Environment");
  EXPECT_EQ(S_OK, client.Callback()->Call(command, nullptr, nullptr, &value));
  SysFreeString(command);
  BSTR result = nullptr;
  EXPECT_EQ(S_OK, client.Callback()->Prep(nullptr, &result));
  ASSERT_NE(nullptr, result) << "an empty answer is an empty BSTR, not none";
  EXPECT_EQ(0u, SysStringLen(result));
  SysFreeString(result);

  const std::vector<TranscriptEntry> transcript = client.Core().Transcript();
  ASSERT_EQ(2u, transcript.size());
  EXPECT_EQ(L"Call \"___Environment\" \"\" \"\" -> -1", DescribeEntry(transcript[0]));
  EXPECT_EQ(L"Prep \"\" -> \"\"", DescribeEntry(transcript[1]));
}

}  // namespace
}  // namespace sim::pdm
