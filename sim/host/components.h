// The parts of a document that registration and replacement walk: the
// component definition of a part or an assembly with its occurrences, the
// typed entries of the host's environments, the property sets with their
// properties, and the file with its references to other files.
//
// Choices where Corvael leaves room: a property set is found by index, by
// its name or by "{FMTID}" (compared without regard to case); a set's
// property by its name, else Item fails; replacing an occurrence by a file
// opens that file's document unseen when it is not open.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class Document;

class ComponentDefinition : public DispatchObject {
 public:
  // The document is not held: it holds its definition.
  explicit ComponentDefinition(Document* document);

  Document* OwnerDocument() const { return document_; }
  Collection& Occurrences() { return *occurrences_; }

 private:
  Document* const document_;
  Ref<Collection> occurrences_;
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

// One placement of a document in a part or an assembly. Deleted, it leaves
// its definition's occurrences and answers every call with E_FAIL.
class Occurrence : public DispatchObject {
 public:
  // The containing definition is not held: it holds its occurrences.
  Occurrence(ComponentDefinition* containing, Document* placed);

  Document* Placed() const { return placed_.get(); }
  void SetPlaced(Document* placed) { placed_ = placed; }
  Matrix& Placement() const { return *matrix_; }
  void SetPlacement(const Matrix::Translation& translation);
  bool IsDeleted() const { return deleted_; }

 private:
  HRESULT Replace(std::wstring_view path, bool all);
  HRESULT Delete();
  void DefineCopiedValues();

  ComponentDefinition* const containing_;
  Ref<Document> placed_;
  Ref<Matrix> matrix_;
  SubOccurrences subOccurrences_;
  bool deleted_ = false;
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
  DocumentProperty(std::wstring_view name, std::wstring_view displayName, const VARIANT& value);
  const std::wstring& Name() const { return name_; }

 private:
  const std::wstring name_;
};

class PropertySet : public Collection {
 public:
  PropertySet(std::wstring_view name, std::wstring_view formatId);

  const std::wstring& Name() const { return name_; }
  const std::wstring& FormatId() const { return formatId_; }
  // DOES NOT AddRef: the set holds the property. The display name is the
  // name unless given.
  DocumentProperty* AddProperty(std::wstring_view name, const VARIANT& value, std::wstring_view displayName = {});

 private:
  const std::wstring name_;
  const std::wstring formatId_;
};

class PropertySets : public Collection {
 public:
  PropertySets();
  // DOES NOT AddRef. The format identifier is the text in braces, "" for a
  // set that the host names only.
  PropertySet* AddSet(std::wstring_view name, std::wstring_view formatId = {});
  PropertySet* FindSet(std::wstring_view nameOrFormatId) const;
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
