// This program links the add-in's objects and never loads the add-in
// library, so each of the add-in's globals exists once in it, and the
// gateway theKestranaApp is the one the add-in's code uses.
#include "runner/GatewayRunner.h"

#include <afxstr.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <string>

#include "components/StdPartManager.h"
#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "runner/HandOverStep.h"
#include "runner/PdmSession.h"
#include "sim/host/hresult_text.h"

namespace runner {
namespace {

using Arguments = std::vector<CString>;

// An argument that its method reads as a whole number and that is none.
struct BadArgument {
  // Holds its own copy of the text, so the failure message can still name the argument after the
  // CString it came from is gone.
  std::wstring text;
};

// Reads the entire argument as a decimal int, or throws BadArgument, which Request turns into a
// failed step. "-5" gives -5; "12x" is refused because the parse stops at the x.
int Number(const CString& text) {
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(begin, &end, 10);
  // The empty text needs its own test, since wcstoll would read it as 0 with *end at the
  // terminator. The range test is made in 64 bits, so 3000000000 is refused instead of wrapping to
  // a negative int. A number too long for 64 bits comes back as the long long limit and fails the
  // same test.
  if (*begin == L'\0' || *end != L'\0' || value < -2147483648LL || value > 2147483647LL) throw BadArgument{begin};
  return static_cast<int>(value);
}

// How a method's result prints: each takes the call and answers the text.
// `out` is the text that a method with an out argument filled.
template <class Call>
std::wstring PrintText(Call call, const CString&) {
  // The string that the call answers lives until the end of this expression, so its buffer is
  // still valid while the wstring copies it.
  return L"\"" + std::wstring(call().GetString()) + L"\"";
}
template <class Call>
std::wstring PrintNumber(Call call, const CString&) {
  return std::to_wstring(call());
}
template <class Call>
std::wstring PrintNumberAndOut(Call call, const CString& out) {
  // The call must finish before `out` is read, because the call is what fills it. In one single
  // expression the operands of + could be evaluated in either order, and the old text of `out`
  // might be printed.
  const std::wstring number = std::to_wstring(call());
  return number + L", out \"" + out.GetString() + L"\"";
}
template <class Call>
std::wstring PrintFlag(Call call, const CString&) {
  return call() ? L"TRUE" : L"FALSE";
}
template <class Call>
std::wstring PrintChar(Call call, const CString&) {
  return L"'" + std::wstring(1, call()) + L"'";
}
template <class Call>
std::wstring PrintNothing(Call call, const CString&) {
  call();
  return L"done";
}

struct GatewayMethod {
  const char* name;
  // A plain function pointer is enough: the table's lambdas capture nothing and get the arguments
  // when they are called.
  std::wstring (*run)(const Arguments& a);
};

// The table is built on first use from the list in GatewayMethods.h. Each entry's argument text is
// pasted directly behind the method name, so it brings its own parentheses and may refer to `a`
// and `out`. The parser expands the same list for its signatures, which keeps the names and counts
// it accepts in step with the methods that can run here.
const std::vector<GatewayMethod>& Methods() {
  static const std::vector<GatewayMethod> methods = {
#define ZELD_GATEWAY_METHOD(name, count, printing, usage, arguments)             \
  {#name, []([[maybe_unused]] const Arguments& a) {                              \
     [[maybe_unused]] CString out;                                               \
     return Print##printing([&] { return theKestranaApp.name arguments; }, out); \
   }},
#include "runner/GatewayMethods.h"
#undef ZELD_GATEWAY_METHOD
  };
  return methods;
}

// Answers null for an unknown name. The names are C++ identifiers made into narrow strings by the
// macro, so widening them character by character is enough for the comparison.
const GatewayMethod* FindMethod(const std::wstring& name) {
  for (const GatewayMethod& method : Methods()) {
    if (name == std::wstring(method.name, method.name + std::char_traits<char>::length(method.name))) return &method;
  }
  return nullptr;
}

// Runs the steps of one scenario and gathers its counts and failures for the summary. It keeps
// references to the options and the stream, so both must outlive it.
class GatewayScenario {
 public:
  GatewayScenario(const GatewayRunOptions& options, std::wostream& out) : options_(options), out_(out) {}

