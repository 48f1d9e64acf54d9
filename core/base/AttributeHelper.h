// Values that the add-in keeps on host objects in the host's attribute
// sets: a document's or an occurrence's collection of named sets, each with
// named attributes of a value type and a value. The callers own the set and
// attribute names and the meaning of the values; this class only adds,
// reads and deletes. Every host failure comes back as the host's HRESULT;
// nothing is logged and nothing is shown.
#pragma once

#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>

class CAttributeHelper {
 public:
  // The host's value type of a text attribute.
  static constexpr int kStringValueType = 14595;

  CAttributeHelper() = default;
  CAttributeHelper(const CAttributeHelper&) = delete;
  CAttributeHelper& operator=(const CAttributeHelper&) = delete;

  // Adds the attribute to the named set, which the host creates when the
  // object has none of that name. The result of adding the attribute.
  HRESULT AddAttribute(IDispatch* attributeSets, const CString& setName, const CString& attributeName,
                       const VARIANT& value, int valueType) const;
  // The attribute's value; a missing set or attribute is the host's failure
  // of the lookup, and `value` is then left empty.
  HRESULT GetAttributeValue(IDispatch* attributeSets, const CString& setName, const CString& attributeName,
                            VARIANT* value) const;
  // Deletes the attribute, and its set when no attribute is left in it. The
  // failing HRESULT of any step, else S_OK.
  HRESULT DeleteAttribute(IDispatch* attributeSets, const CString& setName, const CString& attributeName) const;
};

extern CAttributeHelper theAttributeHelper;
