// The common interface of the add-in's 27 commands. The server deletes them
// at deactivation through the virtual destructor and runs them by number.
// A command that lets the designer pick objects registers itself with the
// selection and interaction sinks of its host interaction, which pass each
// event on to the hook of the same event, with the event's arguments
// unchanged; a hook that a command does not serve answers E_NOTIMPL.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include "lifecycle/base/ReturnNotImplemented.h"

class CCmdBase {
 public:
  virtual ~CCmdBase() = default;
  virtual HRESULT Execute() = 0;

  // The selection events, in the order of their dispatch ids.
  virtual HRESULT OnPreSelect(IDispatch* /*entity*/, VARIANT_BOOL* /*doHighlight*/, IDispatch* /*moreEntities*/,
                              LONG /*selectionDevice*/, IDispatch* /*modelPosition*/, IDispatch* /*viewPosition*/,
                              IDispatch* /*view*/) {
    return ReturnNotImplemented();
  }
  virtual HRESULT OnSelectEvent2(IDispatch* /*entity*/, IDispatch* /*modelPosition*/, IDispatch* /*viewPosition*/,
                                 IDispatch* /*view*/) {
    return ReturnNotImplemented();
  }
  virtual HRESULT OnSelectEvent3(IDispatch* /*modelPosition*/, IDispatch* /*viewPosition*/, IDispatch* /*view*/) {
    return ReturnNotImplemented();
  }
  virtual HRESULT OnSelect(IDispatch* /*selectedEntities*/, LONG /*selectionDevice*/, IDispatch* /*modelPosition*/,
                           IDispatch* /*viewPosition*/, IDispatch* /*view*/) {
    return ReturnNotImplemented();
  }
  virtual HRESULT OnSelectEvent5(IDispatch* /*unselectedEntities*/, LONG /*selectionDevice*/,
                                 IDispatch* /*modelPosition*/, IDispatch* /*viewPosition*/, IDispatch* /*view*/) {
    return ReturnNotImplemented();
  }

  // The interaction events, in the order of their dispatch ids.
  virtual HRESULT OnInteractionEvent1() { return ReturnNotImplemented(); }
  virtual HRESULT OnInteractionEnd() { return ReturnNotImplemented(); }
  virtual HRESULT OnInteractionEvent3() { return ReturnNotImplemented(); }
  virtual HRESULT OnInteractionEvent4() { return ReturnNotImplemented(); }
};
