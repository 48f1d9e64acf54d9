#include "afxwin.h"

#include "zel/module_resources.h"

namespace {

// Zero before any constructor runs, so that an application object built in
// any translation unit's static initialisation can register itself.
constinit AFX_MODULE_STATE g_moduleState{};

// A plain pointer: a thread_local with a destructor would pin the module in
// memory once loaded with dlopen.
constinit thread_local AFX_MODULE_STATE* t_currentModuleState = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_moduleState; }

AFX_MODULE_STATE* AfxGetModuleState() {
  return t_currentModuleState != nullptr ? t_currentModuleState : &g_moduleState;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) noexcept : m_pPrevModuleState(t_currentModuleState) {
  t_currentModuleState = state;
}

AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_currentModuleState = m_pPrevModuleState; }

CWinApp::CWinApp(LPCWSTR lpszAppName) : m_appName(lpszAppName) {
  m_pszAppName = lpszAppName != nullptr ? m_appName.GetString() : nullptr;
  g_moduleState.m_pCurrentWinApp = this;
  g_moduleState.m_lpszCurrentAppName = m_pszAppName;
}

CWinApp::~CWinApp() {
  if (g_moduleState.m_pCurrentWinApp != this) return;
  g_moduleState.m_pCurrentWinApp = nullptr;
  g_moduleState.m_lpszCurrentAppName = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

HINSTANCE AfxGetInstanceHandle() {
  const HINSTANCE handle = AfxGetModuleState()->m_hCurrentInstanceHandle;
  return handle != nullptr ? handle : zel::ThisModule();
}

HINSTANCE AfxGetResourceHandle() {
  const HINSTANCE handle = AfxGetModuleState()->m_hCurrentResourceHandle;
  return handle != nullptr ? handle : zel::ThisModule();
}

HRESULT AfxDllCanUnloadNow() { return AfxGetModuleState()->m_nObjectCount.load() == 0 ? S_OK : S_FALSE; }

void AfxOleLockApp() { ++AfxGetModuleState()->m_nObjectCount; }

void AfxOleUnlockApp() { --AfxGetModuleState()->m_nObjectCount; }
