// The common interface of the add-in's 27 commands. The server deletes them
// at deactivation through the virtual destructor and runs them by number.
// A command with a button holds the handler of its host button definition,
// through which it places the button on bars, popups and ribbon panels and
// enables it; the host keeps the definition and its controls when the
// command goes.
// A command that lets the designer pick objects registers itself with the
// selection and interaction sinks of its host interaction, which pass each
// event on to the hook of the same event, with the event's arguments
// unchanged; a hook that a command does not serve answers E_NOTIMPL.
#pragma once

#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>
#include <windows.h>

#include "lifecycle/base/ReturnNotImplemented.h"

class CCmdHandler;
class IAddInServerLink;

class CCmdBase {
 public:
  CCmdBase() = default;
  CCmdBase(const CCmdBase&) = delete;
  CCmdBase& operator=(const CCmdBase&) = delete;
  // Disconnects and releases the handler; the host's definition stays.
  virtual ~CCmdBase();
  virtual HRESULT Execute() = 0;

  // Makes the command's texts from the PDM's messages (with fallbacks), its
  // handler and its host button definition; the handler runs the button's
  // clicks through the server. On the ribbon a large button's label from the
  // PDM is broken into two lines.
  HRESULT CreateButton(IAddInServerLink* server, UINT commandId, BSTR internalName, UINT nameMessage,
                       UINT tooltipMessage, UINT descriptionMessage, UINT smallIcon, UINT largeIcon, UINT commandType);
  // The same with the texts given.
  HRESULT CreateButtonFromTexts(IAddInServerLink* server, UINT commandId, BSTR internalName, BSTR displayName,
                                BSTR tooltip, BSTR description, UINT smallIcon, UINT largeIcon, UINT commandType);
  // E_POINTER without a button.
  HRESULT SetEnabled(VARIANT_BOOL enabled);
  // The host's definition of the command's internal name; null when the
  // command has no button or the host has none.
  CComPtr<IDispatch> GetControlDefinition();
  // Places the button on the panel unless a control of its name is there.
  HRESULT AddToRibbonPanel(IDispatch* panel, VARIANT_BOOL large, VARIANT_BOOL secondFlag);
  // Finds or adds the button's control on the bar into `control` and
  // writes its begins-group flag (begin group 1) in either case.
  HRESULT AddToMenu(IDispatch* bar, CComPtr<IDispatch>& control, int beginGroup);
  // Adds the button's control to the collection unless one is there; a
  // found About control is deleted and added again, so that About stays
  // the last entry.
  HRESULT AddToBar(IDispatch* controls, int beginGroup);

  // Breaks a label into two lines at one blank: the first at or after its
  // middle, else the last before it (a leading blank does not count).
  static void BreakIntoTwoLines(CString& label);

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

  // The handler of the button; null until the button is made.
  CCmdHandler* m_pHandler = nullptr;

 private:
  HRESULT CreateHandler(IAddInServerLink* server, UINT commandId, UINT smallIcon, UINT largeIcon, UINT commandType);
  // The button definition and its internal name.
  HRESULT GetDefinitionAndName(CComPtr<IDispatch>& definition, CComBSTR& name);
};
