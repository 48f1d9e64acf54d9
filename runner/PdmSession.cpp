/*
 * Runs a simulated PDM client for a scenario and collects, step by step, what it exchanged with
 * the add-in. Start loads the fixture and finds the log file; after that the callback goes to the
 * add-in through its automation object, or to a caller that hands it over itself. What the client
 * does is queued in pending_, and NewLines drains that queue together with the requests and log
 * text beyond two bookmarks, requestsSeen_ and logBytesSeen_. After Quit, a new client can be made
 * from the remembered fixture path. Calls that need a client answer E_UNEXPECTED while there is
 * none.
 */
#include "runner/PdmSession.h"

#include "runner/ScenarioFile.h"

#include <io.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "sim/host/hresult_text.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/transcript.h"

namespace runner {
namespace {

// IZELDAutomation::Initialize and SetQRTCallback in the add-in's type library.
constexpr DISPID kInitializeId = 1;
// These ids go straight to Invoke with no lookup by name, so they must match the type library's
// numbers.
constexpr DISPID kSetQRTCallbackId = 2;
constexpr DISPID kSetKSTFileResolutionId = 20;
constexpr wchar_t kLogFileName[] = L"crvlog.err";
// Stands between a log line's time stamp and its message; NewLogLines cuts the line behind it.
constexpr wchar_t kLineHead[] = L": ZELDAddIn ";

// A performance line's measured time differs at every run as well:
// "PERFORMANCE END (0.01 seconds):..." is printed "PERFORMANCE END (... seconds):...".
std::wstring WithoutDuration(std::wstring line) {
  constexpr std::wstring_view kEnd = L"PERFORMANCE END (";
  constexpr std::wstring_view kUnit = L" seconds)";
  if (line.compare(0, kEnd.size(), kEnd) != 0) return line;
  // The search starts behind the bracket at 17. In "PERFORMANCE END (0.01 seconds):" the unit is
  // found at 21, so the four characters between are replaced. Without the unit the line stays as
  // it is.
  const std::size_t unit = line.find(kUnit, kEnd.size());
  if (unit != std::wstring::npos) line.replace(kEnd.size(), unit - kEnd.size(), L"...");
  return line;
}

// Answers 0 for a file that cannot be opened. A log that does not exist yet therefore counts as
// empty, and is later read from its first byte.
long FileSize(const std::wstring& path) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

// The log's UTF-16LE text from byte `from` on.
std::wstring ReadUtf16From(const std::wstring& path, long from) {
  std::wstring text;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return text;
  std::fseek(file, from, SEEK_SET);
  int low;
  // Each character is two bytes, the low one first: 0x41 then 0x00 gives L'A'. The bytes are held
  // as int so that EOF differs from the byte 0xFF, and a single byte left at the end is dropped.
  while ((low = std::fgetc(file)) != EOF) {
    const int high = std::fgetc(file);
    if (high == EOF) break;
    text += static_cast<wchar_t>(low | high << 8);
  }
  std::fclose(file);
  return text;
}

}  // namespace

// Keeps the fixture path for a later restart, starts the client, then sets up the reading of the
// log. The log fields are set here and not in StartClient, because after a restart the reading
// must go on where it was.
HRESULT PdmSession::Start(const std::wstring& fixturePath, std::wstring* error) {
  fixturePath_ = fixturePath;
  const HRESULT hr = StartClient(error);
  if (FAILED(hr)) return hr;
  // The add-in writes its log into the workspace folder that the client names.
  std::wstring workspace = client_->Core().ModelForTesting().Symbol(L"WSPATH").value_or(L"");
  if (!workspace.empty() && workspace.back() != L'\\' && workspace.back() != L'/') workspace += L'\\';
  logPath_ = workspace + kLogFileName;
  // What an earlier run left in the log is skipped by starting at the file's present size.
  logBytesSeen_ = FileSize(logPath_);
  return S_OK;
}

HRESULT PdmSession::StartClient(std::wstring* error) {
  const std::filesystem::path fixture = FilePath(fixturePath_);
  // The file is checked before a client is made. A refusal also drops the previous client, so a
  // failed start leaves none running.
  if (const std::wstring refusal = InputFileRefusal(fixture); !refusal.empty()) {
    if (error != nullptr) *error = L"the fixture " + fixturePath_ + L" " + refusal;
    client_.reset();
    return E_INVALIDARG;
  }
  client_ = std::make_unique<sim::pdm::KestranaClient>();
  HRESULT hr = client_->StartResult();
  if (SUCCEEDED(hr)) hr = client_->LoadFixtureFile(fixture, error);
  if (FAILED(hr)) client_.reset();
  quit_ = false;
  // A new client has a new transcript, so the count of entries already shown starts again at zero.
  requestsSeen_ = 0;
  return hr;
}

// The line is queued for a failure too, so the output shows the code that the add-in or the
// missing client gave.
HRESULT PdmSession::InitializeAddIn(sim::host::AddInLoader& loader) {
  const HRESULT hr = CallWithCallback(loader, kInitializeId);
  pending_.push_back(L"Kestrana: IZELDAutomation::Initialize(callback) -> " + sim::host::HResultText(hr));
  return hr;
}

// Does nothing while the client still runs. A restart that fails drops the client, so a further
// call answers E_UNEXPECTED and queues no second message.
HRESULT PdmSession::StartAgainIfQuit() {
  if (!client_) return E_UNEXPECTED;
  if (!quit_) return S_OK;
  std::wstring error;
  const HRESULT started = StartClient(&error);
  if (FAILED(started)) pending_.push_back(L"Kestrana: the client program did not start again: " + error);
  return started;
}

HRESULT PdmSession::GetCallback(IQRTCallback** callback) {
  *callback = nullptr;
  if (!client_) return E_UNEXPECTED;
  return client_->GetCallback(callback);
}

HRESULT PdmSession::Reconnect(sim::host::AddInLoader& loader) {
  const HRESULT started = StartAgainIfQuit();
  if (FAILED(started)) return started;
  const HRESULT hr = CallWithCallback(loader, kSetQRTCallbackId);
  pending_.push_back(L"Kestrana: IZELDAutomation::SetQRTCallback(callback) -> " + sim::host::HResultText(hr));
  return hr;
}

HRESULT PdmSession::SetFileResolution(sim::host::AddInLoader& loader, bool on) {
  if (!client_) return E_UNEXPECTED;
  sim::host::Ref<IDispatch> automation;
  HRESULT hr = loader.GetAutomation(&automation);
  // A success code with a null pointer is turned into a failure, so the call below is not made
  // through null.
  if (SUCCEEDED(hr) && !automation) hr = E_POINTER;
  if (SUCCEEDED(hr)) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BOOL;
    // The automation value for true is -1, not 1, so the bool is translated and not assigned
    // directly.
    argument.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    DISPPARAMS parameters = {&argument, nullptr, 1, 0};
    hr = automation->Invoke(kSetKSTFileResolutionId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                            nullptr, nullptr, nullptr);
  }
  pending_.push_back(std::wstring(L"Kestrana: IZELDAutomation::SetKSTFileResolution(") + (on ? L"True" : L"False") +
                     L") -> " + sim::host::HResultText(hr));
  return hr;
}

