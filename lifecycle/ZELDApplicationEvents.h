// The sink of the host's application events: documents made, opened,
// saved, closed and released, edit modes and deferred updates. The server
// creates and advises it when the PDM client initialises the add-in and
// releases it at deactivation, which also ends the save pipeline.
#pragma once

#include <afxstr.h>

#include "lifecycle/base/EventSink.h"

class ATL_NO_VTABLE CZELDApplicationEvents
    : public CZELDEventSink<CZELDApplicationEvents, &CLSID_ZELDApplicationEvents, IZELDApplicationEvents,
                            &IID_IZELDApplicationEvents, &DIID_ApplicationEventsSink> {
 public:
  CZELDApplicationEvents() = default;
  virtual ~CZELDApplicationEvents();

  BEGIN_SINK_MAP(CZELDApplicationEvents)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kNewDocument, &CZELDApplicationEvents::OnNewDocument)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kOpenDocument, &CZELDApplicationEvents::OnOpenDocument)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kSaveDocument, &CZELDApplicationEvents::OnSaveDocument)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kCloseDocument, &CZELDApplicationEvents::OnCloseDocument)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kFinishOpenDocument,
                &CZELDApplicationEvents::OnFinishOpenDocument)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kEvent615, &CZELDApplicationEvents::OnEvent615)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kEvent61A, &CZELDApplicationEvents::OnEvent61A)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kApplyEditMode, &CZELDApplicationEvents::OnApplyEditMode)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kEvent61C, &CZELDApplicationEvents::OnEvent61C)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kDocumentChange, &CZELDApplicationEvents::OnDocumentChange)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kReleaseDocument, &CZELDApplicationEvents::OnReleaseDocument)
  SINK_ENTRY_EX(0, DIID_ApplicationEventsSink, hostevent::kPrepareDeferredUpdate,
                &CZELDApplicationEvents::OnPrepareDeferredUpdate)
  END_SINK_MAP()

  // The handlers, in the order of the map. Timing is 4097 before the host
  // acts, 4098 after; a handler writes the handling code only where it
  // serves the event.
  virtual HRESULT OnNewDocument(IDispatch* document, LONG timing, IDispatch* context, LONG* handlingCode);
  virtual HRESULT OnOpenDocument(IDispatch* document, BSTR fullFileName, LONG timing, IDispatch* context,
                                 LONG* handlingCode);
  virtual HRESULT OnSaveDocument(IDispatch* document, LONG timing, IDispatch* context, LONG* handlingCode);
  virtual HRESULT OnCloseDocument(IDispatch* document, BSTR fullFileName, LONG timing, IDispatch* context,
                                  LONG* handlingCode);
  virtual HRESULT OnFinishOpenDocument(IDispatch* document, LONG timing, IDispatch* context, LONG* handlingCode);
  // Events that the add-in does not serve: E_NOTIMPL, E_POINTER without a
  // handling code; nothing is written.
  virtual HRESULT OnEvent615(IDispatch* document, LONG timing, IDispatch* context, LONG* handlingCode);
  virtual HRESULT OnEvent61A(LONG timing, IDispatch* context, LONG* handlingCode);
  virtual HRESULT OnApplyEditMode(IDispatch* document, LONG timing, IDispatch* context, LONG* handlingCode);
  virtual HRESULT OnEvent61C(VARIANT_BOOL translatingIn, IDispatch* document, BSTR fullFileName, LONG timing,
                             IDispatch* context, LONG* handlingCode);
  virtual HRESULT OnDocumentChange(IDispatch* document, LONG timing, LONG reasons, IDispatch* context,
                                   LONG* handlingCode);
  virtual HRESULT OnReleaseDocument(IDispatch* document, IDispatch* context, LONG timing, LONG* handlingCode);
  virtual HRESULT OnPrepareDeferredUpdate(IDispatch* document, LONG timing, IDispatch* context, LONG* handlingCode);

  // The document's type (property 0x300020C): 12290 part, 12291 assembly,
  // 12292 drawing, 12293 presentation; 0 when it cannot be read.
  static LONG GetDocumentType(IDispatch* document);
  // The internal name of the host command that started last, as the
  // user-input sink keeps it; "" without server or user-input sink.
  static CString GetCurrentCommandName();
  // FALSE only while the host command that started last is the shrinkwrap
  // command.
  static BOOL IsNotShrinkwrapCommand();

  // 1 from the first open event before a document opens until that open ends.
  DWORD m_bOpenOperation = 0;
  // 1 when the host announced a deferred update; taken when the open finishes.
  DWORD m_bDeferredUpdate = 0;
  // The PDM key of the document being closed, from before the close until after it.
  CString m_strClosingKey;
};
