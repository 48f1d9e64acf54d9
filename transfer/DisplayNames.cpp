// Display names: a document shows the PDM's browser-name pattern for its
// ZELKEY (or its file name), and every occurrence the browser name of the
// document it places joined to that document's file name, with the
// occurrence's ":n". The PDM is asked once per placed document and pass.
// A name the host refuses because a sibling has it is renumbered; a name
// the designer refuses (through the write-access check) ends the pass with
// 1223.
#include "components/StdPartManager.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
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

// A positive value, so SUCCEEDED and FAILED both take it for success: a caller has to compare with
// it by equality, as UpdateOccurrenceNames does.
constexpr HRESULT kRefusedByDesigner = 1223;
constexpr LONG kNonEditBit = 0x20;
// UpdateDocDisplayName leaves a document alone only for this kind, whereas UpdateOccurrenceName
// passes over whatever Classify answers with 1, of any kind.
constexpr int kFactory = 1;
// Further tries with a raised number after a name the host refused.
constexpr int kRenumberTries = 501;
// The virtual component's number is raised up to this one.
constexpr int kHighestVirtualNumber = 500;

// The number that the text begins with; 0 without digits.
int LeadingNumber(const CString& text) {
  // The bound on the number keeps the int from overflowing: 99999999 may still take one more
  // digit, so the largest result is 999999999 and later digits are ignored. "12ab" gives 12.
  int number = 0;
  for (int i = 0; i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9' && number < 100000000; ++i)
    number = number * 10 + (text[i] - L'0');
  return number;
}

// The index counts from 1, as the callers' loops do. A call that succeeds without an item is
// turned into E_FAIL, so after a success the item is not null.
HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  CComVariant position(index);
  RETURN_IF_FAILED(hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                          {position}, item));
  return item ? S_OK : E_FAIL;
}

// The empty key also stands for a null document or a missing core. The updating methods take it as
// nothing to do and return S_OK.
CString KeyOf(IDispatch* document) {
  CAddInCore* core = CAddInCore::GetInstance();
  return core != nullptr && document != nullptr ? core->GetKeyForDocument(document) : CString();
}

// Without a core nobody can be asked, which counts as a refusal.
bool WritePermitted(IDispatch* document, const CString& key, const wchar_t* caller) {
  CAddInCore* core = CAddInCore::GetInstance();
  return core != nullptr && core->CheckWritePermission(document, key, caller);
}

// Library number 0 never keeps names; for another number the library's own setting decides, and 0
// there means that the names stay.
bool LibraryKeepsNames(IDispatch* document) {
  const int library = theStdPartManager.GetLibraryNumber(document);
  return library != 0 && theStdPartManager.GetUpdateNames(library) == 0;
}

// COM promises one fixed pointer per object only for IUnknown. Two IDispatch pointers to the same
// object may differ, so both sides are asked for IUnknown before comparing.
bool SameObject(IDispatch* a, IDispatch* b) {
  CComPtr<IUnknown> left;
  CComPtr<IUnknown> right;
  return SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&left))) &&
         SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&right))) && left == right;
}

// The occurrence's ":n" from the name's last ":", or ":1".
CString NumberSuffix(const CString& name) {
  const int colon = name.ReverseFind(L':');
  // The colon stays in the suffix, so callers append it as it is: "Bolt:3" gives ":3" and "Bolt"
  // gives ":1".
  return colon >= 0 ? name.Mid(colon) : CString(L":1");
}

// The name with the number after its last ":" raised by one; false when it
// has no ":".
bool RaiseNumber(CString& name) {
  const int colon = name.ReverseFind(L':');
  if (colon < 0) return false;
  CString raised;
  // Whatever follows the digits is dropped: "Bolt:7" and "Bolt:7x" both become "Bolt:8", and
  // "Bolt:" becomes "Bolt:1", as no digits count as 0.
  raised.Format(L"%s%d", static_cast<const wchar_t*>(name.Left(colon + 1)), LeadingNumber(name.Mid(colon + 1)) + 1);
  name = raised;
  return true;
}

// The result does not tell who refused the name. Callers look at m_bWriteRefused after a failure
// to tell the designer's refusal from the host's.
HRESULT PutName(IDispatch* occurrence, const CString& name) {
  return hostcall::PutProperty(occurrence, kOccurrenceName, CComVariant(name));
}

// A state that cannot be read counts as no update needed.
bool NeedsUpdate(IDispatch* document) {
  VARIANT_BOOL needs = VARIANT_FALSE;
  return SUCCEEDED(hostcall::GetBool(document, hostid::kDocumentNeedsUpdate, needs)) && needs != VARIANT_FALSE;
}

}  // namespace

