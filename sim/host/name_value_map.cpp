#include "sim/host/name_value_map.h"

#include <algorithm>
#include <cwctype>

#include "sim/host/host_ids.h"

namespace sim::host {
namespace {

bool SameName(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace

NameValueMap::NameValueMap() {
  DefineGetter(ids::kCount, [this](const Arguments&, Variant& result) {
    result = Variant::Int(static_cast<LONG>(values_.size()));
    return S_OK;
  });
  Define(ids::kNameValueMapValue, DISPATCH_PROPERTYGET, {Param{VT_BSTR}},
         [this](const Arguments& arguments, Variant& result) {
           const Variant* value = Find(arguments.Text(0));
           if (value == nullptr) return E_INVALIDARG;
           result = *value;
           return S_OK;
         });
  DefineMethod(ids::kNameValueMapAdd, {Param{VT_BSTR}, Param{VT_VARIANT}},
               [this](const Arguments& arguments, Variant&) {
                 Set(arguments.Text(0), arguments.At(1));
                 return S_OK;
               });
}

void NameValueMap::Set(std::wstring_view name, const Variant& value) {
  for (auto& [known, stored] : values_) {
    if (SameName(known, name)) {
      stored = value;
      return;
    }
  }
  values_.emplace_back(std::wstring(name), value);
}

const Variant* NameValueMap::Find(std::wstring_view name) const {
  for (const auto& [known, stored] : values_) {
    if (SameName(known, name)) return &stored;
  }
  return nullptr;
}

}  // namespace sim::host
