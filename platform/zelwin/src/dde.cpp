// The DDE management library's client side over the process's registry of
// DDE services (zelwin/dde.h). String handles and conversations are ids into
// one process-wide table, as DDEML's handles are valid only in their process.
#include <ddeml.h>

#include <cwctype>
#include <map>
#include <mutex>
#include <utility>

#include "guard.h"
#include "zelwin/dde.h"

namespace {

using zelwin::DdeExecuteHandler;

std::wstring FoldCase(const std::wstring& name) {
  std::wstring folded = name;
  for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return folded;
}

struct Conversation {
  DWORD instance;
  std::pair<std::wstring, std::wstring> serviceAndTopic;
};

class DdeSystem {
 public:
  static DdeSystem& Get() {
    static DdeSystem system;
    return system;
  }

  std::mutex mutex;
  std::map<std::pair<std::wstring, std::wstring>, DdeExecuteHandler> services;
  std::map<DWORD, UINT> lastErrorOfInstance;
  std::map<ULONG_PTR, std::wstring> strings;
  std::map<ULONG_PTR, Conversation> conversations;
  DWORD nextInstance = 1;
  ULONG_PTR nextHandle = 1;

  bool IsInstance(DWORD instance) const { return lastErrorOfInstance.count(instance) != 0; }
  void SetError(DWORD instance, UINT error) {
    if (IsInstance(instance)) lastErrorOfInstance[instance] = error;
  }
};

}  // namespace

namespace zelwin {

void RegisterDdeService(const std::wstring& service, const std::wstring& topic, DdeExecuteHandler handler) {
  DdeSystem& system = DdeSystem::Get();
  std::lock_guard<std::mutex> lock(system.mutex);
  system.services[{FoldCase(service), FoldCase(topic)}] = std::move(handler);
}

void UnregisterDdeService(const std::wstring& service, const std::wstring& topic) {
  DdeSystem& system = DdeSystem::Get();
  std::lock_guard<std::mutex> lock(system.mutex);
  system.services.erase({FoldCase(service), FoldCase(topic)});
}

}  // namespace zelwin

using zelwin::detail::NoThrow;

EXTERN_C UINT WINAPI DdeInitializeW(LPDWORD pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD) {
  return NoThrow<UINT>(DMLERR_SYS_ERROR, [&]() -> UINT {
    if (pidInst == nullptr || pfnCallback == nullptr || *pidInst != 0) return DMLERR_INVALIDPARAMETER;
    if ((afCmd & APPCMD_CLIENTONLY) == 0) return DMLERR_DLL_USAGE;
    DdeSystem& system = DdeSystem::Get();
    std::lock_guard<std::mutex> lock(system.mutex);
    *pidInst = system.nextInstance++;
    system.lastErrorOfInstance[*pidInst] = DMLERR_NO_ERROR;
    return DMLERR_NO_ERROR;
  });
}

EXTERN_C BOOL WINAPI DdeUninitialize(DWORD idInst) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    DdeSystem& system = DdeSystem::Get();
    std::lock_guard<std::mutex> lock(system.mutex);
    if (!system.IsInstance(idInst)) return FALSE;
    // An instance takes its conversations with it, as DDEML disconnects them.
    std::erase_if(system.conversations, [&](const auto& entry) { return entry.second.instance == idInst; });
    system.lastErrorOfInstance.erase(idInst);
    return TRUE;
  });
}

EXTERN_C UINT WINAPI DdeGetLastError(DWORD idInst) {
  return NoThrow<UINT>(DMLERR_SYS_ERROR, [&]() -> UINT {
    DdeSystem& system = DdeSystem::Get();
    std::lock_guard<std::mutex> lock(system.mutex);
    auto found = system.lastErrorOfInstance.find(idInst);
    if (found == system.lastErrorOfInstance.end()) return DMLERR_DLL_NOT_INITIALIZED;
    // Reading the error clears it, as DDEML does.
    return std::exchange(found->second, static_cast<UINT>(DMLERR_NO_ERROR));
  });
}

