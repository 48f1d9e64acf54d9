// C++ declarations of the add-in's type library: interfaces, IIDs, CLSIDs
// and the library id, expanded from ZELDAddIn.typelib.h.
#pragma once

#include <ole2.h>

#include "zel/guid.h"

#define ZELD_LIBRARY(name, libid, version, lcid, help) inline constexpr GUID LIBID_##name = ::zel::GuidFromString(libid);
#define ZELD_LIBRARY_END()
// The name is declared ahead of the uuid line, which mentions the interface before its body
// exists. The struct body stays open here: the rows that follow become its members, and
// ZELD_INTERFACE_END closes it.
#define ZELD_DUAL_INTERFACE(name, iid, help, attrs)                              \
  struct name;                                                                   \
  ZEL_DECLARE_UUID(name, iid)                                                    \
  inline constexpr IID IID_##name = ::zel::GuidFromString(iid);                  \
  struct name : public IDispatch {
#define ZELD_INTERFACE_END(name) \
  }                              \
  ;
// Each row adds one pure virtual, so the order of the rows is the order of the vtable slots, and
// moving a row changes the binary interface. The dispid and attrs are dropped in this expansion.
#define ZELD_METHOD(iface, name, dispid, attrs, args) virtual HRESULT STDMETHODCALLTYPE name args = 0;
#define ZELD_PROPGET(iface, name, dispid, attrs, args) virtual HRESULT STDMETHODCALLTYPE get_##name args = 0;
#define ZELD_PROPPUT(iface, name, dispid, attrs, args) virtual HRESULT STDMETHODCALLTYPE put_##name args = 0;
#define ZELD_IN(type, name) type name
#define ZELD_OUT(type, name) type name
#define ZELD_RETVAL(type, name) type name
// A coclass yields just its CLSID constant; iface is ignored.
#define ZELD_COCLASS(name, clsid, help, attrs, iface) inline constexpr CLSID CLSID_##name = ::zel::GuidFromString(clsid);

#include "ZELDAddIn.typelib.h"

#undef ZELD_LIBRARY
#undef ZELD_LIBRARY_END
#undef ZELD_DUAL_INTERFACE
#undef ZELD_INTERFACE_END
#undef ZELD_METHOD
#undef ZELD_PROPGET
#undef ZELD_PROPPUT
#undef ZELD_IN
#undef ZELD_OUT
#undef ZELD_RETVAL
#undef ZELD_COCLASS
