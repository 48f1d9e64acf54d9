/*
 * Carries out a scenario's document steps on the simulated host and writes what came of them. Most
 * steps find an open document by its path, answer E_INVALIDARG with a printed line if there is
 * none, and pass the work to the host's user object. Steps that go through a file dialog or a host
 * command also report the file chosen. The key query calls the add-in through IDispatch and
 * compares the PDM transcript before and after, to tell a key found by a request from one the
 * add-in already held.
 */
#include "runner/DocumentSteps.h"

#include <functional>
#include <vector>

#include "sim/host/addin_boundary.h"
#include "sim/host/components.h"
#include "sim/host/document.h"
#include "sim/host/host_ids.h"
#include "sim/host/hresult_text.h"
#include "sim/host/joinpins.h"
#include "sim/host/variant.h"
#include "sim/pdm/transcript.h"

namespace runner {
namespace {

// The automation object's Kestrana property and its GetZELKEY method.
constexpr DISPID kKestranaProperty = 7;
constexpr DISPID kGetZelkey = 3;

// Null when no document of that path is open; the cast keeps null as null, and the callers test
// for it before use. The cast is unchecked, so it relies on the collection holding only Document
// objects.
sim::host::Document* OpenDocumentOf(sim::host::Corvael& host, const std::wstring& path) {
  return static_cast<sim::host::Document*>(host.App().Documents().Find(path));
}

// Serves as a mark in the transcript: taken before a call, it is the index of the first entry that
// the call adds. Without a client it is 0.
std::size_t RequestCount(const PdmSession& pdm) {
  return pdm.Client() != nullptr ? pdm.Client()->Core().TranscriptSize() : 0;
}

// The newest request since `first` whose answer is the key.
std::wstring AnsweringRequest(const PdmSession& pdm, std::size_t first, const std::wstring& key) {
  if (pdm.Client() == nullptr) return {};
  const std::vector<sim::pdm::TranscriptEntry> fresh = pdm.Client()->Core().TranscriptFrom(first);
  // Read from the end, because more than one reply may carry the same key and the latest one is
  // wanted.
  for (auto entry = fresh.rbegin(); entry != fresh.rend(); ++entry) {
    if (entry->reply.text == key) return sim::pdm::DescribeEntry(*entry);
  }
  return {};
}

// Fetches the Kestrana object from the add-in's automation object, then calls its method by
// dispid. The key is written only when a string comes back, so the caller passes an empty one and
// can get S_OK with the key still empty.
HRESULT GetZelkey(sim::host::AddInLoader& loader, IDispatch* document, std::wstring& key) {
  sim::host::Ref<IDispatch> automation;
  HRESULT hr = loader.GetAutomation(&automation);
  if (FAILED(hr)) return hr;
  // A success code without an object becomes a failure here, before the lambda dereferences the
  // pointer.
  if (!automation) return E_POINTER;
  return sim::host::CallIntoAddIn(L"IZELDKestrana::GetZELKEY", [&]() -> HRESULT {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    sim::host::Variant kestrana;
    HRESULT call = automation->Invoke(kKestranaProperty, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                      &kestrana, nullptr, nullptr);
    if (FAILED(call)) return call;
    // The next call needs an object to invoke on, so any other type of answer ends the query.
    if (kestrana.vt != VT_DISPATCH || kestrana.pdispVal == nullptr) return E_NOINTERFACE;
    // A plain VARIANT that is not cleared just borrows the document: no reference is added, so
    // none is released. The caller's document has to stay alive until Invoke returns.
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_UNKNOWN;
    argument.punkVal = document;
    DISPPARAMS parameters = {&argument, nullptr, 1, 0};
    sim::host::Variant result;
    call = kestrana.pdispVal->Invoke(kGetZelkey, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &result,
                                     nullptr, nullptr);
    // A null BSTR stands for an empty string, but a std::wstring cannot be assigned from a null
    // pointer, hence the extra test.
    if (SUCCEEDED(call) && result.vt == VT_BSTR && result.bstrVal != nullptr) key = result.bstrVal;
    return call;
  });
}

// The host's own commands that show the file dialogs, with the command type
// that the command manager reports while they run.
constexpr wchar_t kOpenCommand[] = L"AppFileOpenCmd";
constexpr wchar_t kPlaceCommand[] = L"AssemblyPlaceComponentCmd";
constexpr LONG kOpenOrPlaceCommandType = 2054;

// Corvael runs its command: the command manager names it while it runs.
void RunHostCommand(sim::host::Corvael& host, const wchar_t* name, LONG type, const std::function<void()>& body) {
  sim::host::DispatchObject& commands = host.App().CommandManager();
  // Name and type are set before the body runs, so that add-in code called during the command can
  // read which command is active.
  commands.SetProperty(sim::host::ids::kActiveCommandName, sim::host::Variant::String(name));
  commands.SetProperty(sim::host::ids::kActiveCommandType, sim::host::Variant::Int(type));
  host.User().RunCommand(name, body);
  // Both are reset afterwards; otherwise a later step that runs outside a command would still
  // appear to belong to this one.
  commands.SetProperty(sim::host::ids::kActiveCommandName, sim::host::Variant::String(L""));
  commands.SetProperty(sim::host::ids::kActiveCommandType, sim::host::Variant::Int(0));
}

}  // namespace

HRESULT OpenDocumentThroughDialog(sim::host::Corvael& host, std::wostream& out) {
  // Stands as the result if the command does not run its body. The lambda writes to these locals
  // by reference, so they are read only after RunHostCommand has returned.
  HRESULT opened = E_UNEXPECTED;
  std::wstring chosen;
  RunHostCommand(host, kOpenCommand, kOpenOrPlaceCommandType,
                 [&] { opened = host.User().OpenThroughDialog(L"", {}, &chosen); });
  out << L"  file open: " << sim::host::HResultText(opened);
  if (!chosen.empty()) out << L" " << chosen;
  out << L"\n";
  return opened;
}

HRESULT PlaceComponentThroughDialog(sim::host::Corvael& host, const std::wstring& assembly, std::wostream& out) {
  sim::host::Document* parent = OpenDocumentOf(host, assembly);
  // The type is tested as well as the pointer, since a part or drawing may be open under that
  // path.
  if (parent == nullptr || parent->Type() != sim::host::DocumentType::kAssembly) {
    out << L"  no assembly of " << assembly << L" is open\n";
    return E_INVALIDARG;
  }
  HRESULT placed = E_UNEXPECTED;
  std::wstring chosen;
  RunHostCommand(host, kPlaceCommand, kOpenOrPlaceCommandType,
                 [&] { placed = host.User().InsertThroughDialog(parent, {}, nullptr, &chosen); });
  out << L"  place component: " << sim::host::HResultText(placed);
  if (!chosen.empty()) out << L" " << chosen;
  out << L"\n";
  // What the assembly places now, by its occurrences' files.
  if (sim::host::ComponentDefinition* definition = parent->Definition()) {
    sim::host::Collection& occurrences = definition->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i) {
      // An occurrence without a placed document is skipped, so there can be fewer lines than
      // occurrences.
      if (const auto* child = static_cast<sim::host::Occurrence*>(occurrences.At(i))->Placed())
        out << L"  " << assembly << L" places " << child->FullDocumentName() << L"\n";
    }
    out << L"  " << assembly << L" constraints: " << sim::host::ConstraintsOf(*parent).Count() << L"\n";
  }
  return placed;
}