  void Run(const std::vector<Step>& steps) {
    {
      // The gateway lets go of the callback before the client program ends.
      PdmSession pdm;
      for (const Step& step : steps) {
        out_ << L"\nline " << step.line << L": " << step.text << L"\n";
        // The step has to run before NewLines is asked, as NewLines drains what the step caused.
        // The output therefore shows the step, then the traffic and log lines, then the result.
        const std::wstring result = RunStep(step, pdm);
        for (const std::wstring& line : pdm.NewLines()) out_ << L"  " << line << L"\n";
        if (!result.empty()) out_ << L"  " << result << L"\n";
        // Tested after the printing, so the error of the step that stopped the run is still shown.
        if (stopped_) {
          out_ << L"  the run stops: without the client's model every answer would be empty\n";
          break;
        }
      }
      // A stopped run comes here too, since the break leaves just the loop. The call must stay
      // inside this block, because `pdm` and its client are destroyed at the closing brace.
      theKestranaApp.ReleaseCallback();
    }
  }

  int requests() const { return requests_; }
  const std::vector<std::wstring>& failures() const { return failures_; }

 private:
  // The text of the step's result line; "" for none.
  std::wstring RunStep(const Step& step, PdmSession& pdm) {
    switch (step.verb) {
      case Verb::kPdmClient: {
        std::wstring error;
        // The names are joined as they are, so the folder must end with its separator.
        const HRESULT started = pdm.Start(options_.scenarioFolder + step.word, &error);
        if (SUCCEEDED(started)) return std::wstring();
        // This is the one failure that ends the run; a failed request is recorded and the next
        // step follows.
        stopped_ = true;
        return Failed(step, L"the Kestrana client did not start: " + error);
      }
      case Verb::kPdmInitialize:
        HandOverCallback(pdm);
        // The log opens with the PDM's set-up, as when the add-in initialises.
        if (theKestranaApp.HasCallback()) CMsgHandler::TheMsgHandler()->Init(nullptr);
        return {};
      case Verb::kPdmQuit:
        // A successful quit prints no result line. Without a started client, Quit answers
        // E_UNEXPECTED and that code is printed.
        return ResultOf(L"the client program ends", pdm.Quit());
      case Verb::kPdmReconnect:
        // A restart that fails has already queued its own line for the output, so no result is
        // added here.
        if (FAILED(pdm.StartAgainIfQuit())) return {};
        HandOverCallback(pdm);
        return {};
      case Verb::kPdmRequest:
        return Request(step);
      case Verb::kHandOver:
        return RunHandOver(step.arguments);
      case Verb::kStdPartsLoad:
        theStdPartManager.LoadConfiguration();
        return LibraryTable();
      default:
        // The parser keeps the host's verbs to the runner.
        return L"not a step of this program";
    }
  }

  // Fetches the client's callback and gives it to the gateway. The noted line shows the first
  // failure of the two calls, or SetCallback's result when the fetch worked.
  void HandOverCallback(PdmSession& pdm) {
    IQRTCallback* callback = nullptr;
    HRESULT hr = pdm.GetCallback(&callback);
    if (SUCCEEDED(hr)) {
      hr = theKestranaApp.SetCallback(callback);
      // The reference from GetCallback belongs to this method and is given back whether or not
      // SetCallback succeeded.
      callback->Release();
    }
    pdm.Note(L"Kestrana: the gateway takes the callback (SetCallback) -> " + sim::host::HResultText(hr));
  }

