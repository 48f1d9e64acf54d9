// The fixed rules by which the gateway reads the PDM's answers. Every failure
// of a request reaches the gateway as the empty answer, so each rule says
// what the empty answer means for it.
#pragma once

#include <afxstr.h>

namespace pdmanswer {

// The leading decimal integer: white space, an optional sign and the digits
// that follow; 0 when there are no digits. Beyond the range of int the
// nearest bound is taken, as the C library's readers do.
int ReadNumber(const CString& answer);

// The document key that the text stands for: its text without surrounding
// white space when that is a decimal number (optional sign, digits with an
// optional fraction, an optional exponent) whose value is not zero and that
// nothing follows; otherwise "" (no key). The number is judged by its
// digits, never converted, so a key keeps its leading zeros and no
// hexadecimal, infinite or not-a-number spelling can pass.
CString ReadKey(const CString& text);

// A per-document or per-part value: an answer of exactly "!" means that
// the document has no such value.
CString ReadValue(const CString& answer);

}  // namespace pdmanswer
