/*
 * Implements owning wrappers for BSTR and VARIANT values, and the module object that hands out
 * class factories and maintains registration. CComBSTR builds a new string first and swaps it in
 * through Attach, so a failed allocation leaves the old one in place; CComVariant's Copy and
 * ChangeType do the same with a local VARIANT. The module works on a class table closed by a null
 * pclsid: Init must store it before anything else uses it, GetClassObject fills its factory cache,
 * and Term empties it. Registration walks the same table, then treats the type library through the
 * system calls on Windows and through directly written registry keys elsewhere.
 */
#include "atlbase.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <type_traits>

#include "atlreg.h"

#if !ZEL_WINDOWS
#include "atldispatch.h"
#endif

namespace ATL {

// With no destructor to fall back on, cached factories and the termination list are let go only by
// Term, which the module's owner must call explicitly.
static_assert(std::is_trivially_destructible_v<CComModule>,
              "the module object must not register a destructor that runs at unload");

// ---------------------------------------------------------------------------
// CComBSTR

namespace {

// Copies exactly length characters, embedded nulls included, so a non-null source must have that
// many readable. A null source only reserves the space.
BSTR AllocOrThrow(LPCOLESTR source, UINT length) {
  BSTR copy = SysAllocStringLen(source, length);
  if (copy == NULL) throw std::bad_alloc();
  return copy;
}

// Counts up to the first null character, so it suits plain strings; for a BSTR with embedded
// nulls, Length() gives the full count.
UINT LengthOf(LPCOLESTR psz) { return psz == NULL ? 0 : static_cast<UINT>(std::wcslen(psz)); }

}  // namespace

CComBSTR::CComBSTR(int nSize) : m_str(AllocOrThrow(NULL, static_cast<UINT>(nSize))) {}

CComBSTR::CComBSTR(int nSize, LPCOLESTR sz) : m_str(AllocOrThrow(sz, static_cast<UINT>(nSize))) {}

CComBSTR::CComBSTR(LPCOLESTR pSrc) : m_str(pSrc == NULL ? NULL : AllocOrThrow(pSrc, LengthOf(pSrc))) {}

CComBSTR::CComBSTR(const CComBSTR& src) : m_str(src.m_str == NULL ? NULL : AllocOrThrow(src.m_str, src.Length())) {}

// The copy is made before Attach frees the held string, so a throw leaves this object unchanged.
// The self-assignment test only saves a pointless copy.
CComBSTR& CComBSTR::operator=(const CComBSTR& src) {
  if (this != std::addressof(src)) Attach(src.m_str == NULL ? NULL : AllocOrThrow(src.m_str, src.Length()));
  return *this;
}

CComBSTR& CComBSTR::operator=(LPCOLESTR pSrc) {
  // pSrc may point into the middle of the held string: its characters are copied before Attach
  // frees them. Being the held pointer itself means nothing has to change.
  if (pSrc != m_str) Attach(pSrc == NULL ? NULL : AllocOrThrow(pSrc, LengthOf(pSrc)));
  return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& src) noexcept {
  if (this != std::addressof(src)) Attach(src.Detach());
  return *this;
}

BSTR CComBSTR::Copy() const noexcept { return m_str == NULL ? NULL : SysAllocStringLen(m_str, Length()); }

HRESULT CComBSTR::CopyTo(BSTR* pbstr) const noexcept {
  if (pbstr == NULL) return E_POINTER;
  *pbstr = Copy();
  // A null result is a failure only when there was something to copy; a null string copies to null
  // with S_OK.
  return (*pbstr == NULL && m_str != NULL) ? E_OUTOFMEMORY : S_OK;
}

void CComBSTR::Attach(BSTR src) noexcept {
  // Without this test, attaching the string already held would free it and then keep the dangling
  // pointer.
  if (src == m_str) return;
  SysFreeString(m_str);
  m_str = src;
}

// The non-throwing counterpart of the assignments: on E_OUTOFMEMORY the held string stays as it
// was. A null source clears this object and succeeds.
HRESULT CComBSTR::AssignBSTR(const BSTR bstrSrc) noexcept {
  if (bstrSrc == m_str) return S_OK;
  BSTR copy = NULL;
  if (bstrSrc != NULL) {
    copy = SysAllocStringLen(bstrSrc, SysStringLen(bstrSrc));
    if (copy == NULL) return E_OUTOFMEMORY;
  }
  Attach(copy);
  return S_OK;
}

HRESULT CComBSTR::Append(LPCOLESTR lpsz) noexcept { return Append(lpsz, static_cast<int>(LengthOf(lpsz))); }

HRESULT CComBSTR::Append(LPCOLESTR lpsz, int nLen) noexcept {
  if (nLen < 0) return E_INVALIDARG;
  // Appending nothing to a null string goes on past this test and allocates, so after a successful
  // Append m_str is non-null, possibly an empty string.
  if (nLen == 0 && m_str != NULL) return S_OK;
  const UINT held = Length();
  // A new string first: lpsz may point into the held one.
  BSTR joined = SysAllocStringLen(NULL, held + static_cast<UINT>(nLen));
  if (joined == NULL) return E_OUTOFMEMORY;
  // Holding "abc" and appending "de" gives held 3 and nLen 2: five characters are allocated, "de"
  // lands at index 3 and the terminator at index 5. The zero tests keep null pointers away from
  // wmemcpy.
  if (held != 0) std::wmemcpy(joined, m_str, held);
  if (nLen != 0) std::wmemcpy(joined + held, lpsz, static_cast<std::size_t>(nLen));
  joined[held + static_cast<UINT>(nLen)] = L'\0';
  Attach(joined);
  return S_OK;
}

CComBSTR& CComBSTR::operator+=(const CComBSTR& bstrSrc) {
  // The CComBSTR overload of Append passes the stored length, so embedded nulls are appended too.
  // A failing HRESULT becomes the exception, as an operator cannot return it.
  if (FAILED(Append(bstrSrc))) throw std::bad_alloc();
  return *this;
}

CComBSTR& CComBSTR::operator+=(LPCOLESTR pszSrc) {
  if (FAILED(Append(pszSrc))) throw std::bad_alloc();
  return *this;
}

bool CComBSTR::operator==(const CComBSTR& other) const noexcept {
  const UINT length = Length();
  // Lengths are compared first, so wmemcmp reads only characters both strings have. The zero test
  // is what lets null equal empty without passing a null pointer on.
  return length == other.Length() && (length == 0 || std::wmemcmp(m_str, other.m_str, length) == 0);
}

bool CComBSTR::operator==(LPCOLESTR psz) const noexcept {
  const UINT length = Length();
  // psz ends at its first null, so a held string of "a", a null and "b" has length 3 and does not
  // equal "a" with length 1.
  return length == LengthOf(psz) && (length == 0 || std::wmemcmp(m_str, psz, length) == 0);
}

// ---------------------------------------------------------------------------
// CComVariant

namespace {

// mingw-w64 declares the sources of the Variant functions without const (the
// SDK has them const); the functions do not write them.
VARIANT* Source(const VARIANT* v) { return const_cast<VARIANT*>(v); }

// Overwrites the type without clearing the old value, so call it only on a variant that owns
// nothing, as in the constructors below.
void SetError(VARIANT& v, HRESULT hr) {
  v.vt = VT_ERROR;
  v.scode = hr;
}

}  // namespace

// The cast selects the VARIANT constructor, which does the real copying; without it the
// constructor would delegate to itself.
CComVariant::CComVariant(const CComVariant& src) noexcept : CComVariant(static_cast<const VARIANT&>(src)) {}

CComVariant::CComVariant(CComVariant&& src) noexcept : tagVARIANT(static_cast<const tagVARIANT&>(src)) {
  // The bits were moved without a new copy or AddRef, so the source must forget its value or both
  // destructors would release it.
  src.vt = VT_EMPTY;
}

CComVariant::CComVariant(const VARIANT& src) noexcept {
  ::VariantInit(this);
  // VariantCopy clears its destination first, which is why this variant has to be initialised
  // beforehand. Strings are duplicated and interface pointers gain a reference.
  const HRESULT hr = ::VariantCopy(this, Source(&src));
  if (FAILED(hr)) SetError(*this, hr);
}

CComVariant::CComVariant(LPCOLESTR lpszSrc) noexcept {
  ::VariantInit(this);
  vt = VT_BSTR;
  bstrVal = ::SysAllocString(lpszSrc);
  // SysAllocString returns null for a null source as well, so only a non-null source signals lack
  // of memory. A null source leaves a VT_BSTR with a null string, which counts as empty.
  if (bstrVal == NULL && lpszSrc != NULL) SetError(*this, E_OUTOFMEMORY);
}

CComVariant::CComVariant(const CComBSTR& bstrSrc) noexcept {
  ::VariantInit(this);
  vt = VT_BSTR;
  // Copies by stored length, so embedded nulls survive, unlike in the constructor from a plain
  // string.
  bstrVal = bstrSrc.Copy();
  if (bstrVal == NULL && bstrSrc.m_str != NULL) SetError(*this, E_OUTOFMEMORY);
}

CComVariant::CComVariant(bool bSrc) noexcept {
  ::VariantInit(this);
  vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so the bool has to be mapped rather than assigned.
  boolVal = bSrc ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(short nSrc) noexcept {
  ::VariantInit(this);
  vt = VT_I2;
  iVal = nSrc;
}

CComVariant::CComVariant(double dblSrc) noexcept {
  ::VariantInit(this);
  vt = VT_R8;
  dblVal = dblSrc;
}

CComVariant::CComVariant(IDispatch* pSrc) noexcept {
  ::VariantInit(this);
  vt = VT_DISPATCH;
  pdispVal = pSrc;
  // Balances the Release that VariantClear performs on a VT_DISPATCH value when this variant is
  // cleared or destroyed.
  if (pSrc != NULL) pSrc->AddRef();
}

CComVariant::CComVariant(IUnknown* pSrc) noexcept {
  ::VariantInit(this);
  vt = VT_UNKNOWN;
  punkVal = pSrc;
  if (pSrc != NULL) pSrc->AddRef();
}

// The assignment operators that convert or copy build a temporary before calling this, so a source
// that lies inside the current value is copied before Clear frees it.
CComVariant& CComVariant::Assign(CComVariant&& other) noexcept {
  if (this != std::addressof(other)) {
    IGNORE_RESULT(Clear());
    std::memcpy(static_cast<tagVARIANT*>(this), static_cast<tagVARIANT*>(&other), sizeof(VARIANT));
    // The value now belongs to this variant; marking the other empty keeps its destructor from
    // freeing it again.
    other.vt = VT_EMPTY;
  }
  return *this;
}

bool CComVariant::operator==(const VARIANT& other) const noexcept {
  // No conversion takes place: a VT_I2 holding 5 differs from a VT_I4 holding 5.
  if (vt != other.vt) return false;
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_BSTR: {
      const UINT length = SysStringLen(bstrVal);
      // Compares by stored length and then by characters, so embedded nulls count, and a null BSTR
      // equals an empty one.
      return length == SysStringLen(other.bstrVal) &&
             (length == 0 || std::wmemcmp(bstrVal, other.bstrVal, length) == 0);
    }
    case VT_I1:
    case VT_UI1:
      // Types of the same width share storage in the union, and the types already match here, so
      // one member can compare both the signed and the unsigned form.
      return bVal == other.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return iVal == other.iVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
      return lVal == other.lVal;
    case VT_R4:
      // Floating-point rules apply here and for VT_R8 and VT_DATE: a NaN does not equal itself,
      // and 0.0 equals -0.0.
      return fltVal == other.fltVal;
    case VT_R8:
    case VT_DATE:
      return dblVal == other.dblVal;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
      return llVal == other.llVal;
    default:
      // Objects, arrays and references: the same one.
      return byref == other.byref;
  }
}

HRESULT CComVariant::Copy(const VARIANT* pSrc) noexcept {
  if (pSrc == NULL) return E_POINTER;
  if (pSrc == this) return S_OK;
  VARIANT copy;
  ::VariantInit(&copy);
  // Copies into a local first, so a failure returns before the current value is touched, and pSrc
  // may refer to data that this variant owns.
  RETURN_IF_FAILED(::VariantCopy(&copy, Source(pSrc)));
  return Attach(&copy);
}

HRESULT CComVariant::ChangeType(VARTYPE vtNew, const VARIANT* pSrc) noexcept {
  VARIANT converted;
  ::VariantInit(&converted);
  // The separate destination allows converting in place: a variant holding the string "12" changed
  // to VT_I4 ends up with lVal 12, and its string is freed by Attach only after the conversion
  // succeeded.
  RETURN_IF_FAILED(::VariantChangeType(&converted, pSrc != NULL ? Source(pSrc) : this, 0, vtNew));
  return Attach(&converted);
}

HRESULT CComVariant::Detach(VARIANT* pDest) noexcept {
  if (pDest == NULL) return E_POINTER;
  // VariantClear reads the old type of *pDest, so the caller must pass an initialised VARIANT; a
  // random type could make it free a garbage pointer.
  RETURN_IF_FAILED(::VariantClear(pDest));
  std::memcpy(pDest, static_cast<tagVARIANT*>(this), sizeof(VARIANT));
  vt = VT_EMPTY;
  return S_OK;
}

HRESULT CComVariant::Attach(VARIANT* pSrc) noexcept {
  if (pSrc == NULL) return E_POINTER;
  if (pSrc == this) return S_OK;
  // Clear can fail, for instance on a locked array. The return then comes before the move, so
  // *pSrc still owns its value.
  RETURN_IF_FAILED(Clear());
  std::memcpy(static_cast<tagVARIANT*>(this), pSrc, sizeof(VARIANT));
  // Ownership has passed without a copy or AddRef, so the caller's later VariantClear must find
  // nothing to free.
  pSrc->vt = VT_EMPTY;
  return S_OK;
}

// ---------------------------------------------------------------------------
// CComModule

namespace {

// The full path of a module, as %MODULE% and the type library keys give it.
std::wstring ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    // A truncated path reports the full buffer size, so only a smaller length proves that it
    // fitted. With a MAX_PATH of 260, a path of 259 characters is accepted, while one of 260 makes
    // the buffer grow to 520.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Holds the module's write flag while it lives.
class WriteLock {
 public:
  // test_and_set returns the previous state, so the loop ends for the one thread that found the
  // flag clear. The relaxed wait only sleeps; the acquire in test_and_set makes the previous
  // holder's writes visible.
  explicit WriteLock(std::atomic_flag& flag) : flag_(flag) {
    while (flag_.test_and_set(std::memory_order_acquire)) flag_.wait(true, std::memory_order_relaxed);
  }
  ~WriteLock() {
    // Clearing must come before the notification, or the woken thread would find the flag still
    // set and sleep again. Waking one thread is enough, as only one can take the flag.
    flag_.clear(std::memory_order_release);
    flag_.notify_one();
  }
  // A copy would clear the flag a second time, possibly while another thread holds it.
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  std::atomic_flag& flag_;
};

// The folder of a module, as HELPDIR gives it: without the last separator.
std::wstring FolderOf(const std::wstring& path) {
  // Accepts both separators: "C:\lib\a.dll" gives "C:\lib". A bare file name gives an empty
  // folder.
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// Call it directly after the failing function, before another call can change the last error. The
// fallback matters because HRESULT_FROM_WIN32(ERROR_SUCCESS) is S_OK and would report the failure
// as success.
HRESULT LastErrorOr(HRESULT fallback) {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : fallback;
}

// The type library keys that RegisterTypeLib writes, from the module's own
// description of its library (Linux: no binary type library exists).
#if !ZEL_WINDOWS
std::wstring GuidText(REFGUID guid) {
  wchar_t text[39] = {};  // "{8-4-4-4-12}" and the null
  StringFromGUID2(guid, text, 39);
  return text;
}

std::wstring VersionText(WORD major, WORD minor) {
  wchar_t text[16];
  // Both parts are hexadecimal, so version 1.10 becomes "1.a". The longest result, "ffff.ffff",
  // fits the buffer, whose size is given in characters, not bytes.
  std::swprintf(text, sizeof text / sizeof text[0], L"%x.%x", major, minor);
  return text;
}

// The locale key of a library's registration, in hexadecimal as
// RegisterTypeLib writes it ("409").
std::wstring LocaleText(LCID lcid) {
  wchar_t text[16];
  std::swprintf(text, sizeof text / sizeof text[0], L"%x", static_cast<unsigned>(lcid));
  return text;
}

// Creates missing parent keys on the way, so callers can name a deep path at once. A null
// valueName writes the key's default value.
HRESULT SetString(HKEY parent, const std::wstring& subKey, LPCWSTR valueName, const std::wstring& value) {
  HKEY key = NULL;
  LSTATUS status =
      RegCreateKeyExW(parent, subKey.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_WRITE, NULL, &key, NULL);
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
  // The size is in bytes and includes the terminator, as REG_SZ data requires: "0" is written as
  // two wchar_t.
  status = RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

HRESULT DeleteTree(HKEY parent, const std::wstring& subKey) {
  const LSTATUS status = RegDeleteTreeW(parent, subKey.c_str());
  // A missing key counts as deleted, so unregistering twice, or after a partial registration,
  // succeeds.
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return S_OK;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

bool HasSubKeys(HKEY parent, const std::wstring& subKey) {
  HKEY key = NULL;
  if (RegOpenKeyExW(parent, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  wchar_t name[MAX_PATH];
  DWORD length = MAX_PATH;
  const LSTATUS status = RegEnumKeyExW(key, 0, name, &length, NULL, NULL, NULL, NULL);
  RegCloseKey(key);
  // One entry at index 0 answers the question. ERROR_MORE_DATA also means that a subkey exists,
  // only with a name too long for the buffer.
  return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

// The proxy of every dual interface: the automation marshaler.
constexpr wchar_t kAutomationProxy[] = L"{00020424-0000-0000-C000-000000000046}";

// For version 1.0 and locale 0x409 the module path goes under TypeLib\{libid}\1.0\409\win64. The
// first failing write ends the work with its HRESULT, and keys written before it stay.
HRESULT WriteTypeLibraryKeys(const zel::TypeLibraryDescription& library, const std::wstring& modulePath) {
  const std::wstring libid = GuidText(*library.libid);
  const std::wstring version = VersionText(library.majorVersion, library.minorVersion);
  const std::wstring versionKey = L"TypeLib\\" + libid + L"\\" + version;
  const std::wstring folder = FolderOf(modulePath);
  RETURN_IF_FAILED(SetString(HKEY_CLASSES_ROOT, versionKey, NULL, library.helpString));
  RETURN_IF_FAILED(
      SetString(HKEY_CLASSES_ROOT, versionKey + L"\\" + LocaleText(library.lcid) + L"\\win64", NULL, modulePath));
  RETURN_IF_FAILED(SetString(HKEY_CLASSES_ROOT, versionKey + L"\\FLAGS", NULL, L"0"));
  RETURN_IF_FAILED(SetString(HKEY_CLASSES_ROOT, versionKey + L"\\HELPDIR", NULL, folder));
  for (std::size_t i = 0; i < library.interfaceCount; ++i) {
    const zel::DispatchInterface& iface = library.interfaces[i];
    const std::wstring key = L"Interface\\" + GuidText(*iface.iid);
    RETURN_IF_FAILED(SetString(HKEY_CLASSES_ROOT, key, NULL, iface.name));
    RETURN_IF_FAILED(SetString(HKEY_CLASSES_ROOT, key + L"\\ProxyStubClsid", NULL, kAutomationProxy));
    RETURN_IF_FAILED(SetString(HKEY_CLASSES_ROOT, key + L"\\ProxyStubClsid32", NULL, kAutomationProxy));
    // The libid here and the Version value below lead from an interface back to the library's key,
    // so both must use the same text as versionKey.
    RETURN_IF_FAILED(SetString(HKEY_CLASSES_ROOT, key + L"\\TypeLib", NULL, libid));
    RETURN_IF_FAILED(SetString(HKEY_CLASSES_ROOT, key + L"\\TypeLib", L"Version", version));
  }
  return S_OK;
}

HRESULT RemoveTypeLibraryKeys(const zel::TypeLibraryDescription& library) {
  const std::wstring libidKey = L"TypeLib\\" + GuidText(*library.libid);
  // The version goes first so that the check below sees what is left: with 1.0 and 1.1 registered,
  // removing 1.0 leaves the key of 1.1, and the libid key stays.
  RETURN_IF_FAILED(
      DeleteTree(HKEY_CLASSES_ROOT, libidKey + L"\\" + VersionText(library.majorVersion, library.minorVersion)));
  // The library's key goes with its last registered version.
  if (!HasSubKeys(HKEY_CLASSES_ROOT, libidKey)) RETURN_IF_FAILED(DeleteTree(HKEY_CLASSES_ROOT, libidKey));
  for (std::size_t i = 0; i < library.interfaceCount; ++i) {
    RETURN_IF_FAILED(DeleteTree(HKEY_CLASSES_ROOT, L"Interface\\" + GuidText(*library.interfaces[i].iid)));
  }
  return S_OK;
}
#endif

}  // namespace

// The table is kept by pointer and its pCF fields are written later, so it must stay alive and
// writable until Term. A null table is accepted and simply has no classes.
HRESULT CComModule::Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID* plibid) {
  m_pObjMap = p;
  m_hInst = m_hInstResource = m_hInstTypeLib = h;
  m_plibid = plibid;
  for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry != NULL && entry->pclsid != NULL; ++entry) {
    entry->pfnObjectMain(true);
  }
  return S_OK;
}

// Takes no lock, so no other thread may still be using the module. Termination functions run after
// the last class has had its ObjectMain(false).
void CComModule::Term() {
  for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry != NULL && entry->pclsid != NULL; ++entry) {
    IUnknown* factory = entry->pCF;
    // The cache entry is emptied before Release, so code run by the release cannot pick up the
    // dying factory from the table.
    entry->pCF = NULL;
    if (factory != NULL) factory->Release();
    entry->pfnObjectMain(false);
  }
  while (m_pTermFuncs != NULL) {
    // The link is read before the node is deleted.
    TermFunc* next = m_pTermFuncs->next;
    m_pTermFuncs->function(m_pTermFuncs->argument);
    delete m_pTermFuncs;
    m_pTermFuncs = next;
  }
  // A later GetClassObject then finds no class, and a second Term has nothing left to do.
  m_pObjMap = NULL;
}

HRESULT CComModule::GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return zel::GuardComEntry("CComModule::GetClassObject", [&]() -> HRESULT {
    if (ppv == NULL) return E_POINTER;
    *ppv = NULL;
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry != NULL && entry->pclsid != NULL; ++entry) {
      if (entry->pfnGetClassObject == NULL || !IsEqualCLSID(*entry->pclsid, rclsid)) continue;
      {
        // The test for a cached factory happens under the flag, so two threads asking first at the
        // same time share one factory. The flag is not recursive: a factory creator must not call
        // AddTermFunc or GetClassObject on this thread, or it would wait for itself.
        WriteLock lock(m_writing);
        if (entry->pCF == NULL) {
          RETURN_IF_FAILED(entry->pfnGetClassObject(reinterpret_cast<void*>(entry->pfnCreateInstance),
                                                    __uuidof(IUnknown), reinterpret_cast<void**>(&entry->pCF)));
        }
      }
      // The table keeps its own reference until Term, and the caller gets a separate one through
      // QueryInterface. The flag is already released, so the factory's code does not run under it.
      return entry->pCF->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
  });
}

HRESULT CComModule::RegisterServer(BOOL bRegTypeLib, const CLSID* pCLSID) {
  return zel::GuardComEntry("CComModule::RegisterServer", [&]() -> HRESULT {
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry != NULL && entry->pclsid != NULL; ++entry) {
      // A given CLSID limits only the scripts; the type library step depends on its own parameter.
      // The first failing script stops the walk before that step.
      if (pCLSID != NULL && !IsEqualCLSID(*pCLSID, *entry->pclsid)) continue;
      RETURN_IF_FAILED(entry->pfnUpdateRegistry(TRUE));
    }
    return bRegTypeLib ? RegisterTypeLib() : S_OK;
  });
}

HRESULT CComModule::UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID) {
  return zel::GuardComEntry("CComModule::UnregisterServer", [&]() -> HRESULT {
    for (_ATL_OBJMAP_ENTRY* entry = m_pObjMap; entry != NULL && entry->pclsid != NULL; ++entry) {
      if (pCLSID != NULL && !IsEqualCLSID(*pCLSID, *entry->pclsid)) continue;
      RETURN_IF_FAILED(entry->pfnUpdateRegistry(FALSE));
    }
    return bUnRegTypeLib ? UnRegisterTypeLib() : S_OK;
  });
}

#if ZEL_WINDOWS
HRESULT CComModule::LoadTypeLibrary(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** library) {
  if (library == NULL) return E_POINTER;
  *library = NULL;
  // For the module's own library the version and locale arguments are not consulted. A module
  // without a libid sends each request to the registry.
  if (m_plibid == NULL || !IsEqualGUID(libid, *m_plibid)) return LoadRegTypeLib(libid, major, minor, lcid, library);
  const std::wstring path = ModulePath(m_hInstTypeLib);
  if (path.empty()) return LastErrorOr(E_FAIL);
  return LoadTypeLib(path.c_str(), library);
}

HRESULT CComModule::RegisterTypeLib() {
  return zel::GuardComEntry("CComModule::RegisterTypeLib", [&]() -> HRESULT {
    std::wstring path = ModulePath(m_hInstTypeLib);
    if (path.empty()) return LastErrorOr(E_FAIL);
    ITypeLib* library = NULL;
    RETURN_IF_FAILED(LoadTypeLib(path.c_str(), &library));
    std::wstring folder = FolderOf(path);
    // The leading :: reaches the system function instead of this member of the same name. The
    // strings are not const because its parameters are not.
    const HRESULT hr = ::RegisterTypeLib(library, path.data(), folder.data());
    library->Release();
    return hr;
  });
}

HRESULT CComModule::UnRegisterTypeLib() {
  return zel::GuardComEntry("CComModule::UnRegisterTypeLib", [&]() -> HRESULT {
    std::wstring path = ModulePath(m_hInstTypeLib);
    if (path.empty()) return LastErrorOr(E_FAIL);
    ITypeLib* library = NULL;
    RETURN_IF_FAILED(LoadTypeLib(path.c_str(), &library));
    TLIBATTR* attributes = NULL;
    HRESULT hr = library->GetLibAttr(&attributes);
    if (SUCCEEDED(hr)) {
      // The identity comes from the library itself, so exactly what the module contains is
      // unregistered. The attributes belong to the library and must be given back before it is
      // released.
      hr = ::UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                               attributes->syskind);
      library->ReleaseTLibAttr(attributes);
    }
    library->Release();
    return hr;
  });
}
#else
// NOTE: no binary type library exists on Linux; the module's description
// (atldispatch.h) gives what RegisterTypeLib would read from it.
HRESULT CComModule::RegisterTypeLib() {
  return zel::GuardComEntry("CComModule::RegisterTypeLib", [&]() -> HRESULT {
    const zel::TypeLibraryDescription* library = m_plibid != NULL ? zel::FindTypeLibrary(*m_plibid) : NULL;
    if (library == NULL) return TYPE_E_CANTLOADLIBRARY;
    const std::wstring path = ModulePath(m_hInstTypeLib);
    if (path.empty()) return LastErrorOr(E_FAIL);
    return WriteTypeLibraryKeys(*library, path);
  });
}

