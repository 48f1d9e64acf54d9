// What the add-in's host event sinks have in common: each is an ATL object
// that is a hidden coclass of the add-in's type library, with an empty dual
// interface of its own as its primary IDispatch, and an event part that the
// host calls through its connection point for the sink's event interface.
// The event part converts each event's arguments as the host's type library
// (LIBID_Corvael 1.0) describes the event, read when the event arrives; an
// event that the library does not describe, or that the sink's map does not
// name, is answered S_OK and does nothing.
#pragma once

#include <atlbase.h>
#include <atlcom.h>

#include "ZELDAddInInterfaces.h"
#include "lifecycle/base/HostEventIds.h"
#include "lifecycle/base/ReturnNotImplemented.h"

template <class T, const CLSID* pclsid, class Primary, const IID* piid, const IID* pdiid>
class ATL_NO_VTABLE CZELDEventSink : public CComObjectRootEx<CComSingleThreadModel>,
                                     public CComCoClass<T, pclsid>,
                                     public IDispatchImpl<Primary, piid, &LIBID_ZELDAddInLib>,
                                     public IDispEventImpl<0, T, pdiid, &LIBID_Corvael, 1, 0> {
 public:
  DECLARE_NO_REGISTRY()

  BEGIN_COM_MAP(CZELDEventSink)
  COM_INTERFACE_ENTRY(Primary)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()
};
