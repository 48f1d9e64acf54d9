// What the designer selected or picks in the active document, the placement
// of a file by its Joinpins, and the highlight of the components that a
// hand-over asks the PDM about. None of these shows a message or logs:
// every failure is the caller's HRESULT.
#include <atlbase.h>

#include "components/ComponentManager.h"
#include "components/ComponentSite.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"
#include "zel/guid.h"
#include "zel/result.h"

namespace {

constexpr IID kAssemblyDocumentInterface = zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF");
constexpr IID kOccurrenceInterface = zel::GuidFromString("5DF86020-6B16-11D3-B794-0060B0F159EF");
constexpr IID kOccurrenceProxyInterface = zel::GuidFromString("46AEA719-4302-11D4-B7AB-0060B0F159EF");
constexpr IID kComponentDefinitionInterface = zel::GuidFromString("5DF8601E-6B16-11D3-B794-0060B0F159EF");

constexpr DISPID kDocumentSelectSet = 0x300023A;
constexpr DISPID kDocumentHighlightSets = 0x3000239;
constexpr DISPID kSelectSetSelect = 0x3008801;
constexpr DISPID kHighlightSetsAdd = 0x3008901;
constexpr DISPID kHighlightSetAddItem = 0x3008A01;
constexpr DISPID kHighlightSetClear = 0x3008A03;
constexpr DISPID kHighlightSetDelete = 0x3008A04;
constexpr DISPID kHighlightSetColor = 0x3008A06;
constexpr DISPID kAssemblyComponentDefinition = 0x6000102;
constexpr DISPID kDefinitionOccurrences = 0x4001134;
constexpr DISPID kDefinitionDocument = 0x4001136;
constexpr DISPID kDefinitionConstraints = 0x600020C;
constexpr DISPID kOccurrencesAddUsingJoinpins = 0x400163B;
constexpr DISPID kOccurrenceDefinition = 0x4001333;
constexpr DISPID kOccurrenceDelete = 0x4001341;
constexpr DISPID kCommandManagerStartCommand = 0x3003301;

// The host's selection filter of the interactive pick, and the command that
// follows a Joinpin placement.
constexpr LONG kOccurrenceSelectionFilter = 0x4103;
constexpr LONG kCommandAfterJoinpinPlacement = 2352;
constexpr wchar_t kPickPromptText[] = L"crvt657";

// The index is one-based, as in the host's other collections; callers start at 1 and go up to and
// including the count.
HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                {CComVariant(index)}, item);
}

HRESULT CountOf(IDispatch* collection, LONG& count) {
  return hostcall::GetLong(collection, hostid::kCollectionCount, count);
}

// For methods whose return value is of no interest; only the HRESULT comes back.
HRESULT Call(IDispatch* object, DISPID id, std::initializer_list<VARIANT> arguments) {
  return hostcall::Invoke(object, id, DISPATCH_METHOD, arguments, nullptr);
}

// The host's "missing" optional argument.
CComVariant Missing() {
  CComVariant missing;
  // Automation marks an omitted optional argument with VT_ERROR and this code, which keeps the
  // argument's position filled.
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  return missing;
}

}  // namespace

