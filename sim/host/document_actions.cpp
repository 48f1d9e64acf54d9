// The designer's document actions and the application events that Corvael
// fires around them.
#include <algorithm>
#include <cwctype>
#include <map>
#include <string>

#include "sim/host/corvael.h"
#include "sim/host/families.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/hresult_text.h"
#include "sim/host/name_value_map.h"

namespace sim::host {
namespace {

// The timing argument of an event fired before the action; the one fired after it carries
// afterTiming_.
constexpr LONG kBefore = 4097;
// A before event that comes back with this code means the add-in did the action itself: the host
// skips its own work but still fires the after event.
constexpr LONG kHandled = 513;
// A before event that comes back with this code stops the action.
constexpr LONG kCancel = 515;

// Compares without regard to case, so "Gear.QPT" is a part. On false, *type is left as it was. A
// dot in a folder does no harm: "C:\v1.2\Gear" yields the extension "2\gear", which matches
// nothing.
bool TypeFromExtension(std::wstring_view path, DocumentType* type) {
  const std::size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring_view::npos) return false;
  std::wstring extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](wchar_t c) { return std::towlower(c); });
  if (extension == L"qpt")
    *type = DocumentType::kPart;
  else if (extension == L"qam")
    *type = DocumentType::kAssembly;
  else if (extension == L"qdw" || extension == L"dwg")
    *type = DocumentType::kDrawing;
  else if (extension == L"qpn")
    *type = DocumentType::kPresentation;
  else
    return false;
  return true;
}

// A DWF markup is published from a drawing and opened onto it.
bool IsMarkupFile(std::wstring_view path) {
  const std::size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring_view::npos) return false;
  std::wstring extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), [](wchar_t c) { return std::towlower(c); });
  return extension == L"dwf" || extension == L"dwfx";
}

// The reverse of TypeFromExtension, except that a drawing gives "qdw" although "dwg" is read as a
// drawing too.
const wchar_t* ExtensionOf(DocumentType type) {
  switch (type) {
    case DocumentType::kPart:
      return L"qpt";
    case DocumentType::kAssembly:
      return L"qam";
    case DocumentType::kDrawing:
      return L"qdw";
    case DocumentType::kPresentation:
      return L"qpn";
  }
  return L"qpt";
}

// One text per sink that answered, in the order of the list and separated by spaces.
std::wstring Answers(const std::vector<HRESULT>& answers) {
  if (answers.empty()) return L"no sink";
  std::wstring text;
  for (const HRESULT hr : answers) text += (text.empty() ? L"" : L" ") + HResultText(hr);
  return text;
}

// How the journal names a document: by its file (with a level of detail),
// or, never saved, by its display name.
std::wstring Subject(const Document& document) {
  const std::wstring file = document.FullDocumentName();
  return file.empty() ? document.DisplayName() : file;
}

}  // namespace

// Fires one event and returns the handling code the sinks leave behind. The code starts as
// presetCode_ and goes out by reference, so the sinks share one variable and the last write
// counts; with nullHandlingCode_ they get a null reference and the preset comes back unchanged.
// With no sink and a preset of 513, a new part's before event is journaled as "OnNewDocument(new
// Part, 4097) -> no sink, code 513".
LONG Designer::Fire(HostEvents source, DISPID id, const wchar_t* name, std::wstring_view subject, LONG timing,
                    const std::function<std::vector<Variant>(Variant code)>& arguments) {
  LONG code = presetCode_;
  // The reference points at a local variable, so it is valid just while this call runs.
  const std::vector<Variant> fired = arguments(Variant::IntRef(nullHandlingCode_ ? nullptr : &code));
  const std::vector<HRESULT> answers =
      FireHostEvent(application_.Events(source), EventInterfaceOf(source), id, std::span<const Variant>(fired));
  // Written after the sinks have answered, so whatever they cause to be journaled stands before
  // this entry.
  application_.Journal().Add(std::wstring(name) + L"(" + std::wstring(subject) + L", " + std::to_wstring(timing) +
                             L") -> " + Answers(answers) +
                             (nullHandlingCode_ ? std::wstring(L", no code") : L", code " + std::to_wstring(code)));
  return code;
}

