/*
 * Appends UTF-16 text to a log file in one open-write-close cycle and builds the time stamp for
 * its lines.
 */
#include "core/base/LogFile.h"

#include <io.h>

#include <cstdio>

#include "zel/format.h"
#include "zel/utf16.h"

namespace logfile {

bool AppendText(const wchar_t* path, std::wstring_view text) {
  FILE* file = _wfopen(path, L"ab");
  if (!file) return false;
  std::vector<BYTE> bytes;
  // In append mode the position is not sure to be the end before the first write, so the size test
  // needs this seek.
  std::fseek(file, 0, SEEK_END);
  if (std::ftell(file) == 0) zel::AppendUtf16Le(bytes, L"\xFEFF");
  zel::AppendUtf16Le(bytes, text);
  // A short write loses the text's tail as a failed open loses the text.
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return true;
}

std::wstring AsctimeText(const SYSTEMTIME& time) {
  static const wchar_t* const kDays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
  static const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                           L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
  // Months count from 1: January gives (1 + 11) % 12 = 0. The remainders keep both indexes inside
  // their tables.
  return zel::Format(L"%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[time.wDayOfWeek % 7], kMonths[(time.wMonth + 11) % 12],
                     time.wDay, time.wHour, time.wMinute, time.wSecond, time.wYear);
}

}  // namespace logfile
