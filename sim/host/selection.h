// What a document shows the designer besides its geometry: its select set
// (what is selected, in the order selected) and its highlight sets (each a
// colour and the objects it lights). Every document has both.
#pragma once

#include <vector>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class Document;
class HighlightSets;

class SelectSet : public Collection {
 public:
  SelectSet();
  // The designer selects the object (AddRef'd), after what is selected.
  void Select(IDispatch* object) { Add(object); }
  void Clear();
};

class HighlightSet : public DispatchObject {
 public:
  HighlightSet();

  // What the set lights, in the order added; DOES NOT AddRef.
  const std::vector<Ref<IDispatch>>& Lit() const { return lit_; }
  // The colour last set, as red, green and blue; -1 each before.
  LONG Red() const { return red_; }
  LONG Green() const { return green_; }
  LONG Blue() const { return blue_; }
  bool IsDeleted() const { return deleted_; }
  // The sets that a delete takes the set out of; null once they are gone.
  void SetOwner(HighlightSets* owner) { owner_ = owner; }

 private:
  std::vector<Ref<IDispatch>> lit_;
  LONG red_ = -1;
  LONG green_ = -1;
  LONG blue_ = -1;
  bool deleted_ = false;
  HighlightSets* owner_ = nullptr;
};

// The document's highlight sets: Add makes one; a set's delete takes it out.
class HighlightSets : public Collection {
 public:
  HighlightSets();
  ~HighlightSets() override;
};

// Gives the document its select set and highlight sets.
void AttachSelection(Document& document);
// The document's sets; DOES NOT AddRef.
SelectSet& SelectSetOf(Document& document);
HighlightSets& HighlightSetsOf(Document& document);

}  // namespace sim::host
