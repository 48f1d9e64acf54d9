// The one UTF-16 encoder: what the log files, the DDE command and the
// resources carry, the same bytes whatever the width of wchar_t.
#include "zel/utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EncodeCase {
  const wchar_t* name;
  std::wstring text;
  std::u16string units;
};

TEST(Utf16Test, EachTextBecomesItsCodeUnits) {
  const std::vector<EncodeCase> cases = {
      {L"empty", L"", u""},
      {L"ASCII and Latin-1", L"Z\u00e9l", u"Z\u00e9l"},
      {L"the byte-order mark and the last unit of the basic plane", L"\uFEFF\uFFFD", u"\uFEFF\uFFFD"},
      {L"a character beyond the basic plane as a surrogate pair", L"a\U0001F600b", u"a\U0001F600b"},
      {L"the last character", L"\U0010FFFF", u"\U0010FFFF"},
      {L"an embedded terminator stays", std::wstring(L"x\0y", 3), std::u16string(u"x\0y", 3)},
  };
  for (const EncodeCase& c : cases) EXPECT_EQ(zel::ToUtf16(c.text), c.units) << c.name;
}

TEST(Utf16Test, AValueBeyondTheLastCharacterBecomesTheReplacement) {
  if (sizeof(wchar_t) == 2) GTEST_SKIP() << "a 16-bit wchar_t holds no value beyond the last character";
  const std::wstring text = {L'a', static_cast<wchar_t>(0x110000), L'b'};
  EXPECT_EQ(zel::ToUtf16(text), u"a\uFFFDb");
}

TEST(Utf16Test, BytesAreLittleEndianAndAppended) {
  std::vector<unsigned char> bytes = {0x01};
  zel::AppendUtf16Le(bytes, L"\u20AC\U0001F600");
  EXPECT_EQ(bytes, (std::vector<unsigned char>{0x01, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}));
}

}  // namespace
