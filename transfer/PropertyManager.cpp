/*
 * Serves single property reads and picks the transfer sheet for a document. A read goes from the
 * document to its property sets, then to one set and one property, and a known set name is first
 * swapped for its format identifier through the map that the constructor fills. For a sheet, facts
 * are gathered from the host and the family managers, ChooseSheet turns them into a slot without
 * any host call, and LoadSheet fills that slot the first time. Filled slots live as long as the
 * manager, so callers borrow the pointers and must not delete them.
 */
#include "transfer/PropertyManager.h"

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "pdm/KestranaApplication.h"
#include "zel/pending.h"
#include "zel/result.h"

namespace {

constexpr DISPID kDocumentPropertySets = 0x300021F;
constexpr DISPID kPropertyValue = 0x3001D03;
constexpr DISPID kPropertyDisplayName = 0x3001D06;

constexpr LONG kAssembly = 12291;
constexpr LONG kDrawing = 12292;
constexpr LONG kPresentation = 12293;
constexpr int kFactory = 1;
constexpr int kStandardMember = 2;
constexpr int kUserMember = 3;

// Indexed by SheetSlot, so the order must follow the enum: slot 7, kSheetVaripiece, gives
// "VARIPIECE". The assertion below checks only the number of entries, and two swapped entries
// would still compile.
constexpr const wchar_t* kSheetKeys[] = {L"QPT",          L"QAM",           L"QDW",       L"QPN",
                                         L"STDQPT",       L"CRVDWG",        L"",          L"VARIPIECE",
                                         L"VARIPIECESTD", L"VARIPIECEUSER", L"VARIGROUP", L"VARIGROUPMEMBER"};
static_assert(std::size(kSheetKeys) == CPropertyManager::kSheetSlots);

// The host's property sets that the add-in names, with the format
// identifier by which the host finds each whatever its display language.
struct KnownSet {
  const wchar_t* name;
  const wchar_t* formatId;
};
// The names become keys of a map that compares letter case. "summary information" is not found
// there and would be asked for as it stands.
constexpr KnownSet kKnownSets[] = {
    {L"Summary Information", L"F29F85E0-4FF9-1068-AB91-08002B27B3D9"},
    {L"Document Summary Information", L"D5CDD502-2E9C-101B-9397-08002B2CF9AE"},
    {L"User Defined Properties", L"D5CDD505-2E9C-101B-9397-08002B2CF9AE"},
    {L"Design Tracking Properties", L"32853F0F-3444-11d1-9E93-0060B03C1CA6"},
    {L"Libraxis Store Component Properties", L"B9600981-DEE8-4547-8D7C-E525B3A1727A"},
    {L"Libraxis", L"711D1CB0-3E57-4A6C-87BF-F5CC2EC68B81"},
    {L"NewMundraPartProperties", L"FF805DCF-2DD7-48d4-8C04-8A10D5971C41"},
};

HRESULT ItemByName(IDispatch* collection, const CString& name, CComPtr<IDispatch>& item) {
  CComVariant key(name);
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {key},
                                item);
}

}  // namespace

CPropertyManager::CPropertyManager() {
  for (const KnownSet& set : kKnownSets) {
    CString formatId;
    formatId.Format(L"{%s}", set.formatId);
    // Part of the table is in lower case. Upper case gives both maps one spelling: "11d1" in the
    // Design Tracking entry becomes "11D1".
    formatId.MakeUpper();
    m_SetNames[set.name] = formatId;
    m_FormatIds[formatId] = set.name;
  }
}

// The owned sets go in slot order.
CPropertyManager::~CPropertyManager() {
  // Left to itself, the array would destroy its elements from the last slot back to the first.
  for (auto& sheet : m_Sheets) sheet.reset();
}

const wchar_t* CPropertyManager::SheetKey(SheetSlot slot) { return kSheetKeys[slot]; }

