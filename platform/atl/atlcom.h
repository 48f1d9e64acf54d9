// The project's ATL subset, object part: object roots and COM maps, the
// object wrappers (CComObject and its kin), creators and the class factory,
// CComCoClass, IDispatchImpl and the event sinks (IDispEventSimpleImpl,
// IDispEventImpl).
// Deviations from ATL are marked "NOTE:".
#pragma once

#include <ocidl.h>
#include <olectl.h>

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "atlargs.h"
#include "atlbase.h"
#include "zel/config.h"
#include "zel/diag.h"
#include "zel/result.h"

#if !ZEL_WINDOWS
#include "atldispatch.h"
#endif

namespace ATL {

// ---------------------------------------------------------------------------
// Object roots and COM maps

// One interface of a COM map.
// NOTE: ATL keeps the offset of the interface in the class; a cast function
// gives the same pointer and is checked by the compiler.
struct _ATL_INTMAP_ENTRY {
  const IID* piid;
  void* (*pfnCast)(void* pThis);
};

class CComObjectRootBase {
 public:
  // Hooks of the object's life: FinalConstruct runs after construction
  // (a failure destroys the object), FinalRelease before destruction.
  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}
  void InternalFinalConstructAddRef() {}
  void InternalFinalConstructRelease() {}
  void SetVoid(void*) {}
  // Class start-up (true) and termination (false), from CComModule's Init
  // and Term.
  static void WINAPI ObjectMain(bool /*bStarting*/) {}

  // QueryInterface over a COM map: IUnknown answers the first entry.
  static HRESULT WINAPI InternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* pEntries, REFIID iid,
                                               void** ppvObject) noexcept {
    if (ppvObject == NULL) return E_POINTER;
    *ppvObject = NULL;
    if (pEntries->piid == NULL) return E_NOINTERFACE;
    if (IsEqualIID(iid, __uuidof(IUnknown))) {
      *ppvObject = pEntries->pfnCast(pThis);
    } else {
      for (const _ATL_INTMAP_ENTRY* entry = pEntries; entry->piid != NULL; ++entry) {
        if (IsEqualIID(*entry->piid, iid)) {
          *ppvObject = entry->pfnCast(pThis);
          break;
        }
      }
    }
    if (*ppvObject == NULL) return E_NOINTERFACE;
    static_cast<IUnknown*>(*ppvObject)->AddRef();
    return S_OK;
  }

  LONG m_dwRef = 0;
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {
 public:
  typedef ThreadModel _ThreadModel;
  ULONG InternalAddRef() { return ThreadModel::Increment(&m_dwRef); }
  ULONG InternalRelease() { return ThreadModel::Decrement(&m_dwRef); }
  void Lock() { m_critsec.Lock(); }
  void Unlock() { m_critsec.Unlock(); }

 private:
  [[no_unique_address]] typename ThreadModel::AutoCriticalSection m_critsec;
};

// Apartment-model objects.
typedef CComObjectRootEx<CComSingleThreadModel> CComObjectRoot;

namespace detail {
template <class Interface, class Class>
void* CastTo(void* pThis) {
  static_assert(std::is_base_of_v<IUnknown, Interface>, "a COM map entry names an interface");
  return static_cast<Interface*>(static_cast<Class*>(pThis));
}
template <class Interface, class Via, class Class>
void* CastToVia(void* pThis) {
  static_assert(std::is_base_of_v<IUnknown, Interface>, "a COM map entry names an interface");
  return static_cast<Interface*>(static_cast<Via*>(static_cast<Class*>(pThis)));
}
}  // namespace detail

}  // namespace ATL

