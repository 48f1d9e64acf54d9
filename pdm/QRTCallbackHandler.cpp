#include "pdm/QRTCallbackHandler.h"

#include "core/base/MsgHandler.h"
#include "pdm/ModalPrepWorker.h"
#include "pdm/SwitchToPdmOffer.h"
#include "zel/result.h"

namespace {

ISwitchToPdmOffer* g_pSwitchOffer = nullptr;

// The add-in is inside an input-synchronous call and may not call out: the
// client is not gone, so its callback stays.
constexpr HRESULT kCannotCallOutNow = RPC_E_CANTCALLOUT_ININPUTSYNCCALL;

// Entity types of the documents for which a second client session hands
// over its callback; the session that is already connected stays the one.
constexpr wchar_t kGenericDocumentType[] = L"ZEL.DOC.ENG.GEN";
constexpr wchar_t kStandardPartType[] = L"ZEL.DOC.ENG.STD";

template <typename... Args>
void Log(const wchar_t* format, Args... args) {
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kCallback, format, args...);
}

// A request or an answer may hold line breaks (a description does, and so
// may a value from outside); the log keeps one request a line, so they are
// shown as "\r" and "\n" there. The request itself goes unchanged.
CString OneLine(const wchar_t* text) {
  CString shown = text;
  shown.Replace(L"\r", L"\\r");
  shown.Replace(L"\n", L"\\n");
  return shown;
}

// A null BSTR is the empty text.
const wchar_t* TextOf(BSTR text) { return text != nullptr ? text : L""; }

// An answer as its BSTR's length gives it. One holding a NUL is refused
// (false): read up to the NUL, the rest of it would be lost unseen, and as a
// whole it would carry the rest into the next request built from it.
bool ReadAnswer(BSTR answer, CString& text) {
  text.Empty();
  if (answer == nullptr) return true;
  const int length = static_cast<int>(SysStringLen(answer));
  for (int i = 0; i < length; ++i) {
    if (answer[i] == L'\0') {
      CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"PDM answer refused, it holds a NUL: %s",
                                               static_cast<const wchar_t*>(answer));
      return false;
    }
  }
  text = CString(answer, length);
  return true;
}

// A BSTR copy of the text; false when it could not be allocated.
bool CopyToBstr(const CString& text, CComBSTR& copy) {
  copy.Attach(text.AllocSysString());
  return copy.m_str != nullptr;
}

HRESULT PrepThrough(IQRTCallback* callback, const CString& expr, CComBSTR& result) {
  CComBSTR request;
  if (!CopyToBstr(expr, request)) return E_OUTOFMEMORY;
  return callback->Prep(request, &result);
}

constexpr wchar_t kEnvironment[] = L"___Environment";

// The symbol that an assignment "NAME=value" sets.
CString SymbolOf(const CString& assignment) {
  const int equals = assignment.Find(L'=');
  return equals >= 0 ? assignment.Left(equals) : assignment;
}

// The designer is asked only while the core lets a failed request ask.
void OfferSwitchToPDM(int bAsk, int bAsync) {
  if (g_pSwitchOffer != nullptr && g_pSwitchOffer->MayOfferSwitchToPDM()) g_pSwitchOffer->SwitchToPDM(bAsk, bAsync);
}

}  // namespace

void QRTCallbackHandler::SetSwitchOffer(ISwitchToPdmOffer* offer) { g_pSwitchOffer = offer; }

QRTCallbackHandler::~QRTCallbackHandler() { ReleaseCallback(); }

void QRTCallbackHandler::Prep(CString& result, const CString& expr) {
  result.Empty();
  if (expr.IsEmpty() || !m_pCallback) return;
  SendPendingAssignments();
  if (!m_pCallback) return;
  // Held for the call: while it waits for the client, this thread handles
  // incoming calls, and one of them may drop or replace the callback.
  const CComPtr<IQRTCallback> callback = m_pCallback;
  Log(L"Prep: %s", static_cast<const wchar_t*>(OneLine(expr)));
  CComBSTR answer;
  if (FAILED(PrepThrough(callback, expr, answer))) {
    Log(L"Prep failed");
    IGNORE_RESULT(CheckConnection(1, 1, 1));
    return;
  }
  if (!ReadAnswer(answer, result)) return;
  Log(L"Prep result: %s", static_cast<const wchar_t*>(OneLine(result)));
}

