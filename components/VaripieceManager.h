// The manager of Varipiece families: part factories with a family table and
// their members, identified, registered in the PDM and kept up to date. So
// far it offers only the insert mode that the Kestrana client sets before
// it lets the designer place a family member.
#pragma once

#include <afxstr.h>
#include <windows.h>

class CVaripieceManager {
 public:
  CVaripieceManager() = default;
  CVaripieceManager(const CVaripieceManager&) = delete;
  CVaripieceManager& operator=(const CVaripieceManager&) = delete;

  // Makes the next host place dialog take the Varipiece route; E_FAIL when
  // that cannot be arranged (the mode is kept all the same).
  HRESULT SetInsertMode(const CString& mode);
};

extern CVaripieceManager theVaripieceManager;
