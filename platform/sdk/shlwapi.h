// Subset of the Windows SDK's shlwapi.h for the Linux build (see README.md).
#pragma once

#include "winbase.h"

// The path is mapped as the file functions map it (zelwin/files.h). A
// directory answers FILE_ATTRIBUTE_DIRECTORY, anything else FALSE.
EXTERN_C BOOL WINAPI PathIsDirectoryW(LPCWSTR pszPath);
