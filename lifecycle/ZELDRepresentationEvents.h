// The sink of the host's representation events: a change of an assembly's
// representation changes the add-in's command states.
#pragma once

#include "lifecycle/base/EventSink.h"

class ATL_NO_VTABLE CZELDRepresentationEvents
    : public CZELDEventSink<CZELDRepresentationEvents, &CLSID_ZELDRepresentationEvents, IZELDRepresentationEvents,
                            &IID_IZELDRepresentationEvents, &DIID_RepresentationEventsSink> {
 public:
  BEGIN_SINK_MAP(CZELDRepresentationEvents)
  SINK_ENTRY_EX(0, DIID_RepresentationEventsSink, hostevent::kRepresentationChange,
                &CZELDRepresentationEvents::OnRepresentationChange)
  END_SINK_MAP()

  virtual HRESULT OnRepresentationChange(IDispatch* document, IDispatch* representation, LONG timing,
                                         IDispatch* context, LONG* handlingCode);
};
