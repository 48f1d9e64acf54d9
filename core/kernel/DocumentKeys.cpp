// The ZELKEY of a host document or of a file, and its place in the
// document's record. The order in which the sources are asked is fixed: the
// record, the standard-parts library, the two family managers, the special
// environments, then the PDM by path and by the link-name forms that the PDM
// stores for files below its data folder and the family folders.
#include <algorithm>
#include <map>
#include <vector>

#include "components/DocumentInfoMap.h"
#include "components/SpecialComponentManagers.h"
#include "components/StdPartManager.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/kernel/AddInCore.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"

namespace {

constexpr int kStandardMember = 2;
constexpr int kGroupMember = 2;

CString FullFileName(IDispatch* document) {
  CString name;
  IGNORE_RESULT(hostcall::GetText(document, hostid::kDocumentFullFileName, name));
  return name;
}

// The upper-case name with the folder (upper-cased) replaced by its macro;
// an empty folder replaces nothing.
CString FolderForm(const CString& upperName, CString folder, const wchar_t* macro) {
  CString form = upperName;
  folder.MakeUpper();
  if (!folder.IsEmpty()) form.Replace(folder, macro);
  return form;
}

CString DataFolder() { return theKestranaApp.GetDataPath(); }
CString VarigroupFolder() { return theKestranaApp.GetIniString(L"VARIGROUP", L"PATH0", CString()); }
CString VaripieceFolder() { return theKestranaApp.GetIniString(L"VARIPIECE", L"PATH0", CString()); }

// The folders below which the PDM stores a file's link name with a macro in
// place of the folder, in the order their forms are tried after the plain
// name. Each folder is asked of the PDM only when its form is needed.
struct FolderMacro {
  CString (*folder)();
  const wchar_t* macro;
};
constexpr FolderMacro kFolderMacros[] = {{DataFolder, L"$$(DATPATH)"},
                                         {VarigroupFolder, L"##(INI:VARIGROUP:PATH0)"},
                                         {VaripieceFolder, L"##(INI:VARIPIECE:PATH0)"}};

// What the managers know of the document, in their fixed order: standard
// part, Varipiece standard member, Varigroup member, then the special
// environments. "" when none claims it.
CString KeyFromManagers(IDispatch* document) {
  CString key;
  const int library = theStdPartManager.GetLibraryNumber(document);
  if (library != 0) return theStdPartManager.GetDocumentKey(key, document, library);
  int kind = 0;
  if (theVaripieceManager.Classify(document, kind) == 1 && kind == kStandardMember)
    return theVaripieceManager.GetDocumentKey(key, document);
  kind = 0;
  if (theVarigroupManager.Classify(document, kind) == 1 && kind == kGroupMember)
    return theVarigroupManager.GetDocumentKey(key, document);
  CSpecialComponentMgrBase* const special[] = {&thePIPComponentManager, &theCABComponentManager,
                                               &theFUNComponentManager, &theFRMComponentManager};
  for (CSpecialComponentMgrBase* manager : special) {
    if (manager->IsSpecialDocument(document) != 0) return manager->GetDocumentKey(key, document);
  }
  return key;
}

// The path as the host spells it, then the link-name forms; each PDM request
// only while no key has been found. The folders are asked only when their
// form is reached. A form that equals one asked before (its folder is not
// set, or not in the name) would repeat a request whose answer cannot
// differ, and is not sent.
CString KeyFromPathForms(const CString& path) {
  CString key = theKestranaApp.FindKeyByPath(path);
  if (!key.IsEmpty()) return key;
  CString upper = path;
  upper.MakeUpper();
  key = theKestranaApp.FindKeyByLinkName(upper);
  std::vector<CString> asked = {upper};
  for (const FolderMacro& form : kFolderMacros) {
    if (!key.IsEmpty()) return key;
    const CString linkName = FolderForm(upper, form.folder(), form.macro);
    if (std::find(asked.begin(), asked.end(), linkName) != asked.end()) continue;
    asked.push_back(linkName);
    key = theKestranaApp.FindKeyByLinkName(linkName);
  }
  return key;
}

// The PDM may know another file of the same name (a local copy elsewhere, a
// namesake in another project): its link name tells whether it is this file.
class LinkNameCheck {
 public:
  bool IsLinkNameOf(const CString& linkName, const CString& path) {
    // The folders are read once for the whole batch.
    if (m_folders.empty()) {
      for (const FolderMacro& form : kFolderMacros) m_folders.push_back(form.folder());
    }
    CString upper = path;
    upper.MakeUpper();
    if (linkName.CompareNoCase(upper) == 0) return true;
    for (std::size_t i = 0; i < m_folders.size(); ++i) {
      if (linkName.CompareNoCase(FolderForm(upper, m_folders[i], kFolderMacros[i].macro)) == 0) return true;
    }
    return false;
  }

