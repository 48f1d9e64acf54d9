// SAFEARRAYs laid out as Windows lays them out: the descriptor with its
// bounds stored last dimension first, and before it a hidden block of 16
// bytes that holds the IID of an interface array (FADF_HAVEIID) or, in its
// last 4 bytes, the element VARTYPE (FADF_HAVEVARTYPE).
//
// NOTE: Windows allocates the data of SafeArrayCreateVector together with the
// descriptor (FADF_CREATEVECTOR); here every array has its data apart.

#include <oleauto.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "vartype.h"
#include "zel/result.h"

namespace {

constexpr USHORT kFadfHaveIid = 0x40;  // the SDK's FADF_HAVEIID
constexpr std::size_t kHiddenBytes = sizeof(GUID);
constexpr ULONG kMaxLocks = 0xFFFF;
// Far beyond any array this process makes; keeps the size arithmetic exact.
constexpr ULONGLONG kMaxDataBytes = 1ull << 40;

char* HiddenBlock(SAFEARRAY* psa) { return reinterpret_cast<char*>(psa) - kHiddenBytes; }

void StoreVartype(SAFEARRAY* psa, VARTYPE vt) {
  const DWORD stored = vt;
  std::memcpy(reinterpret_cast<char*>(psa) - sizeof(DWORD), &stored, sizeof stored);
}

VARTYPE StoredVartype(const SAFEARRAY* psa) {
  DWORD stored = 0;
  std::memcpy(&stored, reinterpret_cast<const char*>(psa) - sizeof(DWORD), sizeof stored);
  return static_cast<VARTYPE>(stored);
}

void StoreIid(SAFEARRAY* psa, REFIID iid) { std::memcpy(HiddenBlock(psa), &iid, sizeof(GUID)); }

// A descriptor with zero bounds and no data yet.
SAFEARRAY* NewDescriptor(VARTYPE vt, UINT dims) {
  const std::size_t bytes = kHiddenBytes + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
  auto* block = static_cast<char*>(std::calloc(1, bytes));
  if (!block) return nullptr;
  auto* psa = reinterpret_cast<SAFEARRAY*>(block + kHiddenBytes);
  psa->cDims = static_cast<USHORT>(dims);
  psa->cbElements = zelwin::detail::VarTypeSize(vt);
  switch (vt) {
    case VT_DISPATCH:
      psa->fFeatures = kFadfHaveIid | FADF_DISPATCH;
      StoreIid(psa, IID_IDispatch);
      break;
    case VT_UNKNOWN:
      psa->fFeatures = kFadfHaveIid | FADF_UNKNOWN;
      StoreIid(psa, IID_IUnknown);
      break;
    default:
      psa->fFeatures = FADF_HAVEVARTYPE | (vt == VT_BSTR ? FADF_BSTR : 0) | (vt == VT_VARIANT ? FADF_VARIANT : 0);
      StoreVartype(psa, vt);
      break;
  }
  return psa;
}

void FreeDescriptor(SAFEARRAY* psa) { std::free(HiddenBlock(psa)); }

ULONGLONG ElementCount(const SAFEARRAY* psa) {
  ULONGLONG count = 1;
  for (USHORT i = 0; i < psa->cDims; ++i) {
    count *= psa->rgsabound[i].cElements;
    if (count > kMaxDataBytes) return kMaxDataBytes + 1;
  }
  return count;
}

// Zero-filled data for the bounds already set: empty VARIANTs, null BSTRs
// and interface pointers, as Windows starts them.
bool AllocateData(SAFEARRAY* psa) {
  const ULONGLONG bytes = ElementCount(psa) * psa->cbElements;
  if (bytes > kMaxDataBytes) return false;
  psa->pvData = std::calloc(1, bytes ? static_cast<std::size_t>(bytes) : 1);
  return psa->pvData != nullptr;
}

bool HoldsInterfaces(const SAFEARRAY* psa) { return psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH); }

void* Element(const SAFEARRAY* psa, ULONGLONG index) {
  return static_cast<char*>(psa->pvData) + index * psa->cbElements;
}

// Frees what the elements own; the data block itself stays.
void ReleaseElements(SAFEARRAY* psa) {
  const ULONGLONG count = ElementCount(psa);
  for (ULONGLONG i = 0; i < count; ++i) {
    void* element = Element(psa, i);
    if (psa->fFeatures & FADF_BSTR) {
      SysFreeString(*static_cast<BSTR*>(element));
    } else if (HoldsInterfaces(psa)) {
      if (IUnknown* object = *static_cast<IUnknown**>(element)) object->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
      IGNORE_RESULT(VariantClear(static_cast<VARIANT*>(element)));  // Windows goes on past a bad element
    }
  }
}

