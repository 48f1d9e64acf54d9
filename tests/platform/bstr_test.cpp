// BSTR allocation and comparison, as the system's automation library does
// them.

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Frees the BSTR when the case ends, pass or fail.
class ScopedBstr {
 public:
  explicit ScopedBstr(BSTR value) : value_(value) {}
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;
  ~ScopedBstr() { SysFreeString(value_); }
  BSTR get() const { return value_; }
  BSTR* put() { return &value_; }

 private:
  BSTR value_;
};

std::wstring Text(BSTR text) { return std::wstring(text, SysStringLen(text)); }

DWORD LengthPrefix(BSTR text) {
  DWORD prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof(DWORD), sizeof prefix);
  return prefix;
}

TEST(BstrTest, KeepsEveryCharacterAndCountsBytesInThePrefix) {
  const std::wstring texts[] = {L"", L"abc", std::wstring(L"a\0b", 3), std::wstring(L"\0\0", 2),
                                std::wstring(1000, L'x')};
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(testing::Message() << "length " << text.size());
    ScopedBstr b(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(SysStringLen(b.get()), text.size());
    EXPECT_EQ(SysStringByteLen(b.get()), text.size() * sizeof(OLECHAR));
    EXPECT_EQ(LengthPrefix(b.get()), text.size() * sizeof(OLECHAR));
    EXPECT_EQ(b.get()[text.size()], L'\0');
    EXPECT_EQ(Text(b.get()), text);
  }
}

TEST(BstrTest, SysAllocStringStopsAtTheFirstNul) {
  ScopedBstr b(SysAllocString(L"ab\0cd"));
  ASSERT_NE(b.get(), nullptr);
  EXPECT_EQ(Text(b.get()), L"ab");

  ScopedBstr empty(SysAllocString(L""));
  ASSERT_NE(empty.get(), nullptr);
  EXPECT_EQ(SysStringLen(empty.get()), 0u);

  EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(BstrTest, NullBstrIsEmpty) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(BstrTest, AllocatingWithoutSourceGivesTheLengthAndATerminator) {
  ScopedBstr b(SysAllocStringLen(nullptr, 5));
  ASSERT_NE(b.get(), nullptr);
  EXPECT_EQ(SysStringLen(b.get()), 5u);
  EXPECT_EQ(b.get()[5], L'\0');
}

TEST(BstrTest, ByteLengthStringsKeepTheirBytes) {
  const char bytes[] = "0123456789abcdefghijklmnopqrstuv";
  const UINT lengths[] = {0, 1, 3, 2 * sizeof(OLECHAR), 2 * sizeof(OLECHAR) + 1, 6 * sizeof(OLECHAR)};
  for (UINT length : lengths) {
    SCOPED_TRACE(testing::Message() << "bytes " << length);
    ScopedBstr b(SysAllocStringByteLen(bytes, length));
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(SysStringByteLen(b.get()), length);
    EXPECT_EQ(SysStringLen(b.get()), length / sizeof(OLECHAR));
    EXPECT_EQ(std::memcmp(b.get(), bytes, length), 0);
    if (length % sizeof(OLECHAR) == 0) {
      EXPECT_EQ(b.get()[length / sizeof(OLECHAR)], L'\0');
    }
  }
  ScopedBstr uninitialised(SysAllocStringByteLen(nullptr, 2 * sizeof(OLECHAR)));
  ASSERT_NE(uninitialised.get(), nullptr);
  EXPECT_EQ(SysStringLen(uninitialised.get()), 2u);
}

TEST(BstrTest, SysReAllocStringReplacesTheText) {
  ScopedBstr b(SysAllocString(L"old"));
  ASSERT_TRUE(SysReAllocString(b.put(), L"a longer new text"));
  EXPECT_EQ(Text(b.get()), L"a longer new text");
  ASSERT_TRUE(SysReAllocString(b.put(), L"s"));
  EXPECT_EQ(Text(b.get()), L"s");
}

TEST(BstrTest, SysReAllocStringLenTakesEmbeddedNulsAndANullBstr) {
  ScopedBstr b(nullptr);
  ASSERT_TRUE(SysReAllocStringLen(b.put(), L"x\0y", 3));
  EXPECT_EQ(Text(b.get()), std::wstring(L"x\0y", 3));
  ASSERT_TRUE(SysReAllocStringLen(b.put(), L"longer text", 11));
  EXPECT_EQ(Text(b.get()), L"longer text");
}

TEST(BstrTest, SysReAllocStringLenWithoutSourceSetsTheLength) {
  ScopedBstr b(SysAllocString(L"abcdef"));
  ASSERT_TRUE(SysReAllocStringLen(b.put(), nullptr, 4));
  EXPECT_EQ(SysStringLen(b.get()), 4u);
  EXPECT_EQ(b.get()[4], L'\0');
}

struct CompareCase {
  const wchar_t* left;  // null for a null BSTR
  const wchar_t* right;
  ULONG flags;
  HRESULT expected;
};

// Cases on which an ordinal and a linguistic comparison agree.
TEST(VarBstrCmpTest, OrdersTextAndTakesNullAsEmpty) {
  const CompareCase cases[] = {
      {L"abc", L"abd", 0, VARCMP_LT},
      {L"abd", L"abc", 0, VARCMP_GT},
      {L"abc", L"abc", 0, VARCMP_EQ},
      {L"ab", L"abc", 0, VARCMP_LT},
      {L"abc", L"ab", 0, VARCMP_GT},
      {L"ABC", L"abc", NORM_IGNORECASE, VARCMP_EQ},
      {L"abc", L"ABD", NORM_IGNORECASE, VARCMP_LT},
      {L"Zeta", L"alpha", NORM_IGNORECASE, VARCMP_GT},
      {nullptr, L"", 0, VARCMP_EQ},
      {L"", nullptr, 0, VARCMP_EQ},
      {nullptr, nullptr, 0, VARCMP_EQ},
      {nullptr, L"a", 0, VARCMP_LT},
      {L"a", nullptr, 0, VARCMP_GT},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.left ? c.left : L"(null)") << " vs " << (c.right ? c.right : L"(null)"));
    ScopedBstr left(SysAllocString(c.left));
    ScopedBstr right(SysAllocString(c.right));
    EXPECT_EQ(VarBstrCmp(left.get(), right.get(), LOCALE_USER_DEFAULT, c.flags), c.expected);
  }
}

TEST(VarBstrCmpTest, CaseMattersWithoutIgnoreCase) {
  ScopedBstr lower(SysAllocString(L"abc"));
  ScopedBstr upper(SysAllocString(L"ABC"));
  EXPECT_NE(VarBstrCmp(lower.get(), upper.get(), LOCALE_USER_DEFAULT, 0), VARCMP_EQ);
}

}  // namespace
