/* Preprocessed with the C preprocessor (-E -P) into corvael.idl, which widl
   compiles into the type library that the simulated host registers on
   Windows: the event interfaces of corvael.typelib.h as dispinterfaces. */
import "oaidl.idl";

#define CRV_ARG(type, name) CRV_IDL_##type name
#define CRV_IDL_I4 [in] long
#define CRV_IDL_BSTR [in] BSTR
#define CRV_IDL_BOOL [in] VARIANT_BOOL
#define CRV_IDL_OBJECT [in] IDispatch*
#define CRV_IDL_VARIANT [in] VARIANT
#define CRV_IDL_I4_REF [in, out] long*
#define CRV_IDL_BSTR_REF [in, out] BSTR*
#define CRV_IDL_BOOL_REF [in, out] VARIANT_BOOL*

#define CRV_LIBRARY(name, libid, major, minor, help) \
  [uuid(libid), version(major.minor), helpstring(help)] library name { importlib("stdole2.tlb");
#define CRV_LIBRARY_END() };
#define CRV_EVENTS(name, diid) [uuid(diid), hidden] dispinterface name { properties: methods:
#define CRV_EVENTS_END(name) };
#define CRV_EVENT(events, name, dispid, args) [id(dispid)] void name args;
#include "corvael.typelib.h"
