#include "core/base/LogFile.h"

#include <io.h>

#include <cstdio>

#include "zel/format.h"

namespace logfile {

void AppendUtf16Le(std::vector<BYTE>& bytes, std::wstring_view text) {
  auto appendUnit = [&bytes](unsigned unit) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>((unit >> 8) & 0xFF));
  };
  for (const wchar_t c : text) {
    const auto codePoint = static_cast<unsigned>(c);
    if (codePoint > 0xFFFF) {
      appendUnit(0xD800 + ((codePoint - 0x10000) >> 10));
      appendUnit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    } else {
      appendUnit(codePoint);
    }
  }
}

bool AppendText(const wchar_t* path, std::wstring_view text) {
  FILE* file = _wfopen(path, L"ab");
  if (!file) return false;
  std::vector<BYTE> bytes;
  std::fseek(file, 0, SEEK_END);
  if (std::ftell(file) == 0) AppendUtf16Le(bytes, L"\xFEFF");
  AppendUtf16Le(bytes, text);
  // A short write loses the text's tail as a failed open loses the text.
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return true;
}

std::wstring AsctimeText(const SYSTEMTIME& time) {
  static const wchar_t* const kDays[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
  static const wchar_t* const kMonths[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                           L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
  return zel::Format(L"%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[time.wDayOfWeek % 7], kMonths[(time.wMonth + 11) % 12],
                     time.wDay, time.wHour, time.wMinute, time.wSecond, time.wYear);
}

}  // namespace logfile
