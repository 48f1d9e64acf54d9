// The add-in's type library, written once. This file is a table, not a
// header: it is expanded by
//   ZELDAddInInterfaces.h  the C++ declarations of interfaces and ids,
//   ZELDAddIn.idl.pp       the IDL that widl compiles into the Windows type library,
//   the dispatch tables    that answer IDispatch on the Linux build.
// Each includer defines every macro below before including it.
//
// ZELD_LIBRARY(name, libid, version, lcid, helpstring)   ... ZELD_LIBRARY_END()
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

ZELD_LIBRARY(ZELDAddInLib, "B84DDCCA-9567-4811-897F-7A567ECBCE96", 1.0, 0x409, "ZELDAddIn 15.0 Type Library")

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

// The event sinks' own interfaces have no members: each only gives its sink
// the primary IDispatch of a COM object; the host calls a sink through its
// event part, with the host's event interface.
ZELD_DUAL_INTERFACE(IZELDApplicationEvents, "CEA059B2-7996-4BD4-A9BA-BC1AA06E3686", "IZELDApplicationEvents Interface",
                    ZELD_HIDDEN)
ZELD_INTERFACE_END(IZELDApplicationEvents)
ZELD_DUAL_INTERFACE(IZELDFileUIEvents, "A651006E-2EEE-42C5-BDDB-6EF781507CD6", "IZELDFileUIEvents Interface",
                    ZELD_HIDDEN)
ZELD_INTERFACE_END(IZELDFileUIEvents)
ZELD_DUAL_INTERFACE(IZELDSelectEvents, "A3FCE7E5-48AF-4570-96D2-1801C812C180", "IZELDSelectEvents Interface",
                    ZELD_HIDDEN)
ZELD_INTERFACE_END(IZELDSelectEvents)
ZELD_DUAL_INTERFACE(IZELDInteractionEvents, "AC182477-5589-4EF4-9ACD-FD04B7D887A3", "IZELDInteractionEvents Interface",
                    ZELD_HIDDEN)
ZELD_INTERFACE_END(IZELDInteractionEvents)
ZELD_DUAL_INTERFACE(IZELDFileAccessEvents, "D8A42C2E-00B4-4B70-8160-BB08F36BF46D", "IZELDFileAccessEvents Interface",
                    ZELD_HIDDEN)
ZELD_INTERFACE_END(IZELDFileAccessEvents)
ZELD_DUAL_INTERFACE(IZELDRepresentationEvents, "24686FB1-E8CB-46FC-B85F-7404490DB0FE",
                    "IZELDRepresentationEvents Interface", ZELD_HIDDEN_NONEXTENSIBLE)
ZELD_INTERFACE_END(IZELDRepresentationEvents)
ZELD_DUAL_INTERFACE(IZELDUserInputEvents, "134667ED-8A2F-4C2D-ACA3-64D014A44BEE", "IZELDUserInputEvents Interface",
                    ZELD_HIDDEN)
ZELD_INTERFACE_END(IZELDUserInputEvents)
ZELD_DUAL_INTERFACE(IZELDUserInterfaceEvents, "7448F65B-BCF1-4472-A7DC-8E0E66D37901",
                    "IZELDUserInterfaceEvents Interface", ZELD_HIDDEN)
ZELD_INTERFACE_END(IZELDUserInterfaceEvents)
ZELD_DUAL_INTERFACE(IZELDAssemblyEvents, "6DA5A4B6-B835-47C3-A4C7-06AF4C2B0106", "IZELDAssemblyEvents Interface",
                    ZELD_HIDDEN)
ZELD_INTERFACE_END(IZELDAssemblyEvents)

ZELD_COCLASS(ZELDApplicationEvents, "9F1CE835-777F-42CD-821A-2A4F1231E012", "ZELDApplicationEvents Class", ZELD_HIDDEN,
             IZELDApplicationEvents)
ZELD_COCLASS(ZELDFileUIEvents, "E876B74C-1F40-4383-BCA6-94B62CEBBAE7", "ZELDFileUIEvents Class", ZELD_HIDDEN,
             IZELDFileUIEvents)
ZELD_COCLASS(ZELDSelectEvents, "12B88AF7-3C5A-4CE1-9BD7-6F9BF104D9F4", "ZELDSelectEvents Class", ZELD_HIDDEN,
             IZELDSelectEvents)
ZELD_COCLASS(ZELDInteractionEvents, "285E821C-60E5-4D49-B151-8194202E1315", "ZELDInteractionEvents Class", ZELD_HIDDEN,
             IZELDInteractionEvents)
ZELD_COCLASS(ZELDFileAccessEvents, "DD65A21C-9FCA-447F-A77B-17181A912091", "ZELDFileAccessEvents Class", ZELD_HIDDEN,
             IZELDFileAccessEvents)
ZELD_COCLASS(ZELDRepresentationEvents, "948F99CC-1671-4A18-8326-305DBF0C0A9C", "ZELDRepresentationEvents Class",
             ZELD_HIDDEN, IZELDRepresentationEvents)
ZELD_COCLASS(ZELDUserInputEvents, "96E1B801-046E-4D90-9572-D3A5EAD9730E", "ZELDUserInputEvents Class", ZELD_HIDDEN,
             IZELDUserInputEvents)
ZELD_COCLASS(ZELDUserInterfaceEvents, "E3216922-E14B-4ECB-ABEB-DCF0C337B44E", "ZELDUserInterfaceEvents Class",
             ZELD_HIDDEN, IZELDUserInterfaceEvents)
ZELD_COCLASS(ZELDAssemblyEvents, "44D7CC04-AA75-4B92-BB08-E1C314E218D6", "ZELDAssemblyEvents Class", ZELD_HIDDEN,
             IZELDAssemblyEvents)

ZELD_LIBRARY_END()