 private:
  std::vector<CString> m_folders;
};

// The record may have gone while a PDM request pumped messages (the host
// released the document): a key found then has no record to go into.
void StoreKeyIfRecorded(IDispatch* document, const CString& key) {
  const auto found = theDocumentInfoMap.find(document);
  if (found != theDocumentInfoMap.end()) found->second.m_Info.SetKey(key);
}

}  // namespace

CString CAddInCore::GetKeyForDocument(IDispatch* document) {
  CComPtr<IDispatch> held;
  if (document == nullptr) {
    if (FAILED(GetActiveDocument(&held)) || !held) return CString();
  } else {
    held = document;
  }
  const CString cached = theDocumentInfoMap[held].GetKey();
  if (!cached.IsEmpty()) return cached;
  const CString path = FullFileName(held);
  if (path.IsEmpty()) return CString();
  CString key = KeyFromManagers(held);
  if (key.IsEmpty()) key = KeyFromPathForms(path);
  StoreKeyIfRecorded(held, key);
  return key;
}

void CAddInCore::GetKeysForDocuments(const ReferencedDocumentMap& documents) {
  if (documents.empty()) return;
  for (const auto& entry : documents) {
    IDispatch* const document = entry.first;
    if (!theDocumentInfoMap.InsertDefault(document)->second.m_Info.GetKey().IsEmpty()) continue;
    StoreKeyIfRecorded(document, KeyFromManagers(document));
  }

  // Keyed by file title; a later document of the same title replaces an
  // earlier one.
  struct Queued {
    IDispatch* document;
    CString path;
    CString extension;
  };
  std::map<CString, Queued> queuedOfTitle;
  CKestranaApplication::ValuesByKey valuesOfTitle;
  for (const auto& entry : documents) {
    IDispatch* const document = entry.first;
    const auto record = theDocumentInfoMap.find(document);
    if (record == theDocumentInfoMap.end() || !record->second.m_Info.GetKey().IsEmpty()) continue;
    const CString path = FullFileName(document);
    // A document never saved has no name by which the PDM could know it.
    if (path.IsEmpty()) continue;
    const int dot = path.ReverseFind(L'.');
    const CString extension = dot >= 0 ? path.Mid(dot + 1) : CString();
    CString title = path.Mid(path.ReverseFind(L'\\') + 1);
    const int titleDot = title.ReverseFind(L'.');
    if (titleDot >= 0) title = title.Left(titleDot);
    queuedOfTitle[title] = Queued{document, path, extension};
    valuesOfTitle[title];
  }
  if (valuesOfTitle.empty()) return;

  // The link name makes sure that the PDM's document is this very file.
  IGNORE_RESULT(theKestranaApp.GetValuesForDocuments(valuesOfTitle, L"FILE_NAME",
                                                     {L"#(ZELKEY)", L"#(FILE_EXT)", L"#(FILE_LINKNAME)"}));
  LinkNameCheck linkNames;
  for (const auto& [title, values] : valuesOfTitle) {
    // None found, or several documents of that name: nothing is certain.
    if (values.size() != 3) continue;
    const auto queued = queuedOfTitle.find(title);
    if (queued == queuedOfTitle.end()) continue;
    if (queued->second.extension.CompareNoCase(values[1]) != 0) continue;
    if (!linkNames.IsLinkNameOf(values[2], queued->second.path)) continue;
    StoreKeyIfRecorded(queued->second.document, values[0]);
  }
}

void CAddInCore::SetKeyForDocument(IDispatch* document, const CString& key) {
  if (document == nullptr) return;
  theDocumentInfoMap[document].SetKey(key);
}

void CAddInCore::QueryDocumentsByKey(const ReferencedDocumentMap& documents, const std::vector<CString>& expressions) {
  if (documents.empty() || expressions.empty()) return;
  CKestranaApplication::ValuesByKey valuesOfKey;
  std::map<CString, IDispatch*> documentOfKey;
  for (const auto& entry : documents) {
    const CString key = GetKeyForDocument(entry.first);
    if (key.IsEmpty()) continue;
    valuesOfKey[key];
    documentOfKey[key] = entry.first;
  }
  IGNORE_RESULT(theKestranaApp.GetValuesForDocuments(valuesOfKey, L"ZELKEY", expressions));
  for (const auto& [key, values] : valuesOfKey) {
    const auto document = documentOfKey.find(key);
    if (document == documentOfKey.end()) continue;
    const auto record = theDocumentInfoMap.find(document->second);
    if (record == theDocumentInfoMap.end()) continue;
    for (std::size_t i = 0; i < values.size() && i < expressions.size(); ++i)
      record->second.m_Info.SetProperty(expressions[i], values[i]);
  }
}

CString CAddInCore::GetKeyForPath(const CString& path) {
  if (path.IsEmpty()) return CString();
  return KeyFromPathForms(path);
}
