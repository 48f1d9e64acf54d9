/*
 * Builds the objects through which a simulated document shows its definition, occurrences,
 * property sets and file references. The constructors register the members by DISPID, and the
 * handlers read C++ state at call time, so a later change shows through objects already handed
 * out. Owners hold their parts by Ref, while parts point back with raw pointers, which avoids
 * cycles but ties a part's use to its owner's life. Property puts and adds and name puts ask the
 * document first and touch nothing when refused. Replacing or deleting changes the occurrences
 * first and then has the parent document adjust its references.
 */
#include "sim/host/components.h"

#include <algorithm>
#include <cwctype>

#include "sim/host/attributes.h"
#include "sim/host/document.h"
#include "sim/host/document_host.h"
#include "sim/host/host_ids.h"
#include "sim/host/joinpins.h"
#include "sim/host/structure_members.h"

namespace sim::host {
namespace {

// Both ranges are passed with their ends, so texts of different length compare unequal instead of
// reading past the shorter one.
bool SameText(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// An unchecked downcast that takes no reference. It goes through DispatchObject because T derives
// from IDispatch by way of it; the caller must already know that the item is a T, as with the
// items of a collection that is filled with one type.
template <class T>
T* ItemOf(IDispatch* item) {
  return static_cast<T*>(static_cast<DispatchObject*>(item));
}

// The simulator's own type test of a matrix handed back to it; the host's
// matrices have no interface of their own that the add-in asks for.
constexpr IID kMatrixInterface = zel::GuidFromString("8E1D3B52-6A0F-4C7D-9B21-5F3C2A9E7D10");

// An argument the host made, as the object it is; null for anything else.
template <class T>
T* Typed(IDispatch* argument, const IID& iid) {
  // QueryInterface adds a reference on success, which is given back at once, so the result is
  // borrowed and lives only as long as the argument does. The cast relies on the interface being
  // answered by T objects alone; a new class must not answer an identifier used here for another
  // type.
  IDispatch* typed = nullptr;
  if (argument == nullptr || FAILED(argument->QueryInterface(iid, reinterpret_cast<void**>(&typed)))) return nullptr;
  typed->Release();
  return ItemOf<T>(typed);
}

}  // namespace

MassProperties::MassProperties() {
  DefineProperty(ids::kMassPropertiesCacheResults, VT_BOOL, Access::kReadWrite, Variant::Bool(true));
  // A getter instead of a stored value, so that each read is counted and gives the mass set last.
  // The cache flag plays no part here; it is only kept for CachesResults to report.
  DefineGetter(ids::kMassPropertiesMass, [this](const Arguments&, Variant& result) {
    ++massReads_;
    result = Variant::Double(mass_);
    return S_OK;
  });
}

bool MassProperties::CachesResults() const {
  return Property(ids::kMassPropertiesCacheResults).boolVal != VARIANT_FALSE;
}

// The document must be non-null and already know its type, since the object type is chosen from it
// here.
ComponentDefinition::ComponentDefinition(Document* document, DISPID massId)
    : document_(document),
      occurrences_(Make<Collection>()),
      mass_(Make<MassProperties>()),
      bomQuantity_(Make<DispatchObject>()) {
  AnswerInterface(ids::kComponentDefinitionInterface);
  AttachAttributeSets(*this);
  DefineProperty(ids::kObjectType, VT_I4, Access::kRead,
                 Variant::Int(document->Type() == DocumentType::kAssembly ? ids::kAssemblyDefinitionType
                                                                          : ids::kPartDefinitionType));
  DefineProperty(ids::kDefinitionOccurrences, VT_DISPATCH, Access::kRead, Variant::Object(occurrences_.get()));
  DefineProperty(massId, VT_DISPATCH, Access::kRead, Variant::Object(mass_.get()));
  // Answered from the raw pointer on demand; a stored Variant of the document would sit inside an
  // object that the document itself holds.
  DefineGetter(ids::kDefinitionDocument, [this](const Arguments&, Variant& result) {
    result = Variant::Object(document_);
    return S_OK;
  });
  // A new occurrence of a definition's document, placed where the matrix
  // says; it comes last, with the host's defaults for everything else.
  occurrences_->DefineMethod(ids::kOccurrencesAddFromDefinition, {Param{VT_DISPATCH}, Param{VT_DISPATCH}},
                             [this](const Arguments& arguments, Variant& result) {
                               // Both arguments are checked before anything is added, so a wrong
                               // one leaves the occurrences as they were.
                               auto* definition =
                                   Typed<ComponentDefinition>(arguments.Object(0), ids::kComponentDefinitionInterface);
                               auto* matrix = Typed<Matrix>(arguments.Object(1), kMatrixInterface);
                               if (definition == nullptr || matrix == nullptr) return E_INVALIDARG;
                               Occurrence* added = document_->AddOccurrence(definition->OwnerDocument());
                               if (added == nullptr) return E_FAIL;
                               // Only the offset is taken over: SetPlacement makes a matrix of its
                               // own, and the caller's matrix is not shared with the occurrence.
                               added->SetPlacement(matrix->Offset());
                               result = Variant::Object(added);
                               return S_OK;
                             });
  bomQuantity_->DefineProperty(ids::kBomQuantityBaseUnit, VT_BSTR, Access::kRead, Variant::String(L""));
  // The type is kept as a property value under the same id as the method below, which copies it
  // into the caller's by-reference argument. Setting it here gives the first call a value to read.
  SetBomQuantity(0, L"");
  bomQuantity_->DefineMethod(ids::kBomQuantityType, {Param{VT_BYREF | VT_I4}},
                             [this](const Arguments& arguments, Variant&) {
                               *arguments.IntRef(0) = bomQuantity_->Property(ids::kBomQuantityType).lVal;
                               return S_OK;
                             });
  DefineProperty(ids::kDefinitionBomQuantity, VT_DISPATCH, Access::kRead, Variant::Object(bomQuantity_.get()));
  DefineStructureMembers(*this);
  AttachJoinpins(*this);
}

// Changes the one quantity object in place, so a caller that fetched it earlier sees the new
// values too.
void ComponentDefinition::SetBomQuantity(LONG type, std::wstring_view baseUnit) {
  bomQuantity_->SetProperty(ids::kBomQuantityType, Variant::Int(type));
  bomQuantity_->SetProperty(ids::kBomQuantityBaseUnit, Variant::String(baseUnit));
}

// Answering this interface is what lets Typed recognise a matrix when it comes back as an
// argument.
Matrix::Matrix(const Translation& translation) : translation_(translation) { AnswerInterface(kMatrixInterface); }

// Makes a new collection on each read but fills it from the kept proxies. With natives A and B,
// the first read makes two proxies; if B then goes and C comes, the next read lists A's old proxy
// and a new one for C. A null document or one without a definition gives an empty collection and
// S_OK.
HRESULT SubOccurrences::Read(Document* placed, Variant& result) {
  const Ref<Collection> items = Make<Collection>();
  if (ComponentDefinition* definition = placed != nullptr ? placed->Definition() : nullptr) {
    Collection& natives = definition->Occurrences();
    for (std::size_t i = 0; i < natives.Count(); ++i) {
      // The index operator inserts an empty Ref for a native seen for the first time, which the
      // next line fills. The proxy holds its native, so the address used as the key cannot pass to
      // another object while the entry exists.
      Ref<OccurrenceProxy>& proxy = proxies_[natives.At(i)];
      if (!proxy) proxy = Make<OccurrenceProxy>(parent_, ItemOf<Occurrence>(natives.At(i)));
      items->Add(proxy.get());
    }
  }
  result = Variant::Object(items.get());
  return S_OK;
}

// The native is asked for its document on each call, so a replacement shows through existing
// proxies. For a native without a placed document the definition read answers E_FAIL and the
// suboccurrences are empty.
OccurrenceProxy::OccurrenceProxy(IDispatch* parent, Occurrence* native) : native_(native), subOccurrences_(this) {
  AnswerInterface(ids::kOccurrenceProxyInterface);
  DefineGetter(ids::kOccurrenceDefinition, [this](const Arguments&, Variant& result) {
    if (native_->Placed() == nullptr || native_->Placed()->Definition() == nullptr) return E_FAIL;
    result = Variant::Object(native_->Placed()->Definition());
    return S_OK;
  });
  DefineGetter(ids::kOccurrenceParent, [parent](const Arguments&, Variant& result) {
    result = Variant::Object(parent);
    return S_OK;
  });
  DefineGetter(ids::kOccurrenceSubOccurrences,
               [this](const Arguments&, Variant& result) { return subOccurrences_.Read(native_->Placed(), result); });
}

VirtualComponentDefinition::VirtualComponentDefinition(std::wstring_view name, ChangeRequest request)
    : name_(name), propertySets_(Make<PropertySets>(std::move(request))) {
  AttachAttributeSets(*this);
  DefineProperty(ids::kObjectType, VT_I4, Access::kRead, Variant::Int(ids::kVirtualDefinitionType));
  DefineProperty(ids::kVirtualDefinitionPropertySets, VT_DISPATCH, Access::kRead, Variant::Object(propertySets_.get()));
}

// Of placed_ and virtual_ exactly one is set, and the members are defined last because the first
// name and the assembly flag are derived from them. The containing definition must be non-null, as
// its occurrences are searched for a free name.
Occurrence::Occurrence(ComponentDefinition* containing, Document* placed)
    : containing_(containing), placed_(placed), matrix_(Make<Matrix>(Matrix::Translation{})), subOccurrences_(this) {
  DefineMembers();
}

Occurrence::Occurrence(ComponentDefinition* containing, VirtualComponentDefinition* component)
    : containing_(containing),
      virtual_(component),
      matrix_(Make<Matrix>(Matrix::Translation{})),
      subOccurrences_(this) {
  DefineMembers();
}

void Occurrence::DefineMembers() {
  AnswerInterface(ids::kOccurrenceInterface);
  AttachAttributeSets(*this);
  DefineGetter(ids::kOccurrenceDefinition, [this](const Arguments&, Variant& result) {
    // The virtual component is tested first because placed_ is null for it and is dereferenced
    // below.
    if (virtual_) {
      result = Variant::Object(virtual_.get());
      return S_OK;
    }
    if (placed_->Definition() == nullptr) return E_FAIL;
    result = Variant::Object(placed_->Definition());
    return S_OK;
  });
  DefineGetter(ids::kOccurrenceContainingDefinition, [this](const Arguments&, Variant& result) {
    result = Variant::Object(containing_);
    return S_OK;
  });
  // A native occurrence stands at the top of its own definition.
  DefineGetter(ids::kOccurrenceParent, [](const Arguments&, Variant& result) {
    result = Variant::Object(nullptr);
    return S_OK;
  });
  DefineGetter(ids::kOccurrenceSubOccurrences,
               [this](const Arguments&, Variant& result) { return subOccurrences_.Read(placed_.get(), result); });
  DefineMethod(ids::kOccurrenceReplace, {Param{VT_BSTR}, Param{VT_BOOL}},
               [this](const Arguments& arguments, Variant&) { return Replace(arguments.Text(0), arguments.Bool(1)); });
  DefineGetter(ids::kOccurrenceMatrix, [this](const Arguments&, Variant& result) {
    result = Variant::Object(matrix_.get());
    return S_OK;
  });
  DefineMethod(ids::kOccurrenceDelete, {}, [this](const Arguments&, Variant&) { return Delete(); });
  // The occurrence is not yet among its siblings, so the name is chosen against those already
  // there: with "Bolt:1" present, a second occurrence of "Bolt" starts as "Bolt:2".
  DefineProperty(ids::kOccurrenceName, VT_BSTR, Access::kRead, Variant::String(FreeName()));
  // The stored value is read-only to callers; a put runs through PutName, so that uniqueness and
  // the document's consent are checked before it is stored.
  Define(ids::kOccurrenceName, DISPATCH_PROPERTYPUT, {Param{VT_BSTR}},
         [this](const Arguments& arguments, Variant&) { return PutName(arguments.Text(0)); });
  DefineCopiedValues();
  DefineStructureMembers(*this);
}

void Occurrence::DefineCopiedValues() {
  DefineProperty(ids::kOccurrenceFlag1340, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  DefineProperty(ids::kOccurrenceFlag133D, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  DefineProperty(ids::kOccurrenceFlag133E, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  DefineProperty(ids::kOccurrenceIntegerProperty, VT_I4, Access::kReadWrite, Variant::Int(0));
  // The occurrence of a part has no such flag.
  DefineProperty(ids::kOccurrenceAssemblyFlag, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  // Overrides the definition just made. A virtual component has no placed document and fails here
  // as a part does.
  if (!placed_ || placed_->Type() != DocumentType::kAssembly) FailAlways(ids::kOccurrenceAssemblyFlag, E_FAIL);
}

// A matrix never changes its offset, so a move replaces the object; a matrix fetched earlier keeps
// the old position.
void Occurrence::SetPlacement(const Matrix::Translation& translation) { matrix_ = Make<Matrix>(translation); }

// The parent keeps the placed document among its references only while
// another occurrence still places it.
HRESULT Occurrence::Delete() {
  // The collection may hold the last reference, and the lines after the removal still use members;
  // this one keeps the object alive until the return.
  const Ref<Occurrence> self(this);
  deleted_ = true;
  // Removal comes before the reference is dropped, so that this occurrence no longer counts among
  // those that place the document.
  containing_->Occurrences().Remove(this);
  if (placed_) containing_->OwnerDocument()->DropUnplacedReference(placed_.get());
  // A caller may still hold the deleted object, which fails from here on, while the delete itself
  // reports S_OK.
  FailEveryCall(E_FAIL);
  return S_OK;
}

std::wstring Occurrence::Name() const { return Property(ids::kOccurrenceName).Text(); }

// Putting the exact current name succeeds without asking the document or counting. A change of
// letter case alone, "bolt:1" for "Bolt:1", is a real put, since NameTaken skips the occurrence
// itself.
HRESULT Occurrence::PutName(std::wstring_view name) {
  if (name == Name()) return S_OK;
  const std::wstring wanted = name == L" " ? FreeName() : std::wstring(name);
  // Checked before the request, so a taken name never makes the document ask for write access.
  if (NameTaken(wanted)) return E_INVALIDARG;
  const HRESULT allowed = containing_->OwnerDocument()->RequestChange();
  if (FAILED(allowed)) return allowed;
  SetProperty(ids::kOccurrenceName, Variant::String(wanted));
  ++namePuts_;
  return S_OK;
}

std::wstring Occurrence::FreeName() const {
  const std::wstring base = virtual_ ? virtual_->Name() : placed_->DisplayName();
  // The occurrence keeps its number where it is free under the base name.
  const std::wstring current = Property(ids::kOccurrenceName).Text();
  const std::size_t colon = current.rfind(L':');
  // The suffix is kept with its colon, and a name that ends in a colon has none to keep. After
  // "Bolt:3" gets a document named "Nut", the result is "Nut:3"; if "Nut:1" and "Nut:3" are taken
  // by siblings, the loop below gives "Nut:2".
  if (colon != std::wstring::npos && colon + 1 < current.size()) {
    const std::wstring own = base + current.substr(colon);
    if (!NameTaken(own)) return own;
  }
  // Ends after at most one try more than there are siblings, since each sibling can block only one
  // number.
  for (int n = 1;; ++n) {
    const std::wstring name = base + L":" + std::to_wstring(n);
    if (!NameTaken(name)) return name;
  }
}

bool Occurrence::NameTaken(std::wstring_view name) const {
  Collection& siblings = containing_->Occurrences();
  for (std::size_t i = 0; i < siblings.Count(); ++i) {
    const Occurrence* sibling = ItemOf<Occurrence>(siblings.At(i));
    // Skipping itself lets an occurrence keep its own name or number.
    if (sibling != this && SameText(sibling->Name(), name)) return true;
  }
  return false;
}

// The file's document takes the place of the placed one in this occurrence,
// or in every occurrence of the containing definition that places it.
HRESULT Occurrence::Replace(std::wstring_view path, bool all) {
  Document* parent = containing_->OwnerDocument();
  if (parent->Host() == nullptr) return E_FAIL;
  Document* replacement = nullptr;
  // Opened before any occurrence is touched, so a file that fails to open changes nothing and its
  // error is passed on.
  const HRESULT hr = parent->Host()->OpenFile(path, &replacement);
  if (FAILED(hr)) return hr;
  if (virtual_) return E_FAIL;
  // Held across the loop: this occurrence's own placed_ is overwritten on the way, yet later
  // siblings must still be compared with the old document, and the parent needs it at the end.
  const Ref<Document> replaced = placed_;
  Collection& occurrences = containing_->Occurrences();
  for (std::size_t i = 0; i < occurrences.Count(); ++i) {
    Occurrence* occurrence = ItemOf<Occurrence>(occurrences.At(i));
    // Only the document is exchanged; the names stay, until a put of a single blank derives one
    // from the new document.
    if (occurrence == this || (all && occurrence->Placed() == replaced.get())) occurrence->SetPlaced(replacement);
  }
  parent->ReplaceReference(replaced.get(), replacement);
  return S_OK;
}

TypedEntry::TypedEntry(const wchar_t* name, LONG type) {
  DefineProperty(ids::kTypedEntryType, VT_I4, Access::kRead, Variant::Int(type));
  if (name != nullptr) {
    DefineProperty(ids::kTypedEntryName, VT_BSTR, Access::kRead, Variant::String(name));
  } else {
    // The null BSTR is set by hand, as a string made from text would not be null. The result is
    // cleared first so that overwriting its type does not lose a value it holds.
    DefineGetter(ids::kTypedEntryName, [](const Arguments&, Variant& result) {
      result.Clear();
      result.vt = VT_BSTR;
      result.bstrVal = nullptr;
      return S_OK;
    });
  }
}

DocumentProperty::DocumentProperty(PropertySets* owner, std::wstring_view name, std::wstring_view displayName,
                                   const VARIANT& value)
    : owner_(owner), name_(name) {
  DefineProperty(ids::kPropertyValue, VT_VARIANT, Access::kRead, Variant(value));
  Define(ids::kPropertyValue, DISPATCH_PROPERTYPUT, {Param{VT_VARIANT}}, [this](const Arguments& arguments, Variant&) {
    // A refusal returns before the value, the count or the changed flag is touched. The owner is
    // the whole collection of sets, so one flag covers the properties of them all.
    const HRESULT allowed = owner_->RequestChange();
    if (FAILED(allowed)) return allowed;
    SetProperty(ids::kPropertyValue, Variant(arguments.At(0)));
    ++puts_;
    owner_->MarkChanged();
    return S_OK;
  });
  DefineProperty(ids::kPropertyDisplayName, VT_BSTR, Access::kRead, Variant::String(displayName));
}

// The function given to Collection supplies each item's name, by which Find looks up a property.
PropertySet::PropertySet(PropertySets* owner, std::wstring_view name, std::wstring_view formatId)
    : Collection([](IDispatch* item) { return ItemOf<DocumentProperty>(item)->Name(); }),
      owner_(owner),
      name_(name),
      formatId_(formatId) {
  DefineProperty(ids::kPropertySetName, VT_BSTR, Access::kRead, Variant::String(name));
  // The internal name is the format identifier in braces.
  DefineProperty(ids::kPropertySetInternalName, VT_BSTR, Access::kRead,
                 Variant::String(formatId.empty() ? std::wstring() : L"{" + std::wstring(formatId) + L"}"));
  DefineMethod(ids::kPropertySetAdd, {Param{VT_VARIANT}, Param{VT_BSTR}, Optional(VT_VARIANT)},
               [this](const Arguments& arguments, Variant& result) {
                 // The value is argument 0 and the name argument 1. A duplicate is turned away
                 // before the document is asked, so it causes no write-access request.
                 if (Find(arguments.Text(1)) != nullptr) return E_INVALIDARG;
                 const HRESULT allowed = owner_->RequestChange();
                 if (FAILED(allowed)) return allowed;
                 result = Variant::Object(AddProperty(arguments.Text(1), arguments.At(0)));
                 ++adds_;
                 owner_->MarkChanged();
                 return S_OK;
               });
}

// Adds without asking, counting or marking a change, and without looking for a duplicate; the add
// method does these around it. The returned pointer stays valid because the set holds the property
// once it is added.
DocumentProperty* PropertySet::AddProperty(std::wstring_view name, const VARIANT& value,
                                           std::wstring_view displayName) {
  const Ref<DocumentProperty> property =
      Make<DocumentProperty>(owner_, name, displayName.empty() ? name : displayName, value);
  Add(property.get());
  return property.get();
}

DocumentProperty* PropertySet::FindProperty(std::wstring_view name) const {
  return static_cast<DocumentProperty*>(static_cast<DispatchObject*>(Find(name)));
}

PropertySets::PropertySets(ChangeRequest request)
    : Collection([](IDispatch* item) { return ItemOf<PropertySet>(item)->Name(); }), request_(std::move(request)) {
  DefineProperty(kChangedId, VT_BOOL, Access::kRead, Variant::Bool(false));
  // Item by index, by name or by "{FMTID}".
  Redefine(ids::kItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Param{VT_VARIANT}},
           [this](const Arguments& arguments, Variant& result) {
             const VARIANT& key = arguments.At(0);
             if (key.vt != VT_BSTR) {
               // Indexes count from 1: with three sets, 1 gives At(0) and 4 answers E_INVALIDARG.
               // A key of another type becomes -1 and fails the same range test.
               LONG index = key.vt == VT_I4 ? key.lVal : key.vt == VT_INT ? key.intVal : -1;
               if (index < 1 || static_cast<std::size_t>(index) > Count()) return E_INVALIDARG;
               result = Variant::Object(At(static_cast<std::size_t>(index) - 1));
               return S_OK;
             }
             PropertySet* set = FindSet(TextOf(key));
             if (set == nullptr) return E_INVALIDARG;
             result = Variant::Object(set);
             return S_OK;
           });
}

// The set gets this collection as its owner, through which its properties ask for and mark
// changes. Adding a set does neither.
PropertySet* PropertySets::AddSet(std::wstring_view name, std::wstring_view formatId) {
  const Ref<PropertySet> set = Make<PropertySet>(this, name, formatId);
  Add(set.get());
  return set.get();
}

PropertySet* PropertySets::FindSet(std::wstring_view nameOrFormatId) const {
  for (std::size_t i = 0; i < Count(); ++i) {
    PropertySet* set = ItemOf<PropertySet>(At(i));
    if (SameText(set->Name(), nameOrFormatId)) return set;
    // Without the test for an empty identifier, "{}" would find the first set that has only a
    // name. The first match in order wins.
    if (!set->FormatId().empty() && SameText(L"{" + set->FormatId() + L"}", nameOrFormatId)) return set;
  }
  return nullptr;
}

namespace {

// One reference of a file to another, by the referenced file's full name.
class FileReference : public DispatchObject {
 public:
  // Exchanges the child in each occurrence of the parent that places it, then in the parent's
  // references. A parent without a definition has only its references changed. The child is held
  // here, so its pointer stays valid for the comparisons while the occurrences let go of it.
  FileReference(Document* parent, Document* child) : child_(child) {
    DefineMethod(ids::kFileReferenceReplace, {Param{VT_BSTR}}, [this, parent](const Arguments& arguments, Variant&) {
      if (parent->Host() == nullptr) return E_FAIL;
      Document* replacement = nullptr;
      const HRESULT hr = parent->Host()->OpenFile(arguments.Text(0), &replacement);
      if (FAILED(hr)) return hr;
      if (ComponentDefinition* definition = parent->Definition()) {
        Collection& occurrences = definition->Occurrences();
        for (std::size_t i = 0; i < occurrences.Count(); ++i) {
          Occurrence* occurrence = ItemOf<Occurrence>(occurrences.At(i));
          if (occurrence->Placed() == child_.get()) occurrence->SetPlaced(replacement);
        }
      }
      parent->ReplaceReference(child_.get(), replacement);
      return S_OK;
    });
  }
  // Read from the child on each call; HostFile's collection uses it as the key for finding a
  // reference.
  std::wstring Name() const { return child_->FullFileName(); }

 private:
  Ref<Document> child_;
};

}  // namespace

HostFile::HostFile(Document* document) : document_(document) {
  // Each read builds a new collection with new reference objects, so one fetched before a
  // replacement still lists the old files and must be read again to show the new ones.
  DefineGetter(ids::kFileReferences, [this](const Arguments&, Variant& result) {
    const Ref<Collection> references =
        Make<Collection>([](IDispatch* item) { return ItemOf<FileReference>(item)->Name(); });
    Collection& children = document_->References();
    for (std::size_t i = 0; i < children.Count(); ++i) {
      references->Add(Make<FileReference>(document_, ItemOf<Document>(children.At(i))).get());
    }
    result = Variant::Object(references.get());
    return S_OK;
  });
}

}  // namespace sim::host
