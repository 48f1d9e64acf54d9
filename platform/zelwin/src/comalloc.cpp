// The COM task allocator: memory that one module allocates and another frees
// (out-parameter strings above all), so every module must reach the same
// heap through these two functions.

#include <objbase.h>

#include <cstdlib>

EXTERN_C LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }

EXTERN_C void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }
