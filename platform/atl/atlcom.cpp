// The ATL subset's event descriptions from type libraries (IDispEventImpl).
#include <atlbase.h>
#include <atlcom.h>
#include <oleauto.h>

namespace ATL::detail {
namespace {

// Releases what a type information handed out, whichever way a read ends.
class TypeAttributes {
 public:
  explicit TypeAttributes(ITypeInfo* info) : info_(info) {}
  ~TypeAttributes() {
    if (attributes_ != NULL) info_->ReleaseTypeAttr(attributes_);
  }
  TypeAttributes(const TypeAttributes&) = delete;
  TypeAttributes& operator=(const TypeAttributes&) = delete;
  HRESULT Read() { return info_->GetTypeAttr(&attributes_); }
  const TYPEATTR* operator->() const { return attributes_; }

 private:
  ITypeInfo* info_;
  TYPEATTR* attributes_ = NULL;
};

class FunctionDescription {
 public:
  explicit FunctionDescription(ITypeInfo* info) : info_(info) {}
  ~FunctionDescription() { Reset(); }
  FunctionDescription(const FunctionDescription&) = delete;
  FunctionDescription& operator=(const FunctionDescription&) = delete;
  HRESULT Read(UINT index) {
    Reset();
    return info_->GetFuncDesc(index, &description_);
  }
  const FUNCDESC* operator->() const { return description_; }

 private:
  void Reset() {
    if (description_ != NULL) info_->ReleaseFuncDesc(description_);
    description_ = NULL;
  }
  ITypeInfo* info_;
  FUNCDESC* description_ = NULL;
};

HRESULT ArgumentType(ITypeInfo* info, const TYPEDESC& type, VARTYPE& vt);

// A type that the library defines: an alias stands for its type, an
// enumeration is a 32-bit integer, an interface is passed as an object.
HRESULT UserDefinedType(ITypeInfo* info, HREFTYPE reference, VARTYPE& vt) {
  CComPtr<ITypeInfo> defined;
  RETURN_IF_FAILED(info->GetRefTypeInfo(reference, &defined));
  TypeAttributes attributes(defined);
  RETURN_IF_FAILED(attributes.Read());
  switch (attributes->typekind) {
    case TKIND_ALIAS:
      return ArgumentType(defined, attributes->tdescAlias, vt);
    case TKIND_ENUM:
      vt = VT_I4;
      return S_OK;
    case TKIND_DISPATCH:
      vt = VT_DISPATCH;
      return S_OK;
    case TKIND_INTERFACE:
    case TKIND_COCLASS:
      vt = VT_UNKNOWN;
      return S_OK;
    default:
      return DISP_E_BADVARTYPE;
  }
}

bool IsObject(VARTYPE vt) { return vt == VT_DISPATCH || vt == VT_UNKNOWN; }

HRESULT ArgumentType(ITypeInfo* info, const TYPEDESC& type, VARTYPE& vt) {
  switch (type.vt) {
    case VT_PTR: {
      if (type.lptdesc == NULL) return DISP_E_BADVARTYPE;
      // IDL writes an interface argument as a pointer to the interface.
      if (type.lptdesc->vt == VT_USERDEFINED) {
        VARTYPE pointed = VT_EMPTY;
        RETURN_IF_FAILED(UserDefinedType(info, type.lptdesc->hreftype, pointed));
        vt = IsObject(pointed) ? pointed : static_cast<VARTYPE>(VT_BYREF | pointed);
        return S_OK;
      }
      VARTYPE pointed = VT_EMPTY;
      RETURN_IF_FAILED(ArgumentType(info, *type.lptdesc, pointed));
      if (pointed & VT_BYREF) return DISP_E_BADVARTYPE;
      vt = static_cast<VARTYPE>(VT_BYREF | pointed);
      return S_OK;
    }
    case VT_USERDEFINED:
      return UserDefinedType(info, type.hreftype, vt);
    case VT_SAFEARRAY: {
      if (type.lptdesc == NULL) return DISP_E_BADVARTYPE;
      VARTYPE element = VT_EMPTY;
      RETURN_IF_FAILED(ArgumentType(info, *type.lptdesc, element));
      vt = static_cast<VARTYPE>(VT_ARRAY | element);
      return S_OK;
    }
    case VT_CARRAY:
    case VT_VOID:
    case VT_HRESULT:
      return DISP_E_BADVARTYPE;
    default:
      vt = type.vt;
      return S_OK;
  }
}

}  // namespace

HRESULT FuncInfoFromTypeLibrary(REFGUID libid, WORD major, WORD minor, LCID lcid, REFIID iid, DISPID dispidMember,
                                _ATL_FUNC_INFO& info) {
  CComPtr<ITypeLib> library;
  RETURN_IF_FAILED(LoadRegTypeLib(libid, major, minor, lcid, &library));
  CComPtr<ITypeInfo> events;
  RETURN_IF_FAILED(library->GetTypeInfoOfGuid(iid, &events));
  TypeAttributes attributes(events);
  RETURN_IF_FAILED(attributes.Read());
  FunctionDescription function(events);
  for (UINT index = 0; index < attributes->cFuncs; ++index) {
    RETURN_IF_FAILED(function.Read(index));
    if (function->memid != dispidMember) continue;
    if (function->cParams < 0 || function->cParams > _ATL_MAX_VARTYPES) return DISP_E_BADVARTYPE;
    _ATL_FUNC_INFO described{};
    described.cc = function->callconv;
    described.vtReturn = function->elemdescFunc.tdesc.vt;
    described.nParams = function->cParams;
    for (SHORT i = 0; i < function->cParams; ++i) {
      RETURN_IF_FAILED(ArgumentType(events, function->lprgelemdescParam[i].tdesc, described.pVarTypes[i]));
    }
    info = described;
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace ATL::detail
