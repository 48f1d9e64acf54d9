// printf-style formatting that reads its conversions as MFC's CString::Format
// does, whatever the C library of the platform: CString::Format and the
// add-in's log go through it, so that a format string written for Windows
// gives the same text on Linux.
//
// Conversions:
//   %s %ls   wide string (const wchar_t*; a null pointer prints "(null)")
//   %S %hs   narrow string (const char*, read as UTF-8)
//   %c %lc   wide character;  %C %hc  narrow character
//   %d %i    signed integer;  %u %x %X %o  unsigned integer
//   %f %e %E %g %G  floating point, always with '.' (no locale)
//   %p       pointer, as MSVC prints it: upper-case hex, 2 * sizeof(void*)
//            digits, no "0x"
//   %%       a percent sign
// Flags - + space # 0, a width and a precision (each may be '*', read as an
// int argument; a negative '*' width means '-').
// Integer sizes:
//   none, l, I32   32 bits: an int-sized argument (pass int, LONG, DWORD,
//                  HRESULT). %ld is 32 bits on every platform, as LONG is.
//   h              short;  ll, I64  64 bits;  z, I  size_t
// A conversion that is not in this list (and "%n") is copied to the output as
// written, with any '*' argument it named already read.
#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

namespace zel {

std::wstring FormatV(const wchar_t* format, va_list args);

namespace detail {

std::wstring FormatVarargs(const wchar_t* format, ...);

// A class object cannot travel through C varargs. MFC code passes CString
// objects for %s, which works there because a CString is laid out as its
// character pointer; here each class that converts to a wide string is
// passed as that pointer, and any other class is refused at compile time.
template <typename T>
auto VarArg(const T& value) {
  if constexpr (std::is_class_v<T> && std::is_convertible_v<const T&, const wchar_t*>) {
    return static_cast<const wchar_t*>(value);
  } else {
    static_assert(!std::is_class_v<T> && !std::is_union_v<T>,
                  "only numbers, pointers and wide-string classes can be formatted: pass c_str() or a number");
    return value;
  }
}

}  // namespace detail

// Formats the arguments; a CString (or other class that converts to a wide
// string) may be passed directly for %s.
template <typename... Args>
std::wstring Format(const wchar_t* format, const Args&... args) {
  return detail::FormatVarargs(format, detail::VarArg(args)...);
}

// Narrow text as %S and CString's narrow constructor read it: UTF-8, so
// ASCII unchanged; each invalid byte becomes U+FFFD. Null gives "".
std::wstring WidenUtf8(const char* text);

}  // namespace zel
