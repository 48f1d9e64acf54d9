#include "zel/format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zel {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

void AppendCodePoint(std::wstring& out, char32_t code_point) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (code_point > 0xFFFF) {
      code_point -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code_point >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF));
      return;
    }
  }
  out += static_cast<wchar_t>(code_point);
}

// Decodes the UTF-8 sequence that starts at a byte other than the
// terminator; answers the bytes it used. A terminator is never a
// continuation byte, so decoding stops before it.
std::size_t DecodeUtf8(const unsigned char* text, char32_t& code_point) {
  const unsigned char lead = text[0];
  std::size_t length;
  char32_t smallest;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, smallest = 0x80, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, smallest = 0x800, code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, smallest = 0x10000, code_point = lead & 0x07;
  } else {
    code_point = kReplacementCharacter;
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) {
      code_point = kReplacementCharacter;
      return 1;
    }
    code_point = (code_point << 6) | (text[i] & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    code_point = kReplacementCharacter;
    return 1;
  }
  return length;
}

// Reads no further than needed for max_units characters, since a precision
// may bound a narrow buffer that has no terminator within reach.
void AppendUtf8(std::wstring& out, const char* text, std::size_t max_units) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const std::size_t start = out.size();
  while (*bytes != 0 && out.size() - start < max_units) {
    char32_t code_point;
    bytes += DecodeUtf8(bytes, code_point);
    AppendCodePoint(out, code_point);
  }
}

enum class Length { kNone, kShort, kLong, kLongLong, kInt32, kSize };

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  std::size_t width = 0;
  int precision = -1;  // none
  Length length = Length::kNone;
};

// Appends the text of one format string; reads the arguments through a
// pointer to the caller's copy of the list, the one portable way to share a
// va_list between functions.
class Formatter {
 public:
  explicit Formatter(va_list* args) : args_(args) {}

  std::wstring Run(const wchar_t* format) {
    if (format == nullptr) return out_;
    const wchar_t* cursor = format;
    while (*cursor != 0) {
      if (*cursor != L'%') {
        const wchar_t* literal = cursor;
        while (*cursor != 0 && *cursor != L'%') ++cursor;
        out_.append(literal, cursor);
        continue;
      }
      const wchar_t* specification = cursor;
      Spec spec;
      cursor = ParseSpec(cursor + 1, spec);
      const wchar_t conversion = *cursor;
      if (conversion == 0) {
        out_.append(specification);
        break;
      }
      ++cursor;
      if (!Convert(conversion, spec)) out_.append(specification, cursor);
    }
    return std::move(out_);
  }

 private:
  // Saturates, so that an absurd width cannot overflow.
  static const wchar_t* ParseNumber(const wchar_t* cursor, std::size_t& value) {
    value = 0;
    for (; *cursor >= L'0' && *cursor <= L'9'; ++cursor) {
      if (value < 100000000) value = value * 10 + static_cast<std::size_t>(*cursor - L'0');
    }
    return cursor;
  }

  const wchar_t* ParseSpec(const wchar_t* cursor, Spec& spec) {
    for (;; ++cursor) {
      if (*cursor == L'-') {
        spec.left = true;
      } else if (*cursor == L'+') {
        spec.plus = true;
      } else if (*cursor == L' ') {
        spec.space = true;
      } else if (*cursor == L'#') {
        spec.alternate = true;
      } else if (*cursor == L'0') {
        spec.zero = true;
      } else {
        break;
      }
    }
    if (*cursor == L'*') {
      const int width = va_arg(*args_, int);
      if (width < 0) spec.left = true;
      spec.width = width < 0 ? 0u - static_cast<unsigned>(width) : static_cast<unsigned>(width);
      ++cursor;
    } else {
      cursor = ParseNumber(cursor, spec.width);
    }
    if (*cursor == L'.') {
      ++cursor;
      if (*cursor == L'*') {
        const int precision = va_arg(*args_, int);
        spec.precision = precision < 0 ? -1 : precision;
        ++cursor;
      } else {
        std::size_t precision;
        cursor = ParseNumber(cursor, precision);
        spec.precision = static_cast<int>(precision);
      }
    }
    if (*cursor == L'h') {
      spec.length = Length::kShort, ++cursor;
    } else if (*cursor == L'l') {
      ++cursor;
      spec.length = *cursor == L'l' ? (++cursor, Length::kLongLong) : Length::kLong;
    } else if (*cursor == L'z') {
      spec.length = Length::kSize, ++cursor;
    } else if (*cursor == L'I') {
      ++cursor;
      if (cursor[0] == L'6' && cursor[1] == L'4') {
        spec.length = Length::kLongLong, cursor += 2;
      } else if (cursor[0] == L'3' && cursor[1] == L'2') {
        spec.length = Length::kInt32, cursor += 2;
      } else {
        spec.length = Length::kSize;
      }
    }
    return cursor;
  }

