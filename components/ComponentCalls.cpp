/*
 * Walks from a host occurrence to the document it places, one dispatch read at a time, and finds
 * which special manager claims a document. PlacedDocument reads the occurrence's definition and
 * passes it to DefinitionDocument, which reads that definition's document and has QueryDocument
 * ask it for the host's document interface. On that path a failed step ends the walk with its
 * error and leaves the output empty.
 */
#include "components/ComponentCalls.h"

#include "components/SpecialComponentManagers.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "pdm/KestranaApplication.h"
#include "zel/result.h"

namespace componentcalls {
namespace {
constexpr DISPID kOccurrenceDefinition = 0x4001333;
constexpr DISPID kDefinitionDocument = 0x4001136;
}  // namespace

HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item) {
  const CComVariant position(index);
  return hostcall::InvokeObject(collection, hostid::kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {position},
                                item);
}

HRESULT QueryDocument(IDispatch* object, CComPtr<IDispatch>& document) {
  // Emptied first, because CComPtr's address-of operator expects a null pointer and the query
  // would overwrite a held one without releasing it.
  document.Release();
  if (object == nullptr) return E_POINTER;
  return object->QueryInterface(__uuidof(IHostDocument), reinterpret_cast<void**>(&document));
}

HRESULT DefinitionDocument(IDispatch* definition, CComPtr<IDispatch>& document) {
  document.Release();
  CComPtr<IDispatch> placed;
  RETURN_IF_FAILED(hostcall::GetObject(definition, kDefinitionDocument, placed));
  return QueryDocument(placed, document);
}

HRESULT PlacedDocument(IDispatch* occurrence, CComPtr<IDispatch>& document) {
  document.Release();
  CComPtr<IDispatch> definition;
  RETURN_IF_FAILED(hostcall::GetObject(occurrence, kOccurrenceDefinition, definition));
  return DefinitionDocument(definition, document);
}

CSpecialComponentMgrBase* FindSpecialManager(IDispatch* document) {
  CSpecialComponentMgrBase* const managers[] = {&thePIPComponentManager, &theCABComponentManager,
                                                &theFUNComponentManager, &theFRMComponentManager};
  for (CSpecialComponentMgrBase* manager : managers) {
    // The first claim wins: a document that thePIPComponentManager and theFRMComponentManager both
    // claimed would go to the former.
    if (manager->IsSpecialDocument(document) != 0) return manager;
  }
  return nullptr;
}

TransferBracket::TransferBracket() { theKestranaApp.BeginTransferComponents(); }

TransferBracket::~TransferBracket() { theKestranaApp.EndTransferComponents(); }

}  // namespace componentcalls
