#include "components/StdPartManager.h"

#include <shlwapi.h>

#include <afxcoll.h>
#include <atlbase.h>

#include "components/ComponentSite.h"
#include "components/DocumentInfoMap.h"
#include "components/ModalWindowGuard.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/IniFile.h"
#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

namespace {

// What CreateStdPartInPDM answers: nothing tried, the PDM's protocol ran
// and made no record, the PDM made one.
constexpr int kNothingTried = 0;
constexpr int kNothingCreated = 1;
constexpr int kRecordCreated = 2;

// The subtype of the host's library parts.
constexpr wchar_t kLibraryPartSubType[] = L"9C88D3AF-C3EB-11D3-B79E-0060B0F159EF";

// The text's GUID, read from its second character on (past the brace), is
// the library parts' subtype.
bool IsLibraryPartSubType(const CString& text) { return text.Mid(1, 36).CompareNoCase(kLibraryPartSubType) == 0; }

// Whether the host names the document's subtype as a library part's. The
// host may fail to answer: that makes no library part, nothing escapes.
bool HasLibraryPartSubType(IDispatch* document) {
  CString subType;
  return SUCCEEDED(hostcall::GetText(document, hostid::kDocumentSubType, subType)) && IsLibraryPartSubType(subType);
}

// Where the document lies: its full file name, or while the host opens it
// (and names none yet) the file its record was given; "" when neither.
CString DocumentPath(IDispatch* document) {
  CString path;
  if (FAILED(hostcall::GetText(document, hostid::kDocumentFullFileName, path))) path.Empty();
  if (path.IsEmpty()) {
    const auto record = theDocumentInfoMap.find(document);
    if (record != theDocumentInfoMap.end()) path = record->second.m_Info.GetFileName();
  }
  return path;
}

// The properties that mark a document of the host's library features when
// a library names no rule of its own: the "Design Tracking Properties"
// subtype first (which also makes it a library part), then any value of
// the library store's, the protocol's or the part-ID property.
bool MatchesDefaultRules(IDispatch* document, int& libraryPart) {
  IComponentSite& site = ComponentSite();
  CComVariant value;
  if (SUCCEEDED(site.GetProperty(document, L"Design Tracking Properties", L"Document SubType", &value)) &&
      value.vt == VT_BSTR && IsLibraryPartSubType(CString(value.bstrVal))) {
    libraryPart = 1;
    return true;
  }
  static const wchar_t* const kMarks[][2] = {{L"Libraxis Store Component Properties", L"Family"},
                                             {L"MSCProtocol", L"MSCProtocol1"},
                                             {L"NewMundraPartProperties", L"PART_ID"}};
  for (const auto& mark : kMarks) {
    value.Clear();
    if (SUCCEEDED(site.GetProperty(document, mark[0], mark[1], &value)) && value.vt != VT_EMPTY) return true;
  }
  return false;
}

// A rule's "set.name": split at the first "."; no "." or one in front
// leaves both parts empty.
void SplitProperty(const CString& text, CString& propertySet, CString& propertyName) {
  const int dot = text.Find(L'.');
  if (dot <= 0) return;
  propertySet = text.Left(dot);
  propertyName = text.Mid(dot + 1);
}

// The library of the file's current section, whose folder is `folder`.
std::unique_ptr<StdPartLibrary> ReadLibrary(const CIniFile& file, const CString& folder, const CString& folderKey) {
  auto library = std::make_unique<StdPartLibrary>();
  library->m_strFolder = folder;
  library->m_strFolder.MakeUpper();
  library->m_strFolderPrefix = library->m_strFolder;
  if (library->m_strFolderPrefix.Right(1) != L"\\") library->m_strFolderPrefix += L'\\';
  library->m_strFolderMacro.Format(L"#(INI:Corvael:%s)", folderKey.GetString());
  CString rule;
  file.GetString(rule, L"Property", CString());
  SplitProperty(rule, library->m_strPropertySet, library->m_strPropertyName);
  file.GetString(rule, L"ExcludeProperty", CString());
  SplitProperty(rule, library->m_strExcludePropertySet, library->m_strExcludePropertyName);
  file.GetString(library->m_strPropertyValue, L"PropertyValue", CString());
  file.GetString(library->m_strExcludePropertyValue, L"ExcludePropertyValue", CString());
  file.GetString(library->m_strNewDefinitions, L"NewDefinitions", L"NewDocumentInKESTRANA");
  library->m_nMode = file.GetInt(L"Mode", 1);
  library->m_nUpdateNames = file.GetInt(L"UpdateNames", 1);
  library->m_nUpdateProperties = file.GetInt(L"UpdateProperties", 1);
  library->m_nOnSaveCounter = file.GetInt(L"OnSaveCounter", 0);
  return library;
}

}  // namespace

