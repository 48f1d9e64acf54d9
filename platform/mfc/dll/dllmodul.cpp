// The module entry point of a DLL built on the MFC subset: it starts and stops
// the module's application object. On Linux the operating-system stand-in
// finds it by name, so it is exported.
#include "afxwin.h"
#include "zel/config.h"
#include "zel/result.h"

namespace {

// Detaching runs ExitInstance only after a start that succeeded: a failed
// start has run it already.
bool g_applicationStarted = false;

BOOL ProcessAttach(HINSTANCE instance) {
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  state->m_hCurrentInstanceHandle = instance;
  state->m_hCurrentResourceHandle = instance;
  CWinApp* app = state->m_pCurrentWinApp;
  if (app == nullptr) return TRUE;
  app->m_hInstance = instance;
  if (!app->InitInstance()) {
    // As MFC does: a failed start is cleaned up before the load fails.
    app->ExitInstance();
    return FALSE;
  }
  g_applicationStarted = true;
  return TRUE;
}

void ProcessDetach() {
  CWinApp* app = AfxGetStaticModuleState()->m_pCurrentWinApp;
  if (!g_applicationStarted || app == nullptr) return;
  g_applicationStarted = false;
  app->ExitInstance();
}

}  // namespace

extern "C" ZEL_DLL_EXPORT BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID) {
  return zel::GuardComEntryWith("DllMain", FALSE, [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) return ProcessAttach(hInstance);
    if (reason == DLL_PROCESS_DETACH) ProcessDetach();
    return TRUE;
  });
}
