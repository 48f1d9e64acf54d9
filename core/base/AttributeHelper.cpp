#include "core/base/AttributeHelper.h"

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "zel/result.h"

namespace {

// A name as the host takes it; a name that cannot be allocated raises the
// string layer's out-of-memory error.
CComVariant NameArgument(const CString& name) {
  CComVariant argument;
  argument.vt = VT_BSTR;
  argument.bstrVal = name.AllocSysString();
  return argument;
}

// An object answer of a host call. A host that reports success without an
// object would otherwise leave the next call without a target.
HRESULT TakeObject(HRESULT hr, CComVariant& answer, CComPtr<IDispatch>& object) {
  RETURN_IF_FAILED(hr);
  if (answer.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  if (answer.pdispVal == nullptr) return E_POINTER;
  object = answer.pdispVal;
  return S_OK;
}

// The item of a host collection by its name: the default member, asked as a
// property with the name in a VARIANT.
HRESULT ItemByName(IDispatch* collection, const CString& name, CComPtr<IDispatch>& item) {
  item.Release();
  const CComVariant key = NameArgument(name);
  CComVariant answer;
  const HRESULT hr = hostcall::Invoke(collection, hostid::kCollectionItem, DISPATCH_PROPERTYGET, {key}, &answer);
  return TakeObject(hr, answer, item);
}

HRESULT FindAttribute(IDispatch* attributeSets, const CString& setName, const CString& attributeName,
                      CComPtr<IDispatch>& set, CComPtr<IDispatch>& attribute) {
  RETURN_IF_FAILED(ItemByName(attributeSets, setName, set));
  return ItemByName(set, attributeName, attribute);
}

}  // namespace

HRESULT CAttributeHelper::AddAttribute(IDispatch* attributeSets, const CString& setName, const CString& attributeName,
                                       const VARIANT& value, int valueType) const {
  CComPtr<IDispatch> set;
  {
    const CComVariant name = NameArgument(setName);
    CComVariant answer;
    const HRESULT hr = hostcall::Invoke(attributeSets, hostid::kAttributeSetsAdd, DISPATCH_METHOD,
                                        {name, CComVariant(false)}, &answer);
    RETURN_IF_FAILED(TakeObject(hr, answer, set));
  }
  const CComVariant name = NameArgument(attributeName);
  CComVariant type;
  type.vt = VT_I4;
  type.lVal = valueType;
  // The attribute that the host hands back is not needed.
  CComVariant added;
  return hostcall::Invoke(set, hostid::kAttributeSetAdd, DISPATCH_METHOD, {name, type, value}, &added);
}

HRESULT CAttributeHelper::GetAttributeValue(IDispatch* attributeSets, const CString& setName,
                                            const CString& attributeName, VARIANT* value) const {
  if (value == nullptr) return E_POINTER;
  RETURN_IF_FAILED(VariantClear(value));
  CComPtr<IDispatch> set;
  CComPtr<IDispatch> attribute;
  RETURN_IF_FAILED(FindAttribute(attributeSets, setName, attributeName, set, attribute));
  return hostcall::Invoke(attribute, hostid::kAttributeValue, DISPATCH_PROPERTYGET, {}, value);
}

HRESULT CAttributeHelper::DeleteAttribute(IDispatch* attributeSets, const CString& setName,
                                          const CString& attributeName) const {
  CComPtr<IDispatch> set;
  CComPtr<IDispatch> attribute;
  RETURN_IF_FAILED(FindAttribute(attributeSets, setName, attributeName, set, attribute));
  // A refused delete leaves the attribute in place, so the caller must not
  // hear S_OK.
  RETURN_IF_FAILED(hostcall::Invoke(attribute, hostid::kAttributeDelete, DISPATCH_METHOD, {}, nullptr));
  // A set without attributes is the add-in's leftover; the host does not
  // remove it by itself. A count that cannot be read comes back as its
  // HRESULT: no raised error may leave the add-in's entry points.
  LONG remaining = 0;
  RETURN_IF_FAILED(hostcall::GetLong(set, hostid::kCollectionCount, remaining));
  if (remaining != 0) return S_OK;
  return hostcall::Invoke(set, hostid::kAttributeSetDelete, DISPATCH_METHOD, {}, nullptr);
}