// The interfaces that QueryInterface answers, the first one also for
// IUnknown. The object wrapper (CComObject...) implements IUnknown.
#define BEGIN_COM_MAP(x)                                                                           \
 public:                                                                                           \
  typedef x _ComMapClass;                                                                          \
  HRESULT _InternalQueryInterface(REFIID iid, void** ppvObject) noexcept {                         \
    return ATL::CComObjectRootBase::InternalQueryInterface(this, _GetEntries(), iid, ppvObject);   \
  }                                                                                                \
  IUnknown* GetUnknown() noexcept { return static_cast<IUnknown*>(_GetEntries()->pfnCast(this)); } \
  static const ATL::_ATL_INTMAP_ENTRY* WINAPI _GetEntries() noexcept {                             \
    static const ATL::_ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(x) {&__uuidof(x), &ATL::detail::CastTo<x, _ComMapClass>},
#define COM_INTERFACE_ENTRY_IID(iid, x) {&(iid), &ATL::detail::CastTo<x, _ComMapClass>},
// Interface x reached through x2, for an x that the class inherits twice.
#define COM_INTERFACE_ENTRY2(x, x2) {&__uuidof(x), &ATL::detail::CastToVia<x, x2, _ComMapClass>},
#define END_COM_MAP()                            \
  { NULL, NULL }                                 \
  }                                              \
  ;                                              \
  return _entries;                               \
  }                                              \
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;  \
  virtual ULONG STDMETHODCALLTYPE Release() = 0; \
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) = 0;

// FinalConstruct runs with a reference held, so that handing the object
// out and back inside it cannot destroy the object.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()                   \
  void InternalFinalConstructAddRef() { InternalAddRef(); } \
  void InternalFinalConstructRelease() { InternalRelease(); }

namespace ATL {

namespace detail {
// FinalConstruct under its protection; an exception counts as a failure.
template <class T>
HRESULT RunFinalConstruct(T* p) noexcept {
  p->InternalFinalConstructAddRef();
  const HRESULT hr = zel::GuardComEntry("FinalConstruct", [p] { return p->FinalConstruct(); });
  p->InternalFinalConstructRelease();
  return hr;
}
}  // namespace detail

// ---------------------------------------------------------------------------
// Object wrappers: the most derived class, implementing IUnknown.

// A heap object that counts its references and keeps the module locked
// while it lives.
template <class Base>
class CComObject : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObject(void* = NULL) { _Module.Lock(); }
  virtual ~CComObject() {
    // References taken and dropped by FinalRelease must not delete again.
    this->m_dwRef = -(0x7FFFFFFF / 2);
    this->FinalRelease();
    _Module.Unlock();
  }
  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }
  template <class Q>
  HRESULT QueryInterface(Q** pp) {
    return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
  }

  // A new object with reference count 0 (FinalConstruct has run): the first
  // QueryInterface or AddRef takes the first reference.
  static HRESULT WINAPI CreateInstance(CComObject<Base>** pp) noexcept {
    if (pp == NULL) return E_POINTER;
    *pp = NULL;
    return zel::GuardComEntry("CComObject::CreateInstance", [pp]() -> HRESULT {
      CComObject<Base>* p = new (std::nothrow) CComObject<Base>();
      if (p == NULL) return E_OUTOFMEMORY;
      p->SetVoid(NULL);
      const HRESULT hr = detail::RunFinalConstruct(p);
      if (FAILED(hr)) {
        delete p;
        return hr;
      }
      *pp = p;
      return S_OK;
    });
  }
};

// A heap object that does not lock the module.
template <class Base>
class CComObjectNoLock : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObjectNoLock(void* = NULL) {}
  virtual ~CComObjectNoLock() {
    this->m_dwRef = -(0x7FFFFFFF / 2);
    this->FinalRelease();
  }
  STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) delete this;
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }
};

// The module's cached class factories: the module's own reference does not
// lock it, every further one does, so that a client holding a class factory
// keeps the DLL loaded.
template <class Base>
class CComObjectCached : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObjectCached(void* = NULL) {}
  virtual ~CComObjectCached() {
    this->m_dwRef = -(0x7FFFFFFF / 2);
    this->FinalRelease();
  }
  STDMETHOD_(ULONG, AddRef)() override {
    const ULONG count = this->InternalAddRef();
    if (count == 2) _Module.Lock();
    return count;
  }
  STDMETHOD_(ULONG, Release)() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) {
      delete this;
    } else if (count == 1) {
      _Module.Unlock();
    }
    return count;
  }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }
};

