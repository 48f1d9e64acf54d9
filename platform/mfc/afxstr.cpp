#include "afxstr.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>

namespace {

std::wstring_view View(const wchar_t* text) { return text != nullptr ? std::wstring_view(text) : std::wstring_view(); }

wchar_t FoldLower(wchar_t ch) {
  if ((ch >= L'A' && ch <= L'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7)) return static_cast<wchar_t>(ch + 0x20);
  return ch;
}

wchar_t FoldUpper(wchar_t ch) {
  if ((ch >= L'a' && ch <= L'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)) return static_cast<wchar_t>(ch - 0x20);
  return ch;
}

constexpr std::wstring_view kWhiteSpace = L"\t\n\v\f\r ";

int ToInt(std::size_t position) { return position == std::wstring::npos ? -1 : static_cast<int>(position); }

// The part [first, first + count) of a string of the given length, with
// MFC's clamping: negative values count as 0, overlong ones end at the end.
void Clamp(int length, int& first, int& count) {
  first = std::clamp(first, 0, length);
  count = std::clamp(count, 0, length - first);
}

}  // namespace

CStringW::CStringW(PCXSTR text) : m_text(View(text)) {}

CStringW::CStringW(PCXSTR text, int length) {
  if (text != nullptr && length > 0) m_text.assign(text, static_cast<std::size_t>(length));
}

CStringW::CStringW(const char* text) : m_text(zel::WidenUtf8(text)) {}

CStringW::CStringW(XCHAR ch, int repeat) : m_text(static_cast<std::size_t>(std::max(repeat, 0)), ch) {}

CStringW& CStringW::operator=(PCXSTR text) {
  m_text.assign(View(text));
  return *this;
}

CStringW& CStringW::operator=(const char* text) {
  m_text = zel::WidenUtf8(text);
  return *this;
}

CStringW& CStringW::operator=(XCHAR ch) {
  m_text.assign(1, ch);
  return *this;
}

CStringW::XCHAR CStringW::GetAt(int index) const {
  if (index < 0 || index > GetLength()) throw std::out_of_range("CString index");
  return m_text.c_str()[index];
}

void CStringW::SetAt(int index, XCHAR ch) {
  if (index < 0 || index >= GetLength()) throw std::out_of_range("CString index");
  m_text[static_cast<std::size_t>(index)] = ch;
}

CStringW& CStringW::operator+=(const CStringW& text) {
  m_text += text.m_text;
  return *this;
}

CStringW& CStringW::operator+=(PCXSTR text) {
  m_text += View(text);
  return *this;
}

CStringW& CStringW::operator+=(const char* text) {
  m_text += zel::WidenUtf8(text);
  return *this;
}

CStringW& CStringW::operator+=(XCHAR ch) {
  m_text += ch;
  return *this;
}

void CStringW::Append(const CStringW& text) { m_text += text.m_text; }

void CStringW::Append(PCXSTR text) { m_text += View(text); }

void CStringW::Append(PCXSTR text, int length) {
  if (text != nullptr && length > 0) m_text.append(text, static_cast<std::size_t>(length));
}

void CStringW::AppendChar(XCHAR ch) { m_text += ch; }

int CStringW::Compare(PCXSTR text) const { return std::wstring_view(m_text.c_str()).compare(View(text)); }

int CStringW::CompareNoCase(PCXSTR text) const {
  const std::wstring_view left(m_text.c_str());
  const std::wstring_view right = View(text);
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    const wchar_t a = FoldLower(left[i]);
    const wchar_t b = FoldLower(right[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return left.size() == right.size() ? 0 : left.size() < right.size() ? -1 : 1;
}

int CStringW::Find(XCHAR ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  return ToInt(m_text.find(ch, static_cast<std::size_t>(start)));
}

int CStringW::Find(PCXSTR text, int start) const {
  if (text == nullptr || start < 0 || start > GetLength()) return -1;
  return ToInt(m_text.find(text, static_cast<std::size_t>(start)));
}

int CStringW::ReverseFind(XCHAR ch) const { return ToInt(m_text.rfind(ch)); }

int CStringW::FindOneOf(PCXSTR characters) const { return ToInt(m_text.find_first_of(View(characters))); }

CStringW CStringW::Left(int count) const { return Mid(0, count); }

CStringW CStringW::Mid(int first) const { return Mid(first, GetLength()); }

CStringW CStringW::Mid(int first, int count) const {
  Clamp(GetLength(), first, count);
  return CStringW(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CStringW CStringW::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CStringW(m_text.substr(m_text.size() - static_cast<std::size_t>(count)));
}

CStringW CStringW::SpanIncluding(PCXSTR characters) const {
  return CStringW(m_text.substr(0, std::min(m_text.find_first_not_of(View(characters)), m_text.size())));
}

CStringW CStringW::SpanExcluding(PCXSTR characters) const {
  return CStringW(m_text.substr(0, std::min(m_text.find_first_of(View(characters)), m_text.size())));
}

CStringW& CStringW::MakeUpper() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), FoldUpper);
  return *this;
}

CStringW& CStringW::MakeLower() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), FoldLower);
  return *this;
}

CStringW& CStringW::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

CStringW& CStringW::Trim() { return TrimRight().TrimLeft(); }

CStringW& CStringW::Trim(XCHAR target) { return TrimRight(target).TrimLeft(target); }

CStringW& CStringW::Trim(PCXSTR targets) { return TrimRight(targets).TrimLeft(targets); }

CStringW& CStringW::TrimLeft() { return TrimLeft(kWhiteSpace.data()); }

CStringW& CStringW::TrimLeft(XCHAR target) {
  m_text.erase(0, std::min(m_text.find_first_not_of(target), m_text.size()));
  return *this;
}

CStringW& CStringW::TrimLeft(PCXSTR targets) {
  m_text.erase(0, std::min(m_text.find_first_not_of(View(targets)), m_text.size()));
  return *this;
}

CStringW& CStringW::TrimRight() { return TrimRight(kWhiteSpace.data()); }

CStringW& CStringW::TrimRight(XCHAR target) {
  m_text.erase(m_text.find_last_not_of(target) + 1);
  return *this;
}

CStringW& CStringW::TrimRight(PCXSTR targets) {
  m_text.erase(m_text.find_last_not_of(View(targets)) + 1);
  return *this;
}

int CStringW::Replace(XCHAR old_ch, XCHAR new_ch) {
  int count = 0;
  for (wchar_t& ch : m_text) {
    if (ch == old_ch) ch = new_ch, ++count;
  }
  return count;
}

int CStringW::Replace(PCXSTR old_text, PCXSTR new_text) {
  const std::wstring_view old_view = View(old_text);
  if (old_view.empty()) return 0;
  // Built apart, since the new text may point into this string.
  std::wstring result;
  int count = 0;
  std::size_t copied = 0;
  for (std::size_t found = m_text.find(old_view); found != std::wstring::npos; found = m_text.find(old_view, copied)) {
    result.append(m_text, copied, found - copied).append(View(new_text));
    copied = found + old_view.size();
    ++count;
  }
  if (count == 0) return 0;
  result.append(m_text, copied);
  m_text = std::move(result);
  return count;
}

int CStringW::Remove(XCHAR ch) {
  const std::size_t before = m_text.size();
  std::erase(m_text, ch);
  return static_cast<int>(before - m_text.size());
}

int CStringW::Insert(int index, XCHAR ch) {
  m_text.insert(static_cast<std::size_t>(std::clamp(index, 0, GetLength())), 1, ch);
  return GetLength();
}

int CStringW::Insert(int index, PCXSTR text) {
  const std::wstring inserted(View(text));  // the text may point into this string
  m_text.insert(static_cast<std::size_t>(std::clamp(index, 0, GetLength())), inserted);
  return GetLength();
}

int CStringW::Delete(int index, int count) {
  Clamp(GetLength(), index, count);
  m_text.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
  return GetLength();
}

CStringW CStringW::Tokenize(PCXSTR delimiters, int& start) const {
  if (start >= 0 && start < GetLength()) {
    const std::wstring_view set = View(delimiters);
    if (set.empty()) {
      const int first = start;
      start = GetLength();
      return Mid(first);
    }
    const std::size_t token = m_text.find_first_not_of(set, static_cast<std::size_t>(start));
    if (token != std::wstring::npos) {
      const std::size_t end = std::min(m_text.find_first_of(set, token), m_text.size());
      start = static_cast<int>(end) + 1;
      return CStringW(m_text.substr(token, end - token));
    }
  }
  start = -1;
  return CStringW();
}

void CStringW::FormatV(PCXSTR format, va_list args) { m_text = zel::FormatV(format, args); }

void CStringW::AppendFormatV(PCXSTR format, va_list args) { m_text += zel::FormatV(format, args); }

CStringW::PXSTR CStringW::GetBuffer() { return m_text.data(); }

CStringW::PXSTR CStringW::GetBuffer(int min_length) {
  if (min_length > GetLength()) m_text.resize(static_cast<std::size_t>(min_length));
  return m_text.data();
}

CStringW::PXSTR CStringW::GetBufferSetLength(int length) {
  m_text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return m_text.data();
}

void CStringW::ReleaseBuffer(int new_length) {
  const std::size_t end = new_length < 0 ? m_text.find(L'\0') : static_cast<std::size_t>(new_length);
  if (end < m_text.size()) m_text.resize(end);
}

BSTR CStringW::AllocSysString() const {
  BSTR text = ::SysAllocStringLen(m_text.data(), static_cast<UINT>(m_text.size()));
  if (text == nullptr) throw std::bad_alloc();
  return text;
}

BSTR CStringW::SetSysString(BSTR* bstr) const {
  if (!::SysReAllocStringLen(bstr, m_text.data(), static_cast<UINT>(m_text.size()))) throw std::bad_alloc();
  return *bstr;
}

CStringW operator+(const CStringW& left, const CStringW& right) { return CStringW(left.m_text + right.m_text); }

CStringW operator+(const CStringW& left, CStringW::PCXSTR right) {
  CStringW result(left);
  result += right;
  return result;
}

CStringW operator+(CStringW::PCXSTR left, const CStringW& right) {
  CStringW result(left);
  result += right;
  return result;
}

CStringW operator+(const CStringW& left, CStringW::XCHAR right) { return CStringW(left.m_text + right); }

CStringW operator+(CStringW::XCHAR left, const CStringW& right) { return CStringW(left + right.m_text); }
