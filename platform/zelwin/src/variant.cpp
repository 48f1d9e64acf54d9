// VARIANT lifetime: initialising, clearing and copying, with the ownership
// rules of Windows: a VARIANT owns its BSTR, one reference on its interface
// and its SAFEARRAY, and owns nothing behind VT_BYREF.

#include <oleauto.h>

#include <cstring>

#include "vartype.h"
#include "zel/result.h"

namespace {

using zelwin::detail::CopyBstr;
using zelwin::detail::ValidateVariantType;
using zelwin::detail::VarTypeSize;

bool IsInterface(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }

// Copies a value into dest, which holds nothing: new BSTR, new reference,
// new array; what VT_BYREF points at is shared, not copied.
HRESULT CopyValue(const VARIANT& source, VARIANT* dest) {
  VARIANT copy = source;
  if (!(source.vt & VT_BYREF)) {
    if (source.vt & VT_ARRAY) {
      RETURN_IF_FAILED(SafeArrayCopy(source.parray, &copy.parray));
    } else if (source.vt == VT_BSTR) {
      RETURN_IF_FAILED(CopyBstr(source.bstrVal, &copy.bstrVal));
    } else if (IsInterface(source.vt) && copy.punkVal) {
      copy.punkVal->AddRef();
    }
  }
  *dest = copy;
  return S_OK;
}

// Copies the value that a VT_BYREF variant points at into dest, which holds
// nothing, as a value of the base type.
HRESULT CopyReferencedValue(const VARIANT& source, VARIANT* dest) {
  const auto vt = static_cast<VARTYPE>(source.vt & ~VT_BYREF);
  RETURN_HR_IF(E_INVALIDARG, !source.byref);
  VARIANT copy;
  VariantInit(&copy);
  if (vt & VT_ARRAY) {
    RETURN_IF_FAILED(SafeArrayCopy(*source.pparray, &copy.parray));
  } else if (vt == VT_VARIANT) {
    // Windows follows one level of VARIANT reference only.
    RETURN_HR_IF(E_INVALIDARG, source.pvarVal->vt == (VT_VARIANT | VT_BYREF));
    return VariantCopyInd(dest, source.pvarVal);
  } else if (vt == VT_BSTR) {
    RETURN_IF_FAILED(CopyBstr(*source.pbstrVal, &copy.bstrVal));
  } else if (IsInterface(vt)) {
    copy.punkVal = *source.ppunkVal;
    if (copy.punkVal) copy.punkVal->AddRef();
  } else if (vt == VT_DECIMAL) {
    // A DECIMAL overlays the whole VARIANT but for its first 2 bytes, which
    // become the type.
    std::memcpy(reinterpret_cast<char*>(&copy) + sizeof(VARTYPE),
                static_cast<const char*>(source.byref) + sizeof(VARTYPE), VarTypeSize(VT_DECIMAL) - sizeof(VARTYPE));
  } else {
    std::memcpy(&copy.llVal, source.byref, VarTypeSize(vt));
  }
  copy.vt = vt;
  *dest = copy;
  return S_OK;
}

}  // namespace

EXTERN_C void WINAPI VariantInit(VARIANTARG* pvarg) { pvarg->vt = VT_EMPTY; }

EXTERN_C HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
  RETURN_HR_IF(E_INVALIDARG, !pvarg);
  RETURN_IF_FAILED(ValidateVariantType(pvarg->vt));
  // Emptied before the value goes, so that a Release that reaches back into
  // this VARIANT finds nothing to free twice.
  const VARIANT value = *pvarg;
  pvarg->vt = VT_EMPTY;
  if (value.vt & VT_BYREF) return S_OK;
  if (value.vt & VT_ARRAY) return SafeArrayDestroy(value.parray);
  if (value.vt == VT_BSTR) {
    SysFreeString(value.bstrVal);
  } else if (IsInterface(value.vt) && value.punkVal) {
    value.punkVal->Release();
  }
  return S_OK;
}

EXTERN_C HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  RETURN_HR_IF(E_INVALIDARG, !pvargDest || !pvargSrc);
  RETURN_IF_FAILED(ValidateVariantType(pvargSrc->vt));
  if (pvargDest == pvargSrc) return S_OK;
  RETURN_IF_FAILED(VariantClear(pvargDest));
  return CopyValue(*pvargSrc, pvargDest);
}

EXTERN_C HRESULT WINAPI VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc) {
  RETURN_HR_IF(E_INVALIDARG, !pvarDest || !pvargSrc);
  if (!(pvargSrc->vt & VT_BYREF)) return VariantCopy(pvarDest, pvargSrc);
  // Windows answers an invalid reference type with E_INVALIDARG here, not
  // DISP_E_BADVARTYPE.
  RETURN_HR_IF(E_INVALIDARG, FAILED(ValidateVariantType(pvargSrc->vt)));
  // The value is copied before the destination is cleared: the reference
  // may point into the destination itself.
  VARIANT value;
  VariantInit(&value);
  RETURN_IF_FAILED(CopyReferencedValue(*pvargSrc, &value));
  if (pvarDest != pvargSrc) {
    const HRESULT cleared = VariantClear(pvarDest);
    if (FAILED(cleared)) {
      IGNORE_RESULT(VariantClear(&value));  // a value just copied always clears
      return cleared;
    }
  }
  *pvarDest = value;
  return S_OK;
}