int QRTCallbackHandler::Call(const CString& cmd, const CString& arg1, const CString& arg2) {
  if (cmd.IsEmpty() || !m_pCallback) return -1;
  SendPendingAssignments();
  if (!m_pCallback) return -1;
  const CComPtr<IQRTCallback> callback = m_pCallback;
  Log(L"Call: Cmd:%s Arg1:%s Arg2:%s)", static_cast<const wchar_t*>(OneLine(cmd)),
      static_cast<const wchar_t*>(OneLine(arg1)), static_cast<const wchar_t*>(OneLine(arg2)));
  CComBSTR command;
  CComBSTR first;
  CComBSTR second;
  LONG value = 0;
  HRESULT hr = E_OUTOFMEMORY;
  if (CopyToBstr(cmd, command) && CopyToBstr(arg1, first) && CopyToBstr(arg2, second)) {
    hr = callback->Call(command, first, second, &value);
  }
  if (FAILED(hr)) {
    Log(L"Call failed");
    IGNORE_RESULT(CheckConnection(1, 1, 1));
    return -2;
  }
  Log(L"Call return value: %d", static_cast<int>(value));
  // The client holds the symbol's newest value now: an older one still kept
  // must not follow it.
  if (value == 0 && cmd == kEnvironment && !m_bSendingPending) {
    const CString symbol = SymbolOf(arg1);
    std::erase_if(m_pendingAssignments, [&](const CString& kept) { return SymbolOf(kept).CompareNoCase(symbol) == 0; });
  }
  return static_cast<int>(value);
}

void QRTCallbackHandler::Utex(CString& text, const CString& textId) {
  text = textId;
  if (!m_pCallback) return;
  SendPendingAssignments();
  if (!m_pCallback) return;
  const CComPtr<IQRTCallback> callback = m_pCallback;
  Log(L"Utex: %s", static_cast<const wchar_t*>(OneLine(textId)));
  CComBSTR id;
  CComBSTR answer;
  const HRESULT hr = CopyToBstr(textId, id) ? callback->Utex(id, &answer) : E_OUTOFMEMORY;
  if (FAILED(hr)) {
    Log(L"Utex failed");
    return;
  }
  text = TextOf(answer);
  Log(L"Utex result: %s", static_cast<const wchar_t*>(OneLine(text)));
}

bool QRTCallbackHandler::PrepWithModalDialog(CString& result, const CString& expr) {
  result.Empty();
  if (expr.IsEmpty() || !m_pCallback) return false;
  SendPendingAssignments();
  if (CheckConnection(1, 1, 1) < 0) return false;
  const CComPtr<IQRTCallback> callback = m_pCallback;
  if (!callback) return false;
  ModalPrepWorker worker;
  const HRESULT started = worker.Start(callback, expr);
  if (FAILED(started)) {
    CMsgHandler::TheMsgHandler()->LogMessage(
        CMsgHandler::kError, L"PrepWithModalDialog: no worker thread for %s (hr = %X)",
        static_cast<const wchar_t*>(OneLine(expr)), static_cast<unsigned>(started));
    return false;
  }
  Log(L"PrepWithModalDialog: %s", static_cast<const wchar_t*>(OneLine(expr)));
  CString answer;
  if (FAILED(worker.WaitWithMessages(answer))) {
    Log(L"PrepWithModalDialog failed");
    return true;
  }
  result = answer;
  Log(L"PrepWithModalDialog result: %s", static_cast<const wchar_t*>(OneLine(result)));
  return false;
}

HRESULT QRTCallbackHandler::PrepCOM(BSTR expr, BSTR* result) {
  if (!m_pCallback) return E_POINTER;
  SendPendingAssignments();
  if (!m_pCallback) return E_POINTER;
  const CComPtr<IQRTCallback> callback = m_pCallback;
  Log(L"Prep COM: %s", static_cast<const wchar_t*>(OneLine(expr)));
  const HRESULT hr = callback->Prep(expr, result);
  if (FAILED(hr)) {
    Log(L"Prep COM (hr = %X)", static_cast<unsigned>(hr));
  } else {
    Log(L"Prep COM result: %s", result != nullptr ? static_cast<const wchar_t*>(OneLine(*result)) : L"");
  }
  return hr;
}

