// The simulated Corvael of one test or runner session: the Application, the
// add-in site that an add-in's Activate receives, and the designer who works
// in it. Owns every host object it ever made until it goes, so that no
// address of a host object is reused while an add-in may still hold it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sim/host/application.h"
#include "sim/host/document.h"
#include "sim/host/document_host.h"
#include "sim/host/ref.h"

namespace sim::host {

// What the designer does in Corvael's window. Each action changes the host's
// state as Corvael would; the events that Corvael fires around them are
// added where the action's comment says so.
class Designer : public DocumentHost {
 public:
  explicit Designer(Application& application) : application_(application) {}

  // A new, never saved document ("Part1", "Assembly2", ...; full file name
  // ""), opened and active. DOES NOT AddRef.
  Document* NewDocument(DocumentType type);
  // Opens the file as a document of the kind its extension names (.qpt,
  // .qam, .qdw or .dwg, .qpn; E_INVALIDARG for any other) and activates it.
  // A path may end in "<name>", a level of detail of the file. A document
  // that is open already under the path is activated, not opened twice. The
  // file itself is not read. `opened` (may be null) DOES NOT AddRef.
  HRESULT OpenDocument(std::wstring_view path, Document** opened);
  // Closes an open document (E_INVALIDARG otherwise); the most recently
  // opened of the remaining documents becomes active.
  HRESULT CloseDocument(Document* document);
  // Makes an open document the active one (E_INVALIDARG otherwise).
  HRESULT ActivateDocument(Document* document);
  // Corvael lets go of a closed document (E_INVALIDARG for an open one or
  // one it never made): the release event fires before (4097) and after
  // (4098). The object itself stays alive, as every object Corvael made.
  HRESULT ReleaseDocument(Document* document);

  // Actions taken from the main window's message queue, so they happen only
  // while a loop dispatches it. Each acts on the interaction that runs at
  // that moment; without one it does nothing.
  // Picks the objects (AddRef'd while picked): the selection events' picked
  // collection becomes them and its select event fires with it.
  void Pick(std::vector<IDispatch*> objects);
  // Ends the interaction, as the Esc key does: its end event fires.
  void EndInteraction();

  // What documents ask of the host: the file of a replaced component opened
  // unseen (not activated), and the closing of a document (CloseDocument).
  HRESULT OpenFile(std::wstring_view path, Document** opened) override;
  // A document that another open document still uses stays loaded (unseen)
  // when it is asked to close; it closes once nothing uses it.
  HRESULT Close(Document* document) override;
  void FileWritten(std::wstring_view path, const Document& document) override;

 private:
  bool IsOpen(Document* document) const;
  Document* Adopt(Ref<Document> document, bool activate = true);

  // Opens a file of the kind its extension names, unseen, with the
  // components that its last write placed.
  HRESULT OpenWrittenFile(std::wstring_view path, Document** opened);

  Application& application_;
  std::vector<Ref<Document>> made_;
  // The full file names of the documents that each written file places,
  // keyed by the file's name as written.
  std::map<std::wstring, std::vector<std::wstring>> writtenFiles_;
  int newDocumentNumbers_[4] = {};
};

class Corvael {
 public:
  Corvael();
  Corvael(const Corvael&) = delete;
  Corvael& operator=(const Corvael&) = delete;

  Application& App() { return *application_; }
  // The object handed to an add-in's Activate. DOES NOT AddRef.
  IDispatch* Site() const { return site_.get(); }
  DispatchObject& SiteObject() { return *site_; }
  Designer& User() { return designer_; }

 private:
  Ref<Application> application_;
  Ref<DispatchObject> site_;
  Designer designer_;
};

}  // namespace sim::host