HRESULT CPropertyManager::UpdateDisplayNames(IDispatch* document, int recursive) {
  if (document == nullptr) return E_FAIL;
  const CString key = KeyOf(document);
  if (key.IsEmpty()) return S_OK;
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kPerfStart,
                                           L"Start update display names for ZELKEY: %s Recursive: %s",
                                           static_cast<const wchar_t*>(key), recursive != 0 ? L"TRUE" : L"FALSE");
  // Read before any name changes, so that the end of the pass can tell whether the renaming itself
  // made an update necessary. A document that was waiting for one already is left waiting.
  const bool neededUpdate = NeedsUpdate(document);
  IGNORE_RESULT(UpdateDocDisplayName(document));
  // Names from an earlier pass must not be reused. From here the cache is shared by the document
  // and the referenced ones, so a part placed in several assemblies costs one question to the PDM.
  m_OccurrenceNames.clear();
  HRESULT result = UpdateCompDisplayNames(document);
  IGNORE_RESULT(theHostAppHelper.StepProgress());
  CComPtr<IDispatch> referenced;
  LONG count = 0;
  if (recursive == 1 && SUCCEEDED(hostcall::GetObject(document, hostid::kDocumentAllReferencedDocuments, referenced)) &&
      referenced && SUCCEEDED(hostcall::GetLong(referenced, hostid::kCollectionCount, count))) {
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<IDispatch> item;
      if (FAILED(ItemAt(referenced, i, item))) continue;
      // The result of the latest document replaces the one before, so the caller gets the last
      // outcome and not a summary.
      result = UpdateCompDisplayNames(item);
      IGNORE_RESULT(theHostAppHelper.StepProgress());
    }
  }
  if (!neededUpdate && NeedsUpdate(document)) {
    VARIANT unused;
    VariantInit(&unused);
    IGNORE_RESULT(hostcall::Invoke(document, hostid::kDocumentUpdate, DISPATCH_METHOD, {}, &unused));
    IGNORE_RESULT(VariantClear(&unused));
  }
  // The cache holds the pass's documents by address only: it goes with it.
  m_OccurrenceNames.clear();
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kPerfEnd, L"End update display names for ZELKEY: %s",
                                           static_cast<const wchar_t*>(key));
  return result;
}

HRESULT CPropertyManager::UpdateDocDisplayName(IDispatch* document) {
  if (document == nullptr) return E_FAIL;
  const CString key = KeyOf(document);
  if (key.IsEmpty()) return S_OK;
  // Permission is settled before the library and factory checks, so a refused document answers
  // E_ACCESSDENIED even where its name would have stayed as it is.
  if (!WritePermitted(document, key, L"CPropertyManager::UpdateDocDisplayName()")) return E_ACCESSDENIED;
  if (LibraryKeepsNames(document)) return S_OK;
  int kind = 0;
  if (theVaripieceManager.Classify(document, kind) == 1 && kind == kFactory) return S_OK;
  if (theVarigroupManager.Classify(document, kind) == 1 && kind == kFactory) return S_OK;
  // The PDM decides per key where the name comes from: the file name when this is off, the
  // browser-name pattern when it is on. A failed write is ignored either way.
  if (!theKestranaApp.GetUpdateDocumentDisplayName(key)) {
    // The empty name makes SetDisplayNameFromFile read the document's own full file name.
    IGNORE_RESULT(SetDisplayNameFromFile(document, CString()));
    return S_OK;
  }
  const CString pattern = theKestranaApp.GetBrowserNamePattern(key);
  CString current;
  // The name is written only when it was read and differs, which spares the host a needless
  // change. An empty pattern leaves the present name standing.
  if (!pattern.IsEmpty() && SUCCEEDED(hostcall::GetText(document, kDocumentDisplayName, current)) && current != pattern)
    IGNORE_RESULT(hostcall::PutProperty(document, kDocumentDisplayName, CComVariant(pattern)));
  return S_OK;
}

HRESULT CPropertyManager::SetDisplayNameFromFile(IDispatch* document, const CString& fileName) {
  if (document == nullptr) return E_FAIL;
  CString name = fileName;
  if (name.IsEmpty()) {
    RETURN_IF_FAILED(hostcall::GetText(document, hostid::kDocumentFullFileName, name));
    // Without a file name there is nothing to derive a display name from, which is no failure.
    if (name.IsEmpty()) return S_OK;
  }
  // Without a backslash ReverseFind gives -1, so Mid starts at 0 and keeps the whole text;
  // "parts\bolt.qpt" becomes "bolt.qpt".
  name = name.Mid(name.ReverseFind(L'\\') + 1);
  CString current;
  RETURN_IF_FAILED(hostcall::GetText(document, kDocumentDisplayName, current));
  // The host shows the extension only where it shows it already.
  const bool showsExtension =
      name.GetLength() >= 4 && current.GetLength() >= 4 && name.Right(4).CompareNoCase(current.Right(4)) == 0;
  // An extension is taken to be four characters with its dot. For the file "bolt.qpt", a current
  // "bolt" is compared with "bolt" and a current "bolt.qpt" with the full name; both count as up
  // to date.
  const CString compared = showsExtension || name.GetLength() < 4 ? name : name.Left(name.GetLength() - 4);
  if (current == compared) return S_OK;
  CAddInCore* core = CAddInCore::GetInstance();
  if (core == nullptr) return E_FAIL;
  CComPtr<IDispatch> active;
  RETURN_IF_FAILED(core->GetActiveDocument(&active));
  // The active document keeps its present name.
  if (SameObject(active, document)) return S_OK;
  return hostcall::PutProperty(document, kDocumentDisplayName, CComVariant(name));
}