void CStdPartManager::LoadConfiguration() {
  if (m_bLoaded == 1) return;
  CMsgHandler* log = CMsgHandler::TheMsgHandler();
  CIniFile file;
  if (!file.Load(theKestranaApp.GetStdPartsConfigPath())) {
    log->LogMessage(CMsgHandler::kError, L"StandardParts: Error in configuration file for standard parts: %s",
                    theKestranaApp.GetStdPartsConfigPath().GetString());
    return;
  }
  for (file.m_itSection = file.m_sections.begin(); file.m_itSection != file.m_sections.end(); ++file.m_itSection) {
    CString name;
    file.GetSectionName(name);
    const int number = file.GetInt(L"Number", 0);
    if (number == 0) {
      log->LogMessage(CMsgHandler::kError, L"StandardParts: Library %s has no number", name.GetString());
      continue;
    }
    if (m_libraries.count(number) != 0) {
      log->LogMessage(CMsgHandler::kError, L"StandardParts: '%s': Number %d already in use", name.GetString(), number);
      continue;
    }
    CString folderKey;
    folderKey.Format(L"StdPartPath_%d", number);
    const CString folder = theKestranaApp.GetIniString(L"Corvael", folderKey, CString());
    if (folder.IsEmpty()) {
      log->LogMessage(CMsgHandler::kInfo,
                      L"StandardParts: Library '%s' not activated (%s is not defined in configuration)",
                      name.GetString(), folderKey.GetString());
      continue;
    }
    if (!PathIsDirectoryW(folder)) {
      log->LogMessage(CMsgHandler::kInfo, L"StandardParts: Library '%s' not activated (%s is no valid path)",
                      name.GetString(), folder.GetString());
      continue;
    }
    m_libraries[number] = ReadLibrary(file, folder, folderKey);
  }
  m_bLoaded = 1;
}

const StdPartLibrary* CStdPartManager::Library(int library) const {
  const auto found = m_libraries.find(library);
  return found != m_libraries.end() ? found->second.get() : nullptr;
}

int CStdPartManager::IdentifyLibrary(IDispatch* document, CString& path, int& libraryPart) {
  path.MakeUpper();
  IComponentSite& site = ComponentSite();
  for (const auto& [number, library] : m_libraries) {
    if (path.Find(library->m_strFolderPrefix) < 0) continue;
    const bool matches = !library->m_strPropertySet.IsEmpty()
                             ? site.IsPropertyEqual(document, library->m_strPropertySet, library->m_strPropertyName,
                                                    library->m_strPropertyValue) != FALSE
                             : MatchesDefaultRules(document, libraryPart);
    if (!matches) continue;
    // Without a rule of its own a library excludes nothing.
    if (!library->m_strExcludePropertySet.IsEmpty() &&
        site.IsPropertyEqual(document, library->m_strExcludePropertySet, library->m_strExcludePropertyName,
                             library->m_strExcludePropertyValue) != FALSE)
      continue;
    return number;
  }
  return 0;
}

int CStdPartManager::GetLibraryNumber(IDispatch* document, int* libraryPart) {
  LoadConfiguration();
  if (libraryPart != nullptr) *libraryPart = 0;
  if (document == nullptr) return 0;
  DocumentInfo& record = theDocumentInfoMap[document];
  const int cached = record.GetStdPartLibrary();
  if (cached == -1) return 0;
  if (cached == 0) {
    CString path = DocumentPath(document);
    // Not yet saved: asked again once the document has a file.
    if (path.IsEmpty()) return 0;
    int ownFlag = 0;
    const int library = IdentifyLibrary(document, path, ownFlag);
    // The record may have gone while the host was asked.
    theDocumentInfoMap[document].SetStdPartLibrary(library != 0 ? library : -1);
    if (library != 0 && libraryPart != nullptr) *libraryPart = ownFlag;
    return library;
  }
  if (libraryPart != nullptr && HasLibraryPartSubType(document)) *libraryPart = 1;
  return cached;
}

