// The add-in's toolbox around the Corvael Application: the host main window
// that owns every box and dialog of the add-in, and the host's version.
// One process-wide instance, filled when the add-in server is activated.
#pragma once

#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>
#include <windows.h>

#include <map>

// Host documents met while walking an assembly's references, ordered by
// pointer value and held for as long as they are keys, with the number of
// times each was met.
using ReferencedDocumentMap = std::map<CComPtr<IDispatch>, ULONG>;

class CHostAppHelper {
 public:
  CHostAppHelper() = default;
  CHostAppHelper(const CHostAppHelper&) = delete;
  CHostAppHelper& operator=(const CHostAppHelper&) = delete;

  // Records the Application (not AddRef'd: the server holds it), its main
  // window and its version. A null Application changes nothing.
  void Init(IDispatch* application);
  HWND GetMainWindow() const { return m_hMainWnd; }

  // Read directly by the command installers, which compare it with 10.
  int m_nMajorVersion = 10;
  int m_nMinorVersion = 0;

 private:
  IDispatch* m_pApplication = nullptr;
  HWND m_hMainWnd = nullptr;
};

extern CHostAppHelper theHostAppHelper;