  // The libraries that stand after the load, one block each.
  static std::wstring LibraryTable() {
    const CStdPartManager::LibraryMap& libraries = theStdPartManager.GetLibraries();
    std::wstring table = std::wstring(L"result: ") + (theStdPartManager.IsLoaded() ? L"loaded, " : L"not loaded, ") +
                         std::to_wstring(libraries.size()) + (libraries.size() == 1 ? L" library" : L" libraries");
    auto quoted = [](const CString& text) { return L"\"" + std::wstring(text.GetString()) + L"\""; };
    for (const auto& [number, library] : libraries) {
      const StdPartLibrary& l = *library;
      table += L"\n  library " + std::to_wstring(number) + L": folder " + quoted(l.m_strFolder) + L", prefix " +
               quoted(l.m_strFolderPrefix) + L", macro " + quoted(l.m_strFolderMacro);
      table += L"\n    identified by " + quoted(l.m_strPropertySet) + L"." + quoted(l.m_strPropertyName) + L" = " +
               quoted(l.m_strPropertyValue) + L", excluded by " + quoted(l.m_strExcludePropertySet) + L"." +
               quoted(l.m_strExcludePropertyName) + L" = " + quoted(l.m_strExcludePropertyValue);
      table += L"\n    NewDefinitions " + quoted(l.m_strNewDefinitions) + L", Mode " + std::to_wstring(l.m_nMode) +
               L", UpdateNames " + std::to_wstring(l.m_nUpdateNames) + L", UpdateProperties " +
               std::to_wstring(l.m_nUpdateProperties) + L", OnSaveCounter " + std::to_wstring(l.m_nOnSaveCounter);
    }
    return table;
  }

  // An empty string for every success code, which Run takes as no result line.
  static std::wstring ResultOf(const wchar_t* what, HRESULT hr) {
    return SUCCEEDED(hr) ? std::wstring() : std::wstring(what) + L" -> " + sim::host::HResultText(hr);
  }

  std::wstring Request(const Step& step) {
    const GatewayMethod* method = FindMethod(step.word);
    if (method == nullptr) return Failed(step, L"no such gateway method");
    Arguments arguments;
    for (const std::wstring& argument : step.arguments) arguments.emplace_back(argument.c_str());
    // Counted before the call, so a request that throws is still part of the summary's total.
    ++requests_;
    // No exception may get past this point, or the remaining steps and the summary would be lost.
    // BadArgument does not derive from std::exception and so has its own handler; the last one
    // takes whatever else is thrown, such as the exception pointers of MFC.
    try {
      return L"result: " + method->run(arguments);
    } catch (const BadArgument& bad) {
      return Failed(step, L"'" + bad.text + L"' is not a whole number");
    } catch (const std::exception& e) {
      return Failed(step,
                    L"an exception left the gateway: " + std::wstring(e.what(), e.what() + std::strlen(e.what())));
    } catch (...) {
      return Failed(step, L"an exception left the gateway");
    }
  }

  // Records the failure for the summary and answers the same message for the step's result line,
  // so both places agree. One recorded failure is enough to make the exit code 1.
  std::wstring Failed(const Step& step, const std::wstring& what) {
    failures_.push_back(L"line " + std::to_wstring(step.line) + L": " + step.word + L": " + what);
    return L"error: " + what;
  }

  const GatewayRunOptions& options_;
  std::wostream& out_;
  int requests_ = 0;
  std::vector<std::wstring> failures_;
  bool stopped_ = false;
};

}  // namespace

int RunGatewayScenario(const std::vector<Step>& steps, const GatewayRunOptions& options, std::wostream& out) {
  out << L"The gateway's PDM requests run " << options.scenarioName << L"\n";
  GatewayScenario scenario(options, out);
  scenario.Run(steps);
  out << L"\nSummary: " << steps.size() << L" steps, " << scenario.requests() << L" gateway requests; ";
  if (scenario.failures().empty()) {
    out << L"every request ran.\n";
    return 0;
  }
  out << scenario.failures().size() << L" failed:\n";
  for (const std::wstring& line : scenario.failures()) out << L"  " << line << L"\n";
  return 1;
}

}  // namespace runner
