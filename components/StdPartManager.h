// The standard-parts manager: the libraries of the standard-parts
// configuration and the identification, link name and key of a library
// part. The libraries are read once from the configuration file that the PDM
// names, each with its folder from the PDM's configuration; a bad library is
// logged and left out. Identification still answers "in no library".
#pragma once

#include <afxstr.h>
#include <windows.h>

#include <map>
#include <memory>

// One library of the configuration file.
struct StdPartLibrary {
  CString m_strFolder;        // upper case, as configured (a trailing backslash stays)
  CString m_strFolderPrefix;  // the folder ending in exactly one backslash
  CString m_strFolderMacro;   // the PDM macro that stands for the folder in link names
  CString m_strPropertySet;   // identification rule: the property ...
  CString m_strPropertyName;
  CString m_strPropertyValue;       // ... and the value it must have
  CString m_strExcludePropertySet;  // exclusion rule: the property ...
  CString m_strExcludePropertyName;
  CString m_strExcludePropertyValue;  // ... and the value that excludes
  CString m_strNewDefinitions;        // the transfer sheet of a new PDM record
  int m_nMode = 0;                    // new PDM records: 0 none, 2 without the PDM's dialog, else with it
  int m_nUpdateProperties = 0;
  int m_nUpdateNames = 0;
  int m_nOnSaveCounter = 0;
};

class CStdPartManager {
 public:
  // By ascending library number.
  using LibraryMap = std::map<int, std::unique_ptr<StdPartLibrary>>;

  CStdPartManager() = default;
  virtual ~CStdPartManager() = default;
  CStdPartManager(const CStdPartManager&) = delete;
  CStdPartManager& operator=(const CStdPartManager&) = delete;

  // Reads the configuration file once: after the first successful read the
  // libraries stay as they are until unload; a file that cannot be read is
  // logged and tried again at the next call.
  void LoadConfiguration();
  bool IsLoaded() const { return m_bLoaded != 0; }
  const LibraryMap& GetLibraries() const { return m_libraries; }

  // The number of the document's library, 0 for none; with libraryPart, also
  // whether the document is a library part.
  int GetLibraryNumber(IDispatch* document, int* libraryPart = nullptr);
  // The key of a part of that library, from its library link name; "" when none.
  CString GetDocumentKey(CString& key, IDispatch* document, int library);
  // The library's OnSaveCounter value: not 0 limits the registration after a
  // save to the document's first save.
  int GetOnSaveCounter(int library);
  // The PDM record of a part of that library: 2 when the PDM created it.
  int CreateStdPartInPDM(IDispatch* document, int library);

 private:
  int m_bLoaded = 0;
  LibraryMap m_libraries;
};

extern CStdPartManager theStdPartManager;
