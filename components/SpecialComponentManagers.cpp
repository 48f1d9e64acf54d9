/*
 * Recognises documents of four special kinds and requests PDM records for them. Each manager class
 * supplies a test, a macro name and an entity-type clause; the shared CreatePDMDocument puts the
 * last two into one field list and sends it to the PDM. It does not run the test, so the caller
 * must have picked the right manager. The path functions turn file names into the PDM's link
 * names, for the new record and for finding a key. Nothing is kept between calls.
 */
#include "components/SpecialComponentManagers.h"

#include <afxcoll.h>
#include <atlbase.h>

#include <iterator>

#include "components/ComponentSite.h"
#include "components/ModalWindowGuard.h"
#include "components/PdmDocumentType.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

namespace {

constexpr DISPID kDocumentPropertySets = 0x300021F;
constexpr DISPID kPropertySetName = 0x3001B0A;
constexpr DISPID kDocumentTypedEntries = 0x300025A;
constexpr DISPID kTypedEntryName = 0x3014803;
constexpr DISPID kTypedEntryType = 0x3014804;
// The type of the entries by which the host's environments mark their documents.
constexpr LONG kEnvironmentEntryType = 0x10D02;

HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  // Host collections count from 1, and both dispatch flags are passed so that the item is reached
  // whether it is a method or a property.
  CComVariant position(index);
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {position},
                                item);
}

}  // namespace

// The order matters. With the data path C:\Data and "$$" as dollar, c:\data\p$1.qpt becomes
// C:\DATA\P$1.QPT, then $(DATPATH)\P$1.QPT, then $$(DATPATH)\P$$1.QPT. Doubling first would leave
// the macro with a single dollar, and without upper case on both sides the folder would not match.
// An empty data path skips the macro step.
void CSpecialComponentMgrBase::MakePath(CString& path, const wchar_t* dollar) {
  path.MakeUpper();
  CString dataFolder = theKestranaApp.GetDataPath();
  dataFolder.MakeUpper();
  if (!dataFolder.IsEmpty() && path.Find(dataFolder) >= 0) path.Replace(dataFolder, L"$(DATPATH)");
  path.Replace(L"$", dollar);
}

void CSpecialComponentMgrBase::MakePDMPath(CString& path) { MakePath(path, L"$$"); }

// Four dollars for each one: the form CreatePDMDocument writes into the link-name field, while
// GetKeyFromPath searches with the two-dollar form. The two are not interchangeable.
void CSpecialComponentMgrBase::MakePDMPathForMacro(CString& path) { MakePath(path, L"$$$$"); }

CString CSpecialComponentMgrBase::GetKeyFromPath(CString& key, const CString& path) {
  key.Empty();
  // Works on a copy because MakePDMPath rewrites its argument, and the second look-up needs the
  // path as it was given.
  CString linkName = path;
  MakePDMPath(linkName);
  key = theKestranaApp.FindKeyByLinkName(linkName);
  if (key.IsEmpty()) key = theKestranaApp.FindKeyByPath(path);
  return key;
}

CString CSpecialComponentMgrBase::GetDocumentKey(CString& key, IDispatch* document) {
  key.Empty();
  CComBSTR fullFileName;
  IGNORE_RESULT(hostcall::GetString(document, hostid::kDocumentFullFileName, fullFileName));
  return GetKeyFromPath(key, CString(fullFileName.m_str));
}

// The file name is the only sign of success: it is emptied first and stays empty for a null
// document or one that is neither part nor assembly.
CString CSpecialComponentMgrBase::CreatePDMDocument(CString& fileName, IDispatch* document) {
  fileName.Empty();
  if (document == nullptr) return fileName;
  CString sheet;
  GetNewDocMacroName(sheet);
  CStringList fields;
  IGNORE_RESULT(ComponentSite().BuildFieldList(document, sheet, &fields, 1));
  CString docType;
  CString fileType;
  if (!GetPdmDocumentType(document, docType, fileType)) return fileName;
  CComBSTR fullFileName;
  IGNORE_RESULT(hostcall::GetString(document, hostid::kDocumentFullFileName, fullFileName));
  CString linkName(fullFileName.m_str);
  MakePDMPathForMacro(linkName);
  CString linkField;
  linkField.Format(L"\"FILE_LINKNAME=%s\"", static_cast<const wchar_t*>(linkName));
  fields.AddTail(linkField);
  CString entityType;
  GetEntityTypeClause(entityType);
  // Added without formatting because the clause already carries its own double quotes, unlike the
  // link name above.
  fields.AddTail(entityType);

  // The guard starts only now, so the early returns above never disable a window. It is ended by
  // hand right after the answer; its destructor covers the case of an exception.
  CModalWindowGuard guard;
  IGNORE_RESULT(theKestranaApp.NewDocument(docType, fileName, &fields, 1, fileType));
  ComponentSite().BringCorvaelToTop();
  guard.End();
  return fileName;
}