// The list must hold at least one name, because the first is read without a test.
HRESULT OfferJoinpins(sim::host::Corvael& host, const std::vector<std::wstring>& names, std::wostream& out) {
  sim::host::Document* document = OpenDocumentOf(host, names.front());
  if (document == nullptr || document->Definition() == nullptr) {
    out << L"  no part or assembly of " << names.front() << L" is open\n";
    return E_INVALIDARG;
  }
  // The first name is the document and the rest are the Joinpins: {bracket, P1, P2} sets P1 and
  // P2. With the document's name alone, an empty list is set.
  sim::host::ConstraintsOf(*document).SetJoinpins(std::vector<std::wstring>(names.begin() + 1, names.end()));
  return S_OK;
}

HRESULT OpenDocument(sim::host::Corvael& host, const std::wstring& path) {
  return host.User().OpenDocument(path, nullptr);
}

HRESULT CloseDocument(sim::host::Corvael& host, const std::wstring& path, std::wostream& out) {
  sim::host::Document* document = OpenDocumentOf(host, path);
  if (document == nullptr) {
    out << L"  no document of " << path << L" is open\n";
    return E_INVALIDARG;
  }
  // A document that stays open (an add-in cancelled or took over the close)
  // is not let go of.
  const HRESULT closed = host.User().CloseDocument(document);
  // Compared with S_OK and not tested with FAILED, so a success code such as S_FALSE also leaves
  // the document unreleased and is returned as it is.
  return closed != S_OK ? closed : host.User().ReleaseDocument(document);
}

