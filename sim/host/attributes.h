// Corvael's attribute sets: the named data that add-ins keep on host
// objects. An object that carries them has the collection as its property
// kAttributeSets; the collection holds named sets, a set holds named
// attributes with a value type and a value. Every object keeps its identity
// for as long as it exists, so the add-in gets the same pointer on every
// read. A deleted set or attribute leaves its collection; its object stays
// alive while someone holds it and answers every call with E_FAIL.
//
// Choices where Corvael leaves room: adding a set whose name exists answers
// the existing set; adding an attribute whose name its set already holds
// answers E_INVALIDARG; deleting a set deletes its attributes.
#pragma once

#include <string>
#include <string_view>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"

namespace sim::host {

class AttributeSet;
class AttributeSets;

class Attribute : public DispatchObject {
 public:
  Attribute(AttributeSet* owner, std::wstring name, LONG valueType, const VARIANT& value);

  const std::wstring& Name() const { return name_; }
  LONG ValueType() const { return valueType_; }
  const Variant& Value() const;
  bool IsDeleted() const { return deleted_; }

 private:
  friend class AttributeSet;
  void MarkDeleted();

  AttributeSet* owner_;  // null once deleted or when the set is gone
  const std::wstring name_;
  const LONG valueType_;
  bool deleted_ = false;
};

class AttributeSet : public Collection {
 public:
  AttributeSet(AttributeSets* owner, std::wstring name);

  const std::wstring& Name() const { return name_; }
  bool IsDeleted() const { return deleted_; }
  // DOES NOT AddRef; null when the set has no attribute of that name.
  Attribute* FindAttribute(std::wstring_view name) const;
  // What the host does for the add-in's add; null when the name is taken.
  // DOES NOT AddRef: the set holds the attribute.
  Attribute* AddAttribute(std::wstring_view name, LONG valueType, const VARIANT& value);

 protected:
  ~AttributeSet() override;

 private:
  friend class Attribute;
  friend class AttributeSets;
  void RemoveAttribute(Attribute* attribute);
  void MarkDeleted();

  AttributeSets* owner_;  // null once deleted or when the collection is gone
  const std::wstring name_;
  bool deleted_ = false;
};

class AttributeSets : public Collection {
 public:
  AttributeSets();

  // DOES NOT AddRef; null when there is no set of that name.
  AttributeSet* FindSet(std::wstring_view name) const;
  // The set of that name, added when there is none. DOES NOT AddRef.
  AttributeSet* AddSet(std::wstring_view name);

 protected:
  ~AttributeSets() override;

 private:
  friend class AttributeSet;
  void RemoveSet(AttributeSet* set);
};

// Gives a host object its attribute sets, as the stored property
// kAttributeSets, and answers them.
AttributeSets& AttachAttributeSets(DispatchObject& owner);
// The object's attribute sets; null for an object without them.
AttributeSets* AttributeSetsOf(const DispatchObject& owner);

}  // namespace sim::host
