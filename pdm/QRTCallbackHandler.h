// The call layer: holds the Kestrana client's callback and carries every
// PDM request through it. Each request and each answer is logged as a CB
// line; a failed expression or procedure call probes the connection, and a
// client that no longer answers is dropped and the switch to the PDM client
// offered (not while the core releases its reservations at deactivation,
// CAddInCore::MayOfferSwitchToPDM). Without a callback every request answers as below, sends nothing
// and logs nothing.
#pragma once

#include <afxstr.h>
#include <atlbase.h>

#include <vector>

#include "pdm/QRTCallback.h"

class ISwitchToPdmOffer;

class QRTCallbackHandler {
 public:
  // The one offer for every handler; null detaches it. The offer must
  // outlive its use.
  static void SetSwitchOffer(ISwitchToPdmOffer* offer);

  QRTCallbackHandler() = default;
  virtual ~QRTCallbackHandler();
  QRTCallbackHandler(const QRTCallbackHandler&) = delete;
  QRTCallbackHandler& operator=(const QRTCallbackHandler&) = delete;

  // The evaluated expression; "" for an empty expression, without callback
  // or when the evaluation failed.
  void Prep(CString& result, const CString& expr);
  // The PDM's return value; -1 for an empty command or without callback, -2
  // when the call failed.
  int Call(const CString& cmd, const CString& arg1, const CString& arg2);
  // The message text; the identifier itself without callback or when the
  // client cannot give it.
  void Utex(CString& text, const CString& textId);
  // An expression that opens a modal dialog of the PDM client: evaluated on
  // a worker thread of its own while this thread keeps dispatching its
  // messages. "" when not connected or when anything on the way failed.
  // Whether the expression went to the client and its answer was lost on
  // the way back: the client may have carried it out.
  bool PrepWithModalDialog(CString& result, const CString& expr);

  // Pass-throughs for the automation side's PDM facade: the callback's own
  // HRESULT and BSTRs; E_POINTER without callback. No connection probe.
  HRESULT PrepCOM(BSTR expr, BSTR* result);
  HRESULT CallCOM(BSTR cmd, BSTR arg1, BSTR arg2, LONG* ret);

  // Probes the client with an unlogged "#ZELKEY". A failing probe drops the
  // callback, unless it failed only because the add-in may not call out
  // just now (inside an input-synchronous call); with bSwitch the switch to
  // the PDM client is offered when the core allows it. E_NOINTERFACE without
  // callback.
  HRESULT CheckConnection(int bSwitch, int bAsk, int bAsync);
  // Offers a callback. A second client's callback for a generic or
  // standard-part document keeps the held one; otherwise the offered object
  // replaces it. E_NOINTERFACE (and no callback held) for an object that is
  // no callback. AddRef's what it keeps.
  HRESULT SetCallback(IUnknown* callback);
  void ReleaseCallback();
  bool HasCallback() const { return m_pCallback != nullptr; }

  // A symbol assignment ("NAME=value") that must reach the client but could
  // not be sent, or that the client refused: it is sent before the next
  // request, through whatever callback is held then, until the client takes
  // it. A later assignment of the same symbol replaces it.
  void KeepPendingAssignment(const CString& assignment);
  const std::vector<CString>& PendingAssignments() const { return m_pendingAssignments; }

 private:
  // Sends the kept assignments; those that fail again stay kept.
  void SendPendingAssignments();

  CComPtr<IQRTCallback> m_pCallback;
  std::vector<CString> m_pendingAssignments;
  bool m_bSendingPending = false;
};
