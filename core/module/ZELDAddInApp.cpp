/*
 * Brings the COM module up and down with the DLL, each time before CWinApp's own step.
 */
#include "core/module/ZELDAddInApp.h"

#include "core/module/ClassTable.h"

BOOL CZELDAddInApp::InitInstance() {
  _Module.Init(AddInClassTable(), AfxGetInstanceHandle(), &LIBID_ZELDAddInLib);
  return CWinApp::InitInstance();
}

int CZELDAddInApp::ExitInstance() {
  _Module.Term();
  return CWinApp::ExitInstance();
}
