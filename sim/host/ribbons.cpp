#include "sim/host/ribbons.h"

#include "sim/host/host_ids.h"

namespace sim::host {

RibbonTab::RibbonTab(Ribbon& ribbon, std::wstring_view internalName, std::wstring_view label)
    : internalName_(internalName), label_(label), panels_(Make<RibbonPanels>()) {
  // The ribbon outlives its tabs: no reference back.
  DefineGetter(ids::kParent, [&ribbon](const Arguments&, Variant& result) {
    result = Variant::Object(&ribbon);
    return S_OK;
  });
  DefineProperty(ids::kRibbonTabPanels, VT_DISPATCH, Access::kRead, Variant::Object(panels_.get()));
  DefineProperty(ids::kRibbonTabVisible, VT_BOOL, Access::kReadWrite, Variant::Bool(true));
  DefineProperty(ids::kRibbonTabActive, VT_BOOL, Access::kRead, Variant::Bool(false));
  // A tab that becomes active takes the ribbon's active place from the others.
  Define(ids::kRibbonTabActive, DISPATCH_PROPERTYPUT, {Param{VT_BOOL}},
         [this, &ribbon](const Arguments& arguments, Variant&) {
           if (arguments.Bool(0)) {
             ribbon.ActivateTab(this);
           } else {
             SetProperty(ids::kRibbonTabActive, Variant::Bool(false));
           }
           return S_OK;
         });
}

bool RibbonTab::IsActive() const { return Property(ids::kRibbonTabActive).boolVal != VARIANT_FALSE; }

bool RibbonTab::IsVisible() const { return Property(ids::kRibbonTabVisible).boolVal != VARIANT_FALSE; }

Ribbon::Ribbon(std::wstring_view internalName, std::function<bool(const Ribbon&)> inUse)
    : tabs_(Make<Collection>([](IDispatch* tab) { return static_cast<RibbonTab*>(tab)->InternalName(); })) {
  DefineProperty(ids::kRibbonInternalName, VT_BSTR, Access::kRead, Variant::String(internalName));
  DefineProperty(ids::kRibbonTabs, VT_DISPATCH, Access::kRead, Variant::Object(tabs_.get()));
  DefineGetter(ids::kRibbonInUse, [this, inUse = std::move(inUse)](const Arguments&, Variant& result) {
    result = Variant::Bool(inUse(*this));
    return S_OK;
  });
  for (const wchar_t* name : {L"id_GetStarted", L"id_TabTools", L"id_TabView"}) AddTab(name, name);
  tabs_->DefineMethod(
      ids::kAddRibbonTab,
      {Param{VT_BSTR}, Param{VT_BSTR}, Optional(VT_BSTR), Optional(VT_BSTR), Optional(VT_BOOL), Optional(VT_BOOL)},
      [this](const Arguments& arguments, Variant& result) {
        const std::wstring internalName = arguments.Text(1);
        if (internalName.empty() || Tab(internalName) != nullptr) return E_INVALIDARG;
        result = Variant::Object(AddTab(internalName, arguments.Text(0)));
        return S_OK;
      });
  ActivateTab(Tab(L"id_GetStarted"));
}

std::wstring Ribbon::InternalName() const { return Property(ids::kRibbonInternalName).Text(); }

RibbonTab* Ribbon::Tab(std::wstring_view internalName) const {
  return static_cast<RibbonTab*>(tabs_->Find(internalName));
}

RibbonTab* Ribbon::AddTab(std::wstring_view internalName, std::wstring_view label) {
  Ref<RibbonTab> tab = Make<RibbonTab>(*this, internalName, label);
  tabs_->Add(tab.get());
  return tab.get();
}

void Ribbon::ActivateTab(RibbonTab* tab) {
  for (std::size_t i = 0; i < tabs_->Count(); ++i) {
    auto* each = static_cast<RibbonTab*>(tabs_->At(i));
    each->SetProperty(ids::kRibbonTabActive, Variant::Bool(each == tab));
  }
}

Ref<Collection> MakeRibbons(std::function<bool(const Ribbon&)> inUse) {
  Ref<Collection> ribbons =
      Make<Collection>([](IDispatch* ribbon) { return static_cast<Ribbon*>(ribbon)->InternalName(); });
  for (const wchar_t* name : {L"ZeroDoc", L"Part", L"Presentation", L"Assembly", L"Drawing"}) {
    Ref<Ribbon> ribbon = Make<Ribbon>(name, inUse);
    ribbons->Add(ribbon.get());
  }
  return ribbons;
}

}  // namespace sim::host
