// The designer's save as through the host's file dialog, with the
// file-dialog event that lets an add-in choose the name.

#include <windows.h>

#include <oleauto.h>

#include "sim/host/application.h"
#include "sim/host/corvael.h"
#include "sim/host/document.h"
#include "sim/host/file_dialogs.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/hresult_text.h"
#include "sim/host/name_value_map.h"

namespace sim::host {
namespace {

// Plays the designer's side of four file dialogs: save as, open, new component and insert. Each
// fires its file-dialog event first, with references to local strings and a handling code that a
// handler may rewrite, then journals the outcome and acts on the code. The code 514 leaves the
// choice to the host's dialog, which save as and new component really run, while open and insert
// only journal it and return S_FALSE. With 513 and a file name, save as, open and insert go on
// with that file. The remaining outcomes end in E_ABORT.
constexpr LONG kHandled = 513;
constexpr LONG kNotHandled = 514;

// Each entry is a description, a bar and its patterns, the form that TypeEntriesOf cuts apart. A
// drawing has three entries, the other types one each.
std::vector<std::wstring> FiltersOf(DocumentType type) {
  switch (type) {
    case DocumentType::kPart:
      return {L"Part Files (*.qpt)|*.qpt"};
    case DocumentType::kAssembly:
      return {L"Assembly Files (*.qam)|*.qam"};
    case DocumentType::kDrawing:
      return {L"Drawing Files (*.qdw)|*.qdw", L"AutoCAD DWG Files (*.dwg)|*.dwg",
              L"DWF Files (*.dwf;*.dwfx)|*.dwf;*.dwfx"};
    case DocumentType::kPresentation:
      return {L"Presentation Files (*.qpn)|*.qpn"};
  }
  // Reached only by a value outside the four types, which then offers no filters.
  return {};
}

// The filters as the event's string array.
Variant FilterArray(const std::vector<std::wstring>& filters) {
  Variant value;
  // The lower bound is 0, so the loop's index serves for the array as well.
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(filters.size()));
  for (std::size_t i = 0; i < filters.size(); ++i) {
    LONG index = static_cast<LONG>(i);
    BSTR text = SysAllocString(filters[i].c_str());
    SafeArrayPutElement(array, &index, text);
    // SafeArrayPutElement stores its own copy of a BSTR, so this one has to be freed in each
    // round.
    SysFreeString(text);
  }
  VARIANT* filled = value.Receive();
  filled->vt = VT_ARRAY | VT_BSTR;
  // Stores the pointer, not a copy, so the array must not be destroyed here.
  filled->parray = array;
  return value;
}

// "Text (*.ext)" of each "Text (*.ext)|*.ext", as the host's dialog lists it.
std::vector<std::wstring> TypeEntriesOf(const std::vector<std::wstring>& filters) {
  std::vector<std::wstring> entries;
  // "Part Files (*.qpt)|*.qpt" becomes "Part Files (*.qpt)". Without a bar, find gives npos and
  // the whole text is kept.
  for (const std::wstring& filter : filters) entries.push_back(filter.substr(0, filter.find(L'|')));
  return entries;
}

// Joins the answers with blanks. "no sink" tells an event nobody listened to from one whose sinks
// failed.
std::wstring ListOf(const std::vector<HRESULT>& answers) {
  if (answers.empty()) return L"no sink";
  std::wstring text;
  for (const HRESULT hr : answers) text += (text.empty() ? L"" : L" ") + HResultText(hr);
  return text;
}

}  // namespace

