// PDM values into host properties: every section of a document's transfer
// sheet that is named after a host property set names, per entry, a host
// property and the PDM expression of its value. Only values that differ are
// written (SetPropertyValue), with the document's edit state at 0 for the
// writes; a write that the designer refuses (through the write-access
// check, which sets m_bWriteRefused) ends the document's pass with 1223.
#include "components/StdPartManager.h"
#include "core/base/AttributeHelper.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "pdm/KestranaApplication.h"
#include "transfer/PropertyManager.h"
#include "transfer/TransferHostIds.h"
#include "zel/result.h"

using namespace transferid;

namespace {

// ERROR_CANCELLED: the designer refused a write of the pass.
constexpr HRESULT kRefusedByDesigner = 1223;
// VirtualComponentKey looks the key up under this pair of names. With another spelling, keys
// already stored in documents would no longer be found and DoUpdateAll would pass over their
// components.
constexpr wchar_t kAttributeSetName[] = L"ZELDKestrana";
constexpr wchar_t kKeyAttribute[] = L"ZELD_ZELKEY";

// Takes a position counted from 1. Success without an object is turned into E_FAIL, so callers can
// use the item after checking the result alone.
HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  CComVariant position(index);
  RETURN_IF_FAILED(hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                          {position}, item));
  return item ? S_OK : E_FAIL;
}

const wchar_t* TrueFalse(int flag) { return flag != 0 ? L"TRUE" : L"FALSE"; }

// Decides by whether the document offers the assembly interface, not by its type number. The
// pointer is held only so that CComPtr releases the reference which QueryInterface added.
bool IsAssembly(IDispatch* document) {
  CComPtr<IUnknown> assembly;
  return SUCCEEDED(document->QueryInterface(kAssemblyDocumentInterface, reinterpret_cast<void**>(&assembly)));
}

// The document's occurrences: the first component definition's.
HRESULT OccurrencesOf(IDispatch* document, CComPtr<IDispatch>& occurrences) {
  CComPtr<IDispatch> definitions;
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(document, kAssemblyComponentDefinitions, definitions));
  RETURN_HR_IF(E_FAIL, !definitions);
  RETURN_IF_FAILED(ItemAt(definitions, 1, definition));
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, occurrences));
  return occurrences ? S_OK : E_FAIL;
}

// The PDM key that the add-in keeps on a virtual component's definition.
HRESULT VirtualComponentKey(IDispatch* definition, CString& key) {
  // Emptied first, so that after a failure the caller does not see the key of an earlier
  // component.
  key.Empty();
  CComPtr<IDispatch> attributeSets;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kAttributeSets, attributeSets));
  CComVariant value;
  RETURN_IF_FAILED(theAttributeHelper.GetAttributeValue(attributeSets, kAttributeSetName, kKeyAttribute, &value));
  // The attribute may hold something other than text; a stored integer 4711 comes out as "4711".
  RETURN_IF_FAILED(value.ChangeType(VT_BSTR));
  key = hostcall::TextOf(value.bstrVal);
  return S_OK;
}

// The document's edit state at 0 while the pass writes (the PDM client's
// non-edit mode holds it at 57, which would refuse them), put back however
// the writes end.
class WritableEditState {
 public:
  explicit WritableEditState(IDispatch* document) : m_document(document) {
    // Without a known old state there is nothing to put back, so after a failed read neither the
    // constructor nor the destructor touches the document.
    m_bRead = SUCCEEDED(hostcall::GetLong(document, hostid::kDocumentEditState, m_state));
    if (m_bRead)
      IGNORE_RESULT(hostcall::PutProperty(document, hostid::kDocumentEditState, CComVariant(static_cast<LONG>(0))));
  }
  ~WritableEditState() {
    if (m_bRead) IGNORE_RESULT(hostcall::PutProperty(m_document, hostid::kDocumentEditState, CComVariant(m_state)));
  }
  WritableEditState(const WritableEditState&) = delete;
  WritableEditState& operator=(const WritableEditState&) = delete;

 private:
  // Holds no reference of its own: the document must outlive this object, because the destructor
  // still calls it.
  IDispatch* const m_document;
  LONG m_state = 0;
  bool m_bRead = false;
};