CPropertyManager::SheetSlot CPropertyManager::ChooseSheet(const SheetFacts& facts) {
  switch (facts.documentType) {
    case kAssembly:
      if (facts.varigroup != 1) return kSheetAssembly;
      // Only kind 2 counts as a member here: a classified assembly of kind 3 still gets
      // kSheetVarigroup.
      return facts.varigroupKind == kStandardMember ? kSheetVarigroupMember : kSheetVarigroup;
    case kDrawing:
      return facts.dwgBased ? kSheetDwgDrawing : kSheetDrawing;
    case kPresentation:
      return kSheetPresentation;
    // Every other type lands here, also the 0 that remains when the host could not tell the type,
    // so such a document is treated as a part.
    default:
      // A library part keeps the library's sheet even as a family member.
      if (facts.libraryPart == 1) return kSheetStdPart;
      if (facts.varipiece != 1) return kSheetPart;
      if (facts.varipieceKind == kStandardMember) return kSheetVaripieceStd;
      if (facts.varipieceKind == kUserMember) return kSheetVaripieceUser;
      return kSheetVaripiece;
  }
}

CPropSet* CPropertyManager::GetPropSheetForDocument(IDispatch* document, int libraryPart) {
  SheetFacts facts;
  facts.libraryPart = libraryPart;
  CComBSTR fullFileName;
  if (document != nullptr && SUCCEEDED(hostcall::GetString(document, hostid::kDocumentFullFileName, fullFileName))) {
    const CString name(fullFileName.m_str);
    // Letter case does not matter: "Plan.DWG" counts. ChooseSheet looks at this flag for drawings
    // only.
    facts.dwgBased = name.GetLength() >= 4 && name.Right(4).CompareNoCase(L".dwg") == 0;
  }
  if (document != nullptr) IGNORE_RESULT(hostcall::GetLong(document, hostid::kDocumentType, facts.documentType));
  // A family manager is asked only where ChooseSheet will use its answer. A library part skips the
  // question because its sheet is settled before the family is looked at.
  if (facts.documentType == kAssembly) {
    facts.varigroup = theVarigroupManager.Classify(document, facts.varigroupKind);
  } else if (facts.documentType != kDrawing && facts.documentType != kPresentation && libraryPart != 1) {
    facts.varipiece = theVaripieceManager.Classify(document, facts.varipieceKind);
  }
  const SheetSlot slot = ChooseSheet(facts);
  // A filled slot is not read again, so later changes to the file on disk stay unseen while this
  // manager lives.
  if (m_Sheets[slot]) return m_Sheets[slot].get();
  return LoadSheet(slot, theKestranaApp.GetTransferDataFile(SheetKey(slot)));
}

CPropSet* CPropertyManager::GetVirtualComponentSheet(const CString& partKey) {
  if (m_Sheets[kSheetVirtualComponent]) return m_Sheets[kSheetVirtualComponent].get();
  return LoadSheet(kSheetVirtualComponent, theKestranaApp.GetVirtualComponentTransferDataFile(partKey));
}

// Nothing is kept of a file that did not load: the next request asks the
// PDM again, so a configuration mended meanwhile takes effect.
CPropSet* CPropertyManager::LoadSheet(SheetSlot slot, const CString& path) {
  auto sheet = std::make_unique<CPropSet>();
  // Load also fails for a file without a single section. The slot is assigned only after success,
  // so it never holds a half-read set.
  if (path.IsEmpty() || !sheet->Load(path)) return nullptr;
  m_Sheets[slot] = std::move(sheet);
  return m_Sheets[slot].get();
}

CString CPropertyManager::FormatIdOf(const CString& setName) const {
  const auto found = m_SetNames.find(setName);
  return found == m_SetNames.end() ? CString() : found->second;
}