HRESULT CPropertyManager::UpdateCompDisplayNames(IDispatch* document) {
  if (document == nullptr) return E_POINTER;
  const CString key = KeyOf(document);
  if (key.IsEmpty()) return S_OK;
  if (!WritePermitted(document, key, L"CPropertyManager::UpdateCompDisplayNames()")) return E_ACCESSDENIED;
  LONG editState = 0;
  // An edit state that cannot be read is treated like a document that must not be edited.
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentEditState, editState)) || (editState & kNonEditBit) != 0)
    return E_FAIL;
  CComPtr<IUnknown> assembly;
  // The interface serves only as a test for an assembly: a document without it ends here with
  // E_FAIL.
  if (FAILED(document->QueryInterface(kAssemblyDocumentInterface, reinterpret_cast<void**>(&assembly)))) return E_FAIL;
  CComPtr<IDispatch> definitions;
  CComPtr<IDispatch> definition;
  CComPtr<IDispatch> occurrences;
  RETURN_IF_FAILED(hostcall::GetObject(document, kAssemblyComponentDefinitions, definitions));
  RETURN_HR_IF(E_FAIL, !definitions);
  // Only the first component definition's occurrences are renamed.
  RETURN_IF_FAILED(ItemAt(definitions, 1, definition));
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, occurrences));
  return UpdateOccurrenceNames(occurrences);
}

HRESULT CPropertyManager::UpdateOccurrenceNames(IDispatch* occurrences) {
  if (occurrences == nullptr) return E_POINTER;
  // A refusal left from earlier work would otherwise be taken for one of this pass at the first
  // failing name.
  m_bWriteRefused = 0;
  // This stays the result when no occurrence could be fetched, be it that the count is 0 or
  // unreadable.
  HRESULT result = E_FAIL;
  LONG count = 0;
  IGNORE_RESULT(hostcall::GetLong(occurrences, hostid::kCollectionCount, count));
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> occurrence;
    if (FAILED(ItemAt(occurrences, i, occurrence))) continue;
    result = UpdateOccurrenceName(occurrence);
    // Other failures do not stop the loop: the next occurrence may still take its name, and its
    // result replaces the failed one.
    if (result == kRefusedByDesigner) break;
  }
  m_bWriteRefused = 0;
  return result;
}

