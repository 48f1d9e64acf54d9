// The resource table of a module on the Linux build. Each module (the add-in
// library, the simulated host) defines its table in one generated source
// (cmake/LinuxResources.cmake); a static registration hands it to the
// operating-system stand-in while the module is loaded, so that
// FindResourceW, LoadResource and GetFileVersionInfoW read it as Windows reads
// a module's resource section. The Windows build compiles the same resources
// with windres instead.
#pragma once

#include <windows.h>

#include <cstddef>

namespace zel {

struct ModuleResource {
  const wchar_t* type;  // "REGISTRY", "TYPELIB", ...; null with typeId
  WORD typeId;          // a numeric type (RT_VERSION is 16) when type is null
  WORD id;
  const BYTE* data;
  DWORD size;
};

struct ModuleVersion {
  WORD major, minor, build, revision;
  const wchar_t* companyName;
  const wchar_t* fileDescription;
  const wchar_t* productName;
  const wchar_t* originalFilename;
};

// The handle of the module that this code is linked into (the SDK's
// __ImageBase on Windows).
HMODULE ThisModule();

// Registers the table (and a version resource built from the numbers, when
// version is not null) for ThisModule() at construction and withdraws it at
// destruction.
class ModuleResourceRegistration {
 public:
  ModuleResourceRegistration(const ModuleResource* table, std::size_t count, const ModuleVersion* version);
  ~ModuleResourceRegistration();
  ModuleResourceRegistration(const ModuleResourceRegistration&) = delete;
  ModuleResourceRegistration& operator=(const ModuleResourceRegistration&) = delete;
};

}  // namespace zel