// The changed flag of a property-set collection; unreadable counts as not.
bool SetsChanged(IDispatch* document) {
  CComPtr<IDispatch> sets;
  VARIANT_BOOL changed = VARIANT_FALSE;
  // The order matters: the flag is read only after the collection is known to be there.
  return SUCCEEDED(hostcall::GetObject(document, kDocumentPropertySets, sets)) && sets &&
         SUCCEEDED(hostcall::GetBool(sets, kPropertySetsChanged, changed)) && changed != VARIANT_FALSE;
}

}  // namespace

// Matches by the set's internal name, a format identifier, which is translated to the set name
// used in the sheet. Null means that the identifier could not be read or that the sheet has no
// such section, and callers skip the set in both cases. The section belongs to the sheet.
CPropSheet* CPropertyManager::SectionForSet(IDispatch* propertySet, CPropSet& sheet) {
  CString formatId;
  if (FAILED(hostcall::GetText(propertySet, kPropertySetInternalName, formatId))) return nullptr;
  return sheet.FindSheet(SetNameOf(formatId));
}

// Each entry's value is the PDM's for the key; a date entry's empty answer
// becomes 1 January 1601; the text is converted to the entry's type where
// it can be.
template <typename Evaluate>
bool CPropertyManager::WriteSection(IDispatch* propertySet, const CPropSheet& section, HRESULT& result,
                                    bool stopAtRefusal, Evaluate evaluate) {
  for (const auto& entry : section.m_Properties) {
    CString text = evaluate(entry->m_strValue);
    // This must come before the conversion below, since an empty text cannot be converted to a
    // date.
    if (entry->m_vt == VT_DATE) NormalizeDateText(text);
    CComVariant value(text);
    // A failed conversion leaves the variant as it was: for a VT_R8 entry "12" becomes the number
    // 12, while "n/a" is passed on as text.
    IGNORE_RESULT(value.ChangeType(entry->m_vt));
    result = SetPropertyValue(propertySet, entry->m_strKey, value);
    // A failure without the refusal flag, such as an unknown property, does not stop the loop. The
    // next entry overwrites the result, so what remains at the end is the outcome of the last
    // entry.
    if (FAILED(result) && m_bWriteRefused == 1) {
      // 1223 is a positive number, which FAILED and SUCCEEDED take for success. A refusal has to
      // be recognised by comparing with the constant, as the callers do.
      result = kRefusedByDesigner;
      if (stopAtRefusal) return false;
    }
  }
  return true;
}

HRESULT CPropertyManager::UpdatePropertySets(IDispatch* propertySets, const CString& key, CPropSet* sheet) {
  if (propertySets == nullptr || sheet == nullptr) return E_FAIL;
  // A 1 left from an earlier document would make WriteSection take the first ordinary write
  // failure of this one for a refusal.
  m_bWriteRefused = 0;
  LONG count = 0;
  RETURN_IF_FAILED(hostcall::GetLong(propertySets, hostid::kCollectionCount, count));
  HRESULT result = S_OK;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> set;
    // A set that cannot be fetched ends the whole pass with its error, while a set without a
    // section is merely left alone.
    RETURN_IF_FAILED(ItemAt(propertySets, i, set));
    const CPropSheet* section = SectionForSet(set, *sheet);
    if (section == nullptr) continue;
    // The lambda keeps a reference to the key, which is enough because WriteSection calls it only
    // before returning.
    const bool goOn = WriteSection(set, *section, result, true, [&key](const CString& expression) {
      return theKestranaApp.GetDocumentValue(key, expression);
    });
    if (!goOn) return kRefusedByDesigner;
  }
  return result;
}

// A refusal ends the component's pass as it ends a document's: the same
// designer would be asked again for every further entry.
HRESULT CPropertyManager::UpdateVirtualComponent(CComPtr<IDispatch> propertySets, const CString& partKey) {
  // The key may not influence which sheet comes back, but it does decide the values, which are
  // asked for with GetPartValue for this very component.
  CPropSet* sheet = GetVirtualComponentSheet(partKey);
  if (sheet == nullptr || !propertySets) return E_FAIL;
  LONG count = 0;
  RETURN_IF_FAILED(hostcall::GetLong(propertySets, hostid::kCollectionCount, count));
  HRESULT result = S_OK;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> set;
    RETURN_IF_FAILED(ItemAt(propertySets, i, set));
    const CPropSheet* section = SectionForSet(set, *sheet);
    if (section == nullptr) continue;
    const bool goOn = WriteSection(set, *section, result, true, [&partKey](const CString& expression) {
      return theKestranaApp.GetPartValue(partKey, expression);
    });
    if (!goOn) return kRefusedByDesigner;
  }
  return result;
}

