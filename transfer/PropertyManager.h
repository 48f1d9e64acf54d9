// The one object through which the add-in moves values between host
// document properties and the PDM. So far it reads single properties (the
// questions of registration and of the standard-parts rules); the field
// lists of new PDM records and the updates from the PDM come with the
// transfer sheets.
#pragma once

#include <afxcoll.h>
#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>

#include <map>

class CPropertyManager {
 public:
  CPropertyManager();
  virtual ~CPropertyManager() = default;
  CPropertyManager(const CPropertyManager&) = delete;
  CPropertyManager& operator=(const CPropertyManager&) = delete;

  // The property of the set by its name, else the first whose display name
  // is the name exactly; the failure of the lookup by name when none is.
  HRESULT FindProperty(IDispatch* propertySet, const CString& name, CComPtr<IDispatch>& property);
  // The value of the document's property. A set named by one of the host's
  // set names is asked for by its format identifier, any other name as it
  // is. E_POINTER without document, E_FAIL for an empty name, else the
  // first failing host call's HRESULT.
  HRESULT GetProperty(IDispatch* document, const CString& setName, const CString& propertyName, VARIANT* value);
  // The test of the standard-parts library rules: false when the property
  // cannot be read; true for a value that is no text or an empty text asked
  // for; else whether the texts are equal, letter case counting.
  BOOL IsPropertyEqual(IDispatch* document, const CString& setName, const CString& propertyName, const CString& text);

  // Appends the PDM field entries of the transfer sheet for the document.
  HRESULT BuildFieldList(IDispatch* document, const CString& sheetName, CStringList* fields, int shortDescFallback);
  // The PDM's values into the document's properties and display names.
  HRESULT UpdateProperties(IDispatch* document, int recursive);
  HRESULT UpdateDisplayNames(IDispatch* document, int recursive);

 private:
  // The format identifier text ("{...}", upper case) of a known set name;
  // "" for any other name.
  CString FormatIdOf(const CString& setName) const;

  std::map<CString, CString> m_SetNames;
  std::map<CString, CString> m_FormatIds;
};

extern CPropertyManager thePropertyManager;