// Takes a single selected occurrence at once and otherwise starts an interactive pick. A success
// does not guarantee an occurrence: if the pick yields no object, or two, the HRESULT can be S_OK
// while the pointer is empty, so callers must test it.
HRESULT CComponentManager::PickComponentOccurrence(CComPtr<IDispatch>& occurrence) {
  occurrence.Release();
  IComponentSite& site = ComponentSite();
  IDispatch* application = site.GetApplication();
  if (application == nullptr) return E_POINTER;
  CComPtr<IDispatch> document;
  RETURN_IF_FAILED(hostcall::GetObject(application, hostid::kApplicationActiveDocument, document));

  // One selected occurrence is taken as it is.
  CComPtr<IDispatch> selectSet;
  LONG count = 0;
  if (document && SUCCEEDED(hostcall::GetObject(document, kDocumentSelectSet, selectSet)) && selectSet &&
      SUCCEEDED(CountOf(selectSet, count)) && count == 1) {
    // A single selected object that is not an occurrence is no error; control falls through to the
    // interactive pick.
    CComPtr<IDispatch> selected;
    if (SUCCEEDED(ItemAt(selectSet, 1, selected)) && selected &&
        SUCCEEDED(selected->QueryInterface(kOccurrenceInterface, reinterpret_cast<void**>(&occurrence)))) {
      return S_OK;
    }
  }

  // Anything else: the designer picks one.
  const CString prompt = theKestranaApp.GetText(kPickPromptText, FALSE, CString());
  CComPtr<IDispatch> picked;
  HRESULT hr = site.PickObject(kOccurrenceSelectionFilter, picked, prompt);
  if (FAILED(hr) || !picked) return hr;
  // The pick delivers a collection, so its size is checked again before the first item is taken.
  hr = CountOf(picked, count);
  if (FAILED(hr) || count != 1) return hr;
  CComPtr<IDispatch> object;
  hr = ItemAt(picked, 1, object);
  if (FAILED(hr) || !object) return hr;
  return object->QueryInterface(kOccurrenceInterface, reinterpret_cast<void**>(&occurrence));
}

// Hands out the component definition behind the n-th selected object, not the occurrence itself.
// The position n is one-based. The parameter is not cleared here, so a caller should pass it in
// empty to recognise that nothing was found.
HRESULT CComponentManager::GetSelectedOccurrence(CComPtr<IDispatch>& definition, int n) {
  if (n < 1) return E_FAIL;
  CComPtr<IDispatch> document;
  RETURN_IF_FAILED(ComponentSite().GetActiveDocument(document));
  CComPtr<IDispatch> selectSet;
  LONG count = 0;
  if (FAILED(hostcall::GetObject(document, kDocumentSelectSet, selectSet)) || !selectSet ||
      FAILED(CountOf(selectSet, count)) || count < n) {
    // Too small a selection is not an error: with n = 2 and one selected object the caller gets
    // S_OK and an unchanged definition.
    return S_OK;
  }
  CComPtr<IDispatch> selected;
  const HRESULT hr = ItemAt(selectSet, n, selected);
  if (FAILED(hr) || !selected) return hr;

  // QueryInterface nulls its output when it fails, so the same pointer can serve the next attempt
  // without leaking a reference.
  CComPtr<IDispatch> typed;
  if (SUCCEEDED(selected->QueryInterface(kOccurrenceInterface, reinterpret_cast<void**>(&typed))) ||
      SUCCEEDED(selected->QueryInterface(kOccurrenceProxyInterface, reinterpret_cast<void**>(&typed)))) {
    // Both forms of occurrence lead to the definition they place, whereas a definition selected
    // directly is taken as it is. Any other object leaves the parameter unchanged.
    CComPtr<IDispatch> placed;
    RETURN_IF_FAILED(hostcall::GetObject(typed, kOccurrenceDefinition, placed));
    definition = placed;
  } else if (SUCCEEDED(selected->QueryInterface(kComponentDefinitionInterface, reinterpret_cast<void**>(&typed)))) {
    definition = typed;
  }
  return hr;
}

HRESULT CComponentManager::GetSelectedComponentDocument(CComPtr<IDispatch>& document) {
  document.Release();
  CComPtr<IDispatch> definition;
  // The HRESULT is of no use here, because it can be a success with nothing selected. The empty
  // definition covers both failure and no selection.
  IGNORE_RESULT(GetSelectedOccurrence(definition, 1));
  if (!definition) return E_FAIL;
  CComPtr<IDispatch> owner;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionDocument, owner));
  if (!owner) return E_FAIL;
  // Delivers the IHostDocument interface, the same one that HighlightComponent queries before it
  // compares documents.
  return owner->QueryInterface(__uuidof(IHostDocument), reinterpret_cast<void**>(&document));
}

