// The add-in's type library, written once. This file is a table, not a
// header: it is expanded by
//   ZELDAddInInterfaces.h  the C++ declarations of interfaces and ids,
//   ZELDAddIn.idl.pp       the IDL that widl compiles into the Windows type library,
//   the dispatch tables    that answer IDispatch on the Linux build.
// Each includer defines every macro below before including it.
//
// ZELD_LIBRARY(name, libid, version, helpstring)         ... ZELD_LIBRARY_END()
// ZELD_DUAL_INTERFACE(name, iid, helpstring, idl_attrs)  ... ZELD_INTERFACE_END(name)
//   ZELD_METHOD / ZELD_PROPGET / ZELD_PROPPUT(interface, name, dispid, idl_attrs, (arguments))
//   arguments: ZELD_IN(type, name), ZELD_OUT(type, name), ZELD_RETVAL(type, name)
// ZELD_COCLASS(name, clsid, helpstring, idl_attrs, default_interface)
// idl_attrs is empty or one of the attribute lists below, which begin with a
// comma so that they follow the attributes that every expansion writes.

#ifndef ZELD_HIDDEN
#define ZELD_HIDDEN , hidden
#define ZELD_HIDDEN_NONEXTENSIBLE , hidden, nonextensible
#endif

ZELD_LIBRARY(ZELDAddInLib, "B84DDCCA-9567-4811-897F-7A567ECBCE96", 1.0, "ZELDAddIn 15.0 Type Library")

ZELD_DUAL_INTERFACE(IZELDAddInServer, "F07C10C1-8731-4CB9-B994-63BAD2D74AEE", "IZELDAddInServer Interface", )
ZELD_METHOD(IZELDAddInServer, Activate, 0x3001201, , (ZELD_IN(IDispatch*, pDisp), ZELD_IN(VARIANT_BOOL, FirstTime)))
ZELD_METHOD(IZELDAddInServer, Deactivate, 0x3001202, , ())
ZELD_METHOD(IZELDAddInServer, ExecuteCommand, 0x3001203, , (ZELD_IN(LONG, CommandID)))
ZELD_PROPGET(IZELDAddInServer, Automation, 0x3001204, , (ZELD_RETVAL(IDispatch**, Result)))
ZELD_INTERFACE_END(IZELDAddInServer)

ZELD_COCLASS(ZELDAddInServer, "02CCE528-B046-49BA-96F9-F6CDCF5F9B07", "ZELDAddInServer Class", , IZELDAddInServer)

// The PDM facade that other programs reach through IZELDAutomation::Kestrana.
ZELD_DUAL_INTERFACE(IZELDKestrana, "1F8B18F8-4B5B-40CA-B854-C2DF6877FCEC", "IZELDKestrana Interface", )
ZELD_METHOD(IZELDKestrana, Prepare, 1, , (ZELD_IN(BSTR, Expr), ZELD_RETVAL(BSTR*, Eval)))
ZELD_METHOD(IZELDKestrana, Call, 2, , (ZELD_IN(BSTR, Name), ZELD_IN(BSTR, Arg), ZELD_RETVAL(LONG*, pRetval)))
ZELD_METHOD(IZELDKestrana, GetZELKEY, 3, , (ZELD_IN(IUnknown*, Document), ZELD_RETVAL(BSTR*, Zelkey)))
ZELD_METHOD(IZELDKestrana, CallEx, 4, ,
            (ZELD_IN(BSTR, Zelkey), ZELD_IN(BSTR, Name), ZELD_IN(BSTR, Arg), ZELD_RETVAL(LONG*, pRetval)))
ZELD_METHOD(IZELDKestrana, PrepareEx, 5, , (ZELD_IN(BSTR, Zelkey), ZELD_IN(BSTR, Expr), ZELD_RETVAL(BSTR*, Eval)))
ZELD_INTERFACE_END(IZELDKestrana)

// What the Kestrana client drives the add-in through. The dispid of each
// member is its position, so the slot order is the dispid order. The
// Kestrana property hands out the facade's own dual interface, so that a
// late-bound client receives it as VT_DISPATCH.
ZELD_DUAL_INTERFACE(IZELDAutomation, "EC6CAA34-C31E-4A25-B9CA-08A7723B1D15", "IZELDAutomation Interface", )
ZELD_METHOD(IZELDAutomation, Initialize, 1, ZELD_HIDDEN, (ZELD_IN(IDispatch*, pCallback)))
ZELD_METHOD(IZELDAutomation, SetQRTCallback, 2, ZELD_HIDDEN, (ZELD_IN(IDispatch*, pCallback)))
ZELD_METHOD(IZELDAutomation, SetOpenDocFromQRT, 3, ZELD_HIDDEN, ())
ZELD_METHOD(IZELDAutomation, SetInsertVaripieceMode, 4, ZELD_HIDDEN, (ZELD_IN(BSTR, bstrMode)))
ZELD_METHOD(IZELDAutomation, SetNonEditMode, 5, ZELD_HIDDEN, (ZELD_IN(VARIANT_BOOL, bNonEdit)))
ZELD_METHOD(IZELDAutomation, PlaceComponentUsingJoinpins, 6, ZELD_HIDDEN, (ZELD_IN(BSTR, bstrFullFilename)))
ZELD_PROPGET(IZELDAutomation, Kestrana, 7, , (ZELD_RETVAL(IZELDKestrana**, pVal)))
ZELD_METHOD(IZELDAutomation, UpdateProperties, 8, , (ZELD_IN(VARIANT_BOOL, Recursive)))
ZELD_METHOD(IZELDAutomation, SendProperties, 9, , ())
ZELD_METHOD(IZELDAutomation, SyncStructure, 10, , ())
ZELD_METHOD(IZELDAutomation, SyncLocks, 11, , ())
ZELD_METHOD(IZELDAutomation, SendBOM, 12, , ())
ZELD_METHOD(IZELDAutomation, ExportBOM, 13, , ())
ZELD_METHOD(IZELDAutomation, TransferComponents, 14, , ())
ZELD_METHOD(IZELDAutomation, SelectLOD, 15, ZELD_HIDDEN,
            (ZELD_IN(BSTR, bstrFilename), ZELD_OUT(BSTR*, bstrFullDocumentname)))
ZELD_METHOD(IZELDAutomation, SwitchToKestrana, 16, , ())
ZELD_METHOD(IZELDAutomation, SetUpdatePropertiesMode, 17, ZELD_HIDDEN, (ZELD_IN(int, bUpdateMode)))
ZELD_METHOD(IZELDAutomation, ExecuteCommand, 18, ZELD_HIDDEN, (ZELD_IN(LONG, cmdId)))
ZELD_METHOD(IZELDAutomation, SetLogLevel, 19, , (ZELD_IN(LONG, logLevel), ZELD_RETVAL(LONG*, currentLogLevel)))
ZELD_METHOD(IZELDAutomation, SetKSTFileResolution, 20, ZELD_HIDDEN, (ZELD_IN(VARIANT_BOOL, bResolve)))
ZELD_INTERFACE_END(IZELDAutomation)

ZELD_COCLASS(ZELDAutomation, "DC7FAE5F-6B9C-49B9-9B2E-1030549CC67D", "ZELDAutomation Class", , IZELDAutomation)
ZELD_COCLASS(ZELDKestrana, "9F68D8BA-7EEF-443E-B03D-39614266E772", "ZELDKestrana Class", , IZELDKestrana)

ZELD_LIBRARY_END()
