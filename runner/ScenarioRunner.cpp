/*
 * Plays a parsed scenario against a simulated Corvael and prints, step by step, what came of it.
 * RunScenario owns the host, the scripts that answer message boxes and dialogs, the PDM session
 * and the loader, and passes them to RunStep, which maps a verb to one action. The recorders only
 * grow, so their sizes are noted before a step and the entries beyond them are printed after it.
 * DebugTrace and the PDM session instead hand over what is new. After the last step an add-in left
 * active or held is shut down, and the summary decides the exit code.
 */
#include "runner/ScenarioRunner.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <zelwin/desktop.h>
#endif

#include "runner/ButtonSteps.h"
#include "runner/DocumentSteps.h"
#include "runner/PdmSession.h"
#include "runner/UserInterfaceSteps.h"
#include "sim/host/addin_boundary.h"
#include "sim/host/addin_loader.h"
#include "sim/host/corvael.h"
#include "sim/host/hresult_text.h"
#include "sim/host/dialog_script.h"
#include "sim/host/file_manager.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"

namespace runner {
namespace {

using sim::host::AddInLoader;

// The words an answer step may use, with the Windows ids they stand for. RunStep looks up word to
// id, ButtonName goes the other way.
const std::map<std::wstring, int>& Buttons() {
  static const std::map<std::wstring, int> buttons = {{L"ok", IDOK},       {L"cancel", IDCANCEL}, {L"abort", IDABORT},
                                                      {L"retry", IDRETRY}, {L"ignore", IDIGNORE}, {L"yes", IDYES},
                                                      {L"no", IDNO}};
  return buttons;
}

// Searches the table by id. An id without a word there is printed as its number, so IDCLOSE comes
// out as "8".
std::wstring ButtonName(int button) {
  for (const auto& [name, id] : Buttons()) {
    if (id == button) return name;
  }
  return std::to_wstring(button);
}

// The mask 0xF0 keeps the icon bits of a message box style and drops the buttons: MB_YESNO |
// MB_ICONQUESTION is 0x24, which leaves 0x20, the question icon.
std::wstring IconName(UINT style) {
  switch (style & 0xF0) {
    case MB_ICONHAND:
      return L"error icon";
    case MB_ICONQUESTION:
      return L"question icon";
    case MB_ICONEXCLAMATION:
      return L"warning icon";
    case MB_ICONASTERISK:
      return L"information icon";
    default:
      return L"no icon";
  }
}

// Carries out one step and returns its HRESULT. Steps that have something to show write it to out
// themselves; calls into the add-in are reported by RunScenario from the loader's trace. The
// arguments are used unchecked, so verbs that read step.arguments.front() need at least one
// argument.
HRESULT RunStep(const Step& step, sim::host::Corvael& host, AddInLoader& loader, sim::host::MessageBoxScript& boxes,
                sim::host::DialogScript& dialogs, PdmSession& pdm, const RunOptions& options, std::wostream& out) {
  switch (step.verb) {
    case Verb::kLoad:
      return loader.Load(options.addInPath);
    case Verb::kRegister:
      return loader.Register();
    case Verb::kCreateServer: {
      const HRESULT found = loader.FindClass();
      // The server is created only once the class was found; otherwise the lookup's own failure is
      // the step's result.
      return FAILED(found) ? found : loader.CreateServer();
    }
    case Verb::kActivate:
      return loader.Activate(true);
    case Verb::kCommand:
      return loader.ExecuteCommand(step.number);
    case Verb::kAnswer:
      // The word must be a key of Buttons(), since at() throws std::out_of_range for another one.
      // The answer is queued for a later box, so this step has to come before the one that shows
      // it.
      boxes.QueueAnswer(Buttons().at(step.word));
      return S_OK;
    case Verb::kAutomation: {
      // Only the HRESULT is of interest here; the reference ends with this case and is not kept
      // for later steps.
      sim::host::Ref<IDispatch> automation;
      return loader.GetAutomation(&automation);
    }
    case Verb::kDeactivate:
      return loader.Deactivate();
    case Verb::kReleaseServer:
      return loader.ReleaseServer();
    case Verb::kCanUnload:
      return loader.CanUnloadNow();
    case Verb::kUnload:
      return loader.Unload();
    case Verb::kUnregister:
      return loader.Unregister();
    case Verb::kPdmClient: {
      std::wstring error;
      // The two strings are joined as they are, so the folder must bring its own separator:
      // "examples/" and "client.txt" make "examples/client.txt".
      const HRESULT started = pdm.Start(options.scenarioFolder + step.word, &error);
      if (FAILED(started)) out << L"  the Kestrana client did not start: " << error << L"\n";
      return started;
    }
    case Verb::kPdmInitialize:
      return pdm.InitializeAddIn(loader);
    case Verb::kPdmQuit:
      return pdm.Quit();
    case Verb::kPdmReconnect:
      return pdm.Reconnect(loader);
    case Verb::kPdmDocuments:
      return pdm.PrintDocuments(out);
    case Verb::kPdmRequest:
    case Verb::kStdPartsLoad:
    case Verb::kHandOver:
      // The parser keeps them to zeld_pdm_requests, which links the gateway.
      return E_UNEXPECTED;
    case Verb::kOpen:
      return OpenDocument(host, step.word);
    case Verb::kClose:
      return CloseDocument(host, step.word, out);
    case Verb::kNew:
      return NewDocument(host, step.word, step.arguments.front(), out);
    case Verb::kPlace:
      return PlaceComponent(host, step.word, step.arguments.front(), out);
    case Verb::kEdit:
      return EditDocument(host, step.word, out);
    case Verb::kSave:
      return SaveDocument(host, step.word, out);
    case Verb::kSaveAs:
      return SaveDocumentThroughDialog(host, step.word, false, out);
    case Verb::kSaveCopyAs:
      return SaveDocumentThroughDialog(host, step.word, true, out);
    case Verb::kDialog:
      return QueueDialogActions(dialogs, step.word, out);
    case Verb::kZelkey:
      return PrintZelkey(host, loader, pdm, step.word, out);
    case Verb::kClick:
      return ClickButton(host, step.word, out);
    case Verb::kButtons:
      return PrintButtons(host, out);
    case Verb::kEnvironment:
      return EnterEnvironment(host, step.word, out);
    case Verb::kUserInterface:
      return PrintUserInterface(host, out);
    case Verb::kFileOpen:
      return OpenDocumentThroughDialog(host, out);
    case Verb::kPlaceComponentThroughDialog:
      return PlaceComponentThroughDialog(host, step.word, out);
    case Verb::kPdmResolveReferences:
      // Any word other than "on" switches the resolution off.
      return pdm.SetFileResolution(loader, step.word == L"on");
    case Verb::kJoinpins:
      return OfferJoinpins(host, step.arguments, out);
    case Verb::kLevelsOfDetail:
      // The first argument is passed by itself and the rest as a list, which is empty when there
      // is just one argument.
      host.App().Files().SetLevelsOfDetail(step.arguments.front(), {step.arguments.begin() + 1, step.arguments.end()});
      return S_OK;
  }
  // The switch has no default, so a compiler can warn about a Verb without a case. Control comes
  // here only with a value outside the enum.
  return E_UNEXPECTED;
}

// The add-in's debugger output while the scenario runs, one entry per text
// it wrote. The Linux build's layer hands it to a listener; on Windows
// OutputDebugStringW raises its text as a first-chance exception, which a
// vectored handler takes as a debugger would, so the text goes no further.
class DebugTrace {
 public:
  // Starts listening. On Windows current_ is set before the handler is registered, because Catch
  // may run from that moment on. On Linux the listener holds this, which is why the object can be
  // neither copied nor assigned.
  DebugTrace() {
#ifdef _WIN32
    current_ = this;
    handler_ = AddVectoredExceptionHandler(1, &DebugTrace::Catch);
#else
    zelwin::SetDebugOutputListener([this](const std::wstring& text) { Add(text); });
#endif
  }
  ~DebugTrace() {
#ifdef _WIN32
    // The handler goes first and current_ after it, the reverse of the constructor, so that a text
    // arriving in between still finds its object.
    if (handler_ != nullptr) RemoveVectoredExceptionHandler(handler_);
    current_ = nullptr;
#else
    zelwin::ClearDebugOutputListener();
#endif
  }
  DebugTrace(const DebugTrace&) = delete;
  DebugTrace& operator=(const DebugTrace&) = delete;

