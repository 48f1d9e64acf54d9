// The sink of the host's user-input events: host commands starting and
// ending, numbered commands finishing, context menus being built. It keeps
// the name of the host command that started last for the other handlers.
#pragma once

#include <afxstr.h>

#include "lifecycle/base/EventSink.h"

class ATL_NO_VTABLE CZELDUserInputEvents
    : public CZELDEventSink<CZELDUserInputEvents, &CLSID_ZELDUserInputEvents, IZELDUserInputEvents,
                            &IID_IZELDUserInputEvents, &DIID_UserInputEventsSink> {
 public:
  BEGIN_SINK_MAP(CZELDUserInputEvents)
  SINK_ENTRY_EX(0, DIID_UserInputEventsSink, hostevent::kContextMenu, &CZELDUserInputEvents::OnContextMenu)
  SINK_ENTRY_EX(0, DIID_UserInputEventsSink, hostevent::kUserInput2205, &ReturnNotImplemented)
  SINK_ENTRY_EX(0, DIID_UserInputEventsSink, hostevent::kUserInput2202, &ReturnNotImplemented)
  SINK_ENTRY_EX(0, DIID_UserInputEventsSink, hostevent::kBeforeCommand, &CZELDUserInputEvents::OnBeforeCommand)
  SINK_ENTRY_EX(0, DIID_UserInputEventsSink, hostevent::kAfterCommand, &CZELDUserInputEvents::OnAfterCommand)
  SINK_ENTRY_EX(0, DIID_UserInputEventsSink, hostevent::kCommandFinished, &CZELDUserInputEvents::OnCommandFinished)
  END_SINK_MAP()

  virtual HRESULT OnContextMenu(LONG selectionDevice, IDispatch* additionalInfo, IDispatch* commandBar);
  virtual HRESULT OnBeforeCommand(BSTR commandName, IDispatch* context);
  virtual HRESULT OnAfterCommand(BSTR commandName, IDispatch* context);
  virtual HRESULT OnCommandFinished(LONG commandId);

  CString GetCurrentCommand() const { return m_strCurrentCommand; }

  // The internal name of the host command that started last; empty after a
  // command ended.
  CString m_strCurrentCommand;
};
