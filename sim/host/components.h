// The parts of a document that registration and replacement walk: the
// component definition of a part or an assembly with its occurrences, the
// typed entries of the host's environments, the property sets with their
// properties, and the file with its references to other files.
//
// Choices where Corvael leaves room: a property set is found by index, by
// its name or by "{FMTID}" (compared without regard to case); a set's
// property by its name, else Item fails; replacing an occurrence by a file
// opens that file's document unseen when it is not open. A change of a
// property or of an occurrence's name first asks the document that holds it
// (which may fire the write-access event and refuse); a refused change
// answers E_ACCESSDENIED and changes nothing. An occurrence's name is unique
// among its siblings (letter case aside): a taken name answers
// E_INVALIDARG; a single blank makes the host name it "<base>:<n>", keeping
// its number where that name is free, else with the lowest free n. The definitions' object types are the simulator's
// own numbers, except the virtual component's 0x6002E00.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class Document;
class PropertySets;

// What the host asks before it changes a document's content: S_OK, or the
// failure with which the change is refused.
using ChangeRequest = std::function<HRESULT()>;

// The mass properties of a definition. Reading the mass computes it; the
// host keeps the result unless told not to (the cache flag put to FALSE),
// which a mass-property update command then reads afresh.
class MassProperties : public DispatchObject {
 public:
  MassProperties();

  bool CachesResults() const;
  int MassReads() const { return massReads_; }
  // What the next computation gives.
  void SetMass(double mass) { mass_ = mass; }

 private:
  double mass_ = 1.0;
  int massReads_ = 0;
};

class ComponentDefinition : public DispatchObject {
 public:
  // The document is not held: it holds its definition. `massId` is the
  // member that answers its mass properties (a part's or an assembly's).
  ComponentDefinition(Document* document, DISPID massId);

  Document* OwnerDocument() const { return document_; }
  Collection& Occurrences() { return *occurrences_; }
  MassProperties& Mass() { return *mass_; }
  // The BOM quantity: its type and base-unit text.
  void SetBomQuantity(LONG type, std::wstring_view baseUnit);

 private:
  Document* const document_;
  Ref<Collection> occurrences_;
  Ref<MassProperties> mass_;
  Ref<DispatchObject> bomQuantity_;
};

// Where an occurrence stands in its parent: the translation of the host's
// placement matrix (the rotation plays no part in what the add-in does).
class Matrix : public DispatchObject {
 public:
  using Translation = std::array<double, 3>;
  explicit Matrix(const Translation& translation);
  const Translation& Offset() const { return translation_; }

 private:
  const Translation translation_;
};

// The occurrences of a placed document's own definition as seen through one
// occurrence of it: one proxy per native occurrence, the same proxy on every
// read, in the native occurrences' order.
class OccurrenceProxy;
class SubOccurrences {
 public:
  // The parent (an occurrence or a proxy) is not held: it holds this.
  explicit SubOccurrences(IDispatch* parent) : parent_(parent) {}
  HRESULT Read(Document* placed, Variant& result);

 private:
  IDispatch* const parent_;
  std::map<IDispatch*, Ref<OccurrenceProxy>> proxies_;
};

// A component without a file of its own: its name, its property sets and
// its attribute sets (where the add-in keeps its PDM key) live in the
// assembly, whose document is asked before a property changes.
class VirtualComponentDefinition : public DispatchObject {
 public:
  VirtualComponentDefinition(std::wstring_view name, ChangeRequest request);

  const std::wstring& Name() const { return name_; }
  PropertySets& Properties() { return *propertySets_; }

 private:
  const std::wstring name_;
  Ref<PropertySets> propertySets_;
};

// One placement of a document (or of a virtual component) in a part or an
// assembly. Deleted, it leaves its definition's occurrences and answers
// every call with E_FAIL.
class Occurrence : public DispatchObject {
 public:
  // The containing definition is not held: it holds its occurrences.
  Occurrence(ComponentDefinition* containing, Document* placed);
  Occurrence(ComponentDefinition* containing, VirtualComponentDefinition* component);