  // What came since the last call, without the line breaks that end it.
  std::vector<std::wstring> Take() {
    // Swapping empties lines_ under the lock, so an entry is handed out once and a text added
    // meanwhile waits for the next call. An entry "ready\r\n" comes back as "ready".
    const std::lock_guard<std::mutex> lock(guard_);
    std::vector<std::wstring> taken;
    taken.swap(lines_);
    for (std::wstring& line : taken) {
      while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.pop_back();
    }
    return taken;
  }

 private:
  // Windows runs a vectored handler on the thread that raised the exception, so texts can arrive
  // from a thread other than the one calling Take; the lock covers both.
  void Add(const std::wstring& text) {
    const std::lock_guard<std::mutex> lock(guard_);
    lines_.push_back(text);
  }
#ifdef _WIN32
  static constexpr DWORD kWideDebugText = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C
  static constexpr DWORD kDebugText = 0x40010006;      // DBG_PRINTEXCEPTION_C, where the text comes narrowed
  static LONG CALLBACK Catch(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    const DWORD code = record->ExceptionCode;
    // Exceptions other than debug output are passed on untouched to the next handler. Two
    // parameters are needed because the length and the text's address are read from them below.
    if (current_ == nullptr || (code != kWideDebugText && code != kDebugText) || record->NumberParameters < 2)
      return EXCEPTION_CONTINUE_SEARCH;
    const auto length = static_cast<std::size_t>(record->ExceptionInformation[0]);
    if (code == kWideDebugText) {
      const auto* text = reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1]);
      // The length sent with the exception counts the terminating NUL; wcsnlen stops before it and
      // never reads past that length.
      if (text != nullptr) current_->Add(std::wstring(text, wcsnlen(text, length)));
    } else {
      const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
      if (text != nullptr) current_->Add(Widened(text, strnlen(text, length)));
    }
    // Resumes the thread after the raise, as if a debugger had handled it.
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  // Converts narrow debug text from the ANSI code page. The first call measures and the second
  // fills the string; as the length is given explicitly, no terminator is counted. Empty text
  // returns early because MultiByteToWideChar treats a length of 0 as an error, and a failed
  // measurement gives an empty string.
  static std::wstring Widened(const char* text, std::size_t length) {
    if (length == 0) return {};
    const int size = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), size);
    return wide;
  }
  // The handler's signature has no room for a context pointer, so Catch finds its object here.
  // That allows one DebugTrace at a time.
  static inline DebugTrace* current_ = nullptr;
  PVOID handler_ = nullptr;
