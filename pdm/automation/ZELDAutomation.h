// What the Kestrana client drives the add-in through: it initialises the
// add-in with its callback, hands over a fresh callback after a reconnect,
// sets the add-in's modes and runs its commands. The object holds nothing of
// its own; every method works on the process-wide objects. Its one instance
// lives from load to unload, and each reference to it locks the module.
#pragma once

#include <atlbase.h>
#include <atlcom.h>

#include <initializer_list>

#include "ZELDAddInInterfaces.h"

class ATL_NO_VTABLE CZELDAutomation : public CComObjectRootEx<CComSingleThreadModel>,
                                      public IDispatchImpl<IZELDAutomation, &IID_IZELDAutomation, &LIBID_ZELDAddInLib> {
 public:
  // The command numbers of the automation are the server's command ids
  // offset by this.
  static constexpr LONG kCommandIdOffset = 9000;

  CZELDAutomation() = default;

  BEGIN_COM_MAP(CZELDAutomation)
  COM_INTERFACE_ENTRY(IZELDAutomation)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  // IZELDAutomation
  STDMETHOD(Initialize)(IDispatch* pCallback) override;
  STDMETHOD(SetQRTCallback)(IDispatch* pCallback) override;
  STDMETHOD(SetOpenDocFromQRT)() override;
  STDMETHOD(SetInsertVaripieceMode)(BSTR bstrMode) override;
  STDMETHOD(SetNonEditMode)(VARIANT_BOOL bNonEdit) override;
  STDMETHOD(PlaceComponentUsingJoinpins)(BSTR bstrFullFilename) override;
  STDMETHOD(get_Kestrana)(IZELDKestrana** pVal) override;
  STDMETHOD(UpdateProperties)(VARIANT_BOOL Recursive) override;
  STDMETHOD(SendProperties)() override;
  STDMETHOD(SyncStructure)() override;
  STDMETHOD(SyncLocks)() override;
  STDMETHOD(SendBOM)() override;
  STDMETHOD(ExportBOM)() override;
  STDMETHOD(TransferComponents)() override;
  STDMETHOD(SelectLOD)(BSTR bstrFilename, BSTR* bstrFullDocumentname) override;
  STDMETHOD(SwitchToKestrana)() override;
  STDMETHOD(SetUpdatePropertiesMode)(int bUpdateMode) override;
  STDMETHOD(ExecuteCommand)(LONG cmdId) override;
  STDMETHOD(SetLogLevel)(LONG logLevel, LONG* currentLogLevel) override;
  STDMETHOD(SetKSTFileResolution)(VARIANT_BOOL bResolve) override;

 private:
  HRESULT InitializeBody(IDispatch* callback);
  HRESULT SetQRTCallbackBody(IDispatch* callback);
  // The server's command with that id, E_POINTER without server.
  static HRESULT RunCommand(LONG commandId);
  // Runs the command only while the host's active environment is one of
  // `environments`; E_NOTIMPL otherwise.
  static HRESULT RunCommandInEnvironment(LONG commandId, std::initializer_list<const wchar_t*> environments);
};

extern CComObjectGlobal<CZELDAutomation> theAutomationObject;
