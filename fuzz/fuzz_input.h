// How the fuzz targets turn libFuzzer's bytes into the texts that the add-in
// reads: two bytes a UTF-16 unit, little-endian, as files and the wire carry
// them (an odd last byte is dropped); NUL and lone surrogates included.
#pragma once

#include <afxstr.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput {

inline std::wstring Utf16Units(const uint8_t* data, size_t size) {
  std::wstring text;
  text.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  return text;
}

// The same as a CString, which keeps every unit (a NUL too).
inline CString Utf16Text(const uint8_t* data, size_t size) {
  const std::wstring text = Utf16Units(data, size);
  return CString(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace fuzzinput