HRESULT CPropertyManager::FindProperty(IDispatch* propertySet, const CString& name, CComPtr<IDispatch>& property) {
  property.Release();
  if (propertySet == nullptr) return E_POINTER;
  const HRESULT byName = ItemByName(propertySet, name, property);
  // A call that succeeds without handing over an object counts as not found, and the search by
  // display name follows.
  if (SUCCEEDED(byName) && property) return S_OK;
  property.Release();
  // The host shows some properties under another name than the one it
  // stores them by.
  LONG count = 0;
  if (SUCCEEDED(hostcall::GetLong(propertySet, hostid::kCollectionCount, count))) {
    // Host collections count from 1. An item that cannot be fetched or has no readable display
    // name is passed over, so one bad property does not end the search.
    for (LONG i = 1; i <= count; ++i) {
      CComPtr<IDispatch> candidate;
      CComVariant index(i);
      if (FAILED(hostcall::InvokeObject(propertySet, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                        {index}, candidate)) ||
          !candidate)
        continue;
      CComBSTR displayName;
      if (FAILED(hostcall::GetString(candidate, kPropertyDisplayName, displayName))) continue;
      if (CString(displayName.m_str) == name) {
        property = candidate;
        return S_OK;
      }
    }
  }
  // The lookup by name may have succeeded with no object. Returning its S_OK would then promise a
  // property that is null, hence E_FAIL.
  return FAILED(byName) ? byName : E_FAIL;
}

HRESULT CPropertyManager::GetProperty(IDispatch* document, const CString& setName, const CString& propertyName,
                                      VARIANT* value) {
  if (document == nullptr) return E_POINTER;
  if (setName.IsEmpty() || propertyName.IsEmpty()) return E_FAIL;
  const CString formatId = FormatIdOf(setName);
  // "Summary Information" is asked for as "{F29F85E0-4FF9-1068-AB91-08002B27B3D9}", while a custom
  // set name goes to the host unchanged.
  const CString setKey = formatId.IsEmpty() ? setName : formatId;
  CComPtr<IDispatch> sets;
  HRESULT hr = hostcall::GetObject(document, kDocumentPropertySets, sets);
  if (FAILED(hr)) return hr;
  if (!sets) return E_FAIL;
  CComPtr<IDispatch> set;
  hr = ItemByName(sets, setKey, set);
  if (FAILED(hr)) return hr;
  if (!set) return E_FAIL;
  CComPtr<IDispatch> property;
  hr = FindProperty(set, propertyName, property);
  if (FAILED(hr)) return hr;
  return hostcall::Invoke(property, kPropertyValue, DISPATCH_PROPERTYGET, {}, value);
}

BOOL CPropertyManager::IsPropertyEqual(IDispatch* document, const CString& setName, const CString& propertyName,
                                       const CString& text) {
  if (document == nullptr) return FALSE;
  CComVariant value;
  if (FAILED(GetProperty(document, setName, propertyName, &value))) return FALSE;
  // Only a text value and a non-empty text are compared: "Steel" against "steel" gives FALSE, but
  // a numeric 5 against "6" falls through to TRUE.
  if (value.vt == VT_BSTR && !text.IsEmpty()) return CString(value.bstrVal) == text ? TRUE : FALSE;
  return TRUE;
}

// Until the transfer sheets are read, a sheet contributes no fields: the
// new record gets only the fields its caller adds.
HRESULT CPropertyManager::BuildFieldList(IDispatch*, const CString&, CStringList*, int) {
  return ZELD_PENDING("CPropertyManager::BuildFieldList", S_OK);
}

HRESULT CPropertyManager::UpdateProperties(IDispatch*, int) {
  return ZELD_PENDING("CPropertyManager::UpdateProperties", E_NOTIMPL);
}

HRESULT CPropertyManager::UpdateDisplayNames(IDispatch*, int) {
  return ZELD_PENDING("CPropertyManager::UpdateDisplayNames", E_NOTIMPL);
}

HRESULT CPropertyManager::SetDisplayNameFromFile(IDispatch*, const CString&) {
  return ZELD_PENDING("CPropertyManager::SetDisplayNameFromFile", E_NOTIMPL);
}
