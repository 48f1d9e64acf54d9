#include "core/kernel/AddInCore.h"

#include <algorithm>

#include "core/kernel/HostAppHelper.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/ProductTexts.h"
#include "pdm/KestranaApplication.h"
#include "pdm/wkstdde.h"

CAddInCore* CAddInCore::m_pInstance = nullptr;

namespace {
constexpr int kHighestMessageNumber = 999;
constexpr int kUpdateAllBit = 4;
constexpr int kUpdateBitsKeptWithoutAll = 1 | 2 | 8;
constexpr wchar_t kOwnModuleName[] = L"ZELDAddIn_Crv15_x64.DLL";
constexpr wchar_t kDefaultModuleVersion[] = L"1.0.0.0";
constexpr wchar_t kDWFLibraryName[] = L"KSTDWFLibrary15.dll";
// The PDM message of each text slot, in slot order.
constexpr int kTextSlotMessages[CAddInCore::kTextSlots] = {203, 201, 202, 230, 231, 232, 541, 542, 543, 548};
constexpr wchar_t kAlwaysLoggedAddIn[] = L"Docfacet";
}  // namespace

CAddInCore* CAddInCore::GetInstance() {
  if (m_pInstance == nullptr) m_pInstance = new CAddInCore;
  return m_pInstance;
}

void CAddInCore::DeleteInstance() {
  delete m_pInstance;
  m_pInstance = nullptr;
}

CAddInCore::CAddInCore() {
  m_strTexts[0] = g_strProductTitle;
  m_strTexts[1] = L"Version";
  m_strTexts[2] = g_strNoticeLine;
}

CAddInCore::~CAddInCore() = default;

void CAddInCore::Initialize() {
  // Every PDM request of the start-up waits for the client while this thread
  // dispatches messages, so a second Initialize can arrive meanwhile. It has
  // offered its callback already; a second start-up would install the sinks
  // and commands twice.
  if (m_bInitialized == 1 || m_bStarting) return;
  struct StartingScope {
    bool& starting;
    explicit StartingScope(bool& flag) : starting(flag) { starting = true; }
    ~StartingScope() { starting = false; }
    StartingScope(const StartingScope&) = delete;
    StartingScope& operator=(const StartingScope&) = delete;
  } const scope(m_bStarting);
  CMsgHandler::TheMsgHandler()->Init(theHostAppHelper.GetMainWindow());
  if (m_pServer) {
    // Each installer stops at its own first failure; the add-in then runs
    // with what was installed.
    IGNORE_RESULT(m_pServer->InstallEventSinks());
    IGNORE_RESULT(m_pServer->InstallCommands());
    m_bInitialized = 1;
  }
  for (int slot = 0; slot < kTextSlots; ++slot) LoadStringSlot(slot, kTextSlotMessages[slot]);
  if (!m_pServer || GetApplication() == nullptr) return;
  LogHostAddIns(GetApplication());
}

void CAddInCore::LogHostAddIns(IDispatch* application) {
  CComPtr<IDispatch> addIns;
  LONG count = 0;
  if (FAILED(hostcall::GetObject(application, hostid::kApplicationAddIns, addIns)) || !addIns ||
      FAILED(hostcall::GetLong(addIns, hostid::kCollectionCount, count))) {
    return;
  }
  CMsgHandler* log = CMsgHandler::TheMsgHandler();
  for (LONG index = 1; index <= count; ++index) {
    CComVariant item;
    CComBSTR name;
    VARIANT_BOOL activated = VARIANT_FALSE;
    if (FAILED(hostcall::Invoke(addIns, hostid::kCollectionItem, DISPATCH_PROPERTYGET, {CComVariant(index)}, &item)) ||
        FAILED(item.ChangeType(VT_DISPATCH)) || item.pdispVal == nullptr ||
        FAILED(hostcall::GetString(item.pdispVal, hostid::kAddInDisplayName, name)) ||
        FAILED(hostcall::GetBool(item.pdispVal, hostid::kAddInActivated, activated))) {
      continue;
    }
    CString line;
    line.Format(L"Add-In: '%s' %s", static_cast<const wchar_t*>(CString(name.m_str)),
                activated == VARIANT_TRUE ? L"(Activated)" : L"(Deactivated)");
    // The administrators look for this add-in in every log: type 0 is
    // written whatever the level.
    const int type = line.Find(kAlwaysLoggedAddIn) >= 0 ? CMsgHandler::kError : CMsgHandler::kInfo;
    log->LogMessage(type, L"%s", static_cast<const wchar_t*>(line));
  }
}

IAddInServerLink* CAddInCore::GetServer() const { return m_pServer; }

void CAddInCore::SetServer(IAddInServerLink* server) { m_pServer = server; }

IDispatch* CAddInCore::GetApplication() const { return m_pServer ? m_pServer->GetApplication() : nullptr; }

HRESULT CAddInCore::GetActiveDocument(IDispatch** doc) const {
  IDispatch* application = GetApplication();
  if (doc == nullptr || application == nullptr) return E_FAIL;
  *doc = nullptr;
  CComPtr<IDispatch> active;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kApplicationActiveDocument, active));
  if (!active) return E_POINTER;
  *doc = active.Detach();
  return S_OK;
}