// Gets the automation object and the callback, then invokes the given member with the callback as
// its one argument. The first failure on the way is returned, and the member is then not called.
HRESULT PdmSession::CallWithCallback(sim::host::AddInLoader& loader, DISPID member) {
  if (!client_) return E_UNEXPECTED;
  sim::host::Ref<IDispatch> automation;
  HRESULT hr = loader.GetAutomation(&automation);
  if (FAILED(hr)) return hr;
  if (!automation) return E_POINTER;
  sim::host::Ref<IQRTCallback> callback;
  hr = client_->GetCallback(callback.put());
  if (FAILED(hr)) return hr;
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_DISPATCH;
  // The variant borrows the pointer without a reference of its own, so it is not cleared
  // afterwards. `callback` holds the reference until Invoke has returned.
  argument.pdispVal = callback.get();
  DISPPARAMS parameters = {&argument, nullptr, 1, 0};
  return automation->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                            nullptr);
}

HRESULT PdmSession::Quit() {
  if (!client_) return E_UNEXPECTED;
  client_->Quit();
  // The client object itself is kept, so NewLines can still print its transcript; the flag tells
  // StartAgainIfQuit to replace it.
  quit_ = true;
  return S_OK;
}

HRESULT PdmSession::PrintDocuments(std::wostream& out) const {
  if (!client_) {
    out << L"  no Kestrana client runs\n";
    return E_UNEXPECTED;
  }
  // The whole listing is made from one local copy, so its documents and structures belong to the
  // same state.
  const sim::pdm::PdmModel model = client_->Core().ModelForTesting();
  for (const sim::pdm::Record& document : model.Records(sim::pdm::Folder::kDocuments)) {
    out << L"  document " << document.key << L": " << (document.path.empty() ? L"(no file)" : document.path) << L"\n";
    for (const auto& [name, value] : document.fields) out << L"    " << name << L" = " << value << L"\n";
    const sim::pdm::DocumentRecords* records = model.Book().Find(document.key);
    // "none" means that no structure is held for the document; one that is held but empty prints
    // "no children" below.
    if (records == nullptr || !records->structure) {
      out << L"    structure: none\n";
      continue;
    }
    out << L"    structure:";
    if (records->structure->elements.empty()) out << L" no children";
    for (const sim::pdm::StructureElement& element : records->structure->elements)
      out << L" " << element.child << L" x" << element.count;
    out << L" (end " << records->structure->endNumber << L" \"" << records->structure->endText << L"\")\n";
  }
  return S_OK;
}

