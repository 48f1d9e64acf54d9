#include "pdm/wkstdde.h"

#include "zel/pending.h"

int ddeexec(const wchar_t*, const wchar_t*, const wchar_t*, int) { return ZELD_PENDING("ddeexec", -2); }

int ddeexecasync(const wchar_t*, const wchar_t*, const wchar_t*, int) { return ZELD_PENDING("ddeexecasync", -2); }