  bool Convert(wchar_t conversion, const Spec& spec) {
    switch (conversion) {
      case L'd':
      case L'i':
        FormatSigned(spec);
        return true;
      case L'u':
      case L'o':
      case L'x':
      case L'X':
        FormatInteger(conversion, spec, ReadUnsigned(spec.length), false);
        return true;
      case L'f':
      case L'e':
      case L'E':
      case L'g':
      case L'G':
        FormatFloating(conversion, spec, va_arg(*args_, double));
        return true;
      case L's':
        FormatString(spec, spec.length == Length::kShort);
        return true;
      case L'S':
        FormatString(spec, spec.length != Length::kLong);
        return true;
      case L'c':
        FormatCharacter(spec, spec.length == Length::kShort);
        return true;
      case L'C':
        FormatCharacter(spec, spec.length != Length::kLong);
        return true;
      case L'p':
        FormatPointer(spec);
        return true;
      case L'%':
        out_ += L'%';
        return true;
      default:
        return false;
    }
  }

  std::int64_t ReadSigned(Length length) {
    switch (length) {
      case Length::kShort:
        return static_cast<short>(va_arg(*args_, int));
      case Length::kLongLong:
        return va_arg(*args_, std::int64_t);
      case Length::kSize:
        return va_arg(*args_, std::ptrdiff_t);
      default:
        return va_arg(*args_, int);
    }
  }

  std::uint64_t ReadUnsigned(Length length) {
    switch (length) {
      case Length::kShort:
        return static_cast<unsigned short>(va_arg(*args_, int));
      case Length::kLongLong:
        return va_arg(*args_, std::uint64_t);
      case Length::kSize:
        return va_arg(*args_, std::size_t);
      default:
        return va_arg(*args_, unsigned int);
    }
  }

  void FormatSigned(const Spec& spec) {
    const std::int64_t value = ReadSigned(spec.length);
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    FormatInteger(L'd', spec, magnitude, value < 0);
  }

  static std::wstring_view SignPrefix(const Spec& spec, bool negative) {
    return negative ? L"-" : spec.plus ? L"+" : spec.space ? L" " : L"";
  }

  void FormatInteger(wchar_t conversion, const Spec& spec, std::uint64_t magnitude, bool negative) {
    const unsigned base = conversion == L'o' ? 8 : (conversion == L'x' || conversion == L'X') ? 16 : 10;
    const wchar_t* symbols = conversion == L'X' ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring digits;
    for (std::uint64_t rest = magnitude; rest != 0; rest /= base) digits.insert(digits.begin(), symbols[rest % base]);
    const std::size_t least_digits = spec.precision < 0 ? 1 : static_cast<std::size_t>(spec.precision);
    if (digits.size() < least_digits) digits.insert(0, least_digits - digits.size(), L'0');
    if (conversion == L'o' && spec.alternate && (digits.empty() || digits[0] != L'0')) digits.insert(0, 1, L'0');

    std::wstring_view prefix;
    if (conversion == L'd') {
      prefix = SignPrefix(spec, negative);
    } else if (base == 16 && spec.alternate && magnitude != 0) {
      prefix = conversion == L'x' ? L"0x" : L"0X";
    }
    AppendField(prefix, digits, spec, spec.zero && spec.precision < 0);
  }

  static std::string ToChars(double magnitude, std::chars_format format, int precision) {
    // The longest fixed text of a double has 309 digits before the point.
    std::string text(static_cast<std::size_t>(precision) + 330, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude, format, precision);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
  }

  static std::size_t MantissaEnd(const std::string& text) {
    const std::size_t exponent = text.find('e');
    return exponent == std::string::npos ? text.size() : exponent;
  }

