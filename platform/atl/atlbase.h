// The project's ATL subset, base part: smart pointers and value wrappers for
// COM types, threading models and the COM module with its class table.
// Written from the documented behaviour of ATL for what the add-in needs;
// the names are ATL's so that code reads the same on both builds (there is no
// ATL with mingw-w64 either). Deviations from ATL are marked "NOTE:".
#pragma once

#include <ole2.h>
#include <windows.h>

#include <atomic>
#include <concepts>
#include <memory>
#include <mutex>
#include <utility>

#include "zel/config.h"
#include "zel/result.h"

// MSVC's __declspec(novtable) only saves a few bytes of code; GCC has none.
#define ATL_NO_VTABLE

namespace ATL {

// ---------------------------------------------------------------------------
// Threading models

// Critical section of the single-threaded model: nothing to lock.
class CComFakeCriticalSection {
 public:
  void Lock() {}
  void Unlock() {}
};

class CComAutoCriticalSection {
 public:
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Apartment-model objects: counts change on one thread only.
class CComSingleThreadModel {
 public:
  static ULONG WINAPI Increment(LONG* p) { return static_cast<ULONG>(++*p); }
  static ULONG WINAPI Decrement(LONG* p) { return static_cast<ULONG>(--*p); }
  typedef CComFakeCriticalSection AutoCriticalSection;
};

class CComMultiThreadModel {
 public:
  static ULONG WINAPI Increment(LONG* p) { return static_cast<ULONG>(std::atomic_ref<LONG>(*p).fetch_add(1) + 1); }
  static ULONG WINAPI Decrement(LONG* p) { return static_cast<ULONG>(std::atomic_ref<LONG>(*p).fetch_sub(1) - 1); }
  typedef CComAutoCriticalSection AutoCriticalSection;
};

// Class factories and the module are reached from any thread.
typedef CComMultiThreadModel CComGlobalsThreadModel;

// ---------------------------------------------------------------------------
// CComPtr: holds one reference to an interface.

template <class T>
class CComPtr {
 public:
  CComPtr() noexcept : p(NULL) {}
  // AddRef's lp.
  CComPtr(T* lp) noexcept : p(lp) {
    if (p != NULL) p->AddRef();
  }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = NULL; }
  ~CComPtr() {
    if (p != NULL) p->Release();
  }

  // AddRef's the new pointer before releasing the old one, so that assigning
  // a pointer to the object it already holds cannot destroy it.
  T* operator=(T* lp) noexcept {
    if (lp != NULL) lp->AddRef();
    T* old = p;
    p = lp;
    if (old != NULL) old->Release();
    return p;
  }
  T* operator=(const CComPtr& other) noexcept { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) Attach(other.Detach());
    return *this;
  }

  operator T*() const noexcept { return p; }
  T& operator*() const noexcept { return *p; }
  T* operator->() const noexcept { return p; }
  // The address of the held pointer, for an out parameter.
  // NOTE: releases a held pointer first (ATL asserts that it is null), so
  // that reusing a pointer as an out parameter cannot leak.
  T** operator&() noexcept {
    Release();
    return &p;
  }
  bool operator!() const noexcept { return p == NULL; }
  bool operator<(T* pT) const noexcept { return p < pT; }
  bool operator==(T* pT) const noexcept { return p == pT; }
  bool operator==(const CComPtr& other) const noexcept { return p == other.p; }

  // Releases the held pointer and clears it.
  void Release() noexcept {
    T* old = p;
    if (old != NULL) {
      p = NULL;
      old->Release();
    }
  }
  // Takes over lp's reference (DOES NOT AddRef), releasing the held one.
  void Attach(T* lp) noexcept {
    T* old = p;
    p = lp;
    if (old != NULL) old->Release();
  }
  // Hands the reference to the caller (DOES NOT Release).
  T* Detach() noexcept {
    T* held = p;
    p = NULL;
    return held;
  }
  // AddRef's the held pointer into *ppT.
  HRESULT CopyTo(T** ppT) const noexcept {
    if (ppT == NULL) return E_POINTER;
    *ppT = p;
    if (p != NULL) p->AddRef();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** pp) const noexcept {
    if (pp == NULL) return E_POINTER;
    *pp = NULL;
    if (p == NULL) return E_POINTER;
    return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
  }
  // True when both pointers reach the same COM object (same IUnknown).
  bool IsEqualObject(IUnknown* pOther) const noexcept {
    if (p == NULL || pOther == NULL) return p == NULL && pOther == NULL;
    CComPtr<IUnknown> mine;
    CComPtr<IUnknown> theirs;
    IGNORE_RESULT(p->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&mine)));
    IGNORE_RESULT(pOther->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&theirs)));
    return mine.p != NULL && mine.p == theirs.p;
  }

  T* p;
};

