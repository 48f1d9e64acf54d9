// The MFC subset's string: a wide CString with value semantics (no shared
// buffer, no reference count). Its members keep MFC's names, signatures and
// clamping of out-of-range positions and counts, so that code written against
// MFC reads and behaves the same.
//
// Deviations from MFC, each because nothing here needs more:
// - Text stops at the first NUL wherever a const wchar_t* comes in; a null
//   const wchar_t* (and const char*) means the empty string.
// - Between GetBuffer(n) and ReleaseBuffer, GetLength answers the buffer's
//   length; MFC's rule applies: call no other member in between.
// - Case-insensitive comparison and case mapping fold ASCII and Latin-1
//   letters (A-Z, U+00C0-U+00DE but U+00D7), whatever the C library's locale;
//   CompareNoCase compares the lower-case folds ordinally, as _wcsicmp does.
// - Index errors (GetAt, SetAt, operator[]) throw std::out_of_range where
//   MFC throws CInvalidArgException.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <compare>
#include <cstdarg>
#include <string>

#include "zel/format.h"

class CStringW {
 public:
  typedef wchar_t XCHAR;
  typedef wchar_t* PXSTR;
  typedef const wchar_t* PCXSTR;

  CStringW() = default;
  CStringW(PCXSTR text);
  CStringW(PCXSTR text, int length);
  // UTF-8 (so ASCII) to wide.
  CStringW(const char* text);
  explicit CStringW(XCHAR ch, int repeat = 1);
  CStringW(const CStringW&) = default;
  CStringW(CStringW&&) noexcept = default;
  ~CStringW() = default;

  CStringW& operator=(const CStringW&) = default;
  CStringW& operator=(CStringW&&) noexcept = default;
  CStringW& operator=(PCXSTR text);
  CStringW& operator=(const char* text);
  CStringW& operator=(XCHAR ch);

  operator PCXSTR() const noexcept { return m_text.c_str(); }
  PCXSTR GetString() const noexcept { return m_text.c_str(); }
  int GetLength() const noexcept { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const noexcept { return m_text.empty(); }
  void Empty() noexcept { m_text.clear(); }

  // The terminator at GetLength() may be read, not written.
  XCHAR GetAt(int index) const;
  void SetAt(int index, XCHAR ch);
  XCHAR operator[](int index) const { return GetAt(index); }

  CStringW& operator+=(const CStringW& text);
  CStringW& operator+=(PCXSTR text);
  CStringW& operator+=(const char* text);
  CStringW& operator+=(XCHAR ch);
  void Append(const CStringW& text);
  void Append(PCXSTR text);
  void Append(PCXSTR text, int length);
  void AppendChar(XCHAR ch);

  // Ordinal: <0, 0, >0.
  int Compare(PCXSTR text) const;
  int CompareNoCase(PCXSTR text) const;

  // -1 when not found; a start outside the string finds nothing.
  int Find(XCHAR ch, int start = 0) const;
  int Find(PCXSTR text, int start = 0) const;
  int ReverseFind(XCHAR ch) const;
  int FindOneOf(PCXSTR characters) const;

  // Counts and positions are clamped to the string, as MFC does.
  CStringW Left(int count) const;
  CStringW Mid(int first) const;
  CStringW Mid(int first, int count) const;
  CStringW Right(int count) const;
  // The longest prefix of characters that are (not) in the set.
  CStringW SpanIncluding(PCXSTR characters) const;
  CStringW SpanExcluding(PCXSTR characters) const;

  CStringW& MakeUpper();
  CStringW& MakeLower();
  CStringW& MakeReverse();

  // Without an argument: white space (tab, line feed, vertical tab, form
  // feed, carriage return, space).
  CStringW& Trim();
  CStringW& Trim(XCHAR target);
  CStringW& Trim(PCXSTR targets);
  CStringW& TrimLeft();
  CStringW& TrimLeft(XCHAR target);
  CStringW& TrimLeft(PCXSTR targets);
  CStringW& TrimRight();
  CStringW& TrimRight(XCHAR target);
  CStringW& TrimRight(PCXSTR targets);

  // Answer the number of replacements or removals. An empty or null old text
  // replaces nothing; a null new text is the empty string.
  int Replace(XCHAR old_ch, XCHAR new_ch);
  int Replace(PCXSTR old_text, PCXSTR new_text);
  int Remove(XCHAR ch);
  // Answer the new length; the index is clamped to the string.
  int Insert(int index, XCHAR ch);
  int Insert(int index, PCXSTR text);
  int Delete(int index, int count = 1);

  // The next token after start, skipping leading delimiters; start moves past
  // the token's delimiter. At the end: "" and start = -1. Deviation: an
  // empty or null delimiter set answers the rest of the string once and then
  // ends, where MFC would answer the rest forever.
  CStringW Tokenize(PCXSTR delimiters, int& start) const;

  // Through zel::Format: MFC's conversions on every platform (%s wide, %S
  // narrow, %d 32 bits); a CString argument may be passed directly for %s.
  template <typename... Args>
  void Format(PCXSTR format, const Args&... args) {
    m_text = zel::Format(format, args...);
  }
  template <typename... Args>
  void AppendFormat(PCXSTR format, const Args&... args) {
    m_text += zel::Format(format, args...);
  }
  void FormatV(PCXSTR format, va_list args);
  void AppendFormatV(PCXSTR format, va_list args);

  // A writable buffer of at least min_length characters plus a terminator;
  // ReleaseBuffer(-1) ends the string at the first NUL, ReleaseBuffer(n) at n
  // (clamped to the buffer).
  PXSTR GetBuffer();
  PXSTR GetBuffer(int min_length);
  PXSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int new_length = -1);

  // A new BSTR with the text; the caller frees it (SysFreeString).
  // Throws std::bad_alloc when allocation fails.
  BSTR AllocSysString() const;
  // Reallocates *bstr to the text and answers it.
  BSTR SetSysString(BSTR* bstr) const;

  friend bool operator==(const CStringW& left, const CStringW& right) noexcept { return left.m_text == right.m_text; }
  friend bool operator==(const CStringW& left, PCXSTR right) noexcept { return left.Compare(right) == 0; }
  friend std::strong_ordering operator<=>(const CStringW& left, const CStringW& right) noexcept {
    return left.Compare(right) <=> 0;
  }
  friend std::strong_ordering operator<=>(const CStringW& left, PCXSTR right) noexcept {
    return left.Compare(right) <=> 0;
  }

  friend CStringW operator+(const CStringW& left, const CStringW& right);
  friend CStringW operator+(const CStringW& left, PCXSTR right);
  friend CStringW operator+(PCXSTR left, const CStringW& right);
  friend CStringW operator+(const CStringW& left, XCHAR right);
  friend CStringW operator+(XCHAR left, const CStringW& right);

 private:
  explicit CStringW(std::wstring text) noexcept : m_text(std::move(text)) {}

  std::wstring m_text;
};

typedef CStringW CString;
