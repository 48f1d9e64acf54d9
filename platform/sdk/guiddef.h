// Subset of the Windows SDK's GUID definitions for the Linux build (see README.md).
#pragma once

#include <cstring>

#include "windef.h"

typedef struct _GUID {
  DWORD Data1;  // NOTE: the SDK's unsigned long; 32 bits either way
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const GUID& REFGUID;
static_assert(sizeof(GUID) == 16, "GUID layout");

// NOTE: the SDK declares GUID_NULL in cguid.h and defines it in a library.
inline constexpr GUID GUID_NULL = {};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  EXTERN_C const GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

// __uuidof emulation with the same template names as mingw-w64's headers, so
// that an interface declares its IID once with __CRT_UUID_DECL on both builds.
extern "C++" {
template <typename T>
const GUID& __mingw_uuidof();
template <typename T>
struct __mingw_uuidof_s;
}
#define __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  extern "C++" {                                                          \
  template <>                                                             \
  struct __mingw_uuidof_s<type> {                                         \
    static constexpr IID __uuid_inst = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
  };                                                                      \
  template <>                                                             \
  inline const GUID& __mingw_uuidof<type>() {                             \
    return __mingw_uuidof_s<type>::__uuid_inst;                           \
  }                                                                       \
  template <>                                                             \
  inline const GUID& __mingw_uuidof<type*>() {                            \
    return __mingw_uuidof_s<type>::__uuid_inst;                           \
  }                                                                       \
  }
#define __uuidof(type) __mingw_uuidof<__typeof(type)>()
#define MIDL_INTERFACE(x) struct
