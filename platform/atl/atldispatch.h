// Dispatch tables: what a type library tells IDispatch about an interface,
// written as C++ tables for the Linux build, where no binary type library
// exists. IDispatchImpl (atlcom.h) answers GetIDsOfNames and Invoke from
// them; CComModule registers the library's keys from them.
//
// A table source describes each dual interface's members with a thunk made
// from the member function and the directions of its parameters:
//
//   const zel::DispatchMember kMembers[] = {
//       {0x1, DISPATCH_METHOD, L"Activate",
//        zel::DispatchThunk<&IServer::Activate, void(zel::In<IDispatch*>, zel::In<VARIANT_BOOL>)>},
//       {0x2, DISPATCH_PROPERTYGET, L"Automation",
//        zel::DispatchThunk<&IServer::get_Automation, void(zel::RetVal<IDispatch**>)>}};
//   const zel::DispatchInterface kInterfaces[] = {{&IID_IServer, L"IServer", L"help", kMembers, 2}};
//   const zel::TypeLibraryDescription kLibrary = {&LIBID_Lib, 1, 0, L"Lib", L"help", kInterfaces, 1};
//   const zel::TypeLibraryRegistration kRegistration(kLibrary);
//
// Parameter types: LONG, int, VARIANT_BOOL, BSTR, double, IDispatch*,
// IUnknown*, VARIANT, VARIANT* and pointers to the first seven (by
// reference); an [out, retval] pointer comes last, and may also point at a
// dual interface of the library.
#pragma once

#include <oaidl.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "atlargs.h"

namespace zel {

// Serves one member: converts the arguments (COM passes them last to
// first), calls the member function through the interface, stores its
// [out, retval] result into result (when not null).
// A member that fails answers DISP_E_EXCEPTION with its HRESULT in
// exception->scode, as the type-library dispatcher of Windows does.
using DispatchInvoker = HRESULT (*)(IDispatch* object, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
                                    UINT* argErr);

struct DispatchMember {
  DISPID dispid;
  WORD kind;  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
  const wchar_t* name;
  DispatchInvoker invoke;
};

struct DispatchInterface {
  const IID* iid;
  const wchar_t* name;
  const wchar_t* helpString;
  const DispatchMember* members;
  std::size_t memberCount;
};

struct TypeLibraryDescription {
  const GUID* libid;
  WORD majorVersion;
  WORD minorVersion;
  const wchar_t* name;
  const wchar_t* helpString;
  const DispatchInterface* interfaces;  // the dual interfaces
  std::size_t interfaceCount;
  // The library's locale, under which its registration names the module.
  LCID lcid = 0;
};

// Makes a library's description known to the module that it is linked
// into, for the module's lifetime. Define it at namespace scope beside the
// description; it is trivially destructible and never unlinked.
class TypeLibraryRegistration {
 public:
  explicit TypeLibraryRegistration(const TypeLibraryDescription& library) noexcept;

  const TypeLibraryDescription& library() const { return library_; }
  const TypeLibraryRegistration* next() const { return next_; }

