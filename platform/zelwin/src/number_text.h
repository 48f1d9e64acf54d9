// Numbers as text, the way the automation conversions of Windows read and
// write them under the invariant locale: "." for the decimal point, "," to
// group thousands, and real numbers printed to 15 (double) or 7 (float)
// significant digits.
#pragma once

#include <oleauto.h>

namespace zelwin::detail {

// Reads a number: white space, an optional sign, digits (grouped with "," or
// not), an optional fraction and exponent, white space. NOTE: Windows also
// takes currency signs, parentheses, trailing signs and "&H" hexadecimal;
// this stand-in does not. Integers are rounded half to even, as Windows
// rounds. DISP_E_TYPEMISMATCH when the text is no number, DISP_E_OVERFLOW when
// it lies outside [min, max].
HRESULT ParseInteger(const OLECHAR* text, __int128 min, __int128 max, __int128* value);
HRESULT ParseReal(const OLECHAR* text, double* value);

// The texts are new BSTRs; null when memory runs out.
BSTR FormatInteger(__int128 value);
BSTR FormatReal(double value, int significantDigits);

}  // namespace zelwin::detail
