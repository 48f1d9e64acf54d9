// GUIDs as registry text: writing, reading back, rejecting malformed text,
// and the IIDs that the system exports.

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Characters of the braced text with its NUL (the SDK's CHARS_IN_GUID, which
// only strmif.h defines).
constexpr int kGuidChars = 39;

constexpr GUID kSample = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
constexpr wchar_t kSampleText[] = L"{6B29FC40-CA47-1067-B31D-00DD010662DA}";

std::wstring TextOf(REFGUID guid) {
  OLECHAR buffer[kGuidChars];
  const int written = StringFromGUID2(guid, buffer, kGuidChars);
  return written == kGuidChars ? std::wstring(buffer) : std::wstring(L"(not written)");
}

std::wstring UpperCase(const wchar_t* text) {
  std::wstring upper(text);
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return upper;
}

TEST(GuidTest, StringFromGuid2WritesBracedUpperCaseText) {
  OLECHAR buffer[64];
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 64), kGuidChars);
  EXPECT_EQ(std::wstring(buffer), kSampleText);
  EXPECT_EQ(TextOf(GUID{}), L"{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, StringFromGuid2NeedsRoomForTheNul) {
  OLECHAR buffer[kGuidChars];
  EXPECT_EQ(StringFromGUID2(kSample, buffer, kGuidChars - 1), 0);
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 0), 0);
}

TEST(GuidTest, StringFromClsidAllocatesWithTheTaskAllocator) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wstring(text), kSampleText);
  CoTaskMemFree(text);
  CoTaskMemFree(nullptr);
}

TEST(GuidTest, TextReadsBackInEitherCase) {
  const wchar_t* texts[] = {kSampleText, L"{6b29fc40-ca47-1067-b31d-00dd010662da}",
                            L"{00020400-0000-0000-C000-000000000046}", L"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"};
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(text);
    CLSID clsid = {};
    ASSERT_EQ(CLSIDFromString(text, &clsid), S_OK);
    IID iid = {};
    ASSERT_EQ(IIDFromString(text, &iid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, iid));
    EXPECT_EQ(TextOf(clsid), UpperCase(text));
  }
  CLSID clsid = {};
  ASSERT_EQ(CLSIDFromString(kSampleText, &clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, kSample));
}

TEST(GuidTest, NullTextIsTheNullGuid) {
  CLSID clsid = kSample;
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, GUID{}));
  IID iid = kSample;
  EXPECT_EQ(IIDFromString(nullptr, &iid), S_OK);
  EXPECT_TRUE(IsEqualGUID(iid, GUID{}));
}

struct MalformedCase {
  const wchar_t* text;
  HRESULT clsidResult;
  HRESULT iidResult;
};

TEST(GuidTest, MalformedTextIsRejected) {
  const MalformedCase cases[] = {
      // 38 characters, but no GUID
      {L"{6B29FC40-CA47-1067-B31D-00DD010662DG}", CO_E_CLASSSTRING, CO_E_IIDSTRING},
      {L"{6B29FC40=CA47-1067-B31D-00DD010662DA}", CO_E_CLASSSTRING, CO_E_IIDSTRING},
      {L"{6B29FC40-CA47-1067-B31D00-DD010662DA}", CO_E_CLASSSTRING, CO_E_IIDSTRING},
      {L"{6B29FC40-CA47-1067-B31D-00DD010662DA)", CO_E_CLASSSTRING, CO_E_IIDSTRING},
      {L"{6B29FC40-CA47-1067-B31D-00DD010662 A}", CO_E_CLASSSTRING, CO_E_IIDSTRING},
      // the wrong length
      {L"{6B29FC40-CA47-1067-B31D-00DD010662D}", CO_E_CLASSSTRING, E_INVALIDARG},
      {L"{6B29FC40-CA47-1067-B31D-00DD010662DA}x", CO_E_CLASSSTRING, E_INVALIDARG},
      {L"{}", CO_E_CLASSSTRING, E_INVALIDARG},
      {L"{", CO_E_CLASSSTRING, E_INVALIDARG},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.text);
    CLSID clsid = {};
    EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.clsidResult);
    IID iid = {};
    EXPECT_EQ(IIDFromString(c.text, &iid), c.iidResult);
  }
}

TEST(GuidTest, ClsidFromStringTakesOtherTextAsAProgId) {
  CLSID clsid = kSample;
  EXPECT_EQ(CLSIDFromString(L"Zel.NoSuchProgId.1", &clsid), CO_E_CLASSSTRING);
}

struct WellKnownIid {
  const IID* iid;
  const wchar_t* text;
};

TEST(GuidTest, WellKnownIidsHaveTheSystemValues) {
  const WellKnownIid iids[] = {
      {&IID_IUnknown, L"{00000000-0000-0000-C000-000000000046}"},
      {&IID_IClassFactory, L"{00000001-0000-0000-C000-000000000046}"},
      {&IID_IDispatch, L"{00020400-0000-0000-C000-000000000046}"},
      {&IID_IConnectionPoint, L"{B196B286-BAB4-101A-B69C-00AA00341D07}"},
      {&IID_IConnectionPointContainer, L"{B196B284-BAB4-101A-B69C-00AA00341D07}"},
  };
  for (const WellKnownIid& known : iids) EXPECT_EQ(TextOf(*known.iid), known.text);
  EXPECT_TRUE(IsEqualIID(IID_IDispatch, __uuidof(IDispatch)));
}

}  // namespace
