#include "sim/host/variant.h"

#include <new>
#include <utility>

#include "zel/result.h"

namespace sim::host {

Variant::Variant(const VARIANT& value) {
  VariantInit(this);
  // mingw-w64's oleauto.h declares the source without const.
  if (FAILED(VariantCopy(this, const_cast<VARIANT*>(&value)))) throw std::bad_alloc();
}

Variant::Variant(Variant&& other) noexcept {
  *static_cast<VARIANT*>(this) = other;
  VariantInit(&other);
}

Variant& Variant::operator=(Variant other) noexcept {
  std::swap(*static_cast<VARIANT*>(this), *static_cast<VARIANT*>(&other));
  return *this;
}

Variant Variant::Int(LONG value) {
  Variant v;
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v;
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::Double(double value) {
  Variant v;
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}

Variant Variant::String(std::wstring_view text) {
  Variant v;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (v.bstrVal == nullptr) throw std::bad_alloc();
  v.vt = VT_BSTR;
  return v;
}

Variant Variant::Object(IDispatch* object) {
  Variant v;
  v.vt = VT_DISPATCH;
  v.pdispVal = object;
  if (object != nullptr) object->AddRef();
  return v;
}

Variant Variant::Missing() {
  Variant v;
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

Variant Variant::IntRef(LONG* target) {
  Variant v;
  v.vt = VT_BYREF | VT_I4;
  v.plVal = target;
  return v;
}

Variant Variant::BoolRef(VARIANT_BOOL* target) {
  Variant v;
  v.vt = VT_BYREF | VT_BOOL;
  v.pboolVal = target;
  return v;
}

Variant Variant::StringRef(BSTR* target) {
  Variant v;
  v.vt = VT_BYREF | VT_BSTR;
  v.pbstrVal = target;
  return v;
}

Variant Variant::VariantRef(VARIANT* target) {
  Variant v;
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = target;
  return v;
}

void Variant::Clear() {
  // VariantClear fails only for a malformed VARIANT, which this class never holds.
  IGNORE_RESULT(VariantClear(this));
}

VARIANT* Variant::Receive() {
  Clear();
  return this;
}

void Variant::MoveTo(VARIANT* target) {
  *target = *this;
  VariantInit(this);
}

std::wstring TextOf(const VARIANT& value) {
  if (value.vt != VT_BSTR || value.bstrVal == nullptr) return {};
  return std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
}

}  // namespace sim::host