std::vector<std::wstring> PdmSession::NewLines() {
  // The clear afterwards is needed because a moved-from vector has no guaranteed content.
  std::vector<std::wstring> lines = std::move(pending_);
  pending_.clear();
  if (!client_) return lines;
  const auto fresh = client_->Core().TranscriptFrom(requestsSeen_);
  for (const sim::pdm::TranscriptEntry& entry : fresh) lines.push_back(L"Kestrana: " + sim::pdm::DescribeEntry(entry));
  // Moves the bookmark by what was just fetched: with 3 entries seen and 2 new ones it becomes 5,
  // and the next call starts there.
  requestsSeen_ += fresh.size();
  for (const std::wstring& line : NewLogLines()) lines.push_back(L"log: " + line);
  return lines;
}

// Reads the log from the bookmark to its end and returns the messages without their time stamps.
// If the file has not grown since the last call, there are none.
std::vector<std::wstring> PdmSession::NewLogLines() {
  std::vector<std::wstring> lines;
  const long size = FileSize(logPath_);
  if (size <= logBytesSeen_) return lines;
  std::wstring text = ReadUtf16From(logPath_, logBytesSeen_);
  logBytesSeen_ = size;
  // The byte order mark stands at the start of the file, so it turns up when the log is read from
  // its first byte.
  if (!text.empty() && text.front() == L'\uFEFF') text.erase(0, 1);
  const std::wstring head = kLineHead;
  for (std::size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    const std::wstring line = text.substr(start, end - start);
    // Without the time stamp, which differs at every run; the header lines
    // (the dashes and the module's version) are left out.
    const std::size_t at = line.find(head);
    // A line of the form "<time>: ZELDAddIn Open" becomes "Open". Lines without the head, and
    // those with an opening bracket right behind it, are passed over.
    if (at == std::wstring::npos || line.compare(at + head.size(), 1, L"(") == 0) continue;
    lines.push_back(WithoutDuration(line.substr(at + head.size())));
  }
  return lines;
}

}  // namespace runner