// CComQIPtr: a CComPtr that queries for T when given another interface.
// NOTE: ATL's second template parameter (the IID) is left out: T's
// __uuidof is always the one used.
template <class T>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() noexcept = default;
  CComQIPtr(T* lp) noexcept : CComPtr<T>(lp) {}
  CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
  CComQIPtr(IUnknown* lp) noexcept requires(!std::same_as<T, IUnknown>) {
    if (lp != NULL) IGNORE_RESULT(lp->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p)));
  }

  T* operator=(T* lp) noexcept { return CComPtr<T>::operator=(lp); }
  T* operator=(const CComQIPtr& other) noexcept { return CComPtr<T>::operator=(other.p); }
  // Queries lp before releasing the held pointer.
  T* operator=(IUnknown* lp) noexcept requires(!std::same_as<T, IUnknown>) {
    T* queried = NULL;
    if (lp != NULL) IGNORE_RESULT(lp->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&queried)));
    this->Attach(queried);
    return this->p;
  }
};

// ---------------------------------------------------------------------------
// CComBSTR: owns one BSTR.
// NOTE: where ATL 3 silently keeps a null string when an allocation fails,
// the constructors and assignments throw std::bad_alloc (as later ATL
// versions throw); the methods that return an HRESULT answer E_OUTOFMEMORY.

class CComBSTR {
 public:
  CComBSTR() noexcept : m_str(NULL) {}
  // A string of nSize characters, uninitialised but terminated.
  explicit CComBSTR(int nSize);
  // The first nSize characters of sz (sz may be null: uninitialised).
  CComBSTR(int nSize, LPCOLESTR sz);
  CComBSTR(LPCOLESTR pSrc);
  CComBSTR(const CComBSTR& src);
  CComBSTR(CComBSTR&& src) noexcept : m_str(src.Detach()) {}
  ~CComBSTR() { SysFreeString(m_str); }

  CComBSTR& operator=(const CComBSTR& src);
  CComBSTR& operator=(LPCOLESTR pSrc);
  CComBSTR& operator=(CComBSTR&& src) noexcept;

  // Characters, embedded nulls included; 0 for a null string.
  unsigned int Length() const noexcept { return SysStringLen(m_str); }
  operator BSTR() const noexcept { return m_str; }
  // The address of the held string, as ATL gives it (nothing is freed).
  BSTR* operator&() noexcept { return &m_str; }
  bool operator!() const noexcept { return m_str == NULL; }

  // A new BSTR with the same characters (null for a null string).
  BSTR Copy() const noexcept;
  HRESULT CopyTo(BSTR* pbstr) const noexcept;
  // Takes over src (frees the held string).
  void Attach(BSTR src) noexcept;
  BSTR Detach() noexcept {
    BSTR held = m_str;
    m_str = NULL;
    return held;
  }
  void Empty() noexcept {
    SysFreeString(m_str);
    m_str = NULL;
  }
  // Copies bstrSrc with its length, embedded nulls included.
  HRESULT AssignBSTR(const BSTR bstrSrc) noexcept;

  HRESULT Append(const CComBSTR& bstrSrc) noexcept { return Append(bstrSrc.m_str, static_cast<int>(bstrSrc.Length())); }
  HRESULT Append(LPCOLESTR lpsz) noexcept;
  HRESULT Append(LPCOLESTR lpsz, int nLen) noexcept;
  HRESULT AppendBSTR(BSTR p) noexcept { return Append(p, static_cast<int>(SysStringLen(p))); }
  CComBSTR& operator+=(const CComBSTR& bstrSrc);
  CComBSTR& operator+=(LPCOLESTR pszSrc);

  // Compares the characters; a null string equals the empty one, as for
  // VarBstrCmp.
  bool operator==(const CComBSTR& other) const noexcept;
  bool operator==(LPCOLESTR psz) const noexcept;

  BSTR m_str;
};

// ---------------------------------------------------------------------------
// CComVariant: a VARIANT that clears itself.
// NOTE: as in ATL, a failed copy or allocation in a constructor leaves the
// variant VT_ERROR with the failing HRESULT in scode instead of throwing.

