// Subset of the Windows SDK's olectl.h for the Linux build (see README.md).
// NOTE: the SELFREG_E_* codes live in winerror.h here.
#pragma once

#include "ocidl.h"
#include "oleauto.h"