// Places the file in the document being edited, then judges by the number of constraints whether a
// Joinpin took hold. All collections are fetched before the component is added, so a failure among
// them leaves the assembly unchanged.
HRESULT CComponentManager::PlaceComponentUsingJoinpins(const CString& fullFileName) {
  if (fullFileName.IsEmpty()) return E_FAIL;
  IComponentSite& site = ComponentSite();
  CComPtr<IDispatch> document;
  RETURN_IF_FAILED(site.GetActiveEditDocument(document));
  CComPtr<IDispatch> assembly;
  if (!document || FAILED(document->QueryInterface(kAssemblyDocumentInterface, reinterpret_cast<void**>(&assembly))))
    return E_FAIL;
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(assembly, kAssemblyComponentDefinition, definition));
  CComPtr<IDispatch> occurrences;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, occurrences));
  CComPtr<IDispatch> constraints;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionConstraints, constraints));
  // Must be read before the component is added, because the comparison afterwards is the only
  // evidence of a connection. With 4 constraints before, 4 afterwards means the component is
  // removed and 6 means it stays.
  LONG constraintsBefore = 0;
  RETURN_IF_FAILED(CountOf(constraints, constraintsBefore));

  CComPtr<IDispatch> added;
  HRESULT hr = hostcall::InvokeObject(occurrences, kOccurrencesAddUsingJoinpins, DISPATCH_METHOD,
                                      {CComVariant(fullFileName), CComVariant(false), Missing()}, added);
  if (FAILED(hr)) return hr;
  LONG addedCount = 0;
  CComPtr<IDispatch> placed;
  // Nothing was added, so there is nothing to take out again; the host's own success code is
  // passed on.
  if (!added || FAILED(CountOf(added, addedCount)) || addedCount < 1) return hr;
  hr = ItemAt(added, 1, placed);
  if (FAILED(hr) || !placed) return hr;

  // No new constraint: no Joinpin connected the component, which is taken
  // out again so that the assembly stays as it was. A count that cannot be
  // read proves no connection either.
  LONG constraintsAfter = constraintsBefore;
  if (FAILED(CountOf(constraints, constraintsAfter)) || constraintsAfter == constraintsBefore) {
    IGNORE_RESULT(Call(placed, kOccurrenceDelete, {}));
    return E_FAIL;
  }

  IDispatch* application = site.GetApplication();
  if (application == nullptr) return E_POINTER;
  // The designer goes on with the host's own command on the new occurrence;
  // whether that can be arranged does not change the placement's result.
  CComPtr<IDispatch> selectSet;
  CComPtr<IDispatch> commandManager;
  // The occurrence is selected before the command starts, so that the command finds it selected.
  // If any step fails, the command is not started.
  if (SUCCEEDED(hostcall::GetObject(document, kDocumentSelectSet, selectSet)) && selectSet &&
      SUCCEEDED(Call(selectSet, kSelectSetSelect, {CComVariant(placed)})) &&
      SUCCEEDED(hostcall::GetObject(application, hostid::kCommandManager, commandManager)) && commandManager) {
    IGNORE_RESULT(Call(commandManager, kCommandManagerStartCommand, {CComVariant(kCommandAfterJoinpinPlacement)}));
  }
  return hr;
}

