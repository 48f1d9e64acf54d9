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
// idl_attrs is empty or a list that begins with a comma, such as ", hidden".

ZELD_LIBRARY(ZELDAddInLib, "B84DDCCA-9567-4811-897F-7A567ECBCE96", 1.0, "ZELDAddIn 1.0 Type Library")

ZELD_DUAL_INTERFACE(IZELDAddInServer, "F07C10C1-8731-4CB9-B994-63BAD2D74AEE", "IZELDAddInServer Interface", )
ZELD_METHOD(IZELDAddInServer, Activate, 0x3001201, , (ZELD_IN(IDispatch*, pDisp), ZELD_IN(VARIANT_BOOL, FirstTime)))
ZELD_METHOD(IZELDAddInServer, Deactivate, 0x3001202, , ())
ZELD_METHOD(IZELDAddInServer, ExecuteCommand, 0x3001203, , (ZELD_IN(LONG, CommandID)))
ZELD_PROPGET(IZELDAddInServer, Automation, 0x3001204, , (ZELD_RETVAL(IDispatch**, Result)))
ZELD_INTERFACE_END(IZELDAddInServer)

ZELD_COCLASS(ZELDAddInServer, "02CCE528-B046-49BA-96F9-F6CDCF5F9B07", "ZELDAddInServer Class", , IZELDAddInServer)

ZELD_LIBRARY_END()
