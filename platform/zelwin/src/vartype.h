// What the automation functions know about a VARTYPE: which codes are legal
// in a VARIANT, how many bytes a value of each base type takes, and how a
// BSTR value is duplicated. Shared by the VARIANT and SAFEARRAY functions,
// which must agree on all three.
#pragma once

#include <oleauto.h>

namespace zelwin::detail {

// Codes of the SDK that the subset headers leave out; the functions must
// still recognise them to answer as Windows does.
constexpr VARTYPE kVtVector = 0x1000;
constexpr VARTYPE kVtReserved = 0x8000;
// 15 has never been assigned; Windows rejects it everywhere.
constexpr VARTYPE kVtUnassigned = 15;

// Windows' rule for a VARIANT's type: a base type below VT_VOID, with
// VT_ARRAY or VT_BYREF only on types that carry a value, and never
// VT_VECTOR. NOTE: Windows also accepts VT_RECORD and VT_CLSID; they
// are rejected here, as the Linux subset has no IRecordInfo to copy or clear
// a record with and no VARIANT holds a VT_CLSID outside property sets.
inline HRESULT ValidateVariantType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  const VARTYPE modifiers = vt & ~VT_TYPEMASK;
  if (modifiers & (kVtVector | kVtReserved)) return DISP_E_BADVARTYPE;
  if (base >= VT_VOID || base == kVtUnassigned) return DISP_E_BADVARTYPE;
  if ((modifiers & (VT_ARRAY | VT_BYREF)) && base <= VT_NULL) return DISP_E_BADVARTYPE;
  return S_OK;
}

// Bytes of one value of a base type, as stored in a SAFEARRAY element or
// behind a VT_BYREF pointer; 0 for types that hold no value of their own.
inline ULONG VarTypeSize(VARTYPE base) {
  switch (base) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
    case VT_INT:
    case VT_UINT:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return sizeof(void*);
    case VT_DECIMAL:
      return 16;  // the SDK's DECIMAL, which overlays a whole VARIANT
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// A copy of a BSTR value with the same bytes (a null one stays null).
inline HRESULT CopyBstr(BSTR source, BSTR* copy) {
  *copy = nullptr;
  if (!source) return S_OK;
  *copy = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
  return *copy ? S_OK : E_OUTOFMEMORY;
}

}  // namespace zelwin::detail
