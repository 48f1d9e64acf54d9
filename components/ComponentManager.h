// The component manager: registers host documents and their components in
// the PDM, places, replaces and highlights components. So far it offers only
// the placement through the host's Joinpins that the Kestrana client asks for.
#pragma once

#include <afxstr.h>
#include <atlbase.h>
#include <windows.h>

class CComponentManager {
 public:
  CComponentManager() = default;
  CComponentManager(const CComponentManager&) = delete;
  CComponentManager& operator=(const CComponentManager&) = delete;

  // Places the file into the active assembly so that the host connects it
  // through its Joinpins; the placement is undone when no connection was made.
  HRESULT PlaceComponentUsingJoinpins(const CString& fullFileName);
  // The document of the first selected occurrence; `document` stays empty
  // when nothing is selected.
  HRESULT GetSelectedComponentDocument(CComPtr<IDispatch>& document);
};

extern CComponentManager theComponentManager;