// Updates one document and, for an assembly, its virtual components; referenced documents are left
// to UpdateProperties. A document without a key, without write permission or from a library that
// takes no updates is skipped with S_OK, so S_OK does not prove that something was written.
HRESULT CPropertyManager::DoUpdateAll(IDispatch* document) {
  if (document == nullptr) return E_FAIL;
  CAddInCore* core = CAddInCore::GetInstance();
  const CString key = core != nullptr ? core->GetKeyForDocument(document) : CString();
  if (key.IsEmpty()) return S_OK;
  // The core pointer needs no check here: without a core the key is empty and the method has
  // already returned.
  if (!core->CheckWritePermission(document, key, L"CPropertyManager::DoUpdateAll()")) return S_OK;
  int libraryPart = 0;
  const int library = theStdPartManager.GetLibraryNumber(document, &libraryPart);
  // A library number of 0 leaves the document open to updates; any other number depends on that
  // library's setting.
  if (library != 0 && theStdPartManager.GetUpdateProperties(library) == 0) return S_OK;

  HRESULT result = S_OK;
  CComPtr<IDispatch> propertySets;
  if (SUCCEEDED(hostcall::GetObject(document, kDocumentPropertySets, propertySets)) && propertySets) {
    CPropSet* sheet = GetPropSheetForDocument(document, libraryPart);
    // The block ends right after the writes, so the old edit state is back before the virtual
    // components are handled. A null sheet gives E_FAIL from UpdatePropertySets, which does not
    // keep the components from their turn.
    const WritableEditState editState(document);
    result = UpdatePropertySets(propertySets, key, sheet);
  }
  if (result == kRefusedByDesigner || !IsAssembly(document)) return result;

  CComPtr<IDispatch> occurrences;
  LONG count = 0;
  if (FAILED(OccurrencesOf(document, occurrences))) return result;
  RETURN_IF_FAILED(hostcall::GetLong(occurrences, hostid::kCollectionCount, count));
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> occurrence;
    CComPtr<IDispatch> definition;
    LONG type = 0;
    CString partKey;
    CComPtr<IDispatch> componentSets;
    // Each step needs the object from the one before. Ordinary components drop out at the type
    // test, and a virtual one without a readable key is passed over without changing the result.
    if (FAILED(ItemAt(occurrences, i, occurrence)) ||
        FAILED(hostcall::GetObject(occurrence, kOccurrenceDefinition, definition)) || !definition ||
        FAILED(hostcall::GetLong(definition, kObjectType, type)) || type != kVirtualComponentType ||
        FAILED(VirtualComponentKey(definition, partKey)) ||
        FAILED(hostcall::GetObject(definition, kVirtualDefinitionPropertySets, componentSets)))
      continue;
    // Replaces the document's own result, so an assembly reports the outcome of the last virtual
    // component handled unless a refusal ends the loop.
    result = UpdateVirtualComponent(std::move(componentSets), partKey);
    if (result == kRefusedByDesigner) return result;
  }
  return result;
}