// A static object that lives as long as the module: its references lock and
// unlock the module and never delete it.
template <class Base>
class CComObjectGlobal : public Base {
 public:
  typedef Base _BaseClass;
  explicit CComObjectGlobal(void* = NULL) { m_hResFinalConstruct = detail::RunFinalConstruct(this); }
  virtual ~CComObjectGlobal() { this->FinalRelease(); }
  STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(_Module.Lock()); }
  STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(_Module.Unlock()); }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }
  HRESULT m_hResFinalConstruct;
};

// An object on the stack: no reference counting at all.
template <class Base>
class CComObjectStack : public Base {
 public:
  typedef Base _BaseClass;
  CComObjectStack(void* = NULL) { m_hResFinalConstruct = detail::RunFinalConstruct(this); }
  virtual ~CComObjectStack() { this->FinalRelease(); }
  STDMETHOD_(ULONG, AddRef)() override { return 0; }
  STDMETHOD_(ULONG, Release)() override { return 0; }
  STDMETHOD(QueryInterface)(REFIID iid, void** ppvObject) override {
    return this->_InternalQueryInterface(iid, ppvObject);
  }
  HRESULT m_hResFinalConstruct;
};

// ---------------------------------------------------------------------------
// Creators: how an object map entry makes objects (_CreatorClass) and class
// factories (_ClassFactoryCreatorClass).

template <class T1>
class CComCreator {
 public:
  static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) noexcept {
    if (ppv == NULL) return E_POINTER;
    *ppv = NULL;
    return zel::GuardComEntry("CComCreator::CreateInstance", [&]() -> HRESULT {
      T1* p = new (std::nothrow) T1(pv);
      if (p == NULL) return E_OUTOFMEMORY;
      p->SetVoid(pv);
      HRESULT hr = detail::RunFinalConstruct(p);
      if (SUCCEEDED(hr)) hr = p->QueryInterface(riid, ppv);
      if (FAILED(hr)) delete p;
      return hr;
    });
  }
};

template <HRESULT hr>
class CComFailCreator {
 public:
  static HRESULT WINAPI CreateInstance(void*, REFIID, LPVOID* ppv) noexcept {
    if (ppv != NULL) *ppv = NULL;
    return hr;
  }
};

// T1 without an outer unknown, T2 with one.
template <class T1, class T2>
class CComCreator2 {
 public:
  static HRESULT WINAPI CreateInstance(void* pv, REFIID riid, LPVOID* ppv) noexcept {
    return pv == NULL ? T1::CreateInstance(NULL, riid, ppv) : T2::CreateInstance(pv, riid, ppv);
  }
};

}  // namespace ATL

#define DECLARE_NOT_AGGREGATABLE(x)                                                                            \
 public:                                                                                                       \
  typedef ATL::CComCreator2<ATL::CComCreator<ATL::CComObject<x>>, ATL::CComFailCreator<CLASS_E_NOAGGREGATION>> \
      _CreatorClass;
#define DECLARE_CLASSFACTORY_EX(cf) typedef ATL::CComCreator<ATL::CComObjectCached<cf>> _ClassFactoryCreatorClass;
#define DECLARE_CLASSFACTORY() DECLARE_CLASSFACTORY_EX(ATL::CComClassFactory)

namespace ATL {

// The class factory of a class of the object map.
class CComClassFactory : public IClassFactory, public CComObjectRootEx<CComGlobalsThreadModel> {
 public:
  BEGIN_COM_MAP(CComClassFactory)
  COM_INTERFACE_ENTRY(IClassFactory)
  END_COM_MAP()

  // CLASS_E_NOAGGREGATION for an outer unknown: the subset aggregates
  // nothing.
  STDMETHOD(CreateInstance)(LPUNKNOWN pUnkOuter, REFIID riid, void** ppvObj) override {
    if (ppvObj == NULL) return E_POINTER;
    *ppvObj = NULL;
    if (pUnkOuter != NULL) return CLASS_E_NOAGGREGATION;
    return zel::GuardComEntry("CComClassFactory::CreateInstance",
                              [&] { return m_pfnCreateInstance(NULL, riid, ppvObj); });
  }
  STDMETHOD(LockServer)(BOOL fLock) override {
    if (fLock) {
      _Module.Lock();
    } else {
      _Module.Unlock();
    }
    return S_OK;
  }
  // The object map hands the class's creator to its factory.
  void SetVoid(void* pv) { m_pfnCreateInstance = reinterpret_cast<_ATL_CREATORFUNC*>(pv); }

