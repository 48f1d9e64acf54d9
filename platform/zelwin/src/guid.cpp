// GUIDs as registry text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", written in
// upper case and read in either.

#include <objbase.h>

#include <cwchar>

namespace {

constexpr std::size_t kGuidTextLength = CHARS_IN_GUID - 1;

OLECHAR* WriteHex(OLECHAR* out, unsigned long long value, int digits) {
  static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
  return out + digits;
}

int HexValue(OLECHAR c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads digits hexadecimal digits at *text and moves past them. Each
// character is checked before the next is read, so a short text stops at its
// NUL.
bool ReadHex(const OLECHAR*& text, int digits, unsigned long long* value) {
  *value = 0;
  for (int i = 0; i < digits; ++i, ++text) {
    const int digit = HexValue(*text);
    if (digit < 0) return false;
    *value = *value << 4 | static_cast<unsigned>(digit);
  }
  return true;
}

bool ReadChar(const OLECHAR*& text, OLECHAR expected) { return *text++ == expected; }

// The braced form and nothing after it.
bool ParseBracedGuid(const OLECHAR* text, GUID* guid) {
  unsigned long long data1 = 0, data2 = 0, data3 = 0, clock = 0, node = 0;
  if (!ReadChar(text, L'{') || !ReadHex(text, 8, &data1) || !ReadChar(text, L'-') || !ReadHex(text, 4, &data2) ||
      !ReadChar(text, L'-') || !ReadHex(text, 4, &data3) || !ReadChar(text, L'-') || !ReadHex(text, 4, &clock) ||
      !ReadChar(text, L'-') || !ReadHex(text, 12, &node) || !ReadChar(text, L'}') || *text != L'\0') {
    return false;
  }
  guid->Data1 = static_cast<DWORD>(data1);
  guid->Data2 = static_cast<WORD>(data2);
  guid->Data3 = static_cast<WORD>(data3);
  guid->Data4[0] = static_cast<BYTE>(clock >> 8);
  guid->Data4[1] = static_cast<BYTE>(clock);
  for (int i = 0; i < 6; ++i) guid->Data4[2 + i] = static_cast<BYTE>(node >> (8 * (5 - i)));
  return true;
}

}  // namespace

EXTERN_C INT WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, INT cchMax) {
  if (!lpsz || cchMax < CHARS_IN_GUID) return 0;
  OLECHAR* out = lpsz;
  *out++ = L'{';
  out = WriteHex(out, rguid.Data1, 8);
  *out++ = L'-';
  out = WriteHex(out, rguid.Data2, 4);
  *out++ = L'-';
  out = WriteHex(out, rguid.Data3, 4);
  *out++ = L'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) *out++ = L'-';
    out = WriteHex(out, rguid.Data4[i], 2);
  }
  *out++ = L'}';
  *out = L'\0';
  return CHARS_IN_GUID;
}

EXTERN_C HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  if (!lplpsz) return E_INVALIDARG;
  *lplpsz = static_cast<LPOLESTR>(CoTaskMemAlloc(CHARS_IN_GUID * sizeof(OLECHAR)));
  if (!*lplpsz) return E_OUTOFMEMORY;
  StringFromGUID2(rclsid, *lplpsz, CHARS_IN_GUID);
  return S_OK;
}

// Windows reads a null text as CLSID_NULL, and text that is no braced GUID
// as a ProgID.
EXTERN_C HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (!pclsid) return E_INVALIDARG;
  if (!lpsz) {
    *pclsid = GUID{};
    return S_OK;
  }
  if (lpsz[0] != L'{') return CLSIDFromProgID(lpsz, pclsid);
  GUID parsed;
  if (!ParseBracedGuid(lpsz, &parsed)) return CO_E_CLASSSTRING;
  *pclsid = parsed;
  return S_OK;
}

// Windows answers text of the wrong length with E_INVALIDARG and text of the
// right length that is no GUID with CO_E_IIDSTRING.
EXTERN_C HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (!lpiid) return E_INVALIDARG;
  if (!lpsz) {
    *lpiid = GUID{};
    return S_OK;
  }
  if (std::wcslen(lpsz) != kGuidTextLength) return E_INVALIDARG;
  GUID parsed;
  if (!ParseBracedGuid(lpsz, &parsed)) return CO_E_IIDSTRING;
  *lpiid = parsed;
  return S_OK;
}
