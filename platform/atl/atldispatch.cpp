#include "atldispatch.h"

#include <cwctype>

namespace zel {
namespace dispatch {

HRESULT CoercedValue::Load(const VARIANTARG& arg, VARTYPE vt) noexcept {
  VARIANT direct;
  VariantInit(&direct);
  // mingw-w64 declares the sources of the Variant functions without const
  // (the SDK has them const); the functions do not write them.
  VARIANTARG* source = const_cast<VARIANTARG*>(&arg);
  HRESULT hr = S_OK;
  if (arg.vt & VT_BYREF) {
    hr = VariantCopyInd(&direct, source);
    source = &direct;
  }
  if (SUCCEEDED(hr)) hr = vt == VT_VARIANT ? VariantCopy(&value_, source) : VariantChangeType(&value_, source, 0, vt);
  IGNORE_RESULT(VariantClear(&direct));
  if (SUCCEEDED(hr) || hr == E_OUTOFMEMORY || hr == DISP_E_OVERFLOW) return hr;
  return DISP_E_TYPEMISMATCH;
}

}  // namespace dispatch

namespace {

// The module's registrations: constant-initialised, so that registrations
// made by static constructors of any order find it ready.
const TypeLibraryRegistration* g_firstRegistration = nullptr;

bool EqualsIgnoringCase(const wchar_t* a, const wchar_t* b) {
  for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return false;
  }
  return *a == *b;
}

}  // namespace

TypeLibraryRegistration::TypeLibraryRegistration(const TypeLibraryDescription& library) noexcept
    : library_(library), next_(g_firstRegistration) {
  g_firstRegistration = this;
}

const TypeLibraryDescription* FindTypeLibrary(REFGUID libid) {
  for (const TypeLibraryRegistration* r = g_firstRegistration; r != nullptr; r = r->next()) {
    if (IsEqualGUID(*r->library().libid, libid)) return &r->library();
  }
  return nullptr;
}

const DispatchInterface* FindDispatchInterface(REFGUID libid, REFIID iid) {
  const TypeLibraryDescription* library = FindTypeLibrary(libid);
  if (library == nullptr) return nullptr;
  for (std::size_t i = 0; i < library->interfaceCount; ++i) {
    if (IsEqualIID(*library->interfaces[i].iid, iid)) return &library->interfaces[i];
  }
  return nullptr;
}

HRESULT DispatchGetIDsOfNames(const DispatchInterface& iface, LPOLESTR* names, UINT count, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  HRESULT hr = DISP_E_UNKNOWNNAME;
  ids[0] = DISPID_UNKNOWN;
  for (std::size_t i = 0; names[0] != nullptr && i < iface.memberCount; ++i) {
    if (EqualsIgnoringCase(iface.members[i].name, names[0])) {
      ids[0] = iface.members[i].dispid;
      hr = S_OK;
      break;
    }
  }
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT DispatchInvoke(const DispatchInterface& iface, IDispatch* object, DISPID dispid, WORD flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, UINT* argErr) {
  const DispatchMember* member = nullptr;
  for (std::size_t i = 0; i < iface.memberCount && member == nullptr; ++i) {
    // A caller may ask for a method or a property get at once, as Visual
    // Basic does; the get and the put of a property share their dispid.
    if (iface.members[i].dispid == dispid && (iface.members[i].kind & flags) != 0) member = &iface.members[i];
  }
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr || (params->cArgs != 0 && params->rgvarg == nullptr)) return E_INVALIDARG;
  if (params->cNamedArgs != 0) {
    const bool namedPut = member->kind == DISPATCH_PROPERTYPUT && params->cNamedArgs == 1 &&
                          params->rgdispidNamedArgs != nullptr && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
    if (!namedPut) return DISP_E_NONAMEDARGS;
  }
  return member->invoke(object, *params, result, exception, argErr);
}

}  // namespace zel