EXTERN_C HSZ WINAPI DdeCreateStringHandleW(DWORD idInst, LPCWSTR psz, int iCodePage) {
  return NoThrow<HSZ>(nullptr, [&]() -> HSZ {
    DdeSystem& system = DdeSystem::Get();
    std::lock_guard<std::mutex> lock(system.mutex);
    if (!system.IsInstance(idInst)) return nullptr;
    if (psz == nullptr || (iCodePage != 0 && iCodePage != CP_WINUNICODE)) {
      system.SetError(idInst, DMLERR_INVALIDPARAMETER);
      return nullptr;
    }
    const ULONG_PTR id = system.nextHandle++;
    system.strings[id] = psz;
    return reinterpret_cast<HSZ>(id);
  });
}

EXTERN_C BOOL WINAPI DdeFreeStringHandle(DWORD idInst, HSZ hsz) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    DdeSystem& system = DdeSystem::Get();
    std::lock_guard<std::mutex> lock(system.mutex);
    if (!system.IsInstance(idInst)) return FALSE;
    return system.strings.erase(reinterpret_cast<ULONG_PTR>(hsz)) != 0 ? TRUE : FALSE;
  });
}

EXTERN_C HCONV WINAPI DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, PCONVCONTEXT pCC) {
  return NoThrow<HCONV>(nullptr, [&]() -> HCONV {
    DdeSystem& system = DdeSystem::Get();
    std::lock_guard<std::mutex> lock(system.mutex);
    if (!system.IsInstance(idInst)) return nullptr;
    auto service = system.strings.find(reinterpret_cast<ULONG_PTR>(hszService));
    auto topic = system.strings.find(reinterpret_cast<ULONG_PTR>(hszTopic));
    if (pCC != nullptr || service == system.strings.end() || topic == system.strings.end()) {
      system.SetError(idInst, DMLERR_INVALIDPARAMETER);
      return nullptr;
    }
    std::pair<std::wstring, std::wstring> key{FoldCase(service->second), FoldCase(topic->second)};
    if (system.services.count(key) == 0) {
      system.SetError(idInst, DMLERR_NO_CONV_ESTABLISHED);
      return nullptr;
    }
    const ULONG_PTR id = system.nextHandle++;
    system.conversations[id] = Conversation{idInst, std::move(key)};
    return reinterpret_cast<HCONV>(id);
  });
}

EXTERN_C BOOL WINAPI DdeDisconnect(HCONV hConv) {
  return NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    DdeSystem& system = DdeSystem::Get();
    std::lock_guard<std::mutex> lock(system.mutex);
    return system.conversations.erase(reinterpret_cast<ULONG_PTR>(hConv)) != 0 ? TRUE : FALSE;
  });
}

EXTERN_C HDDEDATA WINAPI DdeClientTransaction(LPBYTE pData, DWORD cbData, HCONV hConv, HSZ, UINT, UINT wType, DWORD,
                                              LPDWORD pdwResult) {
  bool faulted = false;
  HDDEDATA result = NoThrow<HDDEDATA>(nullptr, [&]() -> HDDEDATA {
    DdeSystem& system = DdeSystem::Get();
    DdeExecuteHandler handler;
    DWORD instance = 0;
    {
      std::lock_guard<std::mutex> lock(system.mutex);
      auto conversation = system.conversations.find(reinterpret_cast<ULONG_PTR>(hConv));
      if (conversation == system.conversations.end()) return nullptr;
      instance = conversation->second.instance;
      auto service = system.services.find(conversation->second.serviceAndTopic);
      if (service == system.services.end()) {
        system.SetError(instance, DMLERR_SERVER_DIED);
        return nullptr;
      }
      if (wType != XTYP_EXECUTE || (pData == nullptr && cbData != 0)) {
        system.SetError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
      }
      handler = service->second;
    }
    if (pdwResult != nullptr) *pdwResult = 0;
    // The handler runs outside the lock: a service may register or answer
    // other conversations from within.
    const std::vector<BYTE> data(pData, pData + cbData);
    UINT error = DMLERR_NO_ERROR;
    try {
      error = handler(data);
    } catch (const zelwin::DdeTransactionFault&) {
      faulted = true;
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(system.mutex);
    if (error != DMLERR_NO_ERROR) {
      system.SetError(instance, error);
      return nullptr;
    }
    return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(TRUE));
  });
  if (faulted) throw zelwin::DdeTransactionFault();
  return result;
}
