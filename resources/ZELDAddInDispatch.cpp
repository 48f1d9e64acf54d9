// The add-in's dispatch tables for the Linux build, expanded from the type
// library table ZELDAddIn.typelib.h: what the Windows type library tells
// IDispatch and RegisterTypeLib, here for IDispatchImpl and the module's
// type library registration (atldispatch.h).
#include <atldispatch.h>

#include <iterator>

#include "ZELDAddInInterfaces.h"

namespace {

// "major.minor" as the table writes a library's version.
constexpr WORD VersionNumber(const char* text, bool minor) {
  if (minor) {
    while (*text != '.') ++text;
    ++text;
  }
  WORD value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = static_cast<WORD>(value * 10 + (*text - '0'));
  return value;
}

// Expansions that every pass shares.
#define ZELD_IN(type, name) zel::In<type>
#define ZELD_OUT(type, name) zel::Out<type>
#define ZELD_RETVAL(type, name) zel::RetVal<type>
#define ZELD_COCLASS(name, clsid, help, attrs, iface)

// First pass: the members of each interface, each list ended by an entry
// that is not counted (an interface may have no members).
#define ZELD_LIBRARY(name, libid, version, lcid, help)
#define ZELD_LIBRARY_END()
#define ZELD_DUAL_INTERFACE(name, iid, help, attrs) const zel::DispatchMember k##name##Members[] = {
#define ZELD_INTERFACE_END(name)          \
  { DISPID_UNKNOWN, 0, nullptr, nullptr } \
  }                                       \
  ;
#define ZELD_MEMBER(iface, name, function, dispid, kind, args) \
  {dispid, kind, L"" #name, zel::DispatchThunk<&iface::function, void args>},
#define ZELD_METHOD(iface, name, dispid, attrs, args) ZELD_MEMBER(iface, name, name, dispid, DISPATCH_METHOD, args)
#define ZELD_PROPGET(iface, name, dispid, attrs, args) \
  ZELD_MEMBER(iface, name, get_##name, dispid, DISPATCH_PROPERTYGET, args)
#define ZELD_PROPPUT(iface, name, dispid, attrs, args) \
  ZELD_MEMBER(iface, name, put_##name, dispid, DISPATCH_PROPERTYPUT, args)
#include "ZELDAddIn.typelib.h"
#undef ZELD_DUAL_INTERFACE
#undef ZELD_INTERFACE_END
#undef ZELD_MEMBER
#undef ZELD_METHOD
#undef ZELD_PROPGET
#undef ZELD_PROPPUT

// Second pass: the dual interfaces of the library.
#define ZELD_METHOD(iface, name, dispid, attrs, args)
#define ZELD_PROPGET(iface, name, dispid, attrs, args)
#define ZELD_PROPPUT(iface, name, dispid, attrs, args)
#define ZELD_INTERFACE_END(name)
#define ZELD_DUAL_INTERFACE(name, iid, help, attrs) \
  {&IID_##name, L"" #name, L"" help, k##name##Members, std::size(k##name##Members) - 1},
const zel::DispatchInterface kInterfaces[] = {
#include "ZELDAddIn.typelib.h"
};
#undef ZELD_DUAL_INTERFACE
#undef ZELD_LIBRARY

// Third pass: the library.
#define ZELD_DUAL_INTERFACE(name, iid, help, attrs)
#define ZELD_LIBRARY(name, libid, version, lcid, help)                          \
  const zel::TypeLibraryDescription kLibrary = {&LIBID_##name,                  \
                                                VersionNumber(#version, false), \
                                                VersionNumber(#version, true),  \
                                                L"" #name,                      \
                                                L"" help,                       \
                                                kInterfaces,                    \
                                                std::size(kInterfaces),         \
                                                lcid};
#include "ZELDAddIn.typelib.h"

const zel::TypeLibraryRegistration kRegistration(kLibrary);

}  // namespace