  // Null for a virtual component.
  Document* Placed() const { return placed_.get(); }
  // Null for a document's placement.
  VirtualComponentDefinition* VirtualComponent() const { return virtual_.get(); }
  void SetPlaced(Document* placed) { placed_ = placed; }
  Matrix& Placement() const { return *matrix_; }
  void SetPlacement(const Matrix::Translation& translation);
  bool IsDeleted() const { return deleted_; }
  std::wstring Name() const;
  // Puts of the name that the host accepted.
  int NamePutsForTesting() const { return namePuts_; }

 private:
  void DefineMembers();
  HRESULT Replace(std::wstring_view path, bool all);
  HRESULT Delete();
  void DefineCopiedValues();
  HRESULT PutName(std::wstring_view name);
  // What a blank put makes of the name: the placed one's name and its own
  // number, or the lowest that no sibling shows.
  std::wstring FreeName() const;
  bool NameTaken(std::wstring_view name) const;

  ComponentDefinition* const containing_;
  Ref<Document> placed_;
  Ref<VirtualComponentDefinition> virtual_;
  Ref<Matrix> matrix_;
  SubOccurrences subOccurrences_;
  bool deleted_ = false;
  int namePuts_ = 0;
};

// An occurrence inside a subassembly as the assembly above it shows it: the
// native occurrence's definition, the occurrence above it as its parent, and
// the proxies one level further down.
class OccurrenceProxy : public DispatchObject {
 public:
  // The parent is not held: it holds its proxies.
  OccurrenceProxy(IDispatch* parent, Occurrence* native);
  Occurrence* Native() const { return native_.get(); }

 private:
  Ref<Occurrence> native_;
  SubOccurrences subOccurrences_;
};

// An entry of a host environment in a document; an entry without a name
// answers a null string.
class TypedEntry : public DispatchObject {
 public:
  TypedEntry(const wchar_t* name, LONG type);
};

class DocumentProperty : public DispatchObject {
 public:
  // The collection is not held: it holds its sets, which hold this.
  DocumentProperty(PropertySets* owner, std::wstring_view name, std::wstring_view displayName, const VARIANT& value);
  const std::wstring& Name() const { return name_; }
  const Variant& Value() const { return Property(kValueId); }
  // Puts of the value that the host accepted.
  int PutsForTesting() const { return puts_; }

 private:
  static constexpr DISPID kValueId = 0x3001D03;
  PropertySets* const owner_;
  const std::wstring name_;
  int puts_ = 0;
};

class PropertySet : public Collection {
 public:
  PropertySet(PropertySets* owner, std::wstring_view name, std::wstring_view formatId);

  const std::wstring& Name() const { return name_; }
  const std::wstring& FormatId() const { return formatId_; }
  // DOES NOT AddRef: the set holds the property. The display name is the
  // name unless given.
  DocumentProperty* AddProperty(std::wstring_view name, const VARIANT& value, std::wstring_view displayName = {});
  DocumentProperty* FindProperty(std::wstring_view name) const;
  // Properties the add method added.
  int AddsForTesting() const { return adds_; }

 private:
  PropertySets* const owner_;
  const std::wstring name_;
  const std::wstring formatId_;
  int adds_ = 0;
};

class PropertySets : public Collection {
 public:
  explicit PropertySets(ChangeRequest request = {});
  // DOES NOT AddRef. The format identifier is the text in braces, "" for a
  // set that the host names only.
  PropertySet* AddSet(std::wstring_view name, std::wstring_view formatId = {});
  PropertySet* FindSet(std::wstring_view nameOrFormatId) const;
  // Asked before a property changes; a change made sets the changed flag.
  HRESULT RequestChange() const { return request_ ? request_() : S_OK; }
  void MarkChanged() { SetProperty(kChangedId, Variant::Bool(true)); }
  bool IsChanged() const { return Property(kChangedId).boolVal != VARIANT_FALSE; }
  void ClearChanged() { SetProperty(kChangedId, Variant::Bool(false)); }

 private:
  static constexpr DISPID kChangedId = 0x3001A05;
  ChangeRequest request_;
};

// A document's file: its references to the files it uses, each found by
// the referenced file's full name and replaceable by another file. The
// references are those of the document at the time they are asked for.
class HostFile : public DispatchObject {
 public:
  // The document is not held: it holds its file.
  explicit HostFile(Document* document);

 private:
  Document* const document_;
};

}  // namespace sim::host