HRESULT CPropertyManager::UpdateOccurrenceName(IDispatch* occurrence) {
  if (occurrence == nullptr) return E_POINTER;
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(occurrence, kOccurrenceDefinition, definition));
  RETURN_HR_IF(E_FAIL, !definition);
  LONG type = 0;
  IGNORE_RESULT(hostcall::GetLong(definition, kObjectType, type));
  // This comes before the document is fetched, because a virtual component's key is read from its
  // attributes instead.
  if (type == kVirtualComponentType) return UpdateVirtualOccurrenceName(occurrence);
  if (type == kLeftAloneDefinitionType) return S_OK;
  CComPtr<IDispatch> document;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionDocument, document));
  RETURN_HR_IF(E_FAIL, !document);
  if (LibraryKeepsNames(document)) return S_OK;
  const CString key = KeyOf(document);
  if (key.IsEmpty()) return S_OK;

  CString browserName;
  // A hit skips both Classify calls and the PDM. Documents that Classify claims are not entered,
  // so they are classified again for each occurrence.
  const auto cached = m_OccurrenceNames.find(document.p);
  if (cached != m_OccurrenceNames.end()) {
    browserName = cached->second;
  } else {
    int kind = 0;
    if (theVaripieceManager.Classify(document, kind) == 1 || theVarigroupManager.Classify(document, kind) == 1)
      return S_OK;
    browserName = theKestranaApp.GetBrowserNamePattern(key);
    // An empty answer is kept too, so that it is not asked for again.
    m_OccurrenceNames[document.p] = browserName;
  }
  if (browserName.IsEmpty()) {
    if (FAILED(PutName(occurrence, L" ")) && m_bWriteRefused == 1) return kRefusedByDesigner;
    return S_OK;
  }
  CString fileName;
  RETURN_IF_FAILED(hostcall::GetText(document, hostid::kDocumentFullFileName, fileName));
  if (fileName.IsEmpty()) return S_OK;
  fileName = fileName.Mid(fileName.ReverseFind(L'\\') + 1);
  // Only the last dot counts: "plate.v2.qpt" gives "plate.v2".
  const int dot = fileName.ReverseFind(L'.');
  const CString baseName = dot >= 0 ? fileName.Left(dot) : fileName;

  CString former;
  RETURN_IF_FAILED(hostcall::GetText(occurrence, kOccurrenceName, former));
  const CString stem = browserName + L"-" + baseName;
  // With the browser name "Hex bolt", the file "bolt.qpt" and the former name "Old:3", this is
  // "Hex bolt-bolt:3". An occurrence that has exactly this name is not touched.
  CString wanted = stem + NumberSuffix(former);
  if (former == wanted) return S_OK;
  // Emptied first, the host gives the occurrence a number of its own.
  HRESULT hr = PutName(occurrence, L" ");
  // If the blank fails for another reason, the wanted name is tried all the same.
  if (FAILED(hr) && m_bWriteRefused == 1) return kRefusedByDesigner;
  CString given;
  // The host's number replaces the former one: "bolt:1" after the blank turns the wanted name into
  // "Hex bolt-bolt:1". If the given name has no colon, the former number stays.
  if (SUCCEEDED(hostcall::GetText(occurrence, kOccurrenceName, given)) && given.Find(L':') >= 0)
    wanted = stem + given.Mid(given.ReverseFind(L':'));
  hr = PutName(occurrence, wanted);
  // The flag is tested before each new try, so a designer who has refused is not asked about the
  // next number.
  for (int tries = 0; FAILED(hr) && m_bWriteRefused == 0 && tries < kRenumberTries && RaiseNumber(wanted); ++tries)
    hr = PutName(occurrence, wanted);
  if (FAILED(hr) && m_bWriteRefused == 1) return kRefusedByDesigner;
  // No name was accepted: the occurrence keeps the one it had, not the one
  // the host gave it for the blank.
  if (FAILED(hr)) IGNORE_RESULT(PutName(occurrence, former));
  // Still the failure of the last wanted name, whether or not the former name could be put back.
  return hr;
}

HRESULT CPropertyManager::UpdateVirtualOccurrenceName(IDispatch* occurrence) {
  if (occurrence == nullptr) return E_POINTER;
  CString current;
  CComPtr<IDispatch> definition;
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetText(occurrence, kOccurrenceName, current));
  RETURN_IF_FAILED(hostcall::GetObject(occurrence, kOccurrenceDefinition, definition));
  RETURN_HR_IF(E_FAIL, !definition);
  RETURN_IF_FAILED(hostcall::GetLong(definition, kObjectType, type));
  // The type is checked again here, so the method does not depend on its caller having chosen the
  // right occurrence.
  RETURN_HR_IF(E_FAIL, type != kVirtualComponentType);
  CComPtr<IDispatch> attributeSets;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kAttributeSets, attributeSets));
  CComVariant keyValue;
  // Without a stored key there is nothing to ask the PDM for, and the occurrence keeps its name.
  RETURN_IF_FAILED(theAttributeHelper.GetAttributeValue(attributeSets, L"ZELDKestrana", L"ZELD_ZELKEY", &keyValue));
  RETURN_IF_FAILED(keyValue.ChangeType(VT_BSTR));
  const CString partKey = hostcall::TextOf(keyValue.bstrVal);

  // The present number is the starting point. Unlike an ordinary occurrence this one is not
  // blanked first, so no former name has to be put back after a failure.
  CString wanted = theKestranaApp.GetVirtualComponentBrowserName(partKey) + NumberSuffix(current);
  if (wanted == current) return S_OK;
  HRESULT hr = PutName(occurrence, wanted);
  while (FAILED(hr)) {
    // The designer said no: asking again would only ask him again.
    if (m_bWriteRefused == 1) return kRefusedByDesigner;
    if (LeadingNumber(wanted.Mid(wanted.ReverseFind(L':') + 1)) > kHighestVirtualNumber || !RaiseNumber(wanted)) break;
    hr = PutName(occurrence, wanted);
  }
  return hr;
}

// Renames a single occurrence outside a pass. The cache is emptied before, so that the PDM is
// asked afresh, and after, because its keys are addresses that may later belong to other
// documents.
HRESULT CPropertyManager::UpdateOccurrenceDisplayName(IDispatch* occurrence) {
  if (occurrence == nullptr) return E_POINTER;
  m_OccurrenceNames.clear();
  const HRESULT result = UpdateOccurrenceName(occurrence);
  m_OccurrenceNames.clear();
  return result;
}
