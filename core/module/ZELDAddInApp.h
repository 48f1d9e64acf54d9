// The module's application object: sets up the COM module with the class
// table and the type library when the DLL loads, and terminates it at unload.
#pragma once

#include <afxwin.h>

class CZELDAddInApp : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
};

extern CZELDAddInApp theApp;
