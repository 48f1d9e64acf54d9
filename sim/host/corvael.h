// The simulated Corvael of one test or runner session: the Application, the
// add-in site that an add-in's Activate receives, and the designer who works
// in it. Owns every host object it ever made until it goes, so that no
// address of a host object is reused while an add-in may still hold it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/host/application.h"
#include "sim/host/document.h"
#include "sim/host/document_host.h"
#include "sim/host/file_dialogs.h"
#include "sim/host/ref.h"
#include "sim/host/variant.h"

namespace sim::host {

class NameValueMap;

// What the designer does in Corvael's window. Each action changes the host's
// state as Corvael would and fires the application events around it: before
// (4097) and after (the after timing, 4098 unless set), each with the
// document, a context and a handling code that the host presets (514) and
// reads back. 515 at a before event abandons the action: nothing changes,
// nothing is written and no after event fires. 513 means the add-in did the
// work: the host skips its own (no file is written) and fires the after
// event. The host's journal (`Application::Journal`) records every event
// with its answers and every file written.
class Designer : public DocumentHost {
 public:
  explicit Designer(Application& application) : application_(application) {}
  // The documents may outlive the host's session (an add-in holds them):
  // their renames no longer reach its index.
  ~Designer();
  Designer(const Designer&) = delete;
  Designer& operator=(const Designer&) = delete;