  _ATL_CREATORFUNC* m_pfnCreateInstance = NULL;
};

// A creatable class: its CLSID, its class factory and its creator.
// NOTE: ATL's default is DECLARE_AGGREGATABLE; the subset aggregates nothing.
template <class T, const CLSID* pclsid = &CLSID_NULL>
class CComCoClass {
 public:
  DECLARE_CLASSFACTORY()
  DECLARE_NOT_AGGREGATABLE(T)
  static const CLSID& WINAPI GetObjectCLSID() { return *pclsid; }
  // A new object of the class, as its class factory makes it.
  template <class Q>
  static HRESULT CreateInstance(Q** pp) {
    return T::_CreatorClass::CreateInstance(NULL, __uuidof(Q), reinterpret_cast<void**>(pp));
  }
};

// ---------------------------------------------------------------------------
// IDispatchImpl: IDispatch of a dual interface T, from the type library.

#if ZEL_WINDOWS
// The type information of the interface, loaded on first use (the module's
// own type library from the module, any other from the registry in the
// caller's locale) and released when the module terminates.
template <class T, const IID* piid, const GUID* plibid, WORD wMajor = 1, WORD wMinor = 0>
class ATL_NO_VTABLE IDispatchImpl : public T {
 public:
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override {
    if (pctinfo == NULL) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT itinfo, LCID lcid, ITypeInfo** pptinfo) override {
    if (pptinfo == NULL) return E_POINTER;
    *pptinfo = NULL;
    if (itinfo != 0) return DISP_E_BADINDEX;
    ITypeInfo* info = NULL;
    RETURN_IF_FAILED(TypeInfo(lcid, &info));
    info->AddRef();
    *pptinfo = info;
    return S_OK;
  }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgdispid) override {
    ITypeInfo* info = NULL;
    RETURN_IF_FAILED(TypeInfo(lcid, &info));
    return info->GetIDsOfNames(rgszNames, cNames, rgdispid);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispidMember, REFIID, LCID lcid, WORD wFlags, DISPPARAMS* pdispparams,
                                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
    return zel::GuardComEntry("IDispatchImpl::Invoke", [&]() -> HRESULT {
      ITypeInfo* info = NULL;
      RETURN_IF_FAILED(TypeInfo(lcid, &info));
      return info->Invoke(static_cast<T*>(this), dispidMember, wFlags, pdispparams, pvarResult, pexcepinfo, puArgErr);
    });
  }

 private:
  static HRESULT TypeInfo(LCID lcid, ITypeInfo** info) {
    static ITypeInfo* cached = NULL;
    if (cached == NULL) {
      ITypeLib* library = NULL;
      RETURN_IF_FAILED(_Module.LoadTypeLibrary(*plibid, wMajor, wMinor, lcid, &library));
      ITypeInfo* loaded = NULL;
      const HRESULT hr = library->GetTypeInfoOfGuid(*piid, &loaded);
      library->Release();
      RETURN_IF_FAILED(hr);
      if (FAILED(_Module.AddTermFunc(&ReleaseTypeInfo, reinterpret_cast<DWORD_PTR>(&cached)))) {
        loaded->Release();
        return E_OUTOFMEMORY;
      }
      cached = loaded;
    }
    *info = cached;
    return S_OK;
  }
  static void WINAPI ReleaseTypeInfo(DWORD_PTR cached) {
    ITypeInfo*& info = *reinterpret_cast<ITypeInfo**>(cached);
    if (info != NULL) info->Release();
    info = NULL;
  }
};
#else
// NOTE: the Linux build has no type library: GetIDsOfNames and Invoke answer
// from the module's dispatch table of the interface (atldispatch.h),
// GetTypeInfoCount answers 0 and GetTypeInfo E_NOTIMPL.
template <class T, const IID* piid, const GUID* plibid, WORD wMajor = 1, WORD wMinor = 0>
class ATL_NO_VTABLE IDispatchImpl : public T {
 public:
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override {
    if (pctinfo == NULL) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** pptinfo) override {
    if (pptinfo != NULL) *pptinfo = NULL;
    return E_NOTIMPL;
  }
  STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgdispid) override {
    const zel::DispatchInterface* description = zel::FindDispatchInterface(*plibid, *piid);
    if (description == NULL) return TYPE_E_ELEMENTNOTFOUND;
    return zel::DispatchGetIDsOfNames(*description, rgszNames, cNames, rgdispid);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispidMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pdispparams,
                                   VARIANT* pvarResult, EXCEPINFO* pexcepinfo, UINT* puArgErr) override {
    return zel::GuardComEntry("IDispatchImpl::Invoke", [&]() -> HRESULT {
      const zel::DispatchInterface* description = zel::FindDispatchInterface(*plibid, *piid);
      if (description == NULL) return TYPE_E_ELEMENTNOTFOUND;
      return zel::DispatchInvoke(*description, static_cast<T*>(this), dispidMember, wFlags, pdispparams, pvarResult,
                                 pexcepinfo, puArgErr);
    });
  }
};
#endif

