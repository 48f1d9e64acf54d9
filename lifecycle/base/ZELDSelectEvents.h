// The sink of a running host interaction's selection events, made by the
// code that runs the interaction. With a callback command it passes the
// pre-select and select events on to the command's hooks; without one it
// only clears its flag at the first selection, which ends a waiting pick.
#pragma once

#include "lifecycle/base/EventSink.h"

class CCmdBase;

class ATL_NO_VTABLE CZELDSelectEvents
    : public CZELDEventSink<CZELDSelectEvents, &CLSID_ZELDSelectEvents, IZELDSelectEvents, &IID_IZELDSelectEvents,
                            &DIID_SelectEventsSink> {
 public:
  BEGIN_SINK_MAP(CZELDSelectEvents)
  SINK_ENTRY_EX(0, DIID_SelectEventsSink, hostevent::kPreSelect, &CZELDSelectEvents::OnPreSelect)
  SINK_ENTRY_EX(0, DIID_SelectEventsSink, hostevent::kSelect2, &ReturnNotImplemented)
  SINK_ENTRY_EX(0, DIID_SelectEventsSink, hostevent::kSelect3, &ReturnNotImplemented)
  SINK_ENTRY_EX(0, DIID_SelectEventsSink, hostevent::kSelect, &CZELDSelectEvents::OnSelect)
  SINK_ENTRY_EX(0, DIID_SelectEventsSink, hostevent::kSelect5, &ReturnNotImplemented)
  END_SINK_MAP()

  virtual HRESULT OnPreSelect(IDispatch* entity, VARIANT_BOOL* doHighlight, IDispatch* moreEntities,
                              LONG selectionDevice, IDispatch* modelPosition, IDispatch* viewPosition, IDispatch* view);
  virtual HRESULT OnSelect(IDispatch* selectedEntities, LONG selectionDevice, IDispatch* modelPosition,
                           IDispatch* viewPosition, IDispatch* view);

  void SetCallback(CCmdBase* command) { m_pCallback = command; }
  void SetDone(ULONG value) { m_nFlag = value; }

  // 1 while a pick is awaited, 0 once something was selected with no
  // callback set.
  ULONG m_nFlag = 0;
  // Not owned: the command outlives the interaction it runs.
  CCmdBase* m_pCallback = nullptr;
};