// Returns null both when an add-in cancels and when it takes the action over; the journal tells
// the two apart.
Document* Designer::NewDocument(DocumentType type) {
  const std::wstring templateFile = std::wstring(L"C:\\Corvael\\Templates\\Standard.") + ExtensionOf(type);
  // Before the document exists, and when the add-in handles the action, the event carries a null
  // object and the subject is "new Part" or the like.
  auto newEvent = [&](Document* document, LONG timing) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    context->Set(L"TemplateFileName", Variant::String(templateFile));
    return Fire(HostEvents::kApplication, ids::kOnNewDocument, L"OnNewDocument",
                document != nullptr ? Subject(*document) : std::wstring(L"new ") + DocumentTypeName(type), timing,
                [&](Variant code) {
                  return std::vector<Variant>{Variant::Object(document), Variant::Int(timing),
                                              Variant::Object(context.get()), code};
                });
  };
  const LONG code = newEvent(nullptr, kBefore);
  const std::wstring action = std::wstring(L"new ") + DocumentTypeName(type);
  if (code == kCancel) {
    application_.Journal().Add(action + L" abandoned: code 515");
    return nullptr;
  }
  if (code == kHandled) {
    application_.Journal().Add(action + L" left to the add-in: code 513");
    newEvent(nullptr, afterTiming_);
    return nullptr;
  }
  // Each type counts for itself: a drawing uses index 12292 - 12290 = 2. This needs the type
  // values to stay consecutive from kPart on. Counting comes after the code checks, so an
  // abandoned request uses up no number.
  const int number = ++newDocumentNumbers_[static_cast<LONG>(type) - static_cast<LONG>(DocumentType::kPart)];
  // The empty file name makes the document start as modified and without a save. The name is the
  // type's word and its number, such as "Part1".
  Document* made = Adopt(Make<Document>(type, DocumentTypeName(type) + std::to_wstring(number), L""));
  newEvent(made, afterTiming_);
  return made;
}

// Results: S_OK with the document, S_FALSE with null when an add-in took the opening over, E_ABORT
// when one cancelled it, and E_INVALIDARG for an extension that is not known. Callers must
// therefore test the pointer as well as the result.
HRESULT Designer::OpenDocument(std::wstring_view path, Document** opened) {
  if (opened != nullptr) *opened = nullptr;
  std::wstring_view file = path;
  std::wstring_view levelOfDetail;
  // Splits off a level of detail: "C:\A\Base.qam<Simple>" gives the file "C:\A\Base.qam" and the
  // level "Simple". The length leaves out the two brackets. An empty path has no "<", so back() is
  // not reached for it.
  const std::size_t open = path.find(L'<');
  if (open != std::wstring_view::npos && path.back() == L'>') {
    file = path.substr(0, open);
    levelOfDetail = path.substr(open + 1, path.size() - open - 2);
  }
  // Must come before the type test, which does not know the markup extensions and would refuse the
  // file.
  if (IsMarkupFile(file)) return OpenMarkup(file, opened);
  DocumentType type{};
  if (!TypeFromExtension(file, &type)) return E_INVALIDARG;
  // Looks for the whole path with its level of detail, because that is the name documents are
  // indexed by. A document found this way is just activated, without open events.
  if (auto* known = static_cast<Document*>(application_.Documents().Find(path))) {
    application_.SetActiveDocument(known);
    if (opened != nullptr) *opened = known;
    return S_OK;
  }
  auto openEvent = [&](Document* document, LONG timing) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    return Fire(HostEvents::kApplication, ids::kOnOpenDocument, L"OnOpenDocument",
                document != nullptr ? Subject(*document) : std::wstring(path), timing, [&](Variant code) {
                  return std::vector<Variant>{Variant::Object(document), Variant::String(path), Variant::Int(timing),
                                              Variant::Object(context.get()), code};
                });
  };
  const LONG code = openEvent(nullptr, kBefore);
  if (code == kCancel) {
    application_.Journal().Add(L"open of " + std::wstring(path) + L" abandoned: code 515");
    return E_ABORT;
  }
  if (code == kHandled) {
    application_.Journal().Add(L"open of " + std::wstring(path) + L" left to the add-in: code 513");
    openEvent(nullptr, afterTiming_);
    return S_FALSE;
  }
  // The document gets the file without the level; the two together form its full document name.
  Ref<Document> made = Make<Document>(type, DisplayNameOf(file), std::wstring(file));
  // Set before Adopt, so the document enters the collection under its complete name and no
  // reindexing is needed.
  made->SetLevelOfDetail(levelOfDetail);
  Document* document = Adopt(made);
  // Runs before the after event, so a sink sees the document with its components loaded.
  LoadComponents(*document, file);
  // Comes after the loading, so that the requested document is the active one when the after event
  // fires.
  application_.SetActiveDocument(document);
  openEvent(document, afterTiming_);
  if (opened != nullptr) *opened = document;
  return S_OK;
}