// Answers 1 at the first entry of the environment type whose whole name matches, ignoring case. An
// entry that cannot be read ends the search with 0, so a match behind it is not found.
int CSpecialComponentMgrBase::HasTypedEntryNamed(IDispatch* document, const wchar_t* const* names, std::size_t count) {
  CComPtr<IDispatch> entries;
  if (FAILED(hostcall::GetObject(document, kDocumentTypedEntries, entries)) || !entries) return 0;
  LONG entryCount = 0;
  if (FAILED(hostcall::GetLong(entries, hostid::kCollectionCount, entryCount))) return 0;
  for (LONG i = 1; i <= entryCount; ++i) {
    CComPtr<IDispatch> entry;
    if (FAILED(ItemAt(entries, i, entry)) || !entry) return 0;
    LONG type = 0;
    if (FAILED(hostcall::GetLong(entry, kTypedEntryType, type))) return 0;
    // Tested before the name is read, so an entry of another type cannot end the search by having
    // no name.
    if (type != kEnvironmentEntryType) continue;
    CComBSTR name;
    if (FAILED(hostcall::GetString(entry, kTypedEntryName, name)) || name.m_str == nullptr) return 0;
    for (std::size_t n = 0; n < count; ++n) {
      if (CString(name.m_str).CompareNoCase(names[n]) == 0) return 1;
    }
  }
  return 0;
}

namespace {

// Names are compared whole, so the Runs and Run spellings both have to be listed; a prefix would
// not match.
constexpr const wchar_t* kPipingEntries[] = {L"Piping Runs Environment", L"Piping Run Environment",
                                             L"Piping Route Environment", L"Piping Hose Environment",
                                             L"Piping Segment"};
constexpr const wchar_t* kHarnessEntries[] = {L"HarnessAssembly", L"HarnessPart"};
constexpr const wchar_t* kFrameEntries[] = {L"FrameDoc", L"FrameMemberDoc", L"SkeletonDoc"};

}  // namespace

int CPIPComponentManager::IsSpecialDocument(IDispatch* document) {
  return HasTypedEntryNamed(document, kPipingEntries, std::size(kPipingEntries));
}

CString CPIPComponentManager::GetNewDocMacroName(CString& name) { return name = L"NewPIPDocumentInKESTRANA"; }

CString CPIPComponentManager::GetEntityTypeClause(CString& clause) {
  return clause = L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.PIP\"";
}

int CCABComponentManager::IsSpecialDocument(IDispatch* document) {
  return HasTypedEntryNamed(document, kHarnessEntries, std::size(kHarnessEntries));
}

CString CCABComponentManager::GetNewDocMacroName(CString& name) { return name = L"NewCABDocumentInKESTRANA"; }

CString CCABComponentManager::GetEntityTypeClause(CString& clause) {
  return clause = L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.CAB\"";
}

// Design-accelerator documents carry a property set of their own.
int CFUNComponentManager::IsSpecialDocument(IDispatch* document) {
  CComPtr<IDispatch> sets;
  if (FAILED(hostcall::GetObject(document, kDocumentPropertySets, sets)) || !sets) return 0;
  LONG count = 0;
  if (FAILED(hostcall::GetLong(sets, hostid::kCollectionCount, count))) return 0;
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> set;
    if (FAILED(ItemAt(sets, i, set)) || !set) return 0;
    CComBSTR name;
    if (FAILED(hostcall::GetString(set, kPropertySetName, name))) return 0;
    // A set without a name is passed over here, whereas a nameless environment entry ends the
    // search in HasTypedEntryNamed.
    if (name.m_str != nullptr && CString(name.m_str).CompareNoCase(L"FDesign") == 0) return 1;
  }
  return 0;
}

CString CFUNComponentManager::GetNewDocMacroName(CString& name) { return name = L"NewFUNDocumentInKESTRANA"; }

CString CFUNComponentManager::GetEntityTypeClause(CString& clause) {
  return clause = L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FUN\"";
}

// One matching entry is enough: a document marked only SkeletonDoc counts just like one marked
// FrameDoc.
int CFRMComponentManager::IsSpecialDocument(IDispatch* document) {
  return HasTypedEntryNamed(document, kFrameEntries, std::size(kFrameEntries));
}

CString CFRMComponentManager::GetNewDocMacroName(CString& name) { return name = L"NewFRMDocumentInKESTRANA"; }

CString CFRMComponentManager::GetEntityTypeClause(CString& clause) {
  return clause = L"\"ENTITY_TYPE=ZEL.DOC.ENG.GEN.FRM\"";
}
