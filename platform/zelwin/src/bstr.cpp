// BSTRs: counted strings whose length prefix, in bytes, sits directly before
// the characters, with a NUL after them that the count leaves out.

#include <oleauto.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "text.h"

namespace {

// Two DWORDs before the text keep the characters 8-byte aligned, as the
// allocator of 64-bit Windows does; the second is the length prefix.
constexpr std::size_t kPrefixBytes = 2 * sizeof(DWORD);
constexpr std::size_t kMaxByteLength = 0xFFFFFFFFu - kPrefixBytes - 2 * sizeof(OLECHAR);

DWORD ByteLength(BSTR text) { return reinterpret_cast<const DWORD*>(text)[-1]; }

// A BSTR of byteLength bytes copied from source (or zeros when it is null),
// followed by zeros up to and including one whole OLECHAR NUL, so that an odd
// byte count still leaves the string terminated.
BSTR Allocate(const void* source, std::size_t byteLength) {
  if (byteLength > kMaxByteLength) return nullptr;
  const std::size_t units = (byteLength + sizeof(OLECHAR) - 1) / sizeof(OLECHAR) + 1;
  const std::size_t textBytes = units * sizeof(OLECHAR);
  auto* block = static_cast<char*>(std::malloc(kPrefixBytes + textBytes));
  if (!block) return nullptr;
  char* text = block + kPrefixBytes;
  if (source) {
    std::memcpy(text, source, byteLength);
    std::memset(text + byteLength, 0, textBytes - byteLength);
  } else {
    std::memset(text, 0, textBytes);
  }
  const auto prefix = static_cast<DWORD>(byteLength);
  std::memcpy(text - sizeof(DWORD), &prefix, sizeof prefix);
  return reinterpret_cast<BSTR>(text);
}

std::size_t CharBytes(UINT count) { return static_cast<std::size_t>(count) * sizeof(OLECHAR); }

// Windows takes a null BSTR and one that starts with a NUL alike as empty.
bool IsEmptyForCompare(BSTR text) { return !text || text[0] == L'\0'; }

}  // namespace

EXTERN_C BSTR WINAPI SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return Allocate(psz, std::wcslen(psz) * sizeof(OLECHAR));
}

EXTERN_C BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) { return Allocate(strIn, CharBytes(ui)); }

EXTERN_C BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len) { return Allocate(psz, len); }

EXTERN_C INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  // The new string is made before the old one is freed, so that psz may
  // point into *pbstr.
  BSTR fresh = SysAllocString(psz);
  if (psz && !fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

EXTERN_C INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
  if (!pbstr) return FALSE;
  BSTR old = *pbstr;
  BSTR fresh = Allocate(psz, CharBytes(len));
  if (!fresh) return FALSE;
  if (!psz && old) {
    // Windows reallocates in place, so without a source the old characters
    // stay, as far as the new length reaches.
    const UINT kept = SysStringLen(old) < len ? SysStringLen(old) : len;
    std::memcpy(fresh, old, CharBytes(kept));
  }
  SysFreeString(old);
  *pbstr = fresh;
  return TRUE;
}

EXTERN_C void WINAPI SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(reinterpret_cast<char*>(bstrString) - kPrefixBytes);
}

EXTERN_C UINT WINAPI SysStringLen(BSTR pbstr) { return pbstr ? ByteLength(pbstr) / sizeof(OLECHAR) : 0; }

EXTERN_C UINT WINAPI SysStringByteLen(BSTR bstr) { return bstr ? ByteLength(bstr) : 0; }

// NOTE: Windows orders by the collation of lcid; this stand-in compares
// ordinally (by code unit, or by upper-case forms under NORM_IGNORECASE),
// which agrees with it for text that differs in letters of one case. With
// lcid 0 Windows compares bytes and ignores the flags, as here. Flags other
// than NORM_IGNORECASE are ignored.
EXTERN_C HRESULT WINAPI VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags) {
  if (IsEmptyForCompare(bstrLeft)) return IsEmptyForCompare(bstrRight) ? VARCMP_EQ : VARCMP_LT;
  if (IsEmptyForCompare(bstrRight)) return VARCMP_GT;
  const std::wstring_view left(bstrLeft, SysStringLen(bstrLeft));
  const std::wstring_view right(bstrRight, SysStringLen(bstrRight));
  const bool ignoreCase = lcid != 0 && (dwFlags & NORM_IGNORECASE) != 0;
  const int order = ignoreCase ? zelwin::detail::CompareIgnoringCase(left, right) : left.compare(right);
  return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ;
}
