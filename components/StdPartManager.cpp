#include "components/StdPartManager.h"

#include <shlwapi.h>

#include "core/base/IniFile.h"
#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "zel/pending.h"

namespace {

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

int CStdPartManager::GetLibraryNumber(IDispatch*, int* libraryPart) {
  if (libraryPart != nullptr) *libraryPart = 0;
  return ZELD_PENDING("CStdPartManager::GetLibraryNumber", 0);
}

int CStdPartManager::GetOnSaveCounter(int) { return ZELD_PENDING("CStdPartManager::GetOnSaveCounter", 0); }

int CStdPartManager::CreateStdPartInPDM(IDispatch*, int) {
  return ZELD_PENDING("CStdPartManager::CreateStdPartInPDM", 0);
}

CString CStdPartManager::GetDocumentKey(CString& key, IDispatch*, int) {
  key.Empty();
  return ZELD_PENDING("CStdPartManager::GetDocumentKey", CString());
}
