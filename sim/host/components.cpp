#include "sim/host/components.h"

#include <algorithm>
#include <cwctype>

#include "sim/host/attributes.h"
#include "sim/host/document.h"
#include "sim/host/document_host.h"
#include "sim/host/host_ids.h"

namespace sim::host {
namespace {

bool SameText(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

template <class T>
T* ItemOf(IDispatch* item) {
  return static_cast<T*>(static_cast<DispatchObject*>(item));
}

}  // namespace

MassProperties::MassProperties() {
  DefineProperty(ids::kMassPropertiesCacheResults, VT_BOOL, Access::kReadWrite, Variant::Bool(true));
  DefineGetter(ids::kMassPropertiesMass, [this](const Arguments&, Variant& result) {
    ++massReads_;
    result = Variant::Double(1.0);
    return S_OK;
  });
}

bool MassProperties::CachesResults() const {
  return Property(ids::kMassPropertiesCacheResults).boolVal != VARIANT_FALSE;
}

ComponentDefinition::ComponentDefinition(Document* document, DISPID massId)
    : document_(document), occurrences_(Make<Collection>()), mass_(Make<MassProperties>()) {
  AnswerInterface(ids::kComponentDefinitionInterface);
  AttachAttributeSets(*this);
  DefineProperty(ids::kDefinitionOccurrences, VT_DISPATCH, Access::kRead, Variant::Object(occurrences_.get()));
  DefineProperty(massId, VT_DISPATCH, Access::kRead, Variant::Object(mass_.get()));
  DefineGetter(ids::kDefinitionDocument, [this](const Arguments&, Variant& result) {
    result = Variant::Object(document_);
    return S_OK;
  });
}

Occurrence::Occurrence(ComponentDefinition* containing, Document* placed) : containing_(containing), placed_(placed) {
  AnswerInterface(ids::kOccurrenceInterface);
  AttachAttributeSets(*this);
  DefineGetter(ids::kOccurrenceDefinition, [this](const Arguments&, Variant& result) {
    if (placed_->Definition() == nullptr) return E_FAIL;
    result = Variant::Object(placed_->Definition());
    return S_OK;
  });
  DefineGetter(ids::kOccurrenceContainingDefinition, [this](const Arguments&, Variant& result) {
    result = Variant::Object(containing_);
    return S_OK;
  });
  DefineGetter(ids::kOccurrenceParent, [](const Arguments&, Variant& result) {
    result = Variant::Object(nullptr);
    return S_OK;
  });
  DefineProperty(ids::kOccurrenceSubOccurrences, VT_DISPATCH, Access::kRead, Variant::Object(Make<Collection>().get()));
  DefineMethod(ids::kOccurrenceReplace, {Param{VT_BSTR}, Param{VT_BOOL}},
               [this](const Arguments& arguments, Variant&) { return Replace(arguments.Text(0), arguments.Bool(1)); });
}

// The file's document takes the place of the placed one in this occurrence,
// or in every occurrence of the containing definition that places it.
HRESULT Occurrence::Replace(std::wstring_view path, bool all) {
  Document* parent = containing_->OwnerDocument();
  if (parent->Host() == nullptr) return E_FAIL;
  Document* replacement = nullptr;
  const HRESULT hr = parent->Host()->OpenFile(path, &replacement);
  if (FAILED(hr)) return hr;
  const Ref<Document> replaced = placed_;
  Collection& occurrences = containing_->Occurrences();
  for (std::size_t i = 0; i < occurrences.Count(); ++i) {
    Occurrence* occurrence = ItemOf<Occurrence>(occurrences.At(i));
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
    DefineGetter(ids::kTypedEntryName, [](const Arguments&, Variant& result) {
      result.Clear();
      result.vt = VT_BSTR;
      result.bstrVal = nullptr;
      return S_OK;
    });
  }
}

DocumentProperty::DocumentProperty(std::wstring_view name, std::wstring_view displayName, const VARIANT& value)
    : name_(name) {
  DefineProperty(ids::kPropertyValue, VT_VARIANT, Access::kReadWrite, Variant(value));
  DefineProperty(ids::kPropertyDisplayName, VT_BSTR, Access::kRead, Variant::String(displayName));
}

PropertySet::PropertySet(std::wstring_view name, std::wstring_view formatId)
    : Collection([](IDispatch* item) { return ItemOf<DocumentProperty>(item)->Name(); }),
      name_(name),
      formatId_(formatId) {
  DefineProperty(ids::kPropertySetName, VT_BSTR, Access::kRead, Variant::String(name));
  DefineProperty(ids::kPropertySetInternalName, VT_BSTR, Access::kRead, Variant::String(formatId));
  DefineMethod(ids::kPropertySetAdd, {Param{VT_VARIANT}, Param{VT_BSTR}, Optional(VT_VARIANT)},
               [this](const Arguments& arguments, Variant& result) {
                 if (Find(arguments.Text(1)) != nullptr) return E_INVALIDARG;
                 result = Variant::Object(AddProperty(arguments.Text(1), arguments.At(0)));
                 return S_OK;
               });
}

DocumentProperty* PropertySet::AddProperty(std::wstring_view name, const VARIANT& value,
                                           std::wstring_view displayName) {
  const Ref<DocumentProperty> property = Make<DocumentProperty>(name, displayName.empty() ? name : displayName, value);
  Add(property.get());
  return property.get();
}

PropertySets::PropertySets() : Collection([](IDispatch* item) { return ItemOf<PropertySet>(item)->Name(); }) {
  // Item by index, by name or by "{FMTID}".
  Redefine(ids::kItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Param{VT_VARIANT}},
           [this](const Arguments& arguments, Variant& result) {
             const VARIANT& key = arguments.At(0);
             if (key.vt != VT_BSTR) {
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

PropertySet* PropertySets::AddSet(std::wstring_view name, std::wstring_view formatId) {
  const Ref<PropertySet> set = Make<PropertySet>(name, formatId);
  Add(set.get());
  return set.get();
}

PropertySet* PropertySets::FindSet(std::wstring_view nameOrFormatId) const {
  for (std::size_t i = 0; i < Count(); ++i) {
    PropertySet* set = ItemOf<PropertySet>(At(i));
    if (SameText(set->Name(), nameOrFormatId)) return set;
    if (!set->FormatId().empty() && SameText(L"{" + set->FormatId() + L"}", nameOrFormatId)) return set;
  }
  return nullptr;
}

namespace {

// One reference of a file to another, by the referenced file's full name.
class FileReference : public DispatchObject {
 public:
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
  std::wstring Name() const { return child_->FullFileName(); }

 private:
  Ref<Document> child_;
};

}  // namespace

HostFile::HostFile(Document* document) : document_(document) {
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
