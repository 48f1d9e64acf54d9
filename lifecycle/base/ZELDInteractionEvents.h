// The sink of a running host interaction's own events, made by the code
// that runs the interaction; only its end is served: it is passed on to the
// callback command's hook, when there is one, and sets the sink's done flag.
#pragma once

#include "lifecycle/base/EventSink.h"

class CCmdBase;

class ATL_NO_VTABLE CZELDInteractionEvents
    : public CZELDEventSink<CZELDInteractionEvents, &CLSID_ZELDInteractionEvents, IZELDInteractionEvents,
                            &IID_IZELDInteractionEvents, &DIID_InteractionEventsSink> {
 public:
  BEGIN_SINK_MAP(CZELDInteractionEvents)
  SINK_ENTRY_EX(0, DIID_InteractionEventsSink, hostevent::kInteraction1, &ReturnNotImplemented)
  SINK_ENTRY_EX(0, DIID_InteractionEventsSink, hostevent::kInteractionEnd, &CZELDInteractionEvents::OnInteractionEnd)
  SINK_ENTRY_EX(0, DIID_InteractionEventsSink, hostevent::kInteraction3, &ReturnNotImplemented)
  SINK_ENTRY_EX(0, DIID_InteractionEventsSink, hostevent::kInteraction4, &ReturnNotImplemented)
  END_SINK_MAP()

  virtual HRESULT OnInteractionEnd();

  void SetCallback(CCmdBase* command) { m_pCallback = command; }
  void SetDone(ULONG value) { m_nFlag = value; }

  // 0 while the interaction runs, 1 once it ended.
  ULONG m_nFlag = 0;
  // Not owned: the command outlives the interaction it runs.
  CCmdBase* m_pCallback = nullptr;
};