HRESULT CComModule::UnRegisterTypeLib() {
  return zel::GuardComEntry("CComModule::UnRegisterTypeLib", [&]() -> HRESULT {
    const zel::TypeLibraryDescription* library = m_plibid != NULL ? zel::FindTypeLibrary(*m_plibid) : NULL;
    if (library == NULL) return TYPE_E_CANTLOADLIBRARY;
    // The keys follow from the description alone, so unlike registration this needs no module
    // path.
    return RemoveTypeLibraryKeys(*library);
  });
}
#endif

HRESULT CComModule::UpdateRegistryFromResourceD(UINT nResID, BOOL bRegister, struct _ATL_REGMAP_ENTRY* pMapEntries) {
  return zel::GuardComEntry("CComModule::UpdateRegistryFromResourceD", [&]() -> HRESULT {
    HRSRC resource = FindResourceW(m_hInstResource, MAKEINTRESOURCEW(nResID), L"REGISTRY");
    if (resource == NULL) return LastErrorOr(HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
    HGLOBAL loaded = LoadResource(m_hInstResource, resource);
    const void* bytes = loaded != NULL ? LockResource(loaded) : NULL;
    if (bytes == NULL) return LastErrorOr(HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND));
    // The size has to travel with the pointer, as resource data carries no terminator to mark the
    // script's end. The bytes stay valid while the module is loaded, so nothing is freed here.
    const DWORD size = SizeofResource(m_hInstResource, resource);

    // Uses m_hInst rather than m_hInstResource: %MODULE% names the module with the code, even if
    // the resources were to come from another one.
    const std::wstring modulePath = ModulePath(m_hInst);
    if (modulePath.empty()) return LastErrorOr(E_FAIL);
    CRegObject registrar;
    RETURN_IF_FAILED(registrar.AddReplacement(L"MODULE", modulePath.c_str()));
    for (const _ATL_REGMAP_ENTRY* entry = pMapEntries; entry != NULL && entry->szKey != NULL; ++entry) {
      RETURN_IF_FAILED(registrar.AddReplacement(entry->szKey, entry->szData));
    }
    return registrar.ScriptUpdate(static_cast<const char*>(bytes), size, bRegister);
  });
}

HRESULT CComModule::AddTermFunc(_ATL_TERMFUNC* pFunc, DWORD_PTR dw) {
  if (pFunc == NULL) return E_INVALIDARG;
  // Allocated before the flag is taken, to keep the guarded part short, and without throwing, so
  // lack of memory comes back as an HRESULT.
  TermFunc* added = new (std::nothrow) TermFunc{pFunc, dw, NULL};
  if (added == NULL) return E_OUTOFMEMORY;
  WriteLock lock(m_writing);
  // Insertion at the head gives the reverse order at Term: adding A and then B makes the list B,
  // A, so B runs first.
  added->next = m_pTermFuncs;
  m_pTermFuncs = added;
  return S_OK;
}

}  // namespace ATL
