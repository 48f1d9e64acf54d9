// IsTextUnicode: the tests that tell a UTF-16 text from a narrow one (what
// each test checks is in winbase.h).
#include <windows.h>

#include <cstddef>

#include "guard.h"

namespace {

// One reading of the buffer as 16-bit units, in either byte order.
class UnitReading {
 public:
  UnitReading(const unsigned char* bytes, std::size_t units, bool swapped)
      : bytes_(bytes), units_(units), swapped_(swapped) {}

  unsigned Unit(std::size_t i) const {
    const unsigned first = bytes_[2 * i], second = bytes_[2 * i + 1];
    return swapped_ ? first << 8 | second : second << 8 | first;
  }

  bool StartsWithSignature() const { return units_ > 0 && Unit(0) == 0xFEFF; }

  bool IsAscii16() const {
    for (std::size_t i = 0; i < units_; ++i) {
      if (Unit(i) == 0 || Unit(i) > 0x7F) return false;
    }
    return units_ > 0;
  }

  bool HasControls() const {
    for (std::size_t i = 0; i < units_; ++i) {
      const unsigned u = Unit(i);
      if (u == 0x000D || u == 0x000A || u == 0x0009 || u == 0x0020 || u == 0x3000) return true;
    }
    return false;
  }

  // Units of a Latin script: a character below 0x100 other than U+0000.
  std::size_t LatinUnits() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < units_; ++i) {
      if (Unit(i) != 0 && Unit(i) < 0x100) ++count;
    }
    return count;
  }

  bool HasIllegalCharacters() const {
    for (std::size_t i = 0; i < units_; ++i) {
      const unsigned u = Unit(i);
      if (u == 0 || u == 0xFFFF || u == 0x0A0D || (u == 0xFFFE && i > 0)) return true;
    }
    return false;
  }

 private:
  const unsigned char* bytes_;
  std::size_t units_;
  bool swapped_;
};

bool HasZeroByte(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == 0) return true;
  }
  return false;
}

int RunTests(const unsigned char* bytes, std::size_t size, int requested) {
  const std::size_t units = size / 2;
  const UnitReading forward(bytes, units, false);
  const UnitReading reverse(bytes, units, true);
  const std::size_t latin = forward.LatinUnits();
  const std::size_t reverseLatin = reverse.LatinUnits();
  int passed = 0;
  if (forward.StartsWithSignature()) passed |= IS_TEXT_UNICODE_SIGNATURE;
  if (reverse.StartsWithSignature()) passed |= IS_TEXT_UNICODE_REVERSE_SIGNATURE;
  if (forward.IsAscii16()) passed |= IS_TEXT_UNICODE_ASCII16;
  if (reverse.IsAscii16()) passed |= IS_TEXT_UNICODE_REVERSE_ASCII16;
  if (forward.HasControls()) passed |= IS_TEXT_UNICODE_CONTROLS;
  if (reverse.HasControls()) passed |= IS_TEXT_UNICODE_REVERSE_CONTROLS;
  if (2 * latin > units && latin > reverseLatin) passed |= IS_TEXT_UNICODE_STATISTICS;
  if (2 * reverseLatin > units && reverseLatin > latin) passed |= IS_TEXT_UNICODE_REVERSE_STATISTICS;
  if (forward.HasIllegalCharacters()) passed |= IS_TEXT_UNICODE_ILLEGAL_CHARS;
  if (size % 2 != 0) passed |= IS_TEXT_UNICODE_ODD_LENGTH;
  if (HasZeroByte(bytes, size)) passed |= IS_TEXT_UNICODE_NULL_BYTES;
  return passed & requested;
}

}  // namespace

extern "C" BOOL WINAPI IsTextUnicode(const VOID* lpv, int iSize, LPINT lpiResult) {
  return zelwin::detail::NoThrow<BOOL>(FALSE, [&]() -> BOOL {
    const int requested = lpiResult != nullptr ? *lpiResult : ~0;
    if (lpv == nullptr || iSize < 2) {
      if (lpiResult != nullptr) *lpiResult = 0;
      return FALSE;
    }
    const int passed = RunTests(static_cast<const unsigned char*>(lpv), static_cast<std::size_t>(iSize), requested);
    if (lpiResult != nullptr) *lpiResult = passed;
    return (passed & IS_TEXT_UNICODE_UNICODE_MASK) != 0 && (passed & IS_TEXT_UNICODE_NOT_UNICODE_MASK) == 0;
  });
}