// ---------------------------------------------------------------------------
// Event sinks

// NOTE: ATL's default is 8; the host's file-dialog events carry eleven
// arguments.
#ifndef _ATL_MAX_VARTYPES
#define _ATL_MAX_VARTYPES 16
#endif

// How the source calls a handler: the argument types in the order of the
// handler's parameters (VT_BYREF | type for a pointer parameter).
struct _ATL_FUNC_INFO {
  CALLCONV cc;
  VARTYPE vtReturn;
  SHORT nParams;
  VARTYPE pVarTypes[_ATL_MAX_VARTYPES];
};

// One entry of a sink map.
// NOTE: ATL keeps the handler with the offset of the event part and calls
// it through DispCallFunc; here a thunk made from the handler does the call.
template <class T>
struct _ATL_EVENT_ENTRY {
  UINT nControlID;
  const IID* piid;
  DISPID dispid;
  HRESULT (*pfnInvoke)(T* pT, DISPPARAMS& params, const _ATL_FUNC_INFO& info, UINT* puArgErr);
  const _ATL_FUNC_INFO* pInfo;  // null: asked from GetFuncInfoFromId at the call
};

// What every event part of a sink keeps.
class _IDispEvent {
 public:
  static constexpr DWORD kNotConnected = 0xFEFEFEFE;

  IID m_iid = GUID_NULL;                  // the event interface
  DWORD m_dwEventCookie = kNotConnected;  // the advise's cookie; kNotConnected when not connected
};

namespace detail {

template <class Holder>
HRESULT LoadSinkArgument(Holder& holder, DISPPARAMS& params, std::size_t index, UINT* argErr) noexcept {
  const UINT position = params.cArgs - 1 - static_cast<UINT>(index);
  VARIANTARG& arg = params.rgvarg[position];
  HRESULT hr;
  if ((zel::dispatch::IsMissing(arg) || arg.vt == VT_EMPTY) && !Holder::kTakesMissing) {
    // A left-out pointer argument reaches the handler as null.
    if constexpr (Holder::kPointer) {
      holder.LoadMissing();
      return S_OK;
    }
    hr = zel::dispatch::IsMissing(arg) ? DISP_E_PARAMNOTOPTIONAL : holder.Load(arg);
  } else {
    hr = holder.Load(arg);
  }
  if (FAILED(hr) && hr != E_OUTOFMEMORY && argErr != NULL) *argErr = position;
  return hr;
}

template <class T, class Handler>
struct SinkHandler;

template <class T, class R, class C, class... P>
struct SinkHandler<T, R (C::*)(P...)> {
  static_assert(std::is_same_v<R, HRESULT> || std::is_void_v<R>, "a sink handler returns HRESULT or nothing");
  static_assert(std::is_base_of_v<C, T>, "a sink handler is a member of the sink class");

