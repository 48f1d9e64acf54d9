#include "sim/host/selection.h"

#include "sim/host/components.h"
#include "sim/host/document.h"
#include "sim/host/host_ids.h"

namespace sim::host {

SelectSet::SelectSet() {
  DefineMethod(ids::kSelectSetSelect, {Param{VT_DISPATCH}}, [this](const Arguments& arguments, Variant&) {
    if (arguments.Object(0) == nullptr) return E_INVALIDARG;
    Select(arguments.Object(0));
    return S_OK;
  });
  DefineMethod(ids::kSelectSetClear, {}, [this](const Arguments&, Variant&) {
    Clear();
    return S_OK;
  });
}

void SelectSet::Clear() {
  while (Count() > 0) Remove(At(Count() - 1));
}

HighlightSet::HighlightSet() {
  DefineMethod(ids::kHighlightSetAddItem, {Param{VT_DISPATCH}}, [this](const Arguments& arguments, Variant&) {
    if (arguments.Object(0) == nullptr) return E_INVALIDARG;
    lit_.emplace_back(arguments.Object(0));
    return S_OK;
  });
  DefineMethod(ids::kHighlightSetClear, {}, [this](const Arguments&, Variant&) {
    lit_.clear();
    return S_OK;
  });
  DefineMethod(ids::kHighlightSetColor, {Param{VT_I4}, Param{VT_I4}, Param{VT_I4}},
               [this](const Arguments& arguments, Variant&) {
                 red_ = arguments.Int(0);
                 green_ = arguments.Int(1);
                 blue_ = arguments.Int(2);
                 return S_OK;
               });
  // A deleted set is gone from the document; its object answers E_FAIL.
  DefineMethod(ids::kHighlightSetDelete, {}, [this](const Arguments&, Variant&) {
    lit_.clear();
    deleted_ = true;
    const Ref<HighlightSet> keep(this);
    if (owner_ != nullptr) owner_->Remove(this);
    FailEveryCall(E_FAIL);
    return S_OK;
  });
}

HighlightSets::HighlightSets() {
  DefineMethod(ids::kHighlightSetsAdd, {}, [this](const Arguments&, Variant& result) {
    const Ref<HighlightSet> set = Make<HighlightSet>();
    set->SetOwner(this);
    Add(set.get());
    result = Variant::Object(set.get());
    return S_OK;
  });
}

HighlightSets::~HighlightSets() {
  for (std::size_t i = 0; i < Count(); ++i)
    static_cast<HighlightSet*>(static_cast<DispatchObject*>(At(i)))->SetOwner(nullptr);
}

void AttachSelection(Document& document) {
  document.DefineProperty(ids::kSelectSet, VT_DISPATCH, Access::kRead, Variant::Object(Make<SelectSet>().get()));
  document.DefineProperty(ids::kDocumentHighlightSets, VT_DISPATCH, Access::kRead,
                          Variant::Object(Make<HighlightSets>().get()));
}

SelectSet& SelectSetOf(Document& document) {
  return *static_cast<SelectSet*>(static_cast<DispatchObject*>(document.Property(ids::kSelectSet).pdispVal));
}

HighlightSets& HighlightSetsOf(Document& document) {
  return *static_cast<HighlightSets*>(
      static_cast<DispatchObject*>(document.Property(ids::kDocumentHighlightSets).pdispVal));
}

}  // namespace sim::host
