// Linux build only: how a program makes its type library known to the
// processes' LoadRegTypeLib. Windows loads a registered library from its
// file; here the library's owner (the simulated host) registers a
// description of the dispatch interfaces in it, and LoadRegTypeLib answers
// ITypeLib and ITypeInfo over a copy of that description. A parameter that
// the description gives as VT_BYREF | type reads in the type information as
// VT_PTR to that type, as a compiled library shows a pointer parameter.
// Add-in code never includes this header: it loads libraries through the
// SDK's LoadRegTypeLib.
#pragma once

#include <oaidl.h>

#include <cstddef>

namespace zelwin {

struct ParameterDescription {
  VARTYPE type;  // as a caller passes it; VT_BYREF | type for a pointer
  USHORT flags;  // PARAMFLAG_FIN, PARAMFLAG_FOUT
  const wchar_t* name;
};

// A method of a dispatch interface; it returns nothing.
struct FunctionDescription {
  MEMBERID memid;
  const wchar_t* name;
  const ParameterDescription* parameters;
  std::size_t parameterCount;
};

// A dispatch interface (TKIND_DISPATCH).
struct DispatchDescription {
  const IID* iid;
  const wchar_t* name;
  const FunctionDescription* functions;
  std::size_t functionCount;
};

struct LibraryDescription {
  const GUID* libid;
  WORD majorVersion;
  WORD minorVersion;
  const wchar_t* name;
  const DispatchDescription* types;
  std::size_t typeCount;
};

// LoadRegTypeLib answers the library from now on; the description is
// copied and may go. A library of the same id and version is replaced.
// E_INVALIDARG for a description without id, or with a count but no list.
HRESULT RegisterTypeLibrary(const LibraryDescription& library);
// TYPE_E_LIBNOTREGISTERED when that version is not registered. Libraries
// and type information loaded before stay valid until released.
HRESULT UnregisterTypeLibrary(REFGUID libid, WORD majorVersion, WORD minorVersion);

}  // namespace zelwin