// Opens the highlight bracket: it stores the set and the document that HighlightComponent checks
// against, and EndHighlight closes it. Each call needs its EndHighlight before the next, because
// the assignment would drop the earlier set without deleting it in the host.
HRESULT CComponentManager::BeginHighlight(IDispatch* document) {
  if (document == nullptr) return E_POINTER;
  CComPtr<IDispatch> sets;
  CComPtr<IDispatch> set;
  if (FAILED(hostcall::GetObject(document, kDocumentHighlightSets, sets)) || !sets ||
      FAILED(hostcall::InvokeObject(sets, kHighlightSetsAdd, DISPATCH_METHOD, {}, set)) || !set) {
    return E_FAIL;
  }
  // Both members are set before the colour, so even if the colour call fails the bracket is open
  // and EndHighlight has a set to remove.
  m_pHighlightSet = set;
  m_pTransferDocument = document;
  const LONG red = 255;
  const LONG green = 0;
  const LONG blue = 0;
  return Call(m_pHighlightSet, kHighlightSetColor, {CComVariant(red), CComVariant(green), CComVariant(blue)});
}

// Adds the occurrences that place the document to the set opened by BeginHighlight. The final code
// comes from the last occurrence read and does not tell whether anything was lit.
HRESULT CComponentManager::HighlightComponent(IDispatch* parent, IDispatch* document, int on) {
  // Only inside a hand-over, and only for components of its document.
  if (parent == nullptr || document == nullptr || !m_pHighlightSet || parent != m_pTransferDocument) return E_FAIL;
  // Switching off clears the whole set, not only the given document's occurrences.
  if (on == 0) return Call(m_pHighlightSet, kHighlightSetClear, {});

  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(parent, hostid::kDocumentType, type));
  // A parent that is not an assembly has no components to light, which counts as success.
  if (type != hostid::kAssemblyDocument) return S_OK;
  CComPtr<IDispatch> assembly;
  CComPtr<IDispatch> definition;
  CComPtr<IDispatch> occurrences;
  if (FAILED(parent->QueryInterface(kAssemblyDocumentInterface, reinterpret_cast<void**>(&assembly))) ||
      FAILED(hostcall::GetObject(assembly, kAssemblyComponentDefinition, definition)) || !definition ||
      FAILED(hostcall::GetObject(definition, kDefinitionOccurrences, occurrences)) || !occurrences) {
    return E_FAIL;
  }
  LONG count = 0;
  HRESULT hr = CountOf(occurrences, count);
  if (FAILED(hr)) return hr;
  // The top level only: a component placed inside a subassembly is not lit
  // at this level.
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<IDispatch> occurrence;
    CComPtr<IDispatch> placed;
    CComPtr<IDispatch> owner;
    CComPtr<IDispatch> placedDocument;
    hr = ItemAt(occurrences, i, occurrence);
    if (FAILED(hr) || !occurrence) continue;
    hr = hostcall::GetObject(occurrence, kOccurrenceDefinition, placed);
    if (FAILED(hr) || !placed) continue;
    hr = hostcall::GetObject(placed, kDefinitionDocument, owner);
    if (FAILED(hr) || !owner) continue;
    // Documents are compared as raw pointers, and one COM object can have a different pointer for
    // each interface. Each candidate is therefore brought to IHostDocument first, and the document
    // passed in has to be that interface too.
    hr = owner->QueryInterface(__uuidof(IHostDocument), reinterpret_cast<void**>(&placedDocument));
    if (FAILED(hr) || placedDocument != document) continue;
    // The loop goes on after a match, so a component placed three times is lit three times.
    IGNORE_RESULT(Call(m_pHighlightSet, kHighlightSetAddItem, {CComVariant(occurrence)}));
  }
  return hr;
}

// Closes the bracket. Failures of the host calls are ignored so that both members are released in
// either case; afterwards HighlightComponent refuses, and a second EndHighlight returns E_POINTER.
HRESULT CComponentManager::EndHighlight() {
  if (!m_pHighlightSet) return E_POINTER;
  IGNORE_RESULT(Call(m_pHighlightSet, kHighlightSetClear, {}));
  IGNORE_RESULT(Call(m_pHighlightSet, kHighlightSetDelete, {}));
  m_pHighlightSet.Release();
  m_pTransferDocument.Release();
  return S_OK;
}
