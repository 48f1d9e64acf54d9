// The text-file reader over any bytes, with buffers from the smallest it
// accepts to the size its users pass: it ends, every piece fits its buffer
// with its terminating 0, and no piece ends inside a surrogate pair.
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "core/base/TextFileRead.h"
#include "fuzz_file.h"

namespace {

bool IsHigh(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c < 0xE000; }

// UTF-16 units of the text: a character beyond the basic plane counts two.
size_t Units(const wchar_t* text, size_t length) {
  size_t units = 0;
  for (size_t i = 0; i < length; ++i) units += static_cast<unsigned long>(text[i]) > 0xFFFF ? 2 : 1;
  return units;
}

void ReadWithBuffer(const std::wstring& path, int size, size_t fileSize) {
  CTextFileRead reader;
  reader.Open(path.c_str());
  if (!reader.IsOpen()) std::abort();
  std::vector<wchar_t> buffer(static_cast<size_t>(size) + 1, L'\x7F');
  wchar_t previousLast = 0;
  size_t pieces = 0;
  while (reader.ReadLine(buffer.data(), size)) {
    // The element past the caller's size stays untouched.
    if (buffer[static_cast<size_t>(size)] != L'\x7F') std::abort();
    const size_t length = std::wcslen(buffer.data());
    if (length > static_cast<size_t>(size) - 1) std::abort();
    // Each piece takes at least one byte of the file, but for one empty
    // piece where a Unicode file ends after its byte-order mark.
    if (++pieces > fileSize + 1) std::abort();
    // A piece cut at the buffer's size ends on a whole character: the next
    // piece does not go on with the low half of a pair. (A NUL in the text
    // shortens what wcslen sees, so only full pieces are judged.)
    if (size > 4 && IsHigh(previousLast) && length > 0 && IsLow(buffer[0])) std::abort();
    previousLast = length > 0 && Units(buffer.data(), length) == static_cast<size_t>(size) - 3 ? buffer[length - 1] : 0;
  }
  reader.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFile file("text_file_read_fuzz");
  const std::wstring path = file.Write(data, size);
  for (const int bufferSize : {4, 5, 6, 16, 1000}) ReadWithBuffer(path, bufferSize, size);
  return 0;
}