  template <auto Fn>
  static HRESULT Invoke(T* pT, DISPPARAMS& params, const _ATL_FUNC_INFO& info, UINT* argErr) {
    if (!Describes(info)) {
      zel::ReportDiagnostic(L"sink map: the entry's _ATL_FUNC_INFO does not describe its handler\n");
      return DISP_E_BADVARTYPE;
    }
    if (params.cArgs != sizeof...(P)) return DISP_E_BADPARAMCOUNT;
    if (params.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (params.cArgs != 0 && params.rgvarg == NULL) return E_INVALIDARG;
    return Call<Fn>(pT, params, argErr, std::index_sequence_for<P...>{});
  }

 private:
  static bool Describes(const _ATL_FUNC_INFO& info) {
    if (info.nParams != static_cast<SHORT>(sizeof...(P))) return false;
    std::size_t i = 0;
    return (... && zel::dispatch::Argument<P>::Accepts(info.pVarTypes[i++]));
  }

  template <auto Fn, std::size_t... I>
  static HRESULT Call(T* pT, [[maybe_unused]] DISPPARAMS& params, [[maybe_unused]] UINT* argErr,
                      std::index_sequence<I...>) {
    [[maybe_unused]] std::tuple<zel::dispatch::Argument<P>...> holders;
    HRESULT hr = S_OK;
    ((SUCCEEDED(hr) ? static_cast<void>(hr = LoadSinkArgument(std::get<I>(holders), params, I, argErr))
                    : static_cast<void>(0)),
     ...);
    RETURN_IF_FAILED(hr);
    if constexpr (std::is_void_v<R>) {
      (pT->*Fn)(std::get<I>(holders).Get()...);
      return S_OK;
    } else {
      return (pT->*Fn)(std::get<I>(holders).Get()...);
    }
  }
};

// A function outside the class, without parameters, serves an event
// whatever its arguments and reads none of them.
// NOTE: ATL calls every handler through DispCallFunc, which passes the
// described arguments to a handler that may declare none; here such a
// handler is this kind of function.
template <class T>
struct SinkHandler<T, HRESULT (*)()> {
  template <auto Fn>
  static HRESULT Invoke(T*, DISPPARAMS&, const _ATL_FUNC_INFO&, UINT*) {
    return Fn();
  }
};

// The argument types of event dispidMember of interface iid, as the type
// library libid (version major.minor) describes them: a pointer parameter
// is VT_BYREF | the type it points at, an interface parameter VT_DISPATCH
// (dispatch and dual interfaces) or VT_UNKNOWN, an alias its type, an
// enumeration VT_I4, a SAFEARRAY VT_ARRAY | its element type.
// TYPE_E_LIBNOTREGISTERED, TYPE_E_ELEMENTNOTFOUND (interface),
// DISP_E_MEMBERNOTFOUND (event) or DISP_E_BADVARTYPE (a type without a
// VARIANT form) when it cannot be had.
HRESULT FuncInfoFromTypeLibrary(REFGUID libid, WORD major, WORD minor, LCID lcid, REFIID iid, DISPID dispidMember,
                                _ATL_FUNC_INFO& info);

template <class T, auto Fn>
HRESULT InvokeSinkHandler(T* pT, DISPPARAMS& params, const _ATL_FUNC_INFO& info, UINT* argErr) {
  return SinkHandler<T, decltype(Fn)>::template Invoke<Fn>(pT, params, info, argErr);
}

}  // namespace detail

// The event part of a sink class T for the event interface *pdiid. The
// source calls its IDispatch, whose Invoke calls the handler that T's sink
// map names for the event's dispid, with the arguments converted as the
// entry's _ATL_FUNC_INFO describes them, and answers the handler's HRESULT
// (S_OK for a handler without one). An event that the map does not name is
// answered S_OK and does nothing.
// NOTE: in ATL the part itself is that IDispatch, by a vtable of IDispatch's
// layout whose first slot is named apart from QueryInterface; here it is a
// real IDispatch held by the part, so that calls through it stay well-typed.
// Its AddRef and Release are the object's (T's), as in ATL.
template <UINT nID, class T, const IID* pdiid>
class ATL_NO_VTABLE IDispEventSimpleImpl : public _IDispEvent {
 public:
  IDispEventSimpleImpl() : m_eventDispatch(*this) { m_iid = *pdiid; }
  IDispEventSimpleImpl(const IDispEventSimpleImpl&) = delete;
  IDispEventSimpleImpl& operator=(const IDispEventSimpleImpl&) = delete;
  virtual ~IDispEventSimpleImpl() = default;