#endif
  std::mutex guard_;
  std::vector<std::wstring> lines_;
};

}  // namespace

// Returns 0 when the run reached its end and no exception escaped the add-in, otherwise 1. A
// failed step other than load or the client's start neither stops the run nor changes that code.
int RunScenario(const std::vector<Step>& steps, const RunOptions& options, std::wostream& out) {
  // The record of escaped exceptions lives outside this function, so it is cleared first to keep
  // an earlier run out of this summary.
  sim::host::ResetEscapedExceptionsForTesting();
  sim::host::Corvael host;
  sim::host::MessageBoxScript boxes;
  sim::host::InstallMessageBoxScript(boxes);
  // A dialog closes with Esc unless the scenario's dialog step said what
  // the designer does in it.
  sim::host::DialogScript dialogs;
  // Declared before the block with the loader, so it is still listening while the loader is
  // destroyed.
  DebugTrace debugTrace;
  std::size_t hostCalls = 0;
  std::size_t boxesShown = 0;
  bool active = false;
  bool stopped = false;
  {
    // The client outlives the add-in's server, as the program does.
    PdmSession pdm;
    AddInLoader loader(host);
    out << L"Simulated Corvael 15.0 runs " << options.scenarioName << L"\n";
    for (const Step& step : steps) {
      out << L"\nline " << step.line << L": " << step.text << L"\n";
      // With 5 trace entries before a step and 8 after it, entries 5 to 7 are printed and
      // hostCalls grows by 3. The journal, the boxes and the dialogs work the same way.
      const std::size_t traceBefore = loader.Trace().size();
      const std::size_t journalBefore = host.App().Journal().Size();
      const std::size_t boxesBefore = boxes.Shown().size();
      const std::size_t dialogsBefore = dialogs.Shown().size();
      const HRESULT result = RunStep(step, host, loader, boxes, dialogs, pdm, options, out);
      // A failed activation leaves the flag as it was, while a deactivate step clears it even when
      // it fails, so the shutdown at the end does not deactivate a second time.
      if (step.verb == Verb::kActivate && SUCCEEDED(result)) active = true;
      if (step.verb == Verb::kDeactivate) active = false;
      // Without the library or the client's model the rest of the scenario
      // would only show answers of nothing.
      const bool cannotGoOn = FAILED(result) && (step.verb == Verb::kLoad || step.verb == Verb::kPdmClient);

      const auto& trace = loader.Trace();
      for (std::size_t i = traceBefore; i < trace.size(); ++i) out << L"  Corvael: " << trace[i] << L"\n";
      hostCalls += trace.size() - traceBefore;
      // The events Corvael fired around the designer's actions, with their
      // answers, and the files it wrote.
      const auto& journal = host.App().Journal().Lines();
      for (std::size_t i = journalBefore; i < journal.size(); ++i) out << L"  Corvael journal: " << journal[i] << L"\n";
      for (const std::wstring& line : debugTrace.Take()) out << L"  trace: " << line << L"\n";
      const auto shown = boxes.Shown();
      for (std::size_t i = boxesBefore; i < shown.size(); ++i) {
        const sim::host::ShownMessageBox& box = shown[i];
        out << L"  message box \"" << box.text << L"\" captioned \"" << box.caption << L"\" (" << IconName(box.style)
            << L"), answered " << ButtonName(box.answer) << (box.scripted ? L"" : L" (no answer scripted)") << L"\n";
      }
      boxesShown += shown.size() - boxesBefore;
      const auto dialogsShown = dialogs.Shown();
      for (std::size_t i = dialogsBefore; i < dialogsShown.size(); ++i) PrintDialog(dialogsShown[i], out);
      for (const std::wstring& line : pdm.NewLines()) out << L"  " << line << L"\n";
      // Checked after the printing, so the output of the failing step is still shown before the
      // run stops. Leaving the loop this way still passes through the shutdown below.
      if (cannotGoOn) {
        out << L"  the run stops: this step could not be carried out (" << sim::host::HResultText(result) << L")\n";
        stopped = true;
        break;
      }
    }
    // Corvael does not exit with an add-in still active: it deactivates and
    // releases it, so that nothing the add-in holds is left with the PDM.
    if (active || loader.Server() != nullptr) {
      out << L"\nend: the scenario left the add-in's server " << (active ? L"active" : L"held")
          << L"; Corvael deactivates and releases it\n";
      const std::size_t traceBefore = loader.Trace().size();
      // Deactivation comes before the release, since it needs the server. The results are dropped
      // because nothing depends on them any more; the calls still appear in the trace printed
      // next.
      if (active) static_cast<void>(loader.Deactivate());
      static_cast<void>(loader.ReleaseServer());
      const auto& trace = loader.Trace();
      for (std::size_t i = traceBefore; i < trace.size(); ++i) out << L"  Corvael: " << trace[i] << L"\n";
      hostCalls += trace.size() - traceBefore;
      for (const std::wstring& line : pdm.NewLines()) out << L"  " << line << L"\n";
    }
  }
  // Removed only after the block has destroyed the loader and the PDM session, so a box shown
  // during their teardown still meets the script, and before boxes itself goes out of scope.
  sim::host::RemoveMessageBoxScript();

  // Read after the block as well, so that exceptions recorded during the teardown are counted.
  const auto escaped = sim::host::EscapedExceptionsForTesting();
  out << L"\nSummary: " << steps.size() << L" steps, " << hostCalls << L" calls of Corvael into the add-in, "
      << boxesShown << L" message boxes; ";
  if (escaped.empty()) {
    out << L"no exception escaped the add-in.\n";
    return stopped ? 1 : 0;
  }
  out << escaped.size() << L" exceptions escaped the add-in:\n";
  for (const std::wstring& line : escaped) out << L"  " << line << L"\n";
  return 1;
}

}  // namespace runner
