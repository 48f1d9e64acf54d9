#include "sim/host/joinpins.h"

#include <algorithm>

#include "sim/host/document.h"
#include "sim/host/document_host.h"
#include "sim/host/host_ids.h"

namespace sim::host {
namespace {

Constraints& ConstraintsOf(ComponentDefinition& definition) {
  return *static_cast<Constraints*>(
      static_cast<DispatchObject*>(definition.Property(ids::kDefinitionConstraints).pdispVal));
}

HRESULT AddUsingJoinpins(ComponentDefinition* definition, std::wstring_view path, Variant& result) {
  Document* assembly = definition->OwnerDocument();
  if (assembly->Host() == nullptr) return E_FAIL;
  Document* placed = nullptr;
  const HRESULT hr = assembly->Host()->OpenFile(path, &placed);
  if (FAILED(hr)) return hr;
  if (placed == nullptr || placed->Definition() == nullptr || assembly->WouldContainItself(*placed))
    return E_INVALIDARG;
  Occurrence* occurrence = assembly->AddOccurrence(placed);
  Constraints& constraints = ConstraintsOf(*definition);
  for (const std::wstring& name : ConstraintsOf(*placed->Definition()).Joinpins()) {
    const auto& offered = constraints.Joinpins();
    if (std::find(offered.begin(), offered.end(), name) != offered.end()) constraints.Add(Make<DispatchObject>().get());
  }
  const Ref<Collection> added = Make<Collection>();
  added->Add(occurrence);
  result = Variant::Object(added.get());
  return S_OK;
}

}  // namespace

void AttachJoinpins(ComponentDefinition& definition) {
  definition.DefineProperty(ids::kDefinitionConstraints, VT_DISPATCH, Access::kRead,
                            Variant::Object(Make<Constraints>().get()));
  ComponentDefinition* self = &definition;
  definition.Occurrences().DefineMethod(ids::kOccurrencesAddUsingJoinpins,
                                        {Param{VT_BSTR}, Param{VT_BOOL}, Optional(VT_VARIANT)},
                                        [self](const Arguments& arguments, Variant& result) {
                                          return AddUsingJoinpins(self, arguments.Text(0), result);
                                        });
}

Constraints& ConstraintsOf(Document& document) { return ConstraintsOf(*document.Definition()); }

}  // namespace sim::host
