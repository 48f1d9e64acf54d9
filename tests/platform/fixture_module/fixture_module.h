// The contract between the platform tests and the fixture module that they
// load: its one COM class, the interface it serves and its exports.
#pragma once

#include <ole2.h>

#include "zel/guid.h"

struct IFixtureValue : public IUnknown {
  // Answers kFixtureValue.
  virtual HRESULT STDMETHODCALLTYPE GetValue(LONG* value) = 0;
};
ZEL_DECLARE_UUID(IFixtureValue, "6C0F3E51-2B7A-4D4E-9A61-3F1D0B7C9E21")

inline constexpr CLSID kFixtureClsid = zel::GuidFromString("2E5D8A14-97C3-4B0F-8E6A-5C4B3A291D07");
inline constexpr LONG kFixtureValue = 42;

// How a test finds the module's own state: the number of DLL_PROCESS_ATTACH
// calls that this image of the module has seen.
typedef LONG(WINAPI* FixtureAttachCountProc)();
#define FIXTURE_ATTACH_COUNT_EXPORT "FixtureAttachCount"

// Each module appends one letter to its REG_SZ value under this key of
// HKEY_CURRENT_USER at each step of its life, so that the order outlives the
// module: 'c' its static constructor, 'a' DLL_PROCESS_ATTACH, 'd'
// DLL_PROCESS_DETACH, 'x' its static destructor.
#define FIXTURE_LIFE_KEY L"Software\\ZelwinPlatformTests\\FixtureModule"
#define FIXTURE_LIFE_VALUE L"FixtureLife"
#define REFUSING_LIFE_VALUE L"RefusingLife"

// The module's one icon resource, with a 16 x 16 and a 32 x 32 image.
#define FIXTURE_ICON_ID 40
