// One save of an assembly of N keyed components through Corvael's own save
// action, with the add-in activated against the simulated Corvael and
// Kestrana and its application sink advised: the assembly alone edited (two
// events), or every component edited too (the host sends the before events
// of all written documents, children first, writes them, then sends their
// after events). Reports per save the PDM requests, the
// host calls of the members the pipeline reads, and the process's peak
// memory.
#include <benchmark/benchmark.h>

#include <atlbase.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/AddInCore.h"
#include "core/module/ZELDAddInServer.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "pdm/KestranaApplication.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "sim/pdm/kestrana_client.h"

namespace {

// The members of a document and of the Application that a save reads.
constexpr DISPID kDocumentMembers[] = {sim::host::ids::kFullFileName, sim::host::ids::kDirty,
                                       sim::host::ids::kDocumentType, sim::host::ids::kFullDocumentName};

std::wstring PartPath(int i) { return L"C:\\ZeldBench\\Parts\\P" + std::to_wstring(i) + L".qpt"; }
const wchar_t* const kAssemblyPath = L"C:\\ZeldBench\\Top.qam";

std::wstring Fixture(int components) {
  std::wstring fixture = L"[field types]\nFILE_LINKNAME = W\n\n[document 1]\npath = ";
  fixture += kAssemblyPath;
  fixture += L"\nDynamicRights = W\n";
  for (int i = 0; i < components; ++i)
    fixture += L"\n[document " + std::to_wstring(1000 + i) + L"]\npath = " + PartPath(i) + L"\nDynamicRights = W\n";
  return fixture;
}

// The add-in in a host with one assembly of N keyed parts.
class SaveSession {
 public:
  explicit SaveSession(int components) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    sim::host::InstallMessageBoxScript(boxes_);
    std::wstring error;
    client_ = std::make_unique<sim::pdm::KestranaClient>();
    client_->LoadFixture(Fixture(components), &error);
    CComPtr<IQRTCallback> callback;
    client_->GetCallback(&callback);
    theKestranaApp.SetCallback(callback);
    CComObject<CZELDAddInServer>* server = nullptr;
    CComObject<CZELDAddInServer>::CreateInstance(&server);
    server_ = server;
    server_->Activate(host_.Site(), VARIANT_TRUE);
    CComObject<CZELDApplicationEvents>* sink = nullptr;
    CComObject<CZELDApplicationEvents>::CreateInstance(&sink);
    sink_ = sink;
    sink_->DispEventAdvise(EventSource());
    host_.User().OpenDocument(kAssemblyPath, &assembly_);
    for (int i = 0; i < components; ++i) {
      sim::host::Document* part = nullptr;
      host_.User().OpenDocument(PartPath(i), &part);
      assembly_->AddReference(part);
      parts_.push_back(part);
    }
  }
  ~SaveSession() {
    sink_->DispEventUnadvise(EventSource());
    sink_.Release();
    server_->Deactivate();
    server_.Release();
    theKestranaApp.ReleaseCallback();
    CAddInCore::DeleteInstance();
    client_.reset();
    sim::host::RemoveMessageBoxScript();
    CoUninitialize();
  }

  // The documents one save writes, children first.
  std::vector<sim::host::Document*> Written(bool allEdited) const {
    std::vector<sim::host::Document*> written;
    if (allEdited) written = parts_;
    written.push_back(assembly_);
    return written;
  }
  // The designer edits the documents and saves the assembly.
  void Save(const std::vector<sim::host::Document*>& written) {
    for (sim::host::Document* document : written) document->SetModified(true);
    host_.User().SaveDocument(assembly_);
  }
  std::size_t Requests() { return client_->Core().Transcript().size(); }
  void ClearRequests() { client_->Core().ClearTranscript(); }
  long HostCalls() {
    long calls = host_.App().CallCountForTesting(sim::host::ids::kMainWindow);
    for (sim::host::Document* document : Written(true))
      for (const DISPID id : kDocumentMembers) calls += document->CallCountForTesting(id);
    return calls;
  }

 private:
  IDispatch* EventSource() {
    return static_cast<sim::host::DispatchObject*>(&host_.App().Events(sim::host::HostEvents::kApplication));
  }

  sim::host::Corvael host_;
  sim::host::MessageBoxScript boxes_;
  std::unique_ptr<sim::pdm::KestranaClient> client_;
  CComPtr<CComObject<CZELDAddInServer>> server_;
  CComPtr<CComObject<CZELDApplicationEvents>> sink_;
  sim::host::Document* assembly_ = nullptr;
  std::vector<sim::host::Document*> parts_;
};

long PeakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Google Benchmark calls a benchmark several times to find its iteration
// count: the session of one size is built once and kept until another size
// is asked (the add-in is one per process, so only one session lives).
std::unique_ptr<SaveSession> g_session;
int g_sessionSize = -1;

SaveSession& SessionOf(int components) {
  if (components != g_sessionSize) {
    g_session.reset();
    g_session = std::make_unique<SaveSession>(components);
    g_sessionSize = components;
  }
  return *g_session;
}

void SaveAssembly(benchmark::State& state, bool allEdited) {
  SaveSession& session = SessionOf(static_cast<int>(state.range(0)));
  const std::vector<sim::host::Document*> written = session.Written(allEdited);
  // The first save resolves every key; the ones measured find them held.
  session.Save(written);
  session.ClearRequests();
  const long callsBefore = session.HostCalls();
  for (auto _ : state) session.Save(written);
  const double saves = static_cast<double>(state.iterations());
  state.counters["requests/save"] = static_cast<double>(session.Requests()) / saves;
  state.counters["host calls/save"] = static_cast<double>(session.HostCalls() - callsBefore) / saves;
  state.counters["peak KiB"] = static_cast<double>(PeakMemoryKiB());
}

void AssemblyAloneEdited(benchmark::State& state) { SaveAssembly(state, false); }
void AllEdited(benchmark::State& state) { SaveAssembly(state, true); }

// By size, so that both kinds of one size share its session.
BENCHMARK(AssemblyAloneEdited)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(AllEdited)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(AssemblyAloneEdited)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(AllEdited)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(AssemblyAloneEdited)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(AllEdited)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // The add-in goes before the process's globals do.
  g_session.reset();
  benchmark::Shutdown();
  return 0;
}