HRESULT NewDocument(sim::host::Corvael& host, const std::wstring& kind, const std::wstring& path, std::wostream& out) {
  // Only three words are looked for; "part" and any other word fall through to a part document.
  const sim::host::DocumentType type = kind == L"assembly"       ? sim::host::DocumentType::kAssembly
                                       : kind == L"drawing"      ? sim::host::DocumentType::kDrawing
                                       : kind == L"presentation" ? sim::host::DocumentType::kPresentation
                                                                 : sim::host::DocumentType::kPart;
  sim::host::Document* document = host.User().NewDocument(type);
  if (document == nullptr) {
    out << L"  no document was made\n";
    return E_ABORT;
  }
  // The name the designer gives in the first save's dialog, given here.
  const std::wstring::size_type slash = path.find_last_of(L"\\/");
  // Both kinds of slash separate folders, and just the last dot starts the extension:
  // "parts/bolt.v2.ipt" gives the file "bolt.v2.ipt" and the name "bolt.v2". Without a dot, rfind
  // returns npos and the whole file name is kept.
  const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  document->Rename(path, file.substr(0, file.rfind(L'.')));
  // Corvael's templates give every new document the summary set with an
  // empty title, which the transfer sheets read and write.
  document->Properties()
      .AddSet(L"Summary Information", L"F29F85E0-4FF9-1068-AB91-08002B27B3D9")
      ->AddProperty(L"Title", sim::host::Variant::String(L""));
  return S_OK;
}

HRESULT PlaceComponent(sim::host::Corvael& host, const std::wstring& assembly, const std::wstring& path,
                       std::wostream& out) {
  sim::host::Document* parent = OpenDocumentOf(host, assembly);
  if (parent == nullptr || parent->Type() != sim::host::DocumentType::kAssembly) {
    out << L"  no assembly of " << assembly << L" is open\n";
    return E_INVALIDARG;
  }
  // The path comes from the scenario, so no dialog is shown and no active command is set around
  // the placement, unlike PlaceComponentThroughDialog.
  const HRESULT placed = host.User().PlaceComponent(parent, path, nullptr);
  out << L"  place: " << sim::host::HResultText(placed) << L"\n";
  return placed;
}

HRESULT EditDocument(sim::host::Corvael& host, const std::wstring& path, std::wostream& out) {
  sim::host::Document* document = OpenDocumentOf(host, path);
  if (document == nullptr) {
    out << L"  no document of " << path << L" is open\n";
    return E_INVALIDARG;
  }
  // Sets the modified flag and changes no content; nothing is written to disk by this step.
  document->SetModified(true);
  return S_OK;
}

HRESULT SaveDocument(sim::host::Corvael& host, const std::wstring& path, std::wostream& out) {
  sim::host::Document* document = OpenDocumentOf(host, path);
  if (document == nullptr) {
    out << L"  no document of " << path << L" is open\n";
    return E_INVALIDARG;
  }
  const HRESULT saved = host.User().SaveDocument(document);
  out << L"  save: " << sim::host::HResultText(saved) << L"\n";
  return saved;
}

HRESULT SaveDocumentThroughDialog(sim::host::Corvael& host, const std::wstring& path, bool copy, std::wostream& out) {
  sim::host::Document* document = OpenDocumentOf(host, path);
  if (document == nullptr) {
    out << L"  no document of " << path << L" is open\n";
    return E_INVALIDARG;
  }
  std::wstring chosen;
  // The document's present full file name is passed to the dialog call, and chosen receives the
  // name used. If it stays empty, the line below ends after the result.
  const HRESULT saved = host.User().SaveThroughDialog(document, copy, document->FullFileName(), {}, &chosen);
  out << (copy ? L"  save copy as: " : L"  save as: ") << sim::host::HResultText(saved);
  if (!chosen.empty()) out << L" under " << chosen;
  out << L"\n";
  return saved;
}

HRESULT PrintZelkey(sim::host::Corvael& host, sim::host::AddInLoader& loader, const PdmSession& pdm,
                    const std::wstring& path, std::wostream& out) {
  sim::host::Document* document = OpenDocumentOf(host, path);
  if (document == nullptr) {
    out << L"  no document of " << path << L" is open\n";
    return E_INVALIDARG;
  }
  // The mark has to be taken before GetZelkey; taken later, it would count the query's own
  // requests as old ones.
  const std::size_t first = RequestCount(pdm);
  std::wstring key;
  const HRESULT hr = GetZelkey(loader, document, key);
  out << L"  Kestrana: IZELDKestrana::GetZELKEY(" << path << L") -> " << sim::host::HResultText(hr) << L" \"" << key
      << L"\"\n";
  if (FAILED(hr)) return hr;
  // Three outcomes are told apart for a call that succeeded: an empty key, a key with the
  // transcript no longer than before, and a key after new requests. The last searches only entries
  // from the mark on, so an earlier request with the same answer is not named.
  if (key.empty()) {
    out << L"  no key: no request found the document\n";
  } else if (RequestCount(pdm) == first) {
    out << L"  found in the add-in's record of the document: no request\n";
  } else {
    out << L"  found by: " << AnsweringRequest(pdm, first, key) << L"\n";
  }
  return hr;
}

}  // namespace runner
