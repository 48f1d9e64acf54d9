// The name-value map that Corvael hands to an event as its context: values
// by name, which a handler reads (0x3004C02) and may add to (0x3004C01) for
// the host to read back after the event. Names compare without regard to
// case; a name that is not in the map answers E_INVALIDARG.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/host/dispatch_object.h"
#include "sim/host/variant.h"

namespace sim::host {

class NameValueMap : public DispatchObject {
 public:
  NameValueMap();

  // Adds the value, or replaces the one of that name.
  void Set(std::wstring_view name, const Variant& value);
  // Null when the map has no value of that name.
  const Variant* Find(std::wstring_view name) const;
  std::size_t Count() const { return values_.size(); }

 private:
  std::vector<std::pair<std::wstring, Variant>> values_;
};

}  // namespace sim::host
