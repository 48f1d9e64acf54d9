// The sink of the host's file-access events: reference resolution and
// the write check before every file write.
#pragma once

#include "lifecycle/base/EventSink.h"

class ATL_NO_VTABLE CZELDFileAccessEvents
    : public CZELDEventSink<CZELDFileAccessEvents, &CLSID_ZELDFileAccessEvents, IZELDFileAccessEvents,
                            &IID_IZELDFileAccessEvents, &DIID_FileAccessEventsSink> {
 public:
  BEGIN_SINK_MAP(CZELDFileAccessEvents)
  SINK_ENTRY_EX(0, DIID_FileAccessEventsSink, hostevent::kFileResolution, &CZELDFileAccessEvents::OnFileResolution)
  SINK_ENTRY_EX(0, DIID_FileAccessEventsSink, hostevent::kFileWriteAccess, &CZELDFileAccessEvents::OnFileWriteAccess)
  END_SINK_MAP()

  // The first resolution after a markup was opened from the PDM: the
  // markup's reference to its drawing, bound to the active drawing when the
  // designer agrees.
  void CheckDirectReference(IDispatch* context, BSTR* fullFileName, LONG* handlingCode);

  virtual HRESULT OnFileResolution(BSTR relativeFileName, BSTR libraryName, VARIANT customLogicalName, LONG timing,
                                   IDispatch* context, BSTR* fullFileName, LONG* handlingCode);
  virtual HRESULT OnFileWriteAccess(BSTR fullFileName, LONG timing, IDispatch* context, VARIANT_BOOL silent,
                                    IDispatch* document, LONG reason, BSTR operation, LONG* handlingCode);
};