  static void StripTrailingZeros(std::string& text) {
    const std::size_t end = MantissaEnd(text);
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point > end) return;
    std::size_t last = end;
    while (text[last - 1] == '0') --last;
    if (text[last - 1] == '.') --last;
    text.erase(last, end - last);
  }

  static void EnsurePoint(std::string& text) {
    const std::size_t end = MantissaEnd(text);
    if (text.find('.') >= end) text.insert(end, 1, '.');
  }

  // %g: the style of %e when the exponent is below -4 or not below the
  // precision, else that of %f; trailing zeros go unless '#'.
  static std::string GeneralText(double magnitude, int precision, bool keep_zeros) {
    const int significant = precision == 0 ? 1 : precision;
    std::string text = ToChars(magnitude, std::chars_format::scientific, significant - 1);
    const char* exponent_text = text.data() + MantissaEnd(text) + 1;
    if (*exponent_text == '+') ++exponent_text;
    int exponent = 0;
    std::from_chars(exponent_text, text.data() + text.size(), exponent);
    if (exponent >= -4 && exponent < significant) {
      text = ToChars(magnitude, std::chars_format::fixed, significant - 1 - exponent);
    }
    if (!keep_zeros) StripTrailingZeros(text);
    return text;
  }

  void FormatFloating(wchar_t conversion, const Spec& spec, double value) {
    const bool upper = conversion == L'E' || conversion == L'G';
    const std::wstring_view prefix = SignPrefix(spec, std::signbit(value));
    if (!std::isfinite(value)) {
      const wchar_t* text = std::isnan(value) ? (upper ? L"NAN" : L"nan") : (upper ? L"INF" : L"inf");
      AppendField(prefix, text, spec, false);
      return;
    }
    const double magnitude = std::fabs(value);
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    std::string text;
    if (conversion == L'f') {
      text = ToChars(magnitude, std::chars_format::fixed, precision);
    } else if (conversion == L'e' || conversion == L'E') {
      text = ToChars(magnitude, std::chars_format::scientific, precision);
    } else {
      text = GeneralText(magnitude, precision, spec.alternate);
    }
    if (spec.alternate) EnsurePoint(text);

    std::wstring body(text.begin(), text.end());
    if (upper) {
      for (wchar_t& c : body) {
        if (c == L'e') c = L'E';
      }
    }
    AppendField(prefix, body, spec, spec.zero);
  }

  void FormatString(const Spec& spec, bool narrow) {
    const std::size_t limit = spec.precision < 0 ? std::wstring::npos : static_cast<std::size_t>(spec.precision);
    if (narrow) {
      const char* text = va_arg(*args_, const char*);
      std::wstring wide;
      AppendUtf8(wide, text != nullptr ? text : "(null)", limit);
      AppendField({}, wide, spec, spec.zero);
      return;
    }
    const wchar_t* text = va_arg(*args_, const wchar_t*);
    if (text == nullptr) text = L"(null)";
    std::size_t length = 0;
    while (length < limit && text[length] != 0) ++length;
    AppendField({}, std::wstring_view(text, length), spec, spec.zero);
  }

  void FormatCharacter(const Spec& spec, bool narrow) {
    const int value = va_arg(*args_, int);
    std::wstring text;
    if (narrow) {
      const unsigned char byte[2] = {static_cast<unsigned char>(value), 0};
      char32_t code_point = 0;
      if (byte[0] != 0) DecodeUtf8(byte, code_point);
      AppendCodePoint(text, code_point);
    } else {
      text = static_cast<wchar_t>(value);
    }
    AppendField({}, text, spec, spec.zero);
  }

  void FormatPointer(const Spec& spec) {
    std::uintptr_t value = reinterpret_cast<std::uintptr_t>(va_arg(*args_, void*));
    std::wstring digits(2 * sizeof(void*), L'0');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, value >>= 4) *it = L"0123456789ABCDEF"[value & 0xF];
    AppendField({}, digits, spec, false);
  }

  // MSVC pads with zeros wherever the '0' flag stands, strings included,
  // unless the field is left-aligned.
  void AppendField(std::wstring_view prefix, std::wstring_view body, const Spec& spec, bool zero_pad) {
    const std::size_t length = prefix.size() + body.size();
    const std::size_t padding = spec.width > length ? spec.width - length : 0;
    if (spec.left) {
      out_.append(prefix).append(body).append(padding, L' ');
    } else if (zero_pad) {
      out_.append(prefix).append(padding, L'0').append(body);
    } else {
      out_.append(padding, L' ').append(prefix).append(body);
    }
  }

  va_list* args_;
  std::wstring out_;
};

}  // namespace

std::wstring FormatV(const wchar_t* format, va_list args) {
  // A copy of our own: the parameter may be an array type adjusted to a
  // pointer, whose address is not a va_list*.
  va_list copy;
  va_copy(copy, args);
  std::wstring text;
  try {
    text = Formatter(&copy).Run(format);
  } catch (...) {
    va_end(copy);
    throw;
  }
  va_end(copy);
  return text;
}

namespace detail {

std::wstring FormatVarargs(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text;
  try {
    text = FormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return text;
}

}  // namespace detail

std::wstring WidenUtf8(const char* text) {
  std::wstring wide;
  if (text != nullptr) AppendUtf8(wide, text, std::wstring::npos);
  return wide;
}

}  // namespace zel