HRESULT CPropertyManager::UpdateProperties(IDispatch* document, int recursive) {
  if (document == nullptr) return E_FAIL;
  CAddInCore* core = CAddInCore::GetInstance();
  const CString key = core != nullptr ? core->GetKeyForDocument(document) : CString();
  // A document without a key ends the walk at once, and its referenced documents are not visited
  // either.
  if (key.IsEmpty()) return S_OK;
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kPerfStart,
                                           L"Start update properties for ZELKEY: %s Recursive: %s",
                                           static_cast<const wchar_t*>(key), TrueFalse(recursive));
  // A refusal ends the pass of its document only; the walk goes on and the
  // caller hears of it.
  bool refused = DoUpdateAll(document) == kRefusedByDesigner;
  IGNORE_RESULT(theHostAppHelper.StepProgress());
  CComPtr<IDispatch> referenced;
  LONG count = 0;
  if (recursive != 0 && SUCCEEDED(hostcall::GetObject(document, hostid::kDocumentAllReferencedDocuments, referenced)) &&
      referenced && SUCCEEDED(hostcall::GetLong(referenced, hostid::kCollectionCount, count))) {
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<IDispatch> item;
      if (FAILED(ItemAt(referenced, i, item))) continue;
      // The operator |= always evaluates its right side. With || the first refusal would keep
      // DoUpdateAll from running for the remaining documents.
      refused |= DoUpdateAll(item) == kRefusedByDesigner;
      IGNORE_RESULT(theHostAppHelper.StepProgress());
    }
  }
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
  // A drawing is updated only when a property set reports a change, its own or, in a recursive
  // run, that of a referenced document.
  if (type == hostid::kDrawingDocument && PropertySetsChanged(document, recursive)) {
    VARIANT unused;
    // The call needs a place for its return value. It is initialised first because VariantClear
    // must not meet random contents.
    VariantInit(&unused);
    IGNORE_RESULT(hostcall::Invoke(document, hostid::kDocumentUpdate, DISPATCH_METHOD, {}, &unused));
    IGNORE_RESULT(VariantClear(&unused));
  }
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kPerfEnd, L"End update properties for ZELKEY: %s",
                                           static_cast<const wchar_t*>(key));
  // Only a refusal is reported from the passes; other failures of DoUpdateAll end as S_OK here.
  return refused ? kRefusedByDesigner : S_OK;
}

// Hands back the PDM's text for one property instead of writing it to the host. S_OK with found at
// FALSE means that the sheet has no entry for it; E_FAIL means that the question could not be put,
// for instance without a key or a sheet.
HRESULT CPropertyManager::UpdatePropertie(IDispatch* document, const CString& setName, const CString& propertyName,
                                          CString& value, BOOL& found) {
  value.Empty();
  found = FALSE;
  CAddInCore* core = CAddInCore::GetInstance();
  const CString key = document != nullptr && core != nullptr ? core->GetKeyForDocument(document) : CString();
  if (key.IsEmpty()) return E_FAIL;
  int libraryPart = 0;
  const int library = theStdPartManager.GetLibraryNumber(document, &libraryPart);
  if (library != 0 && theStdPartManager.GetUpdateProperties(library) == 0) return E_FAIL;
  CComPtr<IDispatch> propertySets;
  if (FAILED(hostcall::GetObject(document, kDocumentPropertySets, propertySets)) || !propertySets) return E_FAIL;
  CPropSet* sheet = GetPropSheetForDocument(document, libraryPart);
  if (sheet == nullptr) return E_FAIL;
  const WritableEditState editState(document);
  const CPropSheet* section = sheet->FindSheet(setName);
  if (section == nullptr) return S_OK;
  for (const auto& entry : section->m_Properties) {
    // Letter case counts for the property name, though not for the section name above. Of several
    // entries with one key the first decides.
    if (entry->m_strKey != propertyName) continue;
    found = TRUE;
    value = theKestranaApp.GetDocumentValue(key, entry->m_strValue);
    // Dates get the same treatment as in WriteSection, but the value stays text and is not
    // converted to the entry's type.
    if (entry->m_vt == VT_DATE) NormalizeDateText(value);
    return S_OK;
  }
  return S_OK;
}

// Asks the document itself first and stops at the first changed set collection. Referenced
// documents that cannot be listed or fetched count as unchanged.
BOOL CPropertyManager::PropertySetsChanged(IDispatch* document, int recursive) {
  if (SetsChanged(document)) return TRUE;
  CComPtr<IDispatch> referenced;
  LONG count = 0;
  if (recursive == 0 || FAILED(hostcall::GetObject(document, hostid::kDocumentAllReferencedDocuments, referenced)) ||
      !referenced || FAILED(hostcall::GetLong(referenced, hostid::kCollectionCount, count)))
    return FALSE;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> item;
    if (SUCCEEDED(ItemAt(referenced, i, item)) && SetsChanged(item)) return TRUE;
  }
  return FALSE;
}