  // A new, never saved document ("Part1", "Assembly2", ...; full file name
  // "", modified), opened and active. The new-document event fires before
  // (without a document; the context names the template) and after. Null
  // when an add-in cancels. DOES NOT AddRef.
  Document* NewDocument(DocumentType type);
  // Opens the file as a document of the kind its extension names (.qpt,
  // .qam, .qdw or .dwg, .qpn; E_INVALIDARG for any other) and activates it.
  // A path may end in "<name>", a level of detail of the file. A document
  // that is open already under the path is activated, not opened twice, and
  // fires nothing. The open event fires before (without a document) and
  // after; E_ABORT when an add-in cancels. The file itself is not read, but
  // a file this host wrote is loaded with the components it placed then,
  // between the two events: a component's file that is neither open nor on
  // disk is resolved first (`ResolveMissingFile`). A DWF markup (.dwf,
  // .dwfx) is not a document of its own: it is bound to the drawing it was
  // published from, which it names by its own folder and base name with the
  // extension .qdw; when that drawing is neither open nor on disk it is
  // resolved as a missing file, the markup being the file that references
  // it. No open event fires for a markup; `opened` receives the drawing it
  // was bound to (null: it stays unbound). `opened` (may be null) DOES NOT
  // AddRef.
  HRESULT OpenDocument(std::wstring_view path, Document** opened);
  // Saves an open document (E_INVALIDARG otherwise) under its full file
  // name. An assembly's save writes, first, every document it references at
  // any depth that is modified or never saved, children before parents: the
  // save event fires before (4097) for every one of them, then the host
  // writes them, then the after events fire, in the same order. A 515 from
  // any before event abandons the whole save (E_ABORT). A document that has
  // no file name when the writes begin (an add-in may put one during its
  // before event) abandons the save too.
  HRESULT SaveDocument(Document* document);
  // Saves under `path`: the document takes the new name (save as) or keeps
  // its own while a copy is written (save copy, whose events' context names
  // the copy as "SaveCopyAsFileName"; only the copy is written).
  HRESULT SaveDocumentAs(Document* document, std::wstring_view path);
  HRESULT SaveCopyAs(Document* document, std::wstring_view path);
  // Save as (or save copy, or an export) through the host's file dialog:
  // the file-dialog event announces it with the document kind's filters
  // ("Text (*.ext)|*.ext"; `filters` replace them when given), the proposed
  // name and the context naming the document ("TopLevelDocument"), and the
  // host acts on the code: 513 saves under the name the add-in returned,
  // with the save events (nothing without a name); 514 shows its own save
  // dialog (sim/host/file_dialogs.h) and saves under the name chosen there;
  // 515 does nothing (E_ABORT). `chosen` (may be null) receives the name.
  HRESULT SaveThroughDialog(Document* document, bool copy, std::wstring_view proposed,
                            const std::vector<std::wstring>& filters = {}, std::wstring* chosen = nullptr);
  // File Open: the open-dialog event announces it with the filters (those
  // of parts, assemblies, drawings and presentations unless given) and a
  // context that names the command the dialog runs for
  // ("ActiveCommandInternalName", when `contextCommand` is not empty). The
  // host acts on the code: 513 opens the file the add-in returned (a level
  // of detail in angle brackets included; nothing without a name), 514
  // would show its own open dialog, which this host leaves unanswered
  // (S_FALSE, nothing opened), 515 does nothing (E_ABORT). `chosen` (may be
  // null) receives the name; `opened` (may be null) DOES NOT AddRef.
  HRESULT OpenThroughDialog(std::wstring_view contextCommand, const std::vector<std::wstring>& filters = {},
                            std::wstring* chosen = nullptr, Document** opened = nullptr);
  // A new-component command (the layout, shrinkwrap and substitute commands
  // among them) on an open source document: the new-component-dialog event
  // announces it with the source, the kind's filters (those of parts and
  // assemblies unless given) and the host's proposal; the host acts on the
  // code: 514 shows its own new-component dialog (sim/host/file_dialogs.h)
  // with its types "Standard.QAM", "Standard.QPT", "Sheet Metal.QPT" and
  // makes the new part or assembly, by the type chosen, under the folder and
  // name chosen there (S_OK; E_ABORT when the dialog is cancelled); any
  // other code does nothing (E_ABORT). `shown` (may be null) receives what
  // the dialog ended with; `made` (may be null) DOES NOT AddRef.
  HRESULT NewComponentThroughDialog(Document* source, const std::vector<std::wstring>& filters = {},
                                    NewComponentDialogResult* shown = nullptr, Document** made = nullptr);
  // Place or insert through the host's insert-file dialog, for the command
  // that runs (the command manager's name and type, which tests set) in the
  // window of `assembly`, which becomes the active document: the
  // insert-file-dialog event announces it with the filters (those of parts
  // and assemblies unless given) and the options map (`options`, may be
  // null: the event gets none). The host acts on the code: 513 places the
  // file returned (a level of detail in angle brackets included) in
  // `assembly`, or only takes it without one (S_OK); 514 would show its own
  // dialog, which this host leaves unanswered (S_FALSE); any other code does
  // nothing (E_ABORT). `chosen` (may be null) receives the name.
  HRESULT InsertThroughDialog(Document* assembly, const std::vector<std::wstring>& filters = {},
                              NameValueMap* options = nullptr, std::wstring* chosen = nullptr);
  // Closes an open document (E_INVALIDARG otherwise); the most recently
  // opened of the remaining documents becomes active. The close event fires
  // before and after; E_ABORT when an add-in cancels.
  HRESULT CloseDocument(Document* document);
  // Makes an open document the active one (E_INVALIDARG otherwise).
  HRESULT ActivateDocument(Document* document);
  // Corvael lets go of a closed document (E_INVALIDARG for an open one or
  // one it never made): the release event fires before (4097) and after.
  // The object itself stays alive, as every object Corvael made.
  HRESULT ReleaseDocument(Document* document);
  // Places the file as a component of an open assembly: the file is opened
  // (with its open events) unless it is open, the assembly references it,
  // and the assembly's new-occurrence event fires before (without an
  // occurrence) and after, its context naming the occurrence ("Name",
  // "<display name>:<n>"). E_ABORT when an add-in cancels. `occurrence`
  // (may be null) DOES NOT AddRef.
  HRESULT PlaceComponent(Document* assembly, std::wstring_view path, DispatchObject** occurrence);

  // Runs one of the host's own commands: the user-input events fire before
  // (the command's internal name and a fresh context) and after `body`,
  // which does the command's work (a save, a new document).
  void RunCommand(std::wstring_view name, const std::function<void()>& body);