// Opens the drawing that a markup belongs to, since a markup has no document of its own.
// OpenDocument calls this and is called back with the drawing's path.
HRESULT Designer::OpenMarkup(std::wstring_view path, Document** opened) {
  const std::wstring markup(path);
  // The drawing is expected beside the markup under the same name: "C:\A\Plate.dwfx" leads to
  // "C:\A\Plate.qdw".
  const std::wstring drawing = markup.substr(0, markup.find_last_of(L'.')) + L".qdw";
  std::wstring bound = drawing;
  // Just when the expected drawing is neither open nor on disk is another file asked for; an empty
  // answer ends the opening with S_FALSE.
  if (!IsOpenOrOnDisk(bound)) bound = ResolveMissingFile(drawing, markup, L"");
  if (bound.empty()) return S_FALSE;
  Document* document = static_cast<Document*>(application_.Documents().Find(bound));
  if (document == nullptr) {
    const HRESULT loaded = OpenDocument(bound, &document);
    // A null document with a success code is the S_FALSE of an add-in that took the opening over,
    // and is passed on as it is.
    if (FAILED(loaded) || document == nullptr) return loaded;
  }
  application_.SetActiveDocument(document);
  application_.Journal().Add(L"markup " + markup + L" bound to " + Subject(*document));
  if (opened != nullptr) *opened = document;
  return S_OK;
}

HRESULT Designer::SaveDocument(Document* document) { return Save(document, SaveKind::kSave, L""); }

HRESULT Designer::SaveDocumentAs(Document* document, std::wstring_view path) {
  return Save(document, SaveKind::kSaveAs, path);
}

HRESULT Designer::SaveCopyAs(Document* document, std::wstring_view path) {
  return Save(document, SaveKind::kSaveCopy, path);
}

// Works in passes over the same list: collect, fire the before events, fix the target names,
// write, fire the after events. For an assembly with a modified part A and a clean part B the list
// is A, assembly: both are asked before A is written, and both after events follow the last write.
// A cancel or a missing name thus ends the save while no file has been written.
HRESULT Designer::Save(Document* document, SaveKind kind, std::wstring_view path) {
  if (!IsOpen(document)) return E_INVALIDARG;
  // Children before parents: the references at any depth list every
  // document after the ones it references.
  std::vector<Document*> written;
  // A copy writes the document alone and leaves its children as they are.
  if (kind != SaveKind::kSaveCopy) {
    Collection& references = document->AllReferences();
    for (std::size_t i = 0; i < references.Count(); ++i) {
      // Unmodified children are passed over, unless they have no file yet.
      auto* child = static_cast<Document*>(references.At(i));
      if (!child->IsClosed() && (child->IsModified() || child->FullFileName().empty())) written.push_back(child);
    }
  }
  // The document itself is written even when it is not modified, and last, after the documents it
  // references.
  written.push_back(document);

  auto saveEvent = [&](Document* saved, LONG timing) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    // The context names the copy's target for the requested document.
    if (saved == document && kind == SaveKind::kSaveCopy) context->Set(L"SaveCopyAsFileName", Variant::String(path));
    return Fire(HostEvents::kApplication, ids::kOnSaveDocument, L"OnSaveDocument", Subject(*saved), timing,
                [&](Variant code) {
                  return std::vector<Variant>{Variant::Object(saved), Variant::Int(timing),
                                              Variant::Object(context.get()), code};
                });
  };
  const std::wstring action = L"save of " + Subject(*document);
  // Runs parallel to written, as targets does below; the write loop uses one index for the three.
  std::vector<LONG> codes;
  for (Document* saved : written) {
    codes.push_back(saveEvent(saved, kBefore));
    if (codes.back() == kCancel) {
      application_.Journal().Add(action + L" abandoned: code 515 from " + Subject(*saved));
      return E_ABORT;
    }
  }
  // Add-ins may have named a document during its before event.
  std::vector<std::wstring> targets;
  for (Document* saved : written) {
    // The given path applies to the requested document in a save as or a copy; children go to
    // their own files. Documents that an add-in handles must have a name here too.
    targets.push_back(saved == document && kind != SaveKind::kSave ? std::wstring(path) : saved->FullFileName());
    if (targets.back().empty()) {
      application_.Journal().Add(action + L" abandoned: " + Subject(*saved) + L" has no file name");
      return E_ABORT;
    }
  }
  bool refused = false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    Document* saved = written[i];
    // Nothing is renamed or marked as written here, so the document stays as the add-in left it.
    if (codes[i] == kHandled) {
      application_.Journal().Add(L"write of " + Subject(*saved) + L" left to the add-in: code 513");
      continue;
    }
    // A write over a file that this host wrote before is announced first;
    // an add-in may refuse it. (Files it did not write itself are not
    // known to it as existing: what another run left on disk must not
    // change what happens here.)
    if (PlacedBy(targets[i]) != nullptr && FireWriteAccess(saved, L"Save") == kCancel) {
      application_.Journal().Add(L"write of " + targets[i] + L" refused: code 515");
      // A refusal skips this one file. The rest are still written, and the result becomes
      // E_ACCESSDENIED at the end.
      refused = true;
      continue;
    }
    application_.Journal().Add(L"wrote " + targets[i] + L" (" + saved->DisplayName() + L")");
    if (!WriteFile(targets[i], *saved)) application_.Journal().Add(L"the file " + targets[i] + L" cannot be written");
    if (saved == document && kind == SaveKind::kSaveCopy) continue;  // the open document keeps its state
    // Renaming comes after the write and its journal entry, which therefore shows the old display
    // name.
    if (saved == document && kind == SaveKind::kSaveAs) saved->Rename(path, DisplayNameOf(path));
    saved->MarkWritten();
  }
  // Handled and refused documents get their after event too. After a save as, the subject is
  // already the new name.
  for (Document* saved : written) saveEvent(saved, afterTiming_);
  return refused ? E_ACCESSDENIED : S_OK;
}

