// MultiByteToWideChar and WideCharToMultiByte for the two code pages the
// stand-in knows: 1252, which is its ANSI code page, and UTF-8.
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include "guard.h"
#include "text.h"

namespace {

using zelwin::detail::AppendUtf8;
using zelwin::detail::NoThrow;

constexpr UINT kWindows1252 = 1252;
constexpr wchar_t kReplacement = 0xFFFD;

// What the bytes 0x80 to 0x9F stand for in code page 1252. The five bytes
// the code page leaves undefined stand for the C1 controls of their value,
// as on Windows, so that every byte survives a round trip.
constexpr wchar_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

enum class CodePage { k1252, kUtf8 };

std::optional<CodePage> KnownCodePage(UINT codePage) {
  if (codePage == CP_ACP || codePage == kWindows1252) return CodePage::k1252;
  if (codePage == CP_UTF8) return CodePage::kUtf8;
  return std::nullopt;
}

std::optional<unsigned char> To1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned i = 0; i < 32; ++i) {
    if (static_cast<char32_t>(k1252High[i]) == c) return static_cast<unsigned char>(0x80 + i);
  }
  // The C1 controls that the code page has no byte for keep their value.
  if (c >= 0x80 && c <= 0x9F) return static_cast<unsigned char>(c);
  return std::nullopt;
}

void AppendWide(std::wstring& out, char32_t c) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (c > 0xFFFF) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      return;
    }
  }
  out += static_cast<wchar_t>(c);
}

// Decodes UTF-8 as Windows does: each maximal part of an ill-formed sequence
// becomes one U+FFFD; false at the first one when invalid input must fail.
bool DecodeUtf8(const unsigned char* bytes, std::size_t size, bool failOnInvalid, std::wstring& out) {
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, c = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, c = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    std::size_t used = 1;
    bool complete = length != 0;
    while (complete && used < length) {
      const bool present = i + used < size;
      const unsigned char next = present ? bytes[i + used] : 0;
      const bool inRange = used == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
      complete = present && inRange;
      if (complete) {
        c = (c << 6) | (next & 0x3F);
        ++used;
      }
    }
    if (!complete) {
      if (failOnInvalid) return false;
      out += kReplacement;
      i += used;
      continue;
    }
    AppendWide(out, c);
    i += length;
  }
  return true;
}

// The character at `text[i]`, a surrogate pair read as one; advances i.
// Unpaired surrogates come back as they are.
char32_t NextCharacter(const wchar_t* text, std::size_t size, std::size_t& i) {
  const auto unit = static_cast<char32_t>(text[i++]);
  if (unit >= 0xD800 && unit < 0xDC00 && i < size) {
    const auto next = static_cast<char32_t>(text[i]);
    if (next >= 0xDC00 && next < 0xE000) {
      ++i;
      return 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
    }
  }
  return unit;
}

bool IsUnpaired(char32_t c) { return (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF; }

// Copies a converted text to the caller's buffer, or answers its size when
// the caller asks for it (a size of 0).
template <typename Char, typename Text>
int Deliver(const Text& converted, Char* destination, int capacity) {
  const auto needed = static_cast<int>(converted.size());
  if (capacity == 0) return needed;
  if (needed > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(destination, converted.data(), converted.size() * sizeof(Char));
  return needed;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

extern "C" int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar) {
  return NoThrow<int>(0, [&]() -> int {
    const auto codePage = KnownCodePage(CodePage);
    if (!codePage || lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (lpWideCharStr == nullptr && cchWideChar != 0)) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    const DWORD allowed = *codePage == CodePage::kUtf8 ? MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
    if ((dwFlags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    // -1: a terminated string, whose terminator is converted too.
    const std::size_t size =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<std::size_t>(cbMultiByte);
    const auto* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
    std::wstring converted;
    converted.reserve(size);
    if (*codePage == CodePage::kUtf8) {
      if (!DecodeUtf8(bytes, size, (dwFlags & MB_ERR_INVALID_CHARS) != 0, converted)) {
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
      }
    } else {
      for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = bytes[i];
        converted += b >= 0x80 && b <= 0x9F ? k1252High[b - 0x80] : static_cast<wchar_t>(b);
      }
    }
    return Deliver(converted, lpWideCharStr, cchWideChar);
  });
}

extern "C" int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar) {
  return NoThrow<int>(0, [&]() -> int {
    const auto codePage = KnownCodePage(CodePage);
    if (!codePage || lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (lpMultiByteStr == nullptr && cbMultiByte != 0)) {
      return Fail(ERROR_INVALID_PARAMETER);
    }
    const bool utf8 = *codePage == CodePage::kUtf8;
    // UTF-8 holds every character: a default character makes no sense there.
    if (utf8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)) return Fail(ERROR_INVALID_PARAMETER);
    const DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if ((dwFlags & ~allowed) != 0) return Fail(ERROR_INVALID_FLAGS);
    const std::size_t size = cchWideChar == -1 ? std::wcslen(lpWideCharStr) + 1 : static_cast<std::size_t>(cchWideChar);
    const char defaultChar = lpDefaultChar != nullptr ? *lpDefaultChar : '?';
    bool usedDefault = false;
    std::string converted;
    converted.reserve(size);
    for (std::size_t i = 0; i < size;) {
      const char32_t c = NextCharacter(lpWideCharStr, size, i);
      if (utf8) {
        if (IsUnpaired(c) && (dwFlags & WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        AppendUtf8(converted, IsUnpaired(c) ? kReplacement : c);
      } else if (const auto b = To1252(c)) {
        converted += static_cast<char>(*b);
      } else {
        converted += defaultChar;
        usedDefault = true;
      }
    }
    if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    return Deliver(converted, lpMultiByteStr, cbMultiByte);
  });
}