HRESULT CAddInCore::GetActiveEditDocument(CComPtr<IDispatch>& doc) const {
  if (GetApplication() == nullptr) return E_FAIL;
  doc.Release();
  CComPtr<IDispatch> active;
  RETURN_IF_FAILED(GetActiveDocument(&active));
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(active, hostid::kDocumentType, type));
  if (type == hostid::kDrawingDocument) {
    doc = active;
    return S_OK;
  }
  CComPtr<IDispatch> edited;
  RETURN_IF_FAILED(hostcall::GetObject(GetApplication(), hostid::kApplicationActiveEditObject, edited));
  if (!edited) return E_NOINTERFACE;
  return edited->QueryInterface(__uuidof(IHostDocument), reinterpret_cast<void**>(&doc));
}

BOOL CAddInCore::IsActiveDocument(const CString& path) const {
  CString activePath;
  CComPtr<IDispatch> active;
  if (SUCCEEDED(GetActiveDocument(&active))) {
    IGNORE_RESULT(hostcall::GetText(active, hostid::kDocumentFullFileName, activePath));
  }
  return path.CompareNoCase(activePath) == 0;
}

void CAddInCore::UpdateCommandStates() {
  if (m_pServer) IGNORE_RESULT(m_pServer->UpdateCommandStates());
}

void CAddInCore::GetMessageText(CString& text, int number, BOOL evaluate, const CString& docKey) const {
  CString key;
  key.Format(L"%s%d", L"crvt", std::min(number, kHighestMessageNumber));
  text = L"";
  text = theKestranaApp.GetText(key, evaluate, docKey);
}

void CAddInCore::GetMessageTextByKey(CString& text, const CString& key, BOOL evaluate, const CString& docKey) const {
  text = L"";
  if (key.IsEmpty()) return;
  text = theKestranaApp.GetText(key, evaluate, docKey);
}

void CAddInCore::GetString(CString& text, int slot) const {
  text = (slot >= 0 && slot < kTextSlots) ? m_strTexts[slot] : CString();
}

void CAddInCore::LoadStringSlot(int slot, int number) {
  if (slot < 0 || slot >= kTextSlots) return;
  CString text;
  GetMessageText(text, number, FALSE, CString());
  if (!text.IsEmpty()) m_strTexts[slot] = text;
}

void CAddInCore::SetUpdateAllFlag(int on) {
  m_nUpdateMode = on == 1 ? (m_nUpdateMode | kUpdateAllBit) : (m_nUpdateMode & kUpdateBitsKeptWithoutAll);
}

void CAddInCore::AddLockedDocument(const CString& key) { m_lockedDocuments.push_back(key); }

void CAddInCore::ReleaseLockedDocument(const CString& key) {
  const auto found = std::find(m_lockedDocuments.begin(), m_lockedDocuments.end(), key);
  if (found == m_lockedDocuments.end()) return;
  // Out of the list before the client is asked: while the request waits,
  // the add-in answers incoming calls, and one of them may close the same
  // document again or add to the list.
  const CString released = *found;
  m_lockedDocuments.erase(found);
  if (theKestranaApp.UnlockDocument(released)) return;
  // Kept for the next release point (the next close, the deactivation), so
  // that a failed request does not leave the reservation without an owner.
  m_lockedDocuments.push_back(released);
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                           L"Reservation of ZELKEY = %s not released, kept to release later",
                                           static_cast<const wchar_t*>(released));
}

void CAddInCore::ReleaseAllLockedDocuments() {
  // Taken out of the list first: while a request waits for the client, the
  // add-in answers incoming calls, and one of them may reach the list.
  std::vector<CString> keys;
  keys.swap(m_lockedDocuments);
  // The PDM keeps one reservation per document, however often it was listed.
  std::vector<CString> released;
  m_bReleasingLocks = true;
  for (const CString& key : keys) {
    if (std::find(released.begin(), released.end(), key) != released.end()) continue;
    released.push_back(key);
    // No release point follows: the reservation stays with the PDM, and
    // the log names it for whoever releases it there.
    if (!theKestranaApp.UnlockDocument(key)) {
      CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"Reservation of ZELKEY = %s not released",
                                               static_cast<const wchar_t*>(key));
    }
  }
  m_bReleasingLocks = false;
}

int CAddInCore::DdeExecute(const CString& service, const CString& topic, const CString& command, int timeout,
                           BOOL async) {
  return async ? ddeexecasync(service, topic, command, timeout) : ddeexec(service, topic, command, timeout);
}

void CAddInCore::GetDWFLibraryPath(CString& path) const {
  path = theKestranaApp.GetClientProgramPath() + kDWFLibraryName;
}

void CAddInCore::GetModuleVersion(CString& version, CString& moduleName) {
  if (moduleName.IsEmpty()) moduleName = kOwnModuleName;
  version = kDefaultModuleVersion;

  const HMODULE module = GetModuleHandleW(moduleName);
  if (module == nullptr) return;
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  moduleName = path;

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path, 0, size, block.data())) return;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT infoLength = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &infoLength) || info == nullptr) return;
  version.Format(L"%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                 HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
}
