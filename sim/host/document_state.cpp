/*
 * Gives a document its change flags, edit state and pending update, all starting at zero or false.
 * Only the edit state is writable as a property, and the update method does no more than clear the
 * pending flag.
 */
#include "sim/host/document_state.h"

#include "sim/host/document.h"
#include "sim/host/host_ids.h"

namespace sim::host {

void DefineDocumentState(Document& document) {
  document.DefineProperty(ids::kChangeFlags, VT_I4, Access::kRead, Variant::Int(0));
  document.DefineProperty(ids::kEditState, VT_I4, Access::kReadWrite, Variant::Int(0));
  document.DefineProperty(ids::kNeedsUpdate, VT_BOOL, Access::kRead, Variant::Bool(false));
  document.DefineMethod(ids::kUpdate, {}, [&document](const Arguments&, Variant&) {
    document.SetProperty(ids::kNeedsUpdate, Variant::Bool(false));
    return S_OK;
  });
}

}  // namespace sim::host
