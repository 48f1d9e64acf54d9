// Text helpers shared by the stand-in's files: the conversions at the
// boundaries to Linux (UTF-8 file names) and to Windows binary layouts
// (UTF-16), and the case-insensitive comparison that Windows applies to
// registry keys, file names, class names and module names.
#pragma once

#include <string>
#include <string_view>

namespace zelwin::detail {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
// Appends the UTF-8 bytes of one code point; the caller replaces what UTF-8
// cannot carry (surrogates, values past U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);

// Text from UTF-16 code units, as Windows stores it in binary layouts (the
// encoder is zel/utf16.h).
std::wstring FromUtf16(std::u16string_view text);

// Windows compares names by their upper-case forms (simple case mapping).
wchar_t FoldCase(wchar_t c);
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);
// Orders as Windows orders registry subkeys: by upper-case forms.
int CompareIgnoringCase(std::wstring_view a, std::wstring_view b);

// The text of a null-terminated wide string, or empty for null.
inline std::wstring_view ViewOrEmpty(const wchar_t* text) {
  return text ? std::wstring_view(text) : std::wstring_view();
}

}  // namespace zelwin::detail
