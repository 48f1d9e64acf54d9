// The service is a DDEML server on a thread of its own: DDEML answers a
// conversation through windows of the thread that initialised the instance,
// so that thread runs a message loop until the service stops. The client's
// transactions wait in their own threads meanwhile, and a held command only
// blocks the server's thread, as a busy client program would.
#include "sim/pdm/dde_service.h"

// After the service's header, which brings <windows.h>.
#include <ddeml.h>

#include <future>
#include <thread>

namespace sim::pdm {
namespace {

// The callback has no context argument: each server thread keeps its own.
struct ServerContext {
  DdeService* service = nullptr;
  DWORD instance = 0;
  HSZ serviceName = nullptr;
  HSZ topicName = nullptr;
};
thread_local ServerContext t_server;

std::vector<BYTE> DataOf(HDDEDATA data) {
  std::vector<BYTE> bytes;
  if (data == nullptr) return bytes;
  const DWORD size = DdeGetData(data, nullptr, 0, 0);
  bytes.resize(size);
  if (size != 0) DdeGetData(data, bytes.data(), size, 0);
  return bytes;
}

HDDEDATA Acknowledgement(UINT answer) {
  DWORD flags = DDE_FNOTPROCESSED;
  if (answer == DMLERR_NO_ERROR) flags = DDE_FACK;
  if (answer == DMLERR_BUSY) flags = DDE_FBUSY;
  return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(flags));
}

HDDEDATA CALLBACK ServerCallback(UINT type, UINT, HCONV, HSZ first, HSZ second, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      // first names the topic, second the service; DDE compares them
      // without regard to case.
      return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DdeCmpStringHandles(first, t_server.topicName) == 0 &&
                                                               DdeCmpStringHandles(second, t_server.serviceName) == 0));
    case XTYP_EXECUTE:
      if (DdeCmpStringHandles(first, t_server.topicName) != 0) return Acknowledgement(DMLERR_NOTPROCESSED);
      return Acknowledgement(t_server.service->Receive(DataOf(data)));
    default:
      return nullptr;
  }
}

}  // namespace

struct DdeService::Server {
  std::thread thread;
  DWORD threadId = 0;
};

namespace {

// Runs on the server's thread: registers the service, tells the starter
// whether that worked, and dispatches messages until told to quit.
void ServeDde(DdeService* service, std::promise<DWORD>* started) {
  t_server.service = service;
  if (DdeInitializeW(&t_server.instance, ServerCallback, APPCLASS_STANDARD | CBF_SKIP_ALLNOTIFICATIONS, 0) !=
      DMLERR_NO_ERROR) {
    started->set_value(0);
    return;
  }
  t_server.serviceName = DdeCreateStringHandleW(t_server.instance, DdeService::kService, CP_WINUNICODE);
  t_server.topicName = DdeCreateStringHandleW(t_server.instance, DdeService::kTopic, CP_WINUNICODE);
  const bool registered = t_server.serviceName && t_server.topicName &&
                          DdeNameService(t_server.instance, t_server.serviceName, nullptr, DNS_REGISTER) != nullptr;
  MSG message;
  // The thread's message queue exists before the starter may post to it.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  started->set_value(registered ? GetCurrentThreadId() : 0);
  if (registered) {
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    DdeNameService(t_server.instance, t_server.serviceName, nullptr, DNS_UNREGISTER);
  }
  if (t_server.serviceName) DdeFreeStringHandle(t_server.instance, t_server.serviceName);
  if (t_server.topicName) DdeFreeStringHandle(t_server.instance, t_server.topicName);
  DdeUninitialize(t_server.instance);
  t_server = ServerContext();
}

}  // namespace

bool DdeService::Start() {
  if (server_) return true;
  auto server = std::make_shared<Server>();
  std::promise<DWORD> started;
  std::future<DWORD> threadId = started.get_future();
  server->thread = std::thread(ServeDde, this, &started);
  server->threadId = threadId.get();
  if (server->threadId == 0) {
    server->thread.join();
    return false;
  }
  server_ = server;
  started_ = true;
  return true;
}

void DdeService::Stop() {
  if (!server_) return;
  // A command still held would keep the server's thread from its loop.
  Release();
  PostThreadMessageW(server_->threadId, WM_QUIT, 0, 0);
  server_->thread.join();
  server_.reset();
  started_ = false;
}

// A DDEML server cannot make the client's call raise an exception.
bool DdeService::CanThrow() { return false; }

namespace {

// Wine's DDEML reads every refusal, a busy one too, as DMLERR_NOTPROCESSED.
bool RunsUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

bool DdeService::CanAnswer(UINT error) {
  if (error == DMLERR_BUSY) return !RunsUnderWine();
  return error == DMLERR_NO_ERROR || error == DMLERR_NOTPROCESSED;
}

void DdeService::ThrowFromTransaction() {}

}  // namespace sim::pdm
