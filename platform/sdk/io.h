// Subset of the C runtime's io.h for the Linux build (see README.md).
#pragma once

#include "windef.h"

// NOTE: Windows paths (drive letters, "\") are mapped into the file root that
// the process set (see zelwin/files.h) and resolved without regard to case.
EXTERN_C int _waccess(const wchar_t* path, int mode);
