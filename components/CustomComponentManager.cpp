#include "components/CustomComponentManager.h"

#include <atlbase.h>

#include "components/ComponentSite.h"
#include "components/ModalWindowGuard.h"
#include "components/SpecialComponentManagers.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

int CCustomComponentManager::IsCustomPart(IDispatch* document) {
  if (theFRMComponentManager.IsSpecialDocument(document) == 1) return 0;
  CComVariant value;
  if (FAILED(ComponentSite().GetProperty(document, L"Libraxis", L"IsCustomPart", &value))) return 0;
  // A number 1 is not the library feature's mark: only its text is.
  return value.vt == VT_BSTR && CString(value.bstrVal).CompareNoCase(L"1") == 0 ? 1 : 0;
}

CString CCustomComponentManager::CreatePDMDocument(CString& newFileName, IDispatch* document) {
  newFileName.Empty();
  CStringList fields;
  if (FAILED(ComponentSite().BuildFieldList(document, GetNewDocMacroName(), &fields, 1))) return newFileName;
  LONG type = 0;
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) return newFileName;
  CString docType;
  if (type == hostid::kPartDocument) {
    docType = L"QPT";
  } else if (type == hostid::kAssemblyDocument) {
    docType = L"QAM";
  } else {
    return newFileName;
  }
  fields.AddTail(GetEntityTypeClause());
  CModalWindowGuard guard;
  IGNORE_RESULT(theKestranaApp.NewDocument(docType, newFileName, &fields, 1, CString()));
  ComponentSite().BringCorvaelToTop();
  guard.End();
  return newFileName;
}

int CCustomComponentManager::CreateSecondaryDocument(CString& newFileName, const CString& docType, CStringList* entries,
                                                     int withDialog, const CString& parentKey) {
  if (entries != nullptr) entries->AddTail(GetSecondaryEntityClause());
  CComPtr<IDispatch> active;
  if (FAILED(ComponentSite().GetActiveEditDocument(active)) || !active) return 1;
  const CString key = ComponentSite().GetKeyForDocument(active);
  if (key.IsEmpty()) return E_FAIL;
  const CString shortDescription = theKestranaApp.GetDocumentValue(key, L"#SHORT_DESC");
  if (!shortDescription.IsEmpty() && entries != nullptr) {
    CString field;
    field.Format(L"\"SHORT_DESC=%s\"", static_cast<const wchar_t*>(shortDescription));
    entries->AddTail(field);
  }
  CModalWindowGuard guard;
  const int result = theKestranaApp.NewAttachment(docType, newFileName, entries, withDialog, CString(), parentKey);
  ComponentSite().BringCorvaelToTop();
  guard.End();
  return result;
}