// Writes chosen only once a name is settled, so a cancelled or abandoned save leaves it as it was.
// A document that is not open is turned away before any event fires.
HRESULT Designer::SaveThroughDialog(Document* document, bool copy, std::wstring_view proposed,
                                    const std::vector<std::wstring>& filters, std::wstring* chosen) {
  if (!IsOpen(document)) return E_INVALIDARG;
  const std::vector<std::wstring> offered = filters.empty() ? FiltersOf(document->Type()) : filters;
  Ref<NameValueMap> context = Make<NameValueMap>();
  context->Set(L"TopLevelDocument", Variant::Object(document));
  // A string view need not end in a null, which SysAllocString relies on, so the text goes through
  // a wstring first.
  BSTR name = SysAllocString(std::wstring(proposed).c_str());
  // Stays as it is when no sink changes it. The preset therefore decides what happens with no
  // add-in listening: 514 shows the dialog, 513 takes the proposed name.
  LONG code = presetCode_;
  const std::vector<Variant> fired = {
      FilterArray(offered),
      Variant::Bool(copy),
      Variant::Int(static_cast<LONG>(reinterpret_cast<LONG_PTR>(application_.MainWindow()))),
      Variant::StringRef(&name),
      Variant::Object(context.get()),
      Variant::IntRef(&code)};
  const std::vector<HRESULT> answers =
      FireHostEvent(application_.Events(HostEvents::kFileUI), ids::kFileUIEventsInterface, ids::kOnFileSaveAsDialog,
                    std::span<const Variant>(fired));
  // Read only after the event, since a handler may have put another string, or null, behind the
  // reference. The length comes from the BSTR itself, so embedded nulls survive, and null counts
  // as empty.
  std::wstring returned = name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
  SysFreeString(name);
  // A document without a file name yet is journaled under its display name.
  const std::wstring subject = document->FullFileName().empty() ? document->DisplayName() : document->FullFileName();
  application_.Journal().Add(L"OnFileSaveAsDialog(" + subject + (copy ? L", copy" : L", as") + L") -> " +
                             ListOf(answers) + L", code " + std::to_wstring(code) + L", file '" + returned + L"'");
  if (code == kNotHandled) {
    // The dialog starts from the name as the event left it, which is the proposed one if no
    // handler changed it.
    const SaveDialogResult dialog = RunSaveDialog(application_.MainWindow(), TypeEntriesOf(offered), returned);
    if (!dialog.ok) {
      application_.Journal().Add(L"save dialog of " + subject + L" cancelled");
      return E_ABORT;
    }
    returned = dialog.fileName;
    application_.Journal().Add(L"save dialog of " + subject + L": '" + returned + L"'");
  } else if (code != kHandled || returned.empty()) {
    // Two ways lead here: a code other than 513 and 514, such as 515, or 513 with an empty name.
    application_.Journal().Add(L"save as of " + subject + L" abandoned: code " + std::to_wstring(code));
    return E_ABORT;
  }
  if (chosen != nullptr) *chosen = returned;
  return Save(document, copy ? SaveKind::kSaveCopy : SaveKind::kSaveAs, returned);
}

// S_FALSE means that the choice fell to the host's dialog and nothing was opened. On that path,
// and when the open is abandoned, opened is not written.
HRESULT Designer::OpenThroughDialog(std::wstring_view contextCommand, const std::vector<std::wstring>& filters,
                                    std::wstring* chosen, Document** opened) {
  std::vector<std::wstring> offered = filters;
  // Without filters from the caller, all four types are offered in this order, which makes 1 + 1 +
  // 3 + 1 = 6 entries.
  if (offered.empty()) {
    for (const DocumentType type :
         {DocumentType::kPart, DocumentType::kAssembly, DocumentType::kDrawing, DocumentType::kPresentation})
      for (const std::wstring& filter : FiltersOf(type)) offered.push_back(filter);
  }
  Ref<NameValueMap> context = Make<NameValueMap>();
  // Left out when empty, so that a handler finds no entry instead of a blank one.
  if (!contextCommand.empty())
    context->Set(L"ActiveCommandInternalName", Variant::String(std::wstring(contextCommand)));
  BSTR name = SysAllocString(L"");
  LONG code = presetCode_;
  const std::vector<Variant> fired = {
      FilterArray(offered), Variant::Int(static_cast<LONG>(reinterpret_cast<LONG_PTR>(application_.MainWindow()))),
      Variant::StringRef(&name), Variant::Object(context.get()), Variant::IntRef(&code)};
  const std::vector<HRESULT> answers =
      FireHostEvent(application_.Events(HostEvents::kFileUI), ids::kFileUIEventsInterface, ids::kOnFileOpenDialog,
                    std::span<const Variant>(fired));
  const std::wstring returned = name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
  SysFreeString(name);
  application_.Journal().Add(L"OnFileOpenDialog -> " + ListOf(answers) + L", code " + std::to_wstring(code) +
                             L", file '" + returned + L"'");
  // Set before the code is examined, so the caller gets the event's name even with S_FALSE or
  // E_ABORT. SaveThroughDialog differs in this.
  if (chosen != nullptr) *chosen = returned;
  if (code == kNotHandled) {
    application_.Journal().Add(L"open dialog of the host shown");
    return S_FALSE;
  }
  if (code != kHandled || returned.empty()) {
    application_.Journal().Add(L"open abandoned: code " + std::to_wstring(code));
    return E_ABORT;
  }
  return OpenDocument(returned, opened);
}

