// Platform diagnostics: where the platform's own reports go (a failed result
// that a macro logs, an exception stopped at a COM entry, a forward call that
// is not built yet). They are developer diagnostics and go to the debugger
// output of the process, never into the add-in's own log file, whose lines
// the PDM administrators read in an exact format.
#pragma once

#include <windows.h>

namespace zel {

// Writes one line to the debugger output (OutputDebugStringW).
void ReportDiagnostic(const wchar_t* text);

// "<file>(<line>): <expression> failed (hr = 0x%08X)".
void ReportFailure(const char* file, int line, const char* expression, HRESULT hr);

// Reports an operation that is declared but not built yet, once per process
// for each member name.
void ReportPending(const char* member);

}  // namespace zel
