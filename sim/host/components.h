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

#include <string>
#include <string_view>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class Document;

// The mass properties of a definition. Reading the mass computes it; the
// host keeps the result unless told not to (the cache flag put to FALSE),
// which a mass-property update command then reads afresh.
class MassProperties : public DispatchObject {
 public:
  MassProperties();

  bool CachesResults() const;
  int MassReads() const { return massReads_; }

 private:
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

 private:
  Document* const document_;
  Ref<Collection> occurrences_;
  Ref<MassProperties> mass_;
};

// One placement of a document in a part or an assembly.
class Occurrence : public DispatchObject {
 public:
  // The containing definition is not held: it holds its occurrences.
  Occurrence(ComponentDefinition* containing, Document* placed);

  Document* Placed() const { return placed_.get(); }
  void SetPlaced(Document* placed) { placed_ = placed; }

 private:
  HRESULT Replace(std::wstring_view path, bool all);

  ComponentDefinition* const containing_;
  Ref<Document> placed_;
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
