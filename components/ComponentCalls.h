// Host calls that the component operations share: an item of a host
// collection, a host object as a document, the document an occurrence
// places, and the PDM's transfer bracket around a hand-over.
#pragma once

#include <atlbase.h>
#include <oaidl.h>

class CSpecialComponentMgrBase;

namespace componentcalls {

// The collection's item at a 1-based index.
HRESULT ItemAt(IDispatch* collection, LONG index, CComPtr<IDispatch>& item);
// The object queried for the host's document interface; E_POINTER for null.
HRESULT QueryDocument(IDispatch* object, CComPtr<IDispatch>& document);
// The document of a component definition, and the one an occurrence
// places (its definition's), as documents.
HRESULT PlacedDocument(IDispatch* occurrence, CComPtr<IDispatch>& document);
HRESULT DefinitionDocument(IDispatch* definition, CComPtr<IDispatch>& document);

// The manager of the special environment that claims the document, asked
// in the order tube and pipe, cable and harness, design accelerator, frame;
// null when none does.
CSpecialComponentMgrBase* FindSpecialManager(IDispatch* document);

// The PDM's transfer bracket around a hand-over, closed on every way out.
class TransferBracket {
 public:
  TransferBracket();
  ~TransferBracket();
  TransferBracket(const TransferBracket&) = delete;
  TransferBracket& operator=(const TransferBracket&) = delete;
};

}  // namespace componentcalls
