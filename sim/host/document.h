// A Corvael document of one of the four kinds. Its display name and full file
// name are properties that the add-in may read and write; a document that
// has never been saved has the full file name "". A closed document's object
// stays alive in the host and answers every call with E_FAIL, because the
// add-in may still hold it. A document references others (its components,
// a drawing's model): directly, and through them at any depth.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class ComponentDefinition;
class DocumentHost;
class VirtualComponentDefinition;
class HostFile;
class Occurrence;
class PropertySets;

enum class DocumentType : LONG {
  kPart = 12290,
  kAssembly = 12291,
  kDrawing = 12292,
  kPresentation = 12293,
};

// "Part", "Assembly", "Drawing" or "Presentation": the word Corvael uses for
// the type in new documents' names and in its ribbons' names.
const wchar_t* DocumentTypeName(DocumentType type);

// The name the browser shows for a file: without folder and extension.
std::wstring DisplayNameOf(std::wstring_view path);

class Document : public DispatchObject {
 public:
  Document(DocumentType type, std::wstring displayName, std::wstring fullFileName);

  DocumentType Type() const { return type_; }
  std::wstring DisplayName() const;
  std::wstring FullFileName() const;

  bool IsClosed() const { return closed_; }
  void MarkClosed();

  // Modified since the last write (a new document is; one opened from its
  // file is not), and the number of writes (0: never saved; a document
  // opened from its file was saved once).
  bool IsModified() const;
  void SetModified(bool modified);
  LONG SaveCount() const;
  // The host wrote the document: not modified, one save more.
  void MarkWritten();
  // The document takes a new file and the display name the browser shows
  // for it.
  void Rename(std::wstring_view fullFileName, std::wstring_view displayName);

  // The full file name followed by "<name>" of the level of detail that is
  // open, or the full file name alone.
  std::wstring FullDocumentName() const;
  void SetLevelOfDetail(std::wstring_view name);
  // Told after the full document name changed (a save as, an add-in that
  // writes the full file name, another level of detail): the host's
  // documents are found by that name through an index.
  void WatchName(std::function<void(Document*)> watcher) { nameWatcher_ = std::move(watcher); }
  // False once the host opened the document without showing it.
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

  // Adds `child` (AddRef'd) to the directly referenced documents, last. The
  // documents referenced at any depth list each document once, every
  // document after the ones it references, so the newest direct reference
  // comes last. References must not form a cycle.
  void AddReference(Document* child);
  Collection& References() { return *references_; }
  Collection& AllReferences() { return *allReferences_; }
  // `replacement` takes the place of `replaced` among the direct references
  // (it is added last, unless it is referenced already); `replaced` goes
  // when no occurrence places it any more.
  void ReplaceReference(Document* replaced, Document* replacement);

  // --- What registration and replacement use (document_files.cpp) ---------

  // Whether an occurrence of an open part or assembly still places this one.
  bool IsPlacedInOpenDocument() const;
  // Whether placing `child` here would make the document contain itself:
  // the child is the document or references it at any depth, which Corvael
  // refuses.
  bool WouldContainItself(Document& child);
  // The host around the document, set when the designer opens or makes it.
  void SetHost(DocumentHost* host) { host_ = host; }
  DocumentHost* Host() const { return host_; }
  // Sets the number of writes, as a document read from a file that was
  // written that often.
  void SetSaveCount(LONG count);
  // The component definition of a part or an assembly; null for the others.
  ComponentDefinition* Definition() const { return definition_.get(); }
  // Places `child` in the definition and references it. DOES NOT AddRef.
  Occurrence* AddOccurrence(Document* child);
  PropertySets& Properties() { return *propertySets_; }
  // Places a new virtual component in an assembly's definition. DOES NOT
  // AddRef.
  Occurrence* AddVirtualOccurrence(std::wstring_view name);
  // What the host asks before it changes the document's content (a
  // property, an occurrence's name): the first change of a clean document
  // whose file exists fires the write-access event, whose 515 refuses the
  // change (E_ACCESSDENIED); a change made leaves the document modified.
  HRESULT RequestChange();
  // The document's version (its two numbers), its units of measure (the
  // mass unit code) and, of a drawing, its sheets.
  DispatchObject& Version() { return *version_; }
  DispatchObject& Units() { return *units_; }
  // Adds a sheet (name, size code, orientation code, width, height). DOES
  // NOT AddRef.
  DispatchObject* AddSheet(std::wstring_view name, LONG size, LONG orientation, double width, double height);
  // An entry of a host environment; a null name is an entry without one.
  void AddTypedEntry(const wchar_t* name, LONG type);
  // After an occurrence left: `child` leaves the direct references unless
  // another occurrence still places it.
  void DropUnplacedReference(Document* child);
  // A file the document refers to (an imported or simulation file), last
  // among its referenced files.
  void AddReferencedFile(std::wstring_view fullFileName);
  DispatchObject& ReferencedFile(std::size_t index) {
    return *static_cast<DispatchObject*>(referencedFiles_->At(index));
  }
  // A drawing's copies written through its own copy method, in order.
  const std::vector<std::wstring>& DrawingCopies() const { return drawingCopies_; }

 protected:
  ~Document() override;

 private:
  void DefineReferences();
  void DefineFiles();
  void DefineDrawing();
  void CollectAll(std::vector<Document*>& into) const;
  void RebuildAllReferences();
  void SetFullFileName(std::wstring_view fullFileName);

  const DocumentType type_;
  bool closed_ = false;
  std::wstring levelOfDetail_;
  std::function<void(Document*)> nameWatcher_;
  bool visible_ = true;
  Ref<Collection> references_;
  Ref<Collection> allReferences_;
  DocumentHost* host_ = nullptr;
  Ref<ComponentDefinition> definition_;
  Ref<PropertySets> propertySets_;
  Ref<DispatchObject> version_;
  Ref<DispatchObject> units_;
  Ref<Collection> sheets_;
  Ref<Collection> definitions_;
  Ref<Collection> typedEntries_;
  Ref<Collection> referencedFiles_;
  Ref<HostFile> file_;
  // The documents that reference this one directly; not counted, the host
  // keeps every document it made.
  std::vector<Document*> referencedBy_;
  std::vector<std::wstring> drawingCopies_;
};

}  // namespace sim::host
