/*
 * Keeps named attributes in named sets and lets either be deleted while callers still hold
 * pointers to them. Parents own their children through the Collection's references, and children
 * point back with a plain owner_ pointer. That pointer is therefore cleared whenever a child
 * leaves its parent or the parent dies. A delete call first takes the object out of its parent,
 * then marks it deleted, after which its calls fail.
 */
#include "sim/host/attributes.h"

#include <vector>

#include "sim/host/host_ids.h"
#include "sim/host/ref.h"

namespace sim::host {
namespace {

// The collections hold their items as IDispatch; every item is of the one
// kind that its collection adds.
template <typename T>
T* ItemOf(IDispatch* item) {
  // The casts are unchecked, so a collection may be given items of its own kind only. A null from
  // Find passes through as null.
  return static_cast<T*>(static_cast<DispatchObject*>(item));
}

}  // namespace

Attribute::Attribute(AttributeSet* owner, std::wstring name, LONG valueType, const VARIANT& value)
    : owner_(owner), name_(std::move(name)), valueType_(valueType) {
  DefineProperty(ids::kAttributeValue, VT_VARIANT, Access::kReadWrite, Variant(value));
  DefineMethod(ids::kAttributeDelete, {}, [this](const Arguments&, Variant&) {
    // The set lets go of this object; the caller's reference keeps it alive.
    const Ref<Attribute> self(this);
    // The owner is null once the set has died before the attribute; then there is nothing to leave
    // and only the marking remains.
    if (owner_ != nullptr) owner_->RemoveAttribute(this);
    MarkDeleted();
    return S_OK;
  });
}

const Variant& Attribute::Value() const { return Property(ids::kAttributeValue); }

void Attribute::MarkDeleted() {
  owner_ = nullptr;
  deleted_ = true;
  FailEveryCall(E_FAIL);
}

AttributeSet::AttributeSet(AttributeSets* owner, std::wstring name)
    : Collection([](IDispatch* item) { return ItemOf<Attribute>(item)->Name(); }),
      owner_(owner),
      name_(std::move(name)) {
  DefineMethod(ids::kAttributeSetAdd, {Param{VT_BSTR}, Param{VT_I4}, Param{VT_VARIANT}},
               [this](const Arguments& arguments, Variant& result) {
                 Attribute* added = AddAttribute(arguments.Text(0), arguments.Int(1), arguments.At(2));
                 // AddAttribute answers null for a taken name. Names are found without regard to
                 // case, so "Color" followed by "COLOR" ends here.
                 if (added == nullptr) return E_INVALIDARG;
                 result = Variant::Object(added);
                 return S_OK;
               });
  DefineMethod(ids::kAttributeSetDelete, {}, [this](const Arguments&, Variant&) {
    // Removal may drop the collection's last reference, and MarkDeleted still needs the object
    // afterwards.
    const Ref<AttributeSet> self(this);
    if (owner_ != nullptr) owner_->RemoveSet(this);
    MarkDeleted();
    return S_OK;
  });
}

AttributeSet::~AttributeSet() {
  // Attributes held elsewhere outlive the set, and a later delete on them must not call into it.
  // This runs before the Collection destructor releases the items.
  for (std::size_t i = 0; i < Count(); ++i) ItemOf<Attribute>(At(i))->owner_ = nullptr;
}

Attribute* AttributeSet::FindAttribute(std::wstring_view name) const { return ItemOf<Attribute>(Find(name)); }

Attribute* AttributeSet::AddAttribute(std::wstring_view name, LONG valueType, const VARIANT& value) {
  if (FindAttribute(name) != nullptr) return nullptr;
  const Ref<Attribute> attribute = Make<Attribute>(this, std::wstring(name), valueType, value);
  Add(attribute.get());
  // The local reference ends here; the one that Add took keeps the attribute alive for the caller.
  return attribute.get();
}

void AttributeSet::RemoveAttribute(Attribute* attribute) {
  // Cleared before Remove, which may release the last reference and end the attribute.
  attribute->owner_ = nullptr;
  Remove(attribute);
}

void AttributeSet::MarkDeleted() {
  owner_ = nullptr;
  deleted_ = true;
  FailEveryCall(E_FAIL);
  // Its attributes go with it; held ones stay alive, deleted.
  std::vector<Ref<Attribute>> attributes;
  // Collected first, because removing while walking by index would skip items, and because these
  // references keep each attribute alive until it is marked below.
  for (std::size_t i = 0; i < Count(); ++i) attributes.emplace_back(ItemOf<Attribute>(At(i)));
  for (const Ref<Attribute>& attribute : attributes) {
    Remove(attribute.get());
    attribute->MarkDeleted();
  }
}

AttributeSets::AttributeSets() : Collection([](IDispatch* item) { return ItemOf<AttributeSet>(item)->Name(); }) {
  DefineMethod(ids::kAttributeSetsAdd, {Param{VT_BSTR}, Param{VT_BOOL}},
               [this](const Arguments& arguments, Variant& result) {
                 result = Variant::Object(AddSet(arguments.Text(0)));
                 return S_OK;
               });
}

AttributeSets::~AttributeSets() {
  for (std::size_t i = 0; i < Count(); ++i) ItemOf<AttributeSet>(At(i))->owner_ = nullptr;
}

AttributeSet* AttributeSets::FindSet(std::wstring_view name) const { return ItemOf<AttributeSet>(Find(name)); }

AttributeSet* AttributeSets::AddSet(std::wstring_view name) {
  // An existing set is answered with its attributes intact, so adding twice gives the same object.
  if (AttributeSet* existing = FindSet(name)) return existing;
  const Ref<AttributeSet> set = Make<AttributeSet>(this, std::wstring(name));
  Add(set.get());
  return set.get();
}

void AttributeSets::RemoveSet(AttributeSet* set) {
  set->owner_ = nullptr;
  Remove(set);
}

AttributeSets& AttachAttributeSets(DispatchObject& owner) {
  const Ref<AttributeSets> sets = Make<AttributeSets>();
  owner.DefineProperty(ids::kAttributeSets, VT_DISPATCH, Access::kRead, Variant::Object(sets.get()));
  // The local Ref ends on return, so the reference handed out relies on the property stored on the
  // owner to keep the collection alive.
  return *sets;
}

AttributeSets* AttributeSetsOf(const DispatchObject& owner) {
  const Variant& sets = owner.Property(ids::kAttributeSets);
  // The type is tested first because pdispVal has meaning only in a VT_DISPATCH variant.
  if (sets.Type() != VT_DISPATCH || sets.pdispVal == nullptr) return nullptr;
  return ItemOf<AttributeSets>(sets.pdispVal);
}

}  // namespace sim::host
