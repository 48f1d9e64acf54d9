// Conversion of IDispatch::Invoke arguments to the C++ parameters of the
// member function that serves them, shared by the dispatch tables
// (IDispatchImpl on Linux) and the event sinks (IDispEventSimpleImpl).
//
// Argument<T> holds one argument for a parameter of type T while the call
// runs: by-value types are coerced with VariantChangeType (a VT_BYREF
// argument is read through its reference), pointer types take the caller's
// VT_BYREF reference of exactly that type, VARIANT* takes the caller's
// variant itself (or the one that VT_BYREF | VT_VARIANT refers to).
// RetValue<T> holds an [out, retval] result until it is stored into the
// caller's result variant, and frees it when it is not.
#pragma once

#include <oleauto.h>

#include <concepts>

#include "zel/result.h"

namespace zel::dispatch {

// An argument that the caller left out.
inline bool IsMissing(const VARIANTARG& arg) { return arg.vt == VT_ERROR && arg.scode == DISP_E_PARAMNOTFOUND; }

// LONG and int are one type on Linux and two on Windows.
template <typename T>
concept Int32 = std::same_as<T, LONG> || std::same_as<T, int>;

// One by-value argument converted to a VARTYPE, owning what the conversion
// made (a string, an object reference) until the call returns.
class CoercedValue {
 public:
  CoercedValue() noexcept { VariantInit(&value_); }
  ~CoercedValue() { IGNORE_RESULT(VariantClear(&value_)); }
  CoercedValue(const CoercedValue&) = delete;
  CoercedValue& operator=(const CoercedValue&) = delete;

  // DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when arg cannot become vt;
  // VT_VARIANT takes a copy of the value as it is.
  HRESULT Load(const VARIANTARG& arg, VARTYPE vt) noexcept;
  VARIANT& value() noexcept { return value_; }