// Copies one element into a destination slot that owns nothing.
HRESULT CopyElement(const SAFEARRAY* psa, const void* source, void* dest) {
  if (psa->fFeatures & FADF_BSTR)
    return zelwin::detail::CopyBstr(*static_cast<const BSTR*>(source), static_cast<BSTR*>(dest));
  if (HoldsInterfaces(psa)) {
    IUnknown* object = *static_cast<IUnknown* const*>(source);
    if (object) object->AddRef();
    *static_cast<IUnknown**>(dest) = object;
    return S_OK;
  }
  if (psa->fFeatures & FADF_VARIANT) {
    auto* variant = static_cast<VARIANT*>(dest);
    VariantInit(variant);
    return VariantCopy(variant, static_cast<const VARIANT*>(source));
  }
  std::memcpy(dest, source, psa->cbElements);
  return S_OK;
}

// rgIndices[0] indexes the first dimension, whose bound is stored last, and
// the first dimension varies fastest.
HRESULT CellIndex(const SAFEARRAY* psa, const LONG* indices, ULONGLONG* cell) {
  ULONGLONG index = 0;
  ULONGLONG stride = 1;
  for (USHORT i = 0; i < psa->cDims; ++i) {
    const SAFEARRAYBOUND& bound = psa->rgsabound[psa->cDims - 1 - i];
    const long long offset = static_cast<long long>(indices[i]) - bound.lLbound;
    RETURN_HR_IF(DISP_E_BADINDEX, offset < 0 || offset >= static_cast<long long>(bound.cElements));
    index += static_cast<ULONGLONG>(offset) * stride;
    stride *= bound.cElements;
  }
  *cell = index;
  return S_OK;
}

std::atomic_ref<ULONG> Locks(SAFEARRAY* psa) { return std::atomic_ref<ULONG>(psa->cLocks); }

HRESULT Lock(SAFEARRAY* psa) {
  if (Locks(psa).fetch_add(1) >= kMaxLocks) {
    Locks(psa).fetch_sub(1);
    return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT Unlock(SAFEARRAY* psa) {
  ULONG locks = Locks(psa).load();
  do {
    RETURN_HR_IF(E_UNEXPECTED, locks == 0);
  } while (!Locks(psa).compare_exchange_weak(locks, locks - 1));
  return S_OK;
}

// Runs an element access under a lock, as Windows does, so that a
// concurrent SafeArrayDestroy fails instead of freeing the element.
template <typename Access>
HRESULT WithElement(SAFEARRAY* psa, LONG* indices, Access&& access) {
  RETURN_IF_FAILED(Lock(psa));
  ULONGLONG cell = 0;
  HRESULT hr = CellIndex(psa, indices, &cell);
  if (SUCCEEDED(hr)) hr = access(Element(psa, cell));
  const HRESULT unlocked = Unlock(psa);
  return FAILED(hr) ? hr : unlocked;
}

HRESULT Bound(SAFEARRAY* psa, UINT nDim, const SAFEARRAYBOUND** bound) {
  RETURN_HR_IF(E_INVALIDARG, !psa);
  RETURN_HR_IF(DISP_E_BADINDEX, nDim == 0 || nDim > psa->cDims);
  *bound = &psa->rgsabound[psa->cDims - nDim];
  return S_OK;
}

}  // namespace

EXTERN_C SAFEARRAY* WINAPI SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound) {
  if (cDims == 0 || cDims > 0xFFFF || !rgsabound || zelwin::detail::VarTypeSize(vt) == 0) return nullptr;
  SAFEARRAY* psa = NewDescriptor(vt, cDims);
  if (!psa) return nullptr;
  for (UINT i = 0; i < cDims; ++i) psa->rgsabound[cDims - 1 - i] = rgsabound[i];
  if (!AllocateData(psa)) {
    FreeDescriptor(psa);
    return nullptr;
  }
  return psa;
}

EXTERN_C SAFEARRAY* WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements) {
  SAFEARRAYBOUND bound = {cElements, lLbound};
  return SafeArrayCreate(vt, 1, &bound);
}

EXTERN_C HRESULT WINAPI SafeArrayDestroy(SAFEARRAY* psa) {
  if (!psa) return S_OK;
  RETURN_HR_IF(DISP_E_ARRAYISLOCKED, Locks(psa).load() != 0);
  if (psa->pvData) {
    ReleaseElements(psa);
    std::free(psa->pvData);
  }
  FreeDescriptor(psa);
  return S_OK;
}

EXTERN_C UINT WINAPI SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }

