// The one place that knows the compiler and the operating system.
// Everything outside platform/ includes SDK-named headers and this file's
// neutral macros, never an #ifdef of its own.
#pragma once

#if defined(_WIN32)
#define ZEL_WINDOWS 1
#else
#define ZEL_WINDOWS 0
#endif

#if ZEL_WINDOWS
// The module-definition file names the exports on Windows.
#define ZEL_DLL_EXPORT
#else
// Modules are built with hidden visibility; only these symbols leave them.
#define ZEL_DLL_EXPORT __attribute__((visibility("default")))
#endif
