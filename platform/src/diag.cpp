#include "zel/diag.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace zel {

void ReportDiagnostic(const wchar_t* text) { OutputDebugStringW(text); }

void ReportFailure(const char* file, int line, const char* expression, HRESULT hr) {
  wchar_t buffer[512];
  std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%ls(%d): %ls failed (hr = 0x%08X)\n",
                std::wstring(file, file + std::char_traits<char>::length(file)).c_str(), line,
                std::wstring(expression, expression + std::char_traits<char>::length(expression)).c_str(),
                static_cast<unsigned>(hr));
  ReportDiagnostic(buffer);
}

void ReportEscapedException(const char* entry, const char* what) {
  std::wstring line = L"exception stopped at COM entry ";
  line.append(entry, entry + std::char_traits<char>::length(entry));
  line += L": ";
  line.append(what, what + std::char_traits<char>::length(what));
  line += L"\n";
  ReportDiagnostic(line.c_str());
}

void ReportPending(const char* member) {
  static std::mutex guard;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> lock(guard);
  if (!reported.insert(member).second) return;
  std::wstring line = L"not built yet: ";
  line.append(member, member + std::char_traits<char>::length(member));
  line += L"\n";
  ReportDiagnostic(line.c_str());
}

}  // namespace zel