class CComVariant : public tagVARIANT {
 public:
  CComVariant() noexcept { ::VariantInit(this); }
  CComVariant(const CComVariant& src) noexcept;
  CComVariant(CComVariant&& src) noexcept;
  CComVariant(const VARIANT& src) noexcept;
  CComVariant(LPCOLESTR lpszSrc) noexcept;
  CComVariant(const CComBSTR& bstrSrc) noexcept;
  CComVariant(bool bSrc) noexcept;
  // LONG and int (one type on Linux, two on Windows); vtSrc is VT_I4,
  // VT_INT or VT_ERROR.
  template <class I>
  requires(std::same_as<I, int> || std::same_as<I, LONG>) CComVariant(I nSrc, VARTYPE vtSrc = VT_I4)
  noexcept {
    vt = vtSrc;
    lVal = static_cast<LONG>(nSrc);
  }
  CComVariant(short nSrc) noexcept;
  CComVariant(double dblSrc) noexcept;
  // AddRef's the object.
  CComVariant(IDispatch* pSrc) noexcept;
  CComVariant(IUnknown* pSrc) noexcept;
  ~CComVariant() { IGNORE_RESULT(Clear()); }

  CComVariant& operator=(const CComVariant& src) noexcept { return Assign(CComVariant(src)); }
  CComVariant& operator=(CComVariant&& src) noexcept { return Assign(std::move(src)); }
  CComVariant& operator=(const VARIANT& src) noexcept { return Assign(CComVariant(src)); }
  CComVariant& operator=(LPCOLESTR lpszSrc) noexcept { return Assign(CComVariant(lpszSrc)); }
  CComVariant& operator=(const CComBSTR& bstrSrc) noexcept { return Assign(CComVariant(bstrSrc)); }
  CComVariant& operator=(bool bSrc) noexcept { return Assign(CComVariant(bSrc)); }
  template <class I>
  requires(std::same_as<I, int> || std::same_as<I, LONG>) CComVariant& operator=(I nSrc) noexcept {
    return Assign(CComVariant(nSrc));
  }
  CComVariant& operator=(short nSrc) noexcept { return Assign(CComVariant(nSrc)); }
  CComVariant& operator=(double dblSrc) noexcept { return Assign(CComVariant(dblSrc)); }
  CComVariant& operator=(IDispatch* pSrc) noexcept { return Assign(CComVariant(pSrc)); }
  CComVariant& operator=(IUnknown* pSrc) noexcept { return Assign(CComVariant(pSrc)); }

  // Same type and same value; strings by their characters, objects by
  // pointer.
  bool operator==(const VARIANT& other) const noexcept;
  bool operator==(const CComVariant& other) const noexcept { return *this == static_cast<const VARIANT&>(other); }

  HRESULT Clear() noexcept { return ::VariantClear(this); }
  // Replaces the value with a copy of pSrc.
  HRESULT Copy(const VARIANT* pSrc) noexcept;
  // Converts pSrc (this variant when null) to vtNew into this variant; on
  // failure this variant is unchanged.
  HRESULT ChangeType(VARTYPE vtNew, const VARIANT* pSrc = NULL) noexcept;
  // Moves the value into *pDest (cleared first); this variant becomes empty.
  HRESULT Detach(VARIANT* pDest) noexcept;
  // Takes over *pSrc's value; *pSrc becomes empty.
  HRESULT Attach(VARIANT* pSrc) noexcept;

 private:
  CComVariant& Assign(CComVariant&& other) noexcept;
};

// ---------------------------------------------------------------------------
// The COM module: the class table, the lock count, registration.

// How an object map entry makes objects or class factories: pv is the outer
// unknown for objects and the object creator for class factories.
typedef HRESULT(WINAPI _ATL_CREATORFUNC)(void* pv, REFIID riid, LPVOID* ppv);
typedef void(WINAPI _ATL_TERMFUNC)(DWORD_PTR dw);

// A replacement of the registry script: %szKey% becomes szData.
struct _ATL_REGMAP_ENTRY {
  LPCOLESTR szKey;
  LPCOLESTR szData;
};

// One class of the module's class table (BEGIN_OBJECT_MAP).
// NOTE: ATL's registration cookie, description and category hooks are left out.
struct _ATL_OBJMAP_ENTRY {
  const CLSID* pclsid;
  HRESULT(WINAPI* pfnUpdateRegistry)(BOOL bRegister);  // the class's registry script
  _ATL_CREATORFUNC* pfnGetClassObject;                 // makes the class factory
  _ATL_CREATORFUNC* pfnCreateInstance;                 // makes an object
  IUnknown* pCF;                                       // the class factory, made on first use
  void(WINAPI* pfnObjectMain)(bool bStarting);         // class start-up and termination
};