// Closes without saving and without looking at the modified flag; the add-in's Close member does
// that before it calls here. S_FALSE means an add-in took the closing over and the host removed
// nothing.
HRESULT Designer::CloseDocument(Document* document) {
  if (!IsOpen(document)) return E_INVALIDARG;
  auto closeEvent = [&](LONG timing) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    const std::wstring name = document->FullDocumentName();
    return Fire(HostEvents::kApplication, ids::kOnCloseDocument, L"OnCloseDocument", Subject(*document), timing,
                [&](Variant code) {
                  return std::vector<Variant>{Variant::Object(document), Variant::String(name), Variant::Int(timing),
                                              Variant::Object(context.get()), code};
                });
  };
  const LONG code = closeEvent(kBefore);
  if (code == kCancel) {
    application_.Journal().Add(L"close of " + Subject(*document) + L" abandoned: code 515");
    return E_ABORT;
  }
  if (code == kHandled) {
    application_.Journal().Add(L"close of " + Subject(*document) + L" left to the add-in: code 513");
    closeEvent(afterTiming_);
    return S_FALSE;
  }
  // Taken out before the next active document is chosen, so the closed one cannot be picked again.
  application_.Documents().Remove(document);
  if (application_.ActiveDocument() == document) {
    Collection& open = application_.Documents();
    // The last document in the collection becomes active, or none when the collection is empty.
    application_.SetActiveDocument(open.Count() == 0 ? nullptr : static_cast<Document*>(open.At(open.Count() - 1)));
  }
  // The after event names the document by its name read before the close;
  // from here on the object only answers E_FAIL.
  const std::wstring name = Subject(*document);
  const std::wstring fullName = document->FullDocumentName();
  // The object must outlive its removal from the collection, because the after event still passes
  // it on; the reference in made_ keeps it alive.
  document->MarkClosed();
  Ref<NameValueMap> context = Make<NameValueMap>();
  Fire(HostEvents::kApplication, ids::kOnCloseDocument, L"OnCloseDocument", name, afterTiming_, [&](Variant code) {
    return std::vector<Variant>{Variant::Object(document), Variant::String(fullName), Variant::Int(afterTiming_),
                                Variant::Object(context.get()), code};
  });
  return S_OK;
}