 private:
  VARIANT value_;
};

template <typename T>
struct Argument;

// The by-value types, each with the VARTYPE it is converted to.
template <VARTYPE kType>
struct CoercedArgument {
  static constexpr VARTYPE kVarType = kType;
  static constexpr bool kPointer = false;
  // A left-out argument is a value of its own only for a VARIANT parameter.
  static constexpr bool kTakesMissing = kType == VT_VARIANT;
  static bool Accepts(VARTYPE vt) { return vt == kType; }
  HRESULT Load(VARIANTARG& arg) noexcept { return coerced.Load(arg, kType); }
  CoercedValue coerced;
};

template <Int32 T>
struct Argument<T> : CoercedArgument<VT_I4> {
  static bool Accepts(VARTYPE vt) { return vt == VT_I4 || vt == VT_INT; }
  T Get() noexcept { return coerced.value().lVal; }
};
template <>
struct Argument<VARIANT_BOOL> : CoercedArgument<VT_BOOL> {
  VARIANT_BOOL Get() noexcept { return coerced.value().boolVal; }
};
template <>
struct Argument<double> : CoercedArgument<VT_R8> {
  double Get() noexcept { return coerced.value().dblVal; }
};
template <>
struct Argument<BSTR> : CoercedArgument<VT_BSTR> {
  BSTR Get() noexcept { return coerced.value().bstrVal; }
};
template <>
struct Argument<IDispatch*> : CoercedArgument<VT_DISPATCH> {
  IDispatch* Get() noexcept { return coerced.value().pdispVal; }
};
template <>
struct Argument<IUnknown*> : CoercedArgument<VT_UNKNOWN> {
  IUnknown* Get() noexcept { return coerced.value().punkVal; }
};
// A copy of the value, references resolved; the callee must not free it.
template <>
struct Argument<VARIANT> : CoercedArgument<VT_VARIANT> {
  VARIANT Get() noexcept { return coerced.value(); }
};

// The caller's variant itself, so that the callee can write into a
// VT_BYREF | VT_VARIANT argument.
template <>
struct Argument<VARIANT*> {
  static constexpr bool kPointer = true;
  static constexpr bool kTakesMissing = false;
  static bool Accepts(VARTYPE vt) { return vt == (VT_BYREF | VT_VARIANT); }
  HRESULT Load(VARIANTARG& arg) noexcept {
    pointer = arg.vt == (VT_BYREF | VT_VARIANT) ? arg.pvarVal : &arg;
    return S_OK;
  }
  void LoadMissing() noexcept { pointer = nullptr; }
  VARIANT* Get() noexcept { return pointer; }
  VARIANT* pointer = nullptr;
};

// A by-reference argument: the caller's VT_BYREF reference of the type.
template <typename T>
requires requires { Argument<T>::kVarType; }
struct Argument<T*> {
  static constexpr VARTYPE kVarType = VT_BYREF | Argument<T>::kVarType;
  static constexpr bool kPointer = true;
  static constexpr bool kTakesMissing = false;
  static bool Accepts(VARTYPE vt) { return vt == kVarType; }
  HRESULT Load(VARIANTARG& arg) noexcept {
    if (arg.vt != kVarType) return DISP_E_TYPEMISMATCH;
    pointer = static_cast<T*>(arg.byref);
    return S_OK;
  }
  void LoadMissing() noexcept { pointer = nullptr; }
  T* Get() noexcept { return pointer; }
  T* pointer = nullptr;
};

// [out, retval] results, by the type the pointer parameter points at.
template <typename T>
struct RetValue;

template <Int32 T>
struct RetValue<T> {
  T* Get() noexcept { return &value; }
  void Store(VARIANT& result) noexcept {
    result.vt = VT_I4;
    result.lVal = value;
  }
  T value = 0;
};
template <>
struct RetValue<VARIANT_BOOL> {
  VARIANT_BOOL* Get() noexcept { return &value; }
  void Store(VARIANT& result) noexcept {
    result.vt = VT_BOOL;
    result.boolVal = value;
  }
  VARIANT_BOOL value = VARIANT_FALSE;
};
template <>
struct RetValue<double> {
  double* Get() noexcept { return &value; }
  void Store(VARIANT& result) noexcept {
    result.vt = VT_R8;
    result.dblVal = value;
  }
  double value = 0;
};
template <>
struct RetValue<BSTR> {
  ~RetValue() { SysFreeString(value); }
  BSTR* Get() noexcept { return &value; }
  void Store(VARIANT& result) noexcept {
    result.vt = VT_BSTR;
    result.bstrVal = value;
    value = nullptr;
  }
  BSTR value = nullptr;
};
template <>
struct RetValue<IDispatch*> {
  ~RetValue() {
    if (value != nullptr) value->Release();
  }
  IDispatch** Get() noexcept { return &value; }
  void Store(VARIANT& result) noexcept {
    result.vt = VT_DISPATCH;
    result.pdispVal = value;
    value = nullptr;
  }
  IDispatch* value = nullptr;
};
// A dual interface of a type library, handed out as the IDispatch that it is.
template <typename T>
concept DualInterface = std::derived_from<T, IDispatch> && !std::same_as<T, IDispatch>;
template <DualInterface T>
struct RetValue<T*> {
  ~RetValue() {
    if (value != nullptr) value->Release();
  }
  T** Get() noexcept { return &value; }
  void Store(VARIANT& result) noexcept {
    result.vt = VT_DISPATCH;
    result.pdispVal = value;
    value = nullptr;
  }
  T* value = nullptr;
};
template <>
struct RetValue<IUnknown*> {
  ~RetValue() {
    if (value != nullptr) value->Release();
  }
  IUnknown** Get() noexcept { return &value; }
  void Store(VARIANT& result) noexcept {
    result.vt = VT_UNKNOWN;
    result.punkVal = value;
    value = nullptr;
  }
  IUnknown* value = nullptr;
};
template <>
struct RetValue<VARIANT> {
  RetValue() noexcept { VariantInit(&value); }
  ~RetValue() { IGNORE_RESULT(VariantClear(&value)); }
  VARIANT* Get() noexcept { return &value; }
  void Store(VARIANT& result) noexcept {
    result = value;
    value.vt = VT_EMPTY;
  }
  VARIANT value;
};

}  // namespace zel::dispatch