EXTERN_C HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound) {
  RETURN_HR_IF(E_INVALIDARG, !plLbound);
  const SAFEARRAYBOUND* bound = nullptr;
  RETURN_IF_FAILED(Bound(psa, nDim, &bound));
  *plLbound = bound->lLbound;
  return S_OK;
}

EXTERN_C HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound) {
  RETURN_HR_IF(E_INVALIDARG, !plUbound);
  const SAFEARRAYBOUND* bound = nullptr;
  RETURN_IF_FAILED(Bound(psa, nDim, &bound));
  *plUbound = static_cast<LONG>(static_cast<long long>(bound->lLbound) + bound->cElements - 1);
  return S_OK;
}

// pv points at the variable that receives a copy: a new BSTR, a new
// reference, a copied VARIANT.
EXTERN_C HRESULT WINAPI SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  RETURN_HR_IF(E_INVALIDARG, !psa || !rgIndices || !pv);
  return WithElement(psa, rgIndices, [&](void* element) { return CopyElement(psa, element, pv); });
}

// pv points at the value to store, except in arrays of BSTRs or interfaces,
// where it is the BSTR or interface pointer itself (as on Windows); either
// way the array stores its own copy.
EXTERN_C HRESULT WINAPI SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv) {
  const bool passesPointer = psa && (psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH));
  RETURN_HR_IF(E_INVALIDARG, !psa || !rgIndices || (!pv && !passesPointer));
  return WithElement(psa, rgIndices, [&](void* element) {
    // The copy is made before the old value goes, so that putting an
    // element's own value back is safe.
    alignas(VARIANT) char copy[sizeof(VARIANT)];
    const void* source = passesPointer ? static_cast<const void*>(&pv) : pv;
    RETURN_IF_FAILED(CopyElement(psa, source, copy));
    if (psa->fFeatures & FADF_VARIANT) {
      const HRESULT cleared = VariantClear(static_cast<VARIANT*>(element));
      if (FAILED(cleared)) {
        IGNORE_RESULT(VariantClear(reinterpret_cast<VARIANT*>(copy)));
        return cleared;
      }
    } else if (psa->fFeatures & FADF_BSTR) {
      SysFreeString(*static_cast<BSTR*>(element));
    } else if (HoldsInterfaces(psa)) {
      if (IUnknown* old = *static_cast<IUnknown**>(element)) old->Release();
    }
    std::memcpy(element, copy, psa->cbElements);
    return S_OK;
  });
}

EXTERN_C HRESULT WINAPI SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt) {
  RETURN_HR_IF(E_INVALIDARG, !psa || !pvt);
  if ((psa->fFeatures & (kFadfHaveIid | FADF_DISPATCH)) == (kFadfHaveIid | FADF_DISPATCH)) {
    *pvt = VT_DISPATCH;
  } else if (psa->fFeatures & kFadfHaveIid) {
    *pvt = VT_UNKNOWN;
  } else if (psa->fFeatures & FADF_HAVEVARTYPE) {
    *pvt = StoredVartype(psa);
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

EXTERN_C HRESULT WINAPI SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut) {
  RETURN_HR_IF(E_INVALIDARG, !ppsaOut);
  *ppsaOut = nullptr;
  if (!psa) return S_OK;
  VARTYPE vt = VT_EMPTY;
  RETURN_IF_FAILED(SafeArrayGetVartype(psa, &vt));
  SAFEARRAY* copy = NewDescriptor(vt, psa->cDims);
  RETURN_HR_IF(E_OUTOFMEMORY, !copy);
  std::memcpy(copy->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
  if (!AllocateData(copy)) {
    FreeDescriptor(copy);
    return E_OUTOFMEMORY;
  }
  const ULONGLONG count = ElementCount(psa);
  for (ULONGLONG i = 0; i < count; ++i) {
    const HRESULT hr = CopyElement(psa, Element(psa, i), Element(copy, i));
    if (FAILED(hr)) {
      IGNORE_RESULT(SafeArrayDestroy(copy));  // unlocked and ours: cannot fail
      return hr;
    }
  }
  *ppsaOut = copy;
  return S_OK;
}

EXTERN_C HRESULT WINAPI SafeArrayAccessData(SAFEARRAY* psa, void** ppvData) {
  RETURN_HR_IF(E_INVALIDARG, !psa || !ppvData);
  RETURN_IF_FAILED(Lock(psa));
  *ppvData = psa->pvData;
  return S_OK;
}

EXTERN_C HRESULT WINAPI SafeArrayUnaccessData(SAFEARRAY* psa) {
  RETURN_HR_IF(E_INVALIDARG, !psa);
  return Unlock(psa);
}
