// The standard-parts manager: the libraries of the standard-parts
// configuration and the identification, link name and key of a library
// part. The libraries are read once from the configuration file that the PDM
// names, each with its folder from the PDM's configuration; a bad library is
// logged and left out. A document's library is decided once, by its folder
// and the library's property rules, and kept in its record; the PDM knows a
// library part by its path with the library's folder macro in place of the
// folder.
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
  // As before the first load: tests of one program each bring their own
  // configuration.
  void UnloadForTesting() {
    m_libraries.clear();
    m_bLoaded = 0;
  }

  // The number of the first library (by number) whose folder holds the
  // path and whose rules take the document, 0 for none. The path is made
  // upper case in place; libraryPart is set to 1 (never cleared) when the
  // default rule found the library-part subtype.
  int IdentifyLibrary(IDispatch* document, CString& path, int& libraryPart);
  // The number of the document's library, 0 for none, decided once while
  // its record lives; with libraryPart, also whether the document is a
  // library part.
  int GetLibraryNumber(IDispatch* document, int* libraryPart = nullptr);
  // The path in upper case, the library's folder replaced by its macro (the
  // link name); only upper case when the folder is not in it.
  void MakePDMPath(CString& path, int library);
  // The key of the file below a library folder, found by its link name; ""
  // when no folder holds it or the PDM does not know it.
  CString GetKeyFromPath(CString& key, const CString& path);
  // The key of a part of that library, from its link name; "" when none.
  CString GetDocumentKey(CString& key, IDispatch* document, int library);
  // The PDM record of a part of that library, with the host windows
  // disabled: 2 when the PDM created it, 1 when the protocol ran and made
  // nothing, 0 when none was tried (the library makes none, no part or
  // assembly, no file name).
  int CreateStdPartInPDM(IDispatch* document, int library);
  // Whether the library's documents take their properties and their display
  // names from the PDM (0: they keep them), and its save counter; 0 for a
  // library that is not configured.
  int GetUpdateProperties(int library) const;
  int GetUpdateNames(int library) const;
  int GetOnSaveCounter(int library) const;

 private:
  const StdPartLibrary* Library(int library) const;

  int m_bLoaded = 0;
  LibraryMap m_libraries;
};

extern CStdPartManager theStdPartManager;