void CStdPartManager::MakePDMPath(CString& path, int library) {
  path.MakeUpper();
  const StdPartLibrary* const found = Library(library);
  if (found == nullptr || path.Find(found->m_strFolder) < 0) return;
  // The PDM evaluates the link name: a "#" of the path stays one through
  // both evaluations, the folder macro through the first.
  path.Replace(L"#", L"##");
  path.Replace(found->m_strFolder, found->m_strFolderMacro);
  path.Replace(L"#", L"##");
}

CString CStdPartManager::GetKeyFromPath(CString& key, const CString& path) {
  LoadConfiguration();
  key.Empty();
  CString linkName = path;
  linkName.MakeUpper();
  for (const auto& [number, library] : m_libraries) {
    if (linkName.Find(library->m_strFolderPrefix) < 0) continue;
    MakePDMPath(linkName, number);
    key = theKestranaApp.FindKeyByLinkName(linkName);
    break;
  }
  return key;
}

CString CStdPartManager::GetDocumentKey(CString& key, IDispatch* document, int library) {
  key.Empty();
  if (document == nullptr) return key;
  CString linkName = DocumentPath(document);
  if (linkName.IsEmpty()) return key;
  MakePDMPath(linkName, library);
  key = theKestranaApp.FindKeyByLinkName(linkName);
  return key;
}

int CStdPartManager::CreateStdPartInPDM(IDispatch* document, int library) {
  LoadConfiguration();
  const StdPartLibrary* const found = Library(library);
  if (found == nullptr || found->m_nMode == 0) return kNothingTried;
  IComponentSite& site = ComponentSite();
  CStringList fields;
  IGNORE_RESULT(site.BuildFieldList(document, found->m_strNewDefinitions, &fields, 1));
  LONG type = 0;
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) return kNothingTried;
  CString docType;
  if (type == hostid::kPartDocument) {
    docType = HasLibraryPartSubType(document) ? L"STDQPT" : L"QPT";
  } else if (type == hostid::kAssemblyDocument) {
    docType = L"QAM";
  } else {
    return kNothingTried;
  }
  CString linkName = DocumentPath(document);
  if (linkName.IsEmpty()) return kNothingTried;
  MakePDMPath(linkName, library);
  CString field;
  field.Format(L"\"FILE_LINKNAME=%s\"", static_cast<const wchar_t*>(linkName));
  fields.AddTail(field);
  fields.AddTail(L"\"ENTITY_TYPE=ZEL.DOC.ENG.STD\"");

  int result = kNothingCreated;
  CModalWindowGuard guard;
  CString newFileName;
  IGNORE_RESULT(theKestranaApp.NewDocument(docType, newFileName, &fields, found->m_nMode == 2 ? 0 : 1, CString()));
  site.BringCorvaelToTop();
  if (!newFileName.IsEmpty()) {
    theKestranaApp.SyncSelection();
    const CString key = theKestranaApp.FindKeyByLinkName(linkName);
    if (!key.IsEmpty()) {
      site.SetKeyForDocument(document, key);
      IGNORE_RESULT(site.UpdateProperties(document, 0));
    }
    result = kRecordCreated;
  }
  guard.End();
  return result;
}

int CStdPartManager::GetUpdateProperties(int library) const {
  const StdPartLibrary* const found = Library(library);
  return found != nullptr ? found->m_nUpdateProperties : 0;
}

int CStdPartManager::GetUpdateNames(int library) const {
  const StdPartLibrary* const found = Library(library);
  return found != nullptr ? found->m_nUpdateNames : 0;
}

int CStdPartManager::GetOnSaveCounter(int library) const {
  const StdPartLibrary* const found = Library(library);
  return found != nullptr ? found->m_nOnSaveCounter : 0;
}
