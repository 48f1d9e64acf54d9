// Linux build only: how a module's resource table reaches the stand-in. The
// module side (platform/src/module_resources.cpp, through
// zel::ModuleResourceRegistration) calls these from its static constructor
// and destructor; nothing else should.
#pragma once

#include <windows.h>

#include <cstddef>

#include "zel/module_resources.h"

namespace zelwin {

// Adds the resources to module's table, copying their bytes: the table and
// the data need not outlive the call. A version resource is an entry of type
// RT_VERSION (typeId 16, id 1) whose data is a VS_VERSIONINFO block in the
// Windows layout. FindResourceW answers the entries in the order registered.
void RegisterModuleResources(HMODULE module, const zel::ModuleResource* table, std::size_t count);

// Forgets every resource of module: handles found before are invalid after.
void WithdrawModuleResources(HMODULE module);

}  // namespace zelwin
