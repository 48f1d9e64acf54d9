// The sink of the host's user-interface events: the designer entering
// another environment.
#pragma once

#include "lifecycle/base/EventSink.h"

class ATL_NO_VTABLE CZELDUserInterfaceEvents
    : public CZELDEventSink<CZELDUserInterfaceEvents, &CLSID_ZELDUserInterfaceEvents, IZELDUserInterfaceEvents,
                            &IID_IZELDUserInterfaceEvents, &DIID_UserInterfaceEventsSink> {
 public:
  BEGIN_SINK_MAP(CZELDUserInterfaceEvents)
  SINK_ENTRY_EX(0, DIID_UserInterfaceEventsSink, hostevent::kEnvironmentChange,
                &CZELDUserInterfaceEvents::OnEnvironmentChange)
  END_SINK_MAP()

  virtual HRESULT OnEnvironmentChange(IDispatch* environment, LONG environmentState, LONG timing, IDispatch* context,
                                      LONG* handlingCode);
};
