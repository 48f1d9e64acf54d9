// An owned VARIANT for the simulator and its tests: cleared when it goes, and
// with factories for the argument kinds that host calls pass. Layout is the
// VARIANT's, so an array of Variant can stand where COM wants VARIANTs.
#pragma once

#include <windows.h>
// windows.h first: the SDK's oleauto.h builds on it.
#include <oleauto.h>

#include <string>
#include <string_view>

namespace sim::host {

// The text of a VT_BSTR value (a null BSTR reads as ""); "" for any other type.
std::wstring TextOf(const VARIANT& value);

class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  // Copies (VariantCopy: BSTRs duplicated, objects AddRef'd).
  explicit Variant(const VARIANT& value);
  Variant(const Variant& other) : Variant(static_cast<const VARIANT&>(other)) {}
  Variant(Variant&& other) noexcept;
  ~Variant() { Clear(); }
  Variant& operator=(Variant other) noexcept;

  static Variant Int(LONG value);
  static Variant Bool(bool value);
  static Variant Double(double value);
  static Variant String(std::wstring_view text);
  // AddRef's the object; a null object gives VT_DISPATCH with null.
  static Variant Object(IDispatch* object);
  // An optional argument left out: VT_ERROR with DISP_E_PARAMNOTFOUND.
  static Variant Missing();
  // By-reference arguments point at the caller's storage, which the callee
  // may read and write; the Variant owns nothing then.
  static Variant IntRef(LONG* target);
  static Variant BoolRef(VARIANT_BOOL* target);
  static Variant StringRef(BSTR* target);
  static Variant VariantRef(VARIANT* target);

  void Clear();
  // Clears the value and hands out the VARIANT to be filled by a callee.
  VARIANT* Receive();
  // Gives up the value to a VARIANT that the caller owns, leaving this empty.
  void MoveTo(VARIANT* target);

  VARTYPE Type() const { return vt; }
  bool IsEmpty() const { return vt == VT_EMPTY; }
  std::wstring Text() const { return TextOf(*this); }
};
static_assert(sizeof(Variant) == sizeof(VARIANT), "Variant arrays must be VARIANT arrays");

}  // namespace sim::host
