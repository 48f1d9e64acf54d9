// A document's full document name and the documents it references.
#include <algorithm>

#include "sim/host/components.h"
#include "sim/host/document.h"
#include "sim/host/host_ids.h"

namespace sim::host {

// Has to run before DefineFiles and before a reference is added. references_ holds the direct
// references, allReferences_ also the indirect ones. The properties hand out these very
// collections, so later changes must alter their contents and not put new collections in their
// place.
void Document::DefineReferences() {
  references_ = Make<Collection>();
  allReferences_ = Make<Collection>();
  DefineGetter(ids::kFullDocumentName, [this](const Arguments&, Variant& result) {
    result = Variant::String(FullDocumentName());
    return S_OK;
  });
  DefineProperty(ids::kReferencedDocuments, VT_DISPATCH, Access::kRead, Variant::Object(references_.get()));
  DefineProperty(ids::kAllReferencedDocuments, VT_DISPATCH, Access::kRead, Variant::Object(allReferences_.get()));
}

// With a level of detail "Light", the file name "frame.x" reads "frame.x<Light>"; without one it
// is the plain file name.
std::wstring Document::FullDocumentName() const {
  return levelOfDetail_.empty() ? FullFileName() : FullFileName() + L"<" + levelOfDetail_ + L">";
}

// The forward entry and the back pointer in referencedBy_ belong together, as upward rebuilds
// follow the back pointers. The caller checks for duplicates.
void Document::AddReference(Document* child) {
  references_->Add(child);
  child->referencedBy_.push_back(this);
  RebuildAllReferences();
}

// Call this after the occurrence has been switched, since the occurrences decide whether the old
// reference goes. Replacing B by D in A, B, C gives A, D, C, or A, B, C, D while another
// occurrence still places B. If D was listed already, B is just removed.
void Document::ReplaceReference(Document* replaced, Document* replacement) {
  bool stillPlaced = false;
  if (definition_) {
    Collection& occurrences = definition_->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i)
      stillPlaced |= static_cast<Occurrence*>(occurrences.At(i))->Placed() == replaced;
  }
  bool referenced = false;
  for (std::size_t i = 0; i < references_->Count(); ++i) referenced |= references_->At(i) == replacement;
  // The replacement takes the replaced document's place, as the host lists
  // a swapped component where the old one stood.
  if (!stillPlaced) {
    const bool replacedInPlace = !referenced && references_->ReplaceItem(replaced, replacement);
    if (!replacedInPlace) references_->Remove(replaced);
    auto& parents = replaced->referencedBy_;
    parents.erase(std::remove(parents.begin(), parents.end(), this), parents.end());
    // The new entry is in the list already, so only its back pointer is missing; setting
    // referenced keeps the block below from adding it twice.
    if (replacedInPlace) {
      replacement->referencedBy_.push_back(this);
      referenced = true;
    }
  }
  if (!referenced) {
    references_->Add(replacement);
    replacement->referencedBy_.push_back(this);
  }
  RebuildAllReferences();
}

// Comparing with allReferences_ finds a loop at any depth. Ask this before adding a reference:
// CollectAll and RebuildAllReferences recurse without a guard and would not end on a loop.
bool Document::WouldContainItself(Document& child) { return &child == this || child.allReferences_->Contains(this); }

bool Document::IsPlacedInOpenDocument() const {
  for (const Document* parent : referencedBy_) {
    // Closed parents don't count, nor do parents without a definition, such as drawings, which
    // reference a document but don't place it.
    if (parent->IsClosed() || !parent->definition_) continue;
    Collection& occurrences = parent->definition_->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i) {
      if (static_cast<Occurrence*>(occurrences.At(i))->Placed() == this) return true;
    }
  }
  return false;
}

// Lists what a document needs before the document itself, each one once. If A references B and C,
// and both reference D, the result is D, B, C. A itself is not included.
void Document::CollectAll(std::vector<Document*>& into) const {
  for (std::size_t i = 0; i < references_->Count(); ++i) {
    auto* child = static_cast<Document*>(references_->At(i));
    child->CollectAll(into);
    if (std::find(into.begin(), into.end(), child) == into.end()) into.push_back(child);
  }
}

// The documents that reference this one see the change as well.
void Document::RebuildAllReferences() {
  std::vector<Document*> all;
  CollectAll(all);
  while (allReferences_->Count() != 0) allReferences_->Remove(allReferences_->At(0));
  for (Document* document : all) allReferences_->Add(document);
  // A parent reached along two paths is rebuilt twice with the same result.
  for (Document* parent : referencedBy_) parent->RebuildAllReferences();
}

// Called after an occurrence is gone; the reference stays while another occurrence places the
// child. Without a definition there is nothing to check and the reference is dropped.
void Document::DropUnplacedReference(Document* child) {
  if (definition_) {
    Collection& occurrences = definition_->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i)
      if (static_cast<Occurrence*>(occurrences.At(i))->Placed() == child) return;
  }
  // Removing the entry may release the last reference to the child, whose referencedBy_ is still
  // needed below.
  const Ref<Document> keep(child);
  if (!references_->Remove(child)) return;
  auto& parents = child->referencedBy_;
  parents.erase(std::remove(parents.begin(), parents.end(), this), parents.end());
  RebuildAllReferences();
}

}  // namespace sim::host
