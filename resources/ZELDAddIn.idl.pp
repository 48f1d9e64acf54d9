/* Preprocessed with the C preprocessor (-E -P) into ZELDAddIn.idl, which
   widl compiles into the type library of the Windows build. */
import "oaidl.idl";
import "ocidl.idl";

#define ZELD_IN(type, name) [in] type name
#define ZELD_OUT(type, name) [out] type name
#define ZELD_RETVAL(type, name) [out, retval] type name

/* First pass: the interfaces. */
#define ZELD_LIBRARY(name, libid, version, lcid, help)
#define ZELD_LIBRARY_END()
#define ZELD_DUAL_INTERFACE(name, iid, help, attrs) \
  [object, uuid(iid), dual, helpstring(help), pointer_default(unique) attrs] \
  interface name : IDispatch {
#define ZELD_INTERFACE_END(name) };
#define ZELD_METHOD(iface, name, dispid, attrs, args) [id(dispid) attrs] HRESULT name args;
#define ZELD_PROPGET(iface, name, dispid, attrs, args) [id(dispid), propget attrs] HRESULT name args;
#define ZELD_PROPPUT(iface, name, dispid, attrs, args) [id(dispid), propput attrs] HRESULT name args;
#define ZELD_COCLASS(name, clsid, help, attrs, iface)
#include "ZELDAddIn.typelib.h"
#undef ZELD_LIBRARY
#undef ZELD_LIBRARY_END
#undef ZELD_DUAL_INTERFACE
#undef ZELD_INTERFACE_END
#undef ZELD_METHOD
#undef ZELD_PROPGET
#undef ZELD_PROPPUT
#undef ZELD_COCLASS

/* Second pass: the library with its coclasses. */
#define ZELD_LIBRARY(name, libid, version_, lcid_, help) \
  [uuid(libid), version(version_), lcid(lcid_), helpstring(help)] library name { importlib("stdole2.tlb");
#define ZELD_LIBRARY_END() };
#define ZELD_DUAL_INTERFACE(name, iid, help, attrs) interface name;
#define ZELD_INTERFACE_END(name)
#define ZELD_METHOD(iface, name, dispid, attrs, args)
#define ZELD_PROPGET(iface, name, dispid, attrs, args)
#define ZELD_PROPPUT(iface, name, dispid, attrs, args)
#define ZELD_COCLASS(name, clsid, help, attrs, iface) \
  [uuid(clsid), helpstring(help) attrs] coclass name { [default] interface iface; };
#include "ZELDAddIn.typelib.h"