// Handlers can let the host's dialog go ahead or stop the creation, but cannot supply the
// component: 513 ends in E_ABORT just as 515 does.
HRESULT Designer::NewComponentThroughDialog(Document* source, const std::vector<std::wstring>& filters,
                                            NewComponentDialogResult* shown, Document** made) {
  if (!IsOpen(source)) return E_INVALIDARG;
  std::vector<std::wstring> offered = filters;
  if (offered.empty()) {
    for (const DocumentType type : {DocumentType::kPart, DocumentType::kAssembly})
      for (const std::wstring& filter : FiltersOf(type)) offered.push_back(filter);
  }
  // Kept apart from the BSTRs below, because the dialog later starts from these proposals whatever
  // the handlers wrote.
  const std::wstring proposedName = L"Part1.qpt";
  const std::wstring proposedFolder = L"C:\\Users\\designer\\Documents";
  Ref<NameValueMap> context = Make<NameValueMap>();
  BSTR title = SysAllocString(L"Create In-Place Component");
  BSTR name = SysAllocString(proposedName.c_str());
  BSTR folder = SysAllocString(proposedFolder.c_str());
  BSTR templateFile = SysAllocString(L"");
  VARIANT_BOOL useDefault = VARIANT_FALSE;
  LONG code = presetCode_;
  const std::vector<Variant> fired = {
      Variant::String(title),
      FilterArray(offered),
      Variant::Object(source),
      Variant::Int(static_cast<LONG>(reinterpret_cast<LONG_PTR>(application_.MainWindow()))),
      Variant::StringRef(&name),
      Variant::StringRef(&folder),
      Variant::StringRef(&templateFile),
      Variant::BoolRef(&useDefault),
      Variant::Object(context.get()),
      Variant::Int(0),
      Variant::IntRef(&code)};
  const std::vector<HRESULT> answers =
      FireHostEvent(application_.Events(HostEvents::kFileUI), ids::kFileUIEventsInterface,
                    ids::kOnNewComponentFileDialog, std::span<const Variant>(fired));
  // The list is built after the event and so holds the current pointers, including strings that a
  // handler swapped in. Title went by value. None of the four is read back.
  for (BSTR text : {title, name, folder, templateFile}) SysFreeString(text);
  application_.Journal().Add(L"OnNewComponentFileDialog(" + source->DisplayName() + L") -> " + ListOf(answers) +
                             L", code " + std::to_wstring(code));
  // Only 514 continues, unlike the other dialogs, which also accept 513.
  if (code != kNotHandled) {
    application_.Journal().Add(L"new component abandoned: code " + std::to_wstring(code));
    return E_ABORT;
  }
  const NewComponentDialogResult dialog =
      RunNewComponentDialog(application_.MainWindow(), application_.MajorVersion(),
                            {L"Standard.QAM", L"Standard.QPT", L"Sheet Metal.QPT"}, proposedName, proposedFolder);
  // Copied before the test of ok, so the caller can inspect a cancelled dialog too.
  if (shown != nullptr) *shown = dialog;
  if (!dialog.ok) {
    application_.Journal().Add(L"new-component dialog cancelled");
    return E_ABORT;
  }
  // The size test keeps size() - 4 from wrapping below zero on a short text. The comparison is
  // case-sensitive and fits the template names above: "Sheet Metal.QPT" gives a part,
  // "Standard.QAM" an assembly, as does any other ending.
  const bool part = dialog.type.size() >= 4 && dialog.type.substr(dialog.type.size() - 4) == L".QPT";
  Document* component = NewDocument(part ? DocumentType::kPart : DocumentType::kAssembly);
  if (component == nullptr) return E_ABORT;
  // Handed out before the save, so the caller has the new document even if saving it fails.
  if (made != nullptr) *made = component;
  application_.Journal().Add(L"new component " + dialog.folder + L"\\" + dialog.name);
  return SaveDocumentAs(component, dialog.folder + L"\\" + dialog.name);
}

