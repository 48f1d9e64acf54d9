// GUIDs written once, as their registry text, and turned into the binary form
// at compile time; ZEL_DECLARE_UUID attaches one to an interface or class for
// __uuidof on both builds.
#pragma once

#include <objbase.h>

#include <cstdint>

namespace zel {
namespace detail {
constexpr unsigned HexDigit(char c) {
  return c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
         : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
         : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                : throw "not a hexadecimal digit";
}
constexpr uint64_t Hex(const char* s, int digits) {
  uint64_t value = 0;
  for (int i = 0; i < digits; ++i) value = value * 16 + HexDigit(s[i]);
  return value;
}
}  // namespace detail

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", without braces.
constexpr GUID GuidFromString(const char (&s)[37]) {
  if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "malformed GUID";
  GUID g{};
  g.Data1 = static_cast<DWORD>(detail::Hex(s, 8));
  g.Data2 = static_cast<WORD>(detail::Hex(s + 9, 4));
  g.Data3 = static_cast<WORD>(detail::Hex(s + 14, 4));
  g.Data4[0] = static_cast<BYTE>(detail::Hex(s + 19, 2));
  g.Data4[1] = static_cast<BYTE>(detail::Hex(s + 21, 2));
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<BYTE>(detail::Hex(s + 24 + 2 * i, 2));
  return g;
}

}  // namespace zel

// Both builds emulate __uuidof with mingw-w64's template __mingw_uuidof_s.
#define ZEL_DECLARE_UUID(type, text)                                               \
  extern "C++" {                                                                   \
  template <>                                                                      \
  struct __mingw_uuidof_s<type> {                                                  \
    static constexpr IID __uuid_inst = ::zel::GuidFromString(text);                \
  };                                                                               \
  template <>                                                                      \
  inline const GUID& __mingw_uuidof<type>() {                                      \
    return __mingw_uuidof_s<type>::__uuid_inst;                                    \
  }                                                                                \
  template <>                                                                      \
  inline const GUID& __mingw_uuidof<type*>() {                                     \
    return __mingw_uuidof_s<type>::__uuid_inst;                                    \
  }                                                                                \
  }