  // The description of an event whose map entry gives none; a sink that
  // reads descriptions from a type library overrides it. Failing: the event
  // is answered S_OK and does nothing.
  virtual HRESULT GetFuncInfoFromId(const IID& /*iid*/, DISPID /*dispidMember*/, LCID /*lcid*/,
                                    _ATL_FUNC_INFO& /*info*/) {
    return E_NOTIMPL;
  }

  // Connects the event part to pUnk's connection point for *piid and keeps
  // the cookie. E_FAIL while connected already (a second advise would lose
  // the first connection's cookie), E_INVALIDARG for a null source,
  // otherwise the failure of the container, the connection point or its
  // Advise.
  HRESULT DispEventAdvise(IUnknown* pUnk, const IID* piid = pdiid) {
    return zel::GuardComEntry("IDispEventSimpleImpl::DispEventAdvise", [&]() -> HRESULT {
      if (m_dwEventCookie != kNotConnected) return E_FAIL;
      if (pUnk == NULL || piid == NULL) return E_INVALIDARG;
      CComPtr<IConnectionPoint> point;
      RETURN_IF_FAILED(FindConnectionPoint(pUnk, *piid, point));
      DWORD cookie = 0;
      RETURN_IF_FAILED(point->Advise(&m_eventDispatch, &cookie));
      m_dwEventCookie = cookie;
      return S_OK;
    });
  }

  // Disconnects from pUnk's connection point. The cookie is reset whatever
  // the source answers; CONNECT_E_NOCONNECTION when not connected.
  HRESULT DispEventUnadvise(IUnknown* pUnk, const IID* piid = pdiid) {
    return zel::GuardComEntry("IDispEventSimpleImpl::DispEventUnadvise", [&]() -> HRESULT {
      const DWORD cookie = m_dwEventCookie;
      m_dwEventCookie = kNotConnected;
      if (cookie == kNotConnected) return CONNECT_E_NOCONNECTION;
      if (pUnk == NULL || piid == NULL) return E_INVALIDARG;
      CComPtr<IConnectionPoint> point;
      RETURN_IF_FAILED(FindConnectionPoint(pUnk, *piid, point));
      return point->Unadvise(cookie);
    });
  }

 private:
  // The IDispatch that the source holds and calls.
  class EventDispatch : public IDispatch {
   public:
    explicit EventDispatch(IDispEventSimpleImpl& part) : part_(part) {}

    // The event interface, IDispatch and IUnknown, all answered by the event
    // part (not by the object's COM map).
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override {
      if (ppvObject == NULL) return E_POINTER;
      *ppvObject = NULL;
      if (!IsEqualIID(riid, part_.m_iid) && !IsEqualIID(riid, __uuidof(IDispatch)) &&
          !IsEqualIID(riid, __uuidof(IUnknown))) {
        return E_NOINTERFACE;
      }
      *ppvObject = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return part_.OwnerAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return part_.OwnerRelease(); }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispidMember, REFIID, LCID lcid, WORD, DISPPARAMS* pdispparams, VARIANT*,
                                     EXCEPINFO*, UINT* puArgErr) override {
      return zel::GuardComEntry("IDispEventSimpleImpl::Invoke",
                                [&] { return part_.InvokeEvent(dispidMember, lcid, pdispparams, puArgErr); });
    }

   private:
    IDispEventSimpleImpl& part_;
  };

  // The object's reference count; a sink without one (no COM object
  // wrapper) counts nothing.
  ULONG OwnerAddRef() {
    if constexpr (requires(T & t) { t.AddRef(); }) {
      return static_cast<T*>(this)->AddRef();
    } else {
      return 1;
    }
  }
  ULONG OwnerRelease() {
    if constexpr (requires(T & t) { t.Release(); }) {
      return static_cast<T*>(this)->Release();
    } else {
      return 1;
    }
  }