// The assembly may be null: the event still fires and the name comes back through chosen, but
// nothing is placed. One that is given has to be open.
HRESULT Designer::InsertThroughDialog(Document* assembly, const std::vector<std::wstring>& filters,
                                      NameValueMap* options, std::wstring* chosen) {
  if (assembly != nullptr && !IsOpen(assembly)) return E_INVALIDARG;
  // The place command runs in the assembly's window.
  if (assembly != nullptr) application_.SetActiveDocument(assembly);
  std::vector<std::wstring> offered = filters;
  if (offered.empty()) {
    for (const DocumentType type : {DocumentType::kPart, DocumentType::kAssembly})
      for (const std::wstring& filter : FiltersOf(type)) offered.push_back(filter);
  }
  Ref<NameValueMap> context = Make<NameValueMap>();
  BSTR name = SysAllocString(L"");
  BSTR relative = SysAllocString(L"");
  VARIANT_BOOL link = VARIANT_FALSE;
  LONG code = presetCode_;
  const std::vector<Variant> fired = {
      FilterArray(offered),
      Variant::Int(1),
      Variant::Int(static_cast<LONG>(reinterpret_cast<LONG_PTR>(application_.MainWindow()))),
      Variant::StringRef(&name),
      Variant::StringRef(&relative),
      Variant::BoolRef(&link),
      Variant::Object(context.get()),
      Variant::Object(options),
      Variant::IntRef(&code)};
  const std::vector<HRESULT> answers =
      FireHostEvent(application_.Events(HostEvents::kFileUI), ids::kFileUIEventsInterface, ids::kOnInsertFileDialog,
                    std::span<const Variant>(fired));
  const std::wstring returned = name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
  SysFreeString(name);
  // The relative name and the link flag are offered to handlers but not read back. Only the full
  // name and the code count.
  SysFreeString(relative);
  application_.Journal().Add(L"OnInsertFileDialog -> " + ListOf(answers) + L", code " + std::to_wstring(code) +
                             L", file '" + returned + L"'");
  if (chosen != nullptr) *chosen = returned;
  if (code == kNotHandled) {
    application_.Journal().Add(L"insert dialog of the host shown");
    // As in OpenThroughDialog, the host's dialog is only noted in the journal and no component is
    // placed.
    return S_FALSE;
  }
  if (code != kHandled || returned.empty()) {
    application_.Journal().Add(L"insert abandoned: code " + std::to_wstring(code));
    return E_ABORT;
  }
  // With no assembly, S_OK says only that a handler supplied a name.
  return assembly != nullptr ? PlaceComponent(assembly, returned, nullptr) : S_OK;
}

}  // namespace sim::host