  // The timing that the after events of the following actions carry: 4098,
  // or Corvael's third timing, 4099.
  void SetAfterTiming(LONG timing) { afterTiming_ = timing; }
  // The handling code the host presets before each event (514 unless set),
  // or, with `null`, no place for it at all: the code's argument is null.
  void SetPresetHandlingCode(LONG code) { presetCode_ = code; }
  void SetNullHandlingCode(bool null) { nullHandlingCode_ = null; }

  // Actions taken from the main window's message queue, so they happen only
  // while a loop dispatches it. Each acts on the interaction that runs at
  // that moment; without one it does nothing.
  // Picks the objects (AddRef'd while picked): the selection events' picked
  // collection becomes them and its select event fires with it.
  void Pick(std::vector<IDispatch*> objects);
  // Ends the interaction, as the Esc key does: its end event fires.
  void EndInteraction();

  // What documents ask of the host: the file of a replaced component or
  // file reference opened unseen (not activated), placing what its last
  // write placed (designer_files.cpp).
  HRESULT OpenFile(std::wstring_view path, Document** opened) override;
  LONG AskWriteAccess(Document* document) override;

  // A referenced file that is neither open nor on disk, as Corvael resolves
  // it: the file-resolution event fires before its own search (4097), with
  // the file's name as the referencing file recorded it, no library name,
  // the context naming the referencing file ("DirectReferencingFileName")
  // and the internal name recorded with the reference ("InternalName", when
  // one was), and a full file name to fill in; unless an add-in answered
  // 513 with a name, the search fails and the event fires after it (4098).
  // A name answered with 513 binds the reference when that file is open or
  // on disk; answers the bound file, or "" when the reference stays missing.
  std::wstring ResolveMissingFile(const std::wstring& missing, const std::wstring& referencing,
                                  const std::wstring& internalName);

 private:
  enum class SaveKind { kSave, kSaveAs, kSaveCopy };

  // Fires one event with the preset handling code and journals it; answers
  // the code the sinks left.
  LONG Fire(HostEvents source, DISPID id, const wchar_t* name, std::wstring_view subject, LONG timing,
            const std::function<std::vector<Variant>(Variant code)>& arguments);
  HRESULT Save(Document* document, SaveKind kind, std::wstring_view path);
  void DefineDocumentMembers(Document& document);
  bool IsOpen(Document* document) const;
  Document* Adopt(Ref<Document> document, bool activate = true);

  // Writes the file (its folder made when missing) and remembers what the
  // document places; false when the file cannot be written.
  bool WriteFile(const std::wstring& path, const Document& document);
  // What a file written by this host placed: each component's file with the
  // internal name of its document.
  struct PlacedFile {
    std::wstring path;
    std::wstring internalName;
  };
  const std::vector<PlacedFile>* PlacedBy(std::wstring_view path) const;
  // Places again in `document` what its file placed when written.
  void LoadComponents(Document& document, std::wstring_view path);
  HRESULT OpenMarkup(std::wstring_view path, Document** opened);
  bool IsOpenOrOnDisk(std::wstring_view path) const;
  // The internal name Corvael gives a document, which a file that places it
  // records: numbered in the order the host first needs one.
  std::wstring InternalNameOf(const Document& document);
  // The file-access event before the document's file is written by the
  // operation ("Edit", "Save"): the add-in's handling code.
  LONG FireWriteAccess(Document* document, const wchar_t* operation);

  Application& application_;
  // Every document the host made, kept for its life (it may be released
  // while the add-in still holds it).
  std::unordered_map<Document*, Ref<Document>> made_;
  std::vector<Ref<DispatchObject>> occurrences_;
  // The full file names of the documents that each written file places,
  // keyed by the file's name as written.
  std::map<std::wstring, std::vector<PlacedFile>> writtenFiles_;
  std::unordered_map<const Document*, std::wstring> internalNames_;
  int newDocumentNumbers_[4] = {};
  LONG afterTiming_ = 4098;
  LONG presetCode_ = 514;
  bool nullHandlingCode_ = false;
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