HRESULT Designer::ActivateDocument(Document* document) {
  if (!IsOpen(document)) return E_INVALIDARG;
  application_.SetActiveDocument(document);
  return S_OK;
}

// Accepts a document that this host made and that is no longer open, so it has to follow a
// successful CloseDocument. It fires events and does nothing more: the document stays in made_.
HRESULT Designer::ReleaseDocument(Document* document) {
  if (made_.count(document) == 0 || IsOpen(document)) return E_INVALIDARG;
  const std::wstring subject = Subject(*document);
  // The returned codes are not read, so an add-in cannot stop a release.
  for (const LONG timing : {kBefore, afterTiming_}) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    Fire(HostEvents::kApplication, ids::kOnReleaseDocument, L"OnReleaseDocument", subject, timing, [&](Variant code) {
      // The context stands before the timing here, while the other document events pass the timing
      // first.
      return std::vector<Variant>{Variant::Object(document), Variant::Object(context.get()), Variant::Int(timing),
                                  code};
    });
  }
  return S_OK;
}

// Opens the component, places it and references it from the assembly. S_FALSE with a null
// occurrence means that an add-in took over the opening or the placing.
HRESULT Designer::PlaceComponent(Document* assembly, std::wstring_view path, DispatchObject** occurrence) {
  if (occurrence != nullptr) *occurrence = nullptr;
  if (!IsOpen(assembly) || assembly->Type() != DocumentType::kAssembly) return E_INVALIDARG;
  Document* component = nullptr;
  const HRESULT opened = OpenDocument(path, &component);
  if (FAILED(opened)) return opened;
  if (component == nullptr) return S_FALSE;  // an add-in opened it its own way
  // Asked before AddReference, because the lists of references at any depth depend on there being
  // no cycle. The component stays open after a refusal.
  if (assembly->WouldContainItself(*component)) {
    application_.Journal().Add(L"placing " + Subject(*component) + L" in " + Subject(*assembly) +
                               L" refused: the assembly would contain itself");
    return E_INVALIDARG;
  }
  // OpenDocument made the component active; the assembly has to be active again before the
  // occurrence events fire.
  application_.SetActiveDocument(assembly);
  // Numbers the occurrence by counting those already named after the component: with "Bolt:1" and
  // "Bolt:2" present the new one is "Bolt:3". The count runs over the occurrences of this host,
  // not just those in this assembly. The colon in the prefix keeps "Bolt" from matching "Bolt2:1".
  std::size_t placed = 0;
  for (const Ref<DispatchObject>& made : occurrences_) {
    const std::wstring name = made->Property(ids::kOccurrenceName).Text();
    if (name.rfind(component->DisplayName() + L":", 0) == 0) ++placed;
  }
  const std::wstring name = component->DisplayName() + L":" + std::to_wstring(placed + 1);
  auto occurrenceEvent = [&](DispatchObject* made, LONG timing) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    context->Set(L"Name", Variant::String(name));
    return Fire(HostEvents::kAssembly, ids::kOnNewOccurrence, L"OnNewOccurrence", name, timing, [&](Variant code) {
      return std::vector<Variant>{Variant::Object(assembly), Variant::Object(made), Variant::Int(timing),
                                  Variant::Object(context.get()), code};
    });
  };
  const LONG code = occurrenceEvent(nullptr, kBefore);
  if (code == kCancel) {
    application_.Journal().Add(L"placing " + name + L" abandoned: code 515");
    return E_ABORT;
  }
  if (code == kHandled) {
    application_.Journal().Add(L"placing " + name + L" left to the add-in: code 513");
    occurrenceEvent(nullptr, afterTiming_);
    return S_FALSE;
  }
  Ref<DispatchObject> made = Make<DispatchObject>();
  made->DefineProperty(ids::kOccurrenceName, VT_BSTR, Access::kReadWrite, Variant::String(name));
  // This list holds the reference that keeps the occurrence alive; the pointer handed to the
  // caller is not counted for it.
  occurrences_.push_back(made);
  // The reference and the modified flag are set before the after event, so a sink sees the
  // finished assembly. The flag also makes a later save of a parent include this assembly.
  assembly->AddReference(component);
  assembly->SetModified(true);
  occurrenceEvent(made.get(), afterTiming_);
  if (occurrence != nullptr) *occurrence = made.get();
  return S_OK;
}

