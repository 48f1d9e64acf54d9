// The sink of the host's assembly events: new occurrences get their PDM
// names, assembly changes change the command states.
#pragma once

#include "lifecycle/base/EventSink.h"

class ATL_NO_VTABLE CZELDAssemblyEvents
    : public CZELDEventSink<CZELDAssemblyEvents, &CLSID_ZELDAssemblyEvents, IZELDAssemblyEvents,
                            &IID_IZELDAssemblyEvents, &DIID_AssemblyEventsSink> {
 public:
  BEGIN_SINK_MAP(CZELDAssemblyEvents)
  SINK_ENTRY_EX(0, DIID_AssemblyEventsSink, hostevent::kNewOccurrence, &CZELDAssemblyEvents::OnNewOccurrence)
  SINK_ENTRY_EX(0, DIID_AssemblyEventsSink, hostevent::kAssemblyChange, &CZELDAssemblyEvents::OnAssemblyChange)
  END_SINK_MAP()

  virtual HRESULT OnNewOccurrence(IDispatch* document, IDispatch* occurrence, LONG timing, IDispatch* context,
                                  LONG* handlingCode);
  virtual HRESULT OnAssemblyChange(IDispatch* document, LONG reasons, LONG timing, IDispatch* context,
                                   LONG* handlingCode);
};
