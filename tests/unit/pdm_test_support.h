// Test doubles for the road to the PDM: a Kestrana callback that lives on the
// test's own thread, and the add-in's log read back as lines.
#pragma once

#include <gtest/gtest.h>

#include <atlbase.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/base/MsgHandler.h"
#include "pdm/KestranaApplication.h"
#include "pdm/QRTCallback.h"
#include "tests/temp_path.h"

namespace pdmtest {

// A Kestrana callback on the test's thread: answers by request text,
// records every request, counts its references.
class FakeCallback : public IQRTCallback {
 public:
  struct Answer {
    HRESULT hr = S_OK;
    std::wstring text;
    LONG value = 0;
  };

  // Keyed by "Prep <expr>", "Utex <id>" or "Call <cmd>|<arg1>|<arg2>".
  std::map<std::wstring, Answer> answers;
  // Answered to any request not in answers; a failing HRESULT fails them.
  Answer otherwise;
  // Runs inside every request, before it is answered (a re-entrant caller).
  std::function<void()> during;
  std::vector<std::wstring> requests;
  bool nullTextAnswers = false;

  ULONG References() const { return references_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, __uuidof(IQRTCallback)))
      return E_NOINTERFACE;
    *object = static_cast<IQRTCallback*>(this);
    AddRef();
    return S_OK;
  }
  // Owned by the test: the count only shows what the add-in holds.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Call(BSTR cmd, BSTR arg1, BSTR arg2, LONG* ret) override {
    const Answer& answer = Take(L"Call " + Text(cmd) + L"|" + Text(arg1) + L"|" + Text(arg2));
    if (SUCCEEDED(answer.hr)) *ret = answer.value;
    return answer.hr;
  }
  HRESULT STDMETHODCALLTYPE Reserved8(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved9(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved10(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Utex(BSTR textId, BSTR* text) override { return Reply(L"Utex " + Text(textId), text); }
  HRESULT STDMETHODCALLTYPE Prep(BSTR expr, BSTR* result) override { return Reply(L"Prep " + Text(expr), result); }

 private:
  static std::wstring Text(BSTR text) { return text != nullptr ? text : L""; }

  const Answer& Take(const std::wstring& request) {
    requests.push_back(request);
    if (during) during();
    const auto found = answers.find(request);
    return found != answers.end() ? found->second : otherwise;
  }
  HRESULT Reply(const std::wstring& request, BSTR* out) {
    const Answer& answer = Take(request);
    *out = nullptr;
    if (SUCCEEDED(answer.hr) && !nullTextAnswers)
      *out = SysAllocStringLen(answer.text.data(), static_cast<UINT>(answer.text.size()));
    return answer.hr;
  }

  std::atomic<ULONG> references_{0};
};

// An object that offers no callback interface.
class NotACallback : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  ULONG References() const { return references_; }

 private:
  std::atomic<ULONG> references_{0};
};

// A key lookup that reaches the standard-parts manager while the PDM names
// no configuration file that loads asks for its path twice, for the load
// and for the log line; a load that failed is tried again at the next one.
inline std::vector<std::wstring> WithStdPartsConfigurationAsked(const std::vector<std::wstring>& requests) {
  const std::wstring asked =
      L"Prep \"$(QRTPATH:|+)Brovane\\Corvael\\StdPartsConfig.ini\" -> "
      L"\"Brovane\\Corvael\\StdPartsConfig.ini\"";
  std::vector<std::wstring> lines = {asked, asked};
  lines.insert(lines.end(), requests.begin(), requests.end());
  return lines;
}

// The PDM workspace folder of the tests that start the log.
inline std::filesystem::path Workspace() { return zeltest::ProcessTempPath("pdm_workspace"); }

// The add-in's log, started for one test with a fixed clock and every type
// but MSG written (as when attended), and read back as its lines without
// the time stamps and the " ZELDAddIn " prefix: "CB: Prep: #ZELKEY".
class LogLines {
 public:
  LogLines() {
    std::filesystem::create_directories(Workspace());
    std::filesystem::remove(LogPath());
    CMsgHandler::DeleteInstanceForTesting();
    CMsgHandler::SetClockForTesting(&clock_);
    FakeCallback configuration;
    configuration.answers[L"Prep $(WSPATH:|+)"].text = (Workspace() / "").wstring();
    configuration.answers[L"Prep #(Appl:LogLevel)"].text = L"15";
    configuration.answers[L"Prep $(JobServerRunning:-0)"].text = L"0";
    EXPECT_EQ(theKestranaApp.SetCallback(static_cast<IQRTCallback*>(&configuration)), S_OK);
    CMsgHandler::TheMsgHandler()->Init(nullptr);
    theKestranaApp.ReleaseCallback();
  }
  ~LogLines() {
    CMsgHandler::DeleteInstanceForTesting();
    CMsgHandler::SetClockForTesting(nullptr);
  }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // The lines written so far, in order.
  std::vector<std::wstring> Read() const {
    std::ifstream file(LogPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::wstring text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      text +=
          static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    std::vector<std::wstring> lines;
    const std::wstring head = L": ZELDAddIn ";
    for (std::size_t start = 0, end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
      const std::wstring line = text.substr(start, end - start);
      // The stamp is 24 characters wide (after the byte-order mark of the first line).
      const std::size_t stamp = line.find(head);
      if (stamp == std::wstring::npos || line.compare(stamp + head.size(), 1, L"(") == 0) continue;  // header
      lines.push_back(line.substr(stamp + head.size()));
    }
    return lines;
  }

 private:
  class FixedClock final : public CMsgHandler::Clock {
   public:
    SYSTEMTIME LocalTime() const override { return {2008, 1, 3, 2, 3, 4, 5, 0}; }
    DWORD Milliseconds() const override { return 0; }
  };

  static std::filesystem::path LogPath() { return Workspace() / "crvlog.err"; }

  FixedClock clock_;
};

}  // namespace pdmtest
