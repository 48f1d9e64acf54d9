#include "sim/host/interaction.h"

#include <utility>

#include "sim/host/host_ids.h"

namespace sim::host {

SelectEvents::SelectEvents() : EventSource({ids::kSelectEventsInterface}), selected_(Make<Collection>()) {
  DefineMethod(ids::kAddSelectionFilter, {Param{VT_I4}}, [this](const Arguments& arguments, Variant&) {
    filters_.push_back(arguments.Int(0));
    return S_OK;
  });
  DefineProperty(ids::kSelectedEntities, VT_DISPATCH, Access::kRead, Variant::Object(selected_.get()));
}

void SelectEvents::SetSelected(const std::vector<IDispatch*>& objects) {
  while (selected_->Count() != 0) selected_->Remove(selected_->At(0));
  for (IDispatch* object : objects) selected_->Add(object);
}

Interaction::Interaction() : EventSource({ids::kInteractionEventsInterface}), select_(Make<SelectEvents>()) {
  DefineProperty(ids::kInteractionSelectEvents, VT_DISPATCH, Access::kRead, Variant::Object(select_.get()));
  DefineProperty(ids::kInteractionInUse, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  DefineMethod(ids::kInteractionStart, {}, [this](const Arguments&, Variant&) {
    running_ = true;
    ++starts_;
    return S_OK;
  });
  // A stopped interaction may be stopped again: the add-in stops it after
  // the designer ended it.
  DefineMethod(ids::kInteractionStop, {}, [this](const Arguments&, Variant&) {
    running_ = false;
    ++stops_;
    return S_OK;
  });
}

bool Interaction::InUse() const { return Property(ids::kInteractionInUse).boolVal != VARIANT_FALSE; }

Interaction* Interactions::Create() {
  made_.push_back(Make<Interaction>());
  Interaction& made = *made_.back();
  if (prepare_) std::exchange(prepare_, nullptr)(made);
  return &made;
}

Interaction* Interactions::Running() const {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    if ((*it)->IsRunning()) return it->get();
  }
  return nullptr;
}

}  // namespace sim::host