// The module of one DLL or executable. Its one instance is the module's
// global `CComModule _Module;`, which this header declares. It is trivially
// destructible and constant-initialised, so that it exists before any static
// constructor runs and pins nothing at unload.
class CComModule {
 public:
  // Keeps the class table and calls every class's ObjectMain(true).
  HRESULT Init(_ATL_OBJMAP_ENTRY* p, HINSTANCE h, const GUID* plibid = NULL);
  // Releases the cached class factories, calls every class's
  // ObjectMain(false) and runs the functions given to AddTermFunc.
  void Term();

  // The module lock count: objects, locked class factories and global objects
  // in use. DllCanUnloadNow answers S_OK only at 0.
  LONG Lock() { return ++m_nLockCnt; }
  LONG Unlock() { return --m_nLockCnt; }
  LONG GetLockCount() const { return m_nLockCnt.load(); }

  HINSTANCE GetModuleInstance() const { return m_hInst; }
  HINSTANCE GetResourceInstance() const { return m_hInstResource; }
  HINSTANCE GetTypeLibInstance() const { return m_hInstTypeLib; }

  // The class factory of a class of the table (made on first use and cached
  // until Term); CLASS_E_CLASSNOTAVAILABLE for a CLSID not in the table.
  HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

  // Runs the registry script of each class (of one class when pCLSID is
  // given), then registers the type library when bRegTypeLib is set.
  HRESULT RegisterServer(BOOL bRegTypeLib = FALSE, const CLSID* pCLSID = NULL);
  // The same for unregistration; the type library goes last.
  HRESULT UnregisterServer(BOOL bUnRegTypeLib, const CLSID* pCLSID = NULL);
  // Registers or unregisters the module's type library (m_plibid).
  HRESULT RegisterTypeLib();
  HRESULT UnRegisterTypeLib();
#if ZEL_WINDOWS
  // The type library that describes an interface of the module. The
  // module's own library is read from the module itself, as ATL reads its
  // own, so that its locale need not match the caller's; any other comes
  // from the registry in the caller's locale.
  HRESULT LoadTypeLibrary(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib** library);
#endif

  // Runs the registry script in resource nResID of type "REGISTRY", with
  // %MODULE% replaced by the module's full path and the entries of
  // pMapEntries (terminated by a null key) replaced as well.
  HRESULT UpdateRegistryFromResourceD(UINT nResID, BOOL bRegister, struct _ATL_REGMAP_ENTRY* pMapEntries = NULL);

  // Runs pFunc(dw) at Term, the latest registered first.
  HRESULT AddTermFunc(_ATL_TERMFUNC* pFunc, DWORD_PTR dw);

  _ATL_OBJMAP_ENTRY* m_pObjMap = NULL;
  HINSTANCE m_hInst = NULL;
  HINSTANCE m_hInstResource = NULL;
  HINSTANCE m_hInstTypeLib = NULL;
  const GUID* m_plibid = NULL;

 private:
  struct TermFunc {
    _ATL_TERMFUNC* function;
    DWORD_PTR argument;
    TermFunc* next;
  };

  std::atomic<LONG> m_nLockCnt{0};
  // Guards the module's few writes after start-up (a class factory made on
  // first use, a termination function added). A flag rather than a mutex:
  // it needs no destructor on any platform.
  std::atomic_flag m_writing;
  TermFunc* m_pTermFuncs = NULL;
};

}  // namespace ATL

#ifndef _ATL_NO_AUTOMATIC_NAMESPACE
using namespace ATL;
#endif

// The module's one instance, defined by the module (the add-in, a test).
extern ATL::CComModule _Module;

// Registry hooks of a class (one of them in each class of the object map).
// The script is the module's resource nResID of type "REGISTRY".
#define DECLARE_REGISTRY_RESOURCEID(nResID)                                \
  static HRESULT WINAPI UpdateRegistry(BOOL bRegister) {                   \
    return _Module.UpdateRegistryFromResourceD((nResID), bRegister, NULL); \
  }
// A class that writes nothing to the registry.
#define DECLARE_NO_REGISTRY() \
  static HRESULT WINAPI UpdateRegistry(BOOL /*bRegister*/) { return S_OK; }

// The class table, in the order in which registration walks it.
#define BEGIN_OBJECT_MAP(x) static ATL::_ATL_OBJMAP_ENTRY x[] = {
#define OBJECT_ENTRY(clsid, class)                    \
  {&(clsid),                                          \
   class ::UpdateRegistry,                            \
   class ::_ClassFactoryCreatorClass::CreateInstance, \
   class ::_CreatorClass::CreateInstance,             \
   NULL,                                              \
   class ::ObjectMain},
#define END_OBJECT_MAP()                 \
  { NULL, NULL, NULL, NULL, NULL, NULL } \
  }                                      \
  ;