 private:
  const TypeLibraryDescription& library_;
  const TypeLibraryRegistration* next_;
};

// The module's description of a library, or null.
const TypeLibraryDescription* FindTypeLibrary(REFGUID libid);
// An interface of a library of the module, or null.
const DispatchInterface* FindDispatchInterface(REFGUID libid, REFIID iid);

// IDispatch::GetIDsOfNames from a table: the member's name is compared
// without regard to case. Parameter names (the names after the first) are
// not described: they answer DISPID_UNKNOWN and DISP_E_UNKNOWNNAME.
HRESULT DispatchGetIDsOfNames(const DispatchInterface& iface, LPOLESTR* names, UINT count, DISPID* ids);

// IDispatch::Invoke from a table: DISP_E_MEMBERNOTFOUND for a dispid that
// the interface lacks or does not serve with this kind, DISP_E_NONAMEDARGS
// for named arguments (but DISPID_PROPERTYPUT for a put),
// DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTOPTIONAL for a left-out argument and
// DISP_E_TYPEMISMATCH (or DISP_E_OVERFLOW) for one that does not convert,
// with its index in rgvarg in *argErr; otherwise the member's success code,
// or DISP_E_EXCEPTION with the member's failure in exception->scode.
HRESULT DispatchInvoke(const DispatchInterface& iface, IDispatch* object, DISPID dispid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argErr);

// Directions of a table's parameters.
template <typename T>
struct In;
template <typename T>
struct Out;
template <typename T>
struct RetVal;

namespace detail {

template <typename... T>
struct TypeList {};

template <typename Method>
struct MemberOf;
template <typename I, typename... P>
struct MemberOf<HRESULT (I::*)(P...)> {
  using Interface = I;
  using Params = TypeList<P...>;
};

template <typename Holder>
HRESULT LoadPositional(Holder& holder, DISPPARAMS& params, std::size_t index, UINT* argErr) noexcept {
  const UINT position = params.cArgs - 1 - static_cast<UINT>(index);
  VARIANTARG& arg = params.rgvarg[position];
  // The type library describes no optional parameters.
  const HRESULT hr = dispatch::IsMissing(arg) ? DISP_E_PARAMNOTOPTIONAL : holder.Load(arg);
  if (FAILED(hr) && hr != E_OUTOFMEMORY && argErr != nullptr) *argErr = position;
  return hr;
}

}  // namespace detail

template <typename T>
struct In {
  using Type = T;
  using Holder = dispatch::Argument<T>;
  static constexpr bool kPositional = true;
  static HRESULT Load(Holder& holder, DISPPARAMS& params, std::size_t index, UINT* argErr) noexcept {
    return detail::LoadPositional(holder, params, index, argErr);
  }
  static void Store(Holder&, VARIANT&) noexcept {}
};

// [out]: the caller passes a VT_BYREF reference of the pointed-at type.
template <typename T>
struct Out : In<T> {
  static_assert(std::is_pointer_v<T>, "an [out] parameter is a pointer");
};

template <typename T>
struct RetVal {
  static_assert(std::is_pointer_v<T>, "an [out, retval] parameter is a pointer");
  using Type = T;
  using Holder = dispatch::RetValue<std::remove_pointer_t<T>>;
  static constexpr bool kPositional = false;
  static HRESULT Load(Holder&, DISPPARAMS&, std::size_t, UINT*) noexcept { return S_OK; }
  static void Store(Holder& holder, VARIANT& result) noexcept { holder.Store(result); }
};

namespace detail {

inline HRESULT MemberFailed(HRESULT hr, EXCEPINFO* exception) {
  if (exception != nullptr) {
    *exception = EXCEPINFO{};
    exception->scode = hr;
  }
  return DISP_E_EXCEPTION;
}

template <auto Method, typename Signature>
struct Thunk;

template <auto Method, typename... Markers>
struct Thunk<Method, void(Markers...)> {
  using Member = MemberOf<decltype(Method)>;
  using Interface = typename Member::Interface;
  static_assert(std::is_same_v<typename Member::Params, TypeList<typename Markers::Type...>>,
                "the table's parameter types differ from the member function's");
  static constexpr UINT kPositional = (0u + ... + (Markers::kPositional ? 1u : 0u));
  // Every parameter but the last is an argument of the caller.
  static constexpr bool OnlyLastIsRetVal() {
    constexpr bool positional[] = {Markers::kPositional..., true};
    for (std::size_t i = 0; i + 1 < sizeof...(Markers); ++i) {
      if (!positional[i]) return false;
    }
    return true;
  }
  static_assert(OnlyLastIsRetVal(), "only the last parameter can be [out, retval]");

  static HRESULT Invoke(IDispatch* object, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception, UINT* argErr) {
    if (params.cArgs != kPositional) return DISP_E_BADPARAMCOUNT;
    return Call(static_cast<Interface*>(object), params, result, exception, argErr,
                std::index_sequence_for<Markers...>{});
  }

  template <std::size_t... I>
  static HRESULT Call(Interface* object, [[maybe_unused]] DISPPARAMS& params, [[maybe_unused]] VARIANT* result,
                      EXCEPINFO* exception, [[maybe_unused]] UINT* argErr, std::index_sequence<I...>) {
    [[maybe_unused]] std::tuple<typename Markers::Holder...> holders;
    HRESULT hr = S_OK;
    ((SUCCEEDED(hr) ? static_cast<void>(hr = Markers::Load(std::get<I>(holders), params, I, argErr))
                    : static_cast<void>(0)),
     ...);
    RETURN_IF_FAILED(hr);
    hr = (object->*Method)(std::get<I>(holders).Get()...);
    if (FAILED(hr)) return MemberFailed(hr, exception);
    if (result != nullptr) (Markers::Store(std::get<I>(holders), *result), ...);
    return hr;
  }
};

}  // namespace detail

// The invoker of Method (a member function of a dual interface) whose
// parameters have the directions of Signature, void(In<...>, RetVal<...>).
template <auto Method, typename Signature>
inline constexpr DispatchInvoker DispatchThunk = &detail::Thunk<Method, Signature>::Invoke;

}  // namespace zel