  HRESULT InvokeEvent(DISPID dispidMember, LCID lcid, DISPPARAMS* pdispparams, UINT* puArgErr) {
    const _ATL_EVENT_ENTRY<T>* found = NULL;
    for (const _ATL_EVENT_ENTRY<T>* entry = T::_GetSinkMap(); entry->piid != NULL; ++entry) {
      if (entry->nControlID == nID && entry->dispid == dispidMember && IsEqualIID(*entry->piid, *pdiid)) {
        found = entry;
        break;
      }
    }
    if (found == NULL) return S_OK;
    _ATL_FUNC_INFO described{};
    const _ATL_FUNC_INFO* info = found->pInfo;
    if (info == NULL) {
      if (FAILED(GetFuncInfoFromId(*pdiid, dispidMember, lcid, described))) return S_OK;
      info = &described;
    }
    if (pdispparams == NULL) return E_INVALIDARG;
    return found->pfnInvoke(static_cast<T*>(this), *pdispparams, *info, puArgErr);
  }

  static HRESULT FindConnectionPoint(IUnknown* source, REFIID iid, CComPtr<IConnectionPoint>& point) {
    CComPtr<IConnectionPointContainer> container;
    RETURN_IF_FAILED(source->QueryInterface(__uuidof(IConnectionPointContainer), reinterpret_cast<void**>(&container)));
    RETURN_IF_FAILED(container->FindConnectionPoint(iid, &point));
    return point ? S_OK : E_UNEXPECTED;
  }

  EventDispatch m_eventDispatch;
};

// An event part whose map entries give no descriptions: the arguments of
// each event are converted as the source's type library (*plibid, version
// wMajor.wMinor) describes the event, read when the event arrives, so that
// a library registered after the sink was made is found as well. An event
// that the library does not describe is answered S_OK and does nothing.
// NOTE: ATL caches the interface's type information for the module's life.
template <UINT nID, class T, const IID* pdiid, const GUID* plibid, WORD wMajor = 1, WORD wMinor = 0>
class ATL_NO_VTABLE IDispEventImpl : public IDispEventSimpleImpl<nID, T, pdiid> {
 public:
  IDispEventImpl() : m_libid(*plibid), m_wMajorVerNum(wMajor), m_wMinorVerNum(wMinor) {}

  HRESULT GetFuncInfoFromId(const IID& iid, DISPID dispidMember, LCID lcid, _ATL_FUNC_INFO& info) override {
    return detail::FuncInfoFromTypeLibrary(m_libid, m_wMajorVerNum, m_wMinorVerNum, lcid, iid, dispidMember, info);
  }

  GUID m_libid;         // the library that describes the event arguments
  WORD m_wMajorVerNum;  // and its version
  WORD m_wMinorVerNum;
};

}  // namespace ATL

// The sink map of class T: which handler serves which event.
#define BEGIN_SINK_MAP(_class)                                \
  typedef _class _GetSinkMapFinder;                           \
  static const ATL::_ATL_EVENT_ENTRY<_class>* _GetSinkMap() { \
    typedef _class _atl_event_classtype;                      \
    static const ATL::_ATL_EVENT_ENTRY<_class> map[] = {
// Event dispid of interface iid (sink id id) goes to member function fn
// (&T::Handler), whose arguments info (an _ATL_FUNC_INFO*) describes.
#define SINK_ENTRY_INFO(id, iid, dispid, fn, info) \
  {id, &(iid), dispid, &ATL::detail::InvokeSinkHandler<_atl_event_classtype, fn>, info},
// The same, described by the type library of an IDispEventImpl part; fn
// may also be a function outside the class without parameters, which
// reads no argument.
#define SINK_ENTRY_EX(id, iid, dispid, fn) SINK_ENTRY_INFO(id, iid, dispid, fn, NULL)
#define END_SINK_MAP()       \
  { 0, NULL, 0, NULL, NULL } \
  }                          \
  ;                          \
  return map;                \
  }
