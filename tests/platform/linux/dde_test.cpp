// The DDE client subset over services registered through zelwin/dde.h.
#include <ddeml.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "zelwin/dde.h"

namespace {

HDDEDATA CALLBACK IgnoreTransactions(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

class DdeClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelwin::RegisterDdeService(L"Test.Service", L"System", [this](const std::vector<BYTE>& data) {
      received_.push_back(data);
      return answers_.empty() ? static_cast<UINT>(DMLERR_NO_ERROR) : TakeAnswer();
    });
    ASSERT_EQ(static_cast<UINT>(DMLERR_NO_ERROR), DdeInitializeW(&instance_, IgnoreTransactions, APPCMD_CLIENTONLY, 0));
  }
  void TearDown() override {
    EXPECT_TRUE(DdeUninitialize(instance_));
    zelwin::UnregisterDdeService(L"Test.Service", L"System");
  }

  UINT TakeAnswer() {
    const UINT answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  }

  HCONV Connect(const wchar_t* service, const wchar_t* topic) {
    HSZ serviceHandle = DdeCreateStringHandleW(instance_, service, CP_WINUNICODE);
    HSZ topicHandle = DdeCreateStringHandleW(instance_, topic, CP_WINUNICODE);
    HCONV conversation = DdeConnect(instance_, serviceHandle, topicHandle, nullptr);
    EXPECT_TRUE(DdeFreeStringHandle(instance_, serviceHandle));
    EXPECT_TRUE(DdeFreeStringHandle(instance_, topicHandle));
    return conversation;
  }

  HDDEDATA Execute(HCONV conversation, const std::vector<BYTE>& bytes) {
    std::vector<BYTE> data = bytes;
    return DdeClientTransaction(data.data(), static_cast<DWORD>(data.size()), conversation, nullptr, 0, XTYP_EXECUTE,
                                10000, nullptr);
  }

  DWORD instance_ = 0;
  std::vector<UINT> answers_;
  std::vector<std::vector<BYTE>> received_;
};

TEST_F(DdeClientTest, ConnectsOnlyToARegisteredServiceAndTopicWithoutRegardToCase) {
  HCONV conversation = Connect(L"test.SERVICE", L"system");
  ASSERT_NE(nullptr, conversation);
  EXPECT_TRUE(DdeDisconnect(conversation));
  EXPECT_FALSE(DdeDisconnect(conversation));

  EXPECT_EQ(nullptr, Connect(L"Test.Service", L"Other"));
  EXPECT_EQ(static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED), DdeGetLastError(instance_));
  EXPECT_EQ(static_cast<UINT>(DMLERR_NO_ERROR), DdeGetLastError(instance_)) << "reading the error clears it";
}

TEST_F(DdeClientTest, TheServiceReceivesTheExactBytesOfTheData) {
  HCONV conversation = Connect(L"Test.Service", L"System");
  ASSERT_NE(nullptr, conversation);
  const std::vector<BYTE> odd{'f', 0, 'r', 0, 0};
  EXPECT_NE(nullptr, Execute(conversation, odd));
  ASSERT_EQ(1u, received_.size());
  EXPECT_EQ(odd, received_[0]);
  EXPECT_TRUE(DdeDisconnect(conversation));
}

TEST_F(DdeClientTest, AServiceAnswerOtherThanSuccessFailsTheTransactionWithThatError) {
  answers_ = {DMLERR_BUSY, DMLERR_NOTPROCESSED, DMLERR_NO_ERROR};
  HCONV conversation = Connect(L"Test.Service", L"System");
  ASSERT_NE(nullptr, conversation);
  for (UINT expected : {static_cast<UINT>(DMLERR_BUSY), static_cast<UINT>(DMLERR_NOTPROCESSED)}) {
    EXPECT_EQ(nullptr, Execute(conversation, {'x', 0}));
    EXPECT_EQ(expected, DdeGetLastError(instance_));
  }
  EXPECT_NE(nullptr, Execute(conversation, {'x', 0}));
  EXPECT_EQ(3u, received_.size());
  EXPECT_TRUE(DdeDisconnect(conversation));
}

TEST_F(DdeClientTest, AServiceThatLeavesFailsTheOpenConversation) {
  HCONV conversation = Connect(L"Test.Service", L"System");
  ASSERT_NE(nullptr, conversation);
  zelwin::UnregisterDdeService(L"Test.Service", L"System");
  EXPECT_EQ(nullptr, Execute(conversation, {'x', 0}));
  EXPECT_EQ(static_cast<UINT>(DMLERR_SERVER_DIED), DdeGetLastError(instance_));
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(DdeDisconnect(conversation));
}

TEST_F(DdeClientTest, UninitializeEndsTheInstanceAndItsConversations) {
  DWORD other = 0;
  ASSERT_EQ(static_cast<UINT>(DMLERR_NO_ERROR), DdeInitializeW(&other, IgnoreTransactions, APPCMD_CLIENTONLY, 0));
  EXPECT_NE(instance_, other);
  HSZ service = DdeCreateStringHandleW(other, L"Test.Service", 0);
  HSZ topic = DdeCreateStringHandleW(other, L"System", 0);
  HCONV conversation = DdeConnect(other, service, topic, nullptr);
  ASSERT_NE(nullptr, conversation);
  EXPECT_TRUE(DdeUninitialize(other));
  EXPECT_FALSE(DdeUninitialize(other));
  EXPECT_FALSE(DdeDisconnect(conversation));
  EXPECT_EQ(static_cast<UINT>(DMLERR_DLL_NOT_INITIALIZED), DdeGetLastError(other));
}

TEST(DdeTransactionFaultTest, OnlyTheFaultLeavesTheTransactionAnyOtherExceptionFailsIt) {
  bool fault = true;
  zelwin::RegisterDdeService(L"Throwing.Service", L"System", [&](const std::vector<BYTE>&) -> UINT {
    if (fault) throw zelwin::DdeTransactionFault();
    throw 42;
  });
  DWORD instance = 0;
  ASSERT_EQ(static_cast<UINT>(DMLERR_NO_ERROR), DdeInitializeW(&instance, IgnoreTransactions, APPCMD_CLIENTONLY, 0));
  HSZ service = DdeCreateStringHandleW(instance, L"Throwing.Service", 0);
  HSZ topic = DdeCreateStringHandleW(instance, L"System", 0);
  HCONV conversation = DdeConnect(instance, service, topic, nullptr);
  ASSERT_NE(nullptr, conversation);
  BYTE data[] = {'x', 0, 0, 0};
  EXPECT_THROW(DdeClientTransaction(data, sizeof data, conversation, nullptr, 0, XTYP_EXECUTE, 0, nullptr),
               zelwin::DdeTransactionFault);
  fault = false;
  EXPECT_EQ(nullptr, DdeClientTransaction(data, sizeof data, conversation, nullptr, 0, XTYP_EXECUTE, 0, nullptr));
  EXPECT_TRUE(DdeUninitialize(instance));
  zelwin::UnregisterDdeService(L"Throwing.Service", L"System");
}

}  // namespace