// The handlers hold the document as a plain pointer because they live inside it: a counted
// reference would be a cycle that keeps it alive. They also use the host, which must exist
// whenever one of them runs.
void Designer::DefineDocumentMembers(Document& document) {
  // What an add-in asks through a member is journaled before the host acts,
  // so the journal tells its requests from the designer's own actions.
  Document* self = &document;
  document.DefineMethod(ids::kSaveDocument, {}, [this, self](const Arguments&, Variant&) {
    application_.Journal().Add(L"asked: Save(" + Subject(*self) + L")");
    return SaveDocument(self);
  });
  document.DefineMethod(ids::kSaveDocumentAs, {Param{VT_BSTR}, Param{VT_BOOL}},
                        [this, self](const Arguments& arguments, Variant&) {
                          const bool copy = arguments.Bool(1);
                          application_.Journal().Add(L"asked: SaveAs(" + Subject(*self) + L", " + arguments.Text(0) +
                                                     (copy ? L", copy)" : L")"));
                          // The second argument chooses between a copy, which leaves the open
                          // document's name and state alone, and a save as, which renames it.
                          return copy ? SaveCopyAs(self, arguments.Text(0)) : SaveDocumentAs(self, arguments.Text(0));
                        });
  // Close(skipSave): a modified document with a file is saved first unless
  // the caller skips it; a document closed this way is let go of at once.
  document.DefineMethod(ids::kCloseDocument, {Optional(VT_BOOL)}, [this, self](const Arguments& arguments, Variant&) {
    // A missing argument counts as false, so Close() without arguments saves.
    const bool skipSave = !arguments.IsMissing(0) && arguments.Bool(0);
    application_.Journal().Add(L"asked: Close(" + Subject(*self) + (skipSave ? L", without saving)" : L")"));
    // A component that an open assembly still places stays loaded, unseen:
    // swapped out of one parent, it may still be placed in another.
    if (self->IsPlacedInOpenDocument() || IsFactoryOfOpenMember(*self)) {
      application_.Journal().Add(L"kept loaded: " + Subject(*self) +
                                 (self->IsPlacedInOpenDocument() ? L" is still placed" : L" has an open member"));
      // The document stays in the collection and no close event fires, yet the caller gets S_OK.
      self->SetVisible(false);
      return S_OK;
    }
    // A document without a file name is closed unsaved, since saving it would end in E_ABORT
    // unless an add-in named it during the event.
    if (!skipSave && self->IsModified() && !self->FullFileName().empty()) {
      const HRESULT saved = SaveDocument(self);
      // A cancelled or refused save ends the request, and the document stays open with its
      // changes.
      if (FAILED(saved)) return saved;
    }
    const HRESULT closed = CloseDocument(self);
    // S_FALSE becomes S_OK because the add-in did the closing itself; the release is then skipped,
    // as it is after a failure.
    if (closed != S_OK) return closed == S_FALSE ? S_OK : closed;
    return ReleaseDocument(self);
  });
}

// Documents may outlive the host when an add-in still holds them. Their watchers refer to the
// application's collection, so they are cleared here lest a later rename reach a collection that
// is gone.
Designer::~Designer() {
  for (auto& [document, held] : made_) held->WatchName({});
}

// Membership in the application's collection decides, not the document's own flag, which
// CloseDocument sets after the removal.
bool Designer::IsOpen(Document* document) const { return application_.Documents().Contains(document); }

// Takes a new document into the host and returns a pointer that is not counted for the caller,
// since made_ holds the reference. The members, the host and the watcher are set before the
// document is added and activated, so it is complete once it can be found.
Document* Designer::Adopt(Ref<Document> document, bool activate) {
  // A document's parent is its Application, handed out without the
  // document holding it.
  document->DefineGetter(ids::kParent, [this](const Arguments&, Variant& result) {
    result = Variant::Object(&application_);
    return S_OK;
  });
  made_.emplace(document.get(), document);
  DefineDocumentMembers(*document);
  document->SetHost(this);
  Collection& documents = application_.Documents();
  // From here on a changed name moves the document's entry in the index; without this, Find would
  // go on looking under the old name.
  document->WatchName([&documents](Document* renamed) { documents.Reindex(renamed); });
  documents.Add(document.get());
  if (activate) application_.SetActiveDocument(document.get());
  return document.get();
}

}  // namespace sim::host
