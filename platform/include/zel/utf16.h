// The one UTF-16 encoder of the project, for everything that leaves as
// UTF-16 whatever the width of wchar_t: the log files, the DDE command on the
// wire, the version and dialog resources. On Windows a wide text already is
// UTF-16 and passes unchanged; on Linux (32-bit wchar_t) a character beyond
// the basic plane becomes a surrogate pair.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel {

// A value that is no character (above U+10FFFF) becomes U+FFFD.
inline std::u16string ToUtf16(std::wstring_view text) {
  constexpr char32_t kLastCharacter = 0x10FFFF;
  constexpr char16_t kReplacement = 0xFFFD;
  std::u16string units;
  units.reserve(text.size());
  for (const wchar_t c : text) {
    const auto code = static_cast<char32_t>(c);
    if (code > kLastCharacter) {
      units += kReplacement;
    } else if (code >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(code);
    }
  }
  return units;
}

// Appends the text's code units, little-endian.
inline void AppendUtf16Le(std::vector<unsigned char>& bytes, std::wstring_view text) {
  for (const char16_t unit : ToUtf16(text)) {
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
  }
}

}  // namespace zel
