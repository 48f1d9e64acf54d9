// The registrar of the ATL subset: runs a registry script (ATL's .rgs
// grammar) for registration or unregistration.
//
//   HKCR { NoRemove CLSID { ForceRemove {guid} = s 'name' { val V = d '1' } } }
//
// Root keys HKCR/HKCU/HKLM/HKU (or their full names); keys with an optional
// default value (`= s 'text'` or `= d 'number'`, decimal or 0x hex), named
// values (`val name = s|d '...'`), nested blocks, the flags NoRemove,
// ForceRemove and Delete, quoted names ('Implemented Categories') with ''
// for a quote, braced GUID names and %NAME% replacements (%% is a percent
// sign). Keywords and replacement names are compared without regard to case.
//
// Registration deletes a ForceRemove key with its subtree before writing it
// and deletes a Delete key (its block is not written). Unregistration removes
// the values that `val` names and every key that the script names, except a
// NoRemove key (kept, its block still processed) and a Delete key (nothing to
// undo); a ForceRemove key goes with its whole subtree, a plain key once no
// subkey is left in it (one that the script does not name keeps it, as ATL
// keeps keys that others share).
//
// The whole script is parsed before the registry is touched: a malformed
// script answers DISP_E_EXCEPTION and writes nothing.
// NOTE: ATL's m (multi-string) and b (binary) value types are not supported.
#pragma once

#include <ole2.h>
#include <windows.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ATL {

// NOTE: ATL's registrar is a COM object (IRegistrar); this one is a plain
// class of the module that uses it.
class CRegObject {
 public:
  // %key% becomes item in the scripts run afterwards.
  HRESULT AddReplacement(LPCOLESTR key, LPCOLESTR item);
  HRESULT ClearReplacements();

  HRESULT StringRegister(LPCOLESTR script);
  HRESULT StringUnregister(LPCOLESTR script);
  // A script as a resource holds it: ASCII or UTF-8 bytes (a UTF-8 byte-order
  // mark is skipped).
  HRESULT ScriptUpdate(const char* bytes, std::size_t size, BOOL bRegister);

 private:
  HRESULT Run(const std::wstring& script, bool registering);

  std::vector<std::pair<std::wstring, std::wstring>> replacements_;
};

}  // namespace ATL