HRESULT QRTCallbackHandler::CallCOM(BSTR cmd, BSTR arg1, BSTR arg2, LONG* ret) {
  if (!m_pCallback) return E_POINTER;
  SendPendingAssignments();
  if (!m_pCallback) return E_POINTER;
  const CComPtr<IQRTCallback> callback = m_pCallback;
  Log(L"Call COM: Cmd:%s Arg1:%s Arg2:%s)", static_cast<const wchar_t*>(OneLine(cmd)),
      static_cast<const wchar_t*>(OneLine(arg1)), static_cast<const wchar_t*>(OneLine(arg2)));
  const HRESULT hr = callback->Call(cmd, arg1, arg2, ret);
  if (FAILED(hr)) {
    Log(L"Call COM failed (hr = %X)", static_cast<unsigned>(hr));
  } else {
    Log(L"Call COM return value: %d", ret != nullptr ? static_cast<int>(*ret) : 0);
  }
  return hr;
}

HRESULT QRTCallbackHandler::CheckConnection(int bSwitch, int bAsk, int bAsync) {
  if (!m_pCallback) {
    if (bSwitch != 0) OfferSwitchToPDM(bAsk, bAsync);
    return E_NOINTERFACE;
  }
  const CComPtr<IQRTCallback> callback = m_pCallback;
  CComBSTR ignored;
  const HRESULT hr = PrepThrough(callback, L"#ZELKEY", ignored);
  if (FAILED(hr) && hr != kCannotCallOutNow) {
    ReleaseCallback();
    if (bSwitch != 0) OfferSwitchToPDM(bAsk, bAsync);
  }
  return hr;
}

HRESULT QRTCallbackHandler::SetCallback(IUnknown* callback) {
  if (callback == nullptr) return E_POINTER;
  if (m_pCallback.IsEqualObject(callback)) return S_OK;
  if (m_pCallback) {
    // An object that is no callback cannot be asked; it replaces the held
    // callback below and so leaves none.
    CComPtr<IQRTCallback> offered;
    if (SUCCEEDED(callback->QueryInterface(__uuidof(IQRTCallback), reinterpret_cast<void**>(&offered)))) {
      CComBSTR entityType;
      IGNORE_RESULT(PrepThrough(offered, L"#(ENTITY_TYPE)", entityType));
      const CString type = TextOf(entityType);
      if (type.Find(kGenericDocumentType) >= 0 || type.Find(kStandardPartType) >= 0) return S_OK;
    }
  }
  CComPtr<IQRTCallback> previous;
  previous.Attach(m_pCallback.Detach());
  const HRESULT hr = callback->QueryInterface(__uuidof(IQRTCallback), reinterpret_cast<void**>(&m_pCallback));
  previous.Release();
  return SUCCEEDED(hr) && m_pCallback ? S_OK : E_NOINTERFACE;
}

void QRTCallbackHandler::ReleaseCallback() {
  if (!m_pCallback) return;
  // Cleared before the release: the release may call out and re-enter.
  CComPtr<IQRTCallback> released;
  released.Attach(m_pCallback.Detach());
}

void QRTCallbackHandler::KeepPendingAssignment(const CString& assignment) {
  const CString symbol = SymbolOf(assignment);
  std::erase_if(m_pendingAssignments, [&](const CString& kept) { return SymbolOf(kept).CompareNoCase(symbol) == 0; });
  m_pendingAssignments.push_back(assignment);
}

void QRTCallbackHandler::SendPendingAssignments() {
  if (m_bSendingPending || m_pendingAssignments.empty()) return;
  // Taken out first: each send is a request of its own, which must not send
  // the list again, and a failed one may drop the callback.
  m_bSendingPending = true;
  std::vector<CString> pending;
  pending.swap(m_pendingAssignments);
  for (const CString& assignment : pending) {
    if (Call(kEnvironment, assignment, CString()) != 0) KeepPendingAssignment(assignment);
  }
  m_bSendingPending = false;
}
