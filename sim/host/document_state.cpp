#include "sim/host/document_state.h"

#include <cstdio>

#include <io.h>

#include "sim/host/document.h"
#include "sim/host/host_ids.h"

namespace sim::host {

void DefineDocumentState(Document& document) {
  document.DefineProperty(ids::kDirty, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  document.DefineProperty(ids::kChangeFlags, VT_I4, Access::kRead, Variant::Int(0));
  document.DefineProperty(ids::kEditState, VT_I4, Access::kReadWrite, Variant::Int(0));
  document.DefineProperty(ids::kNeedsUpdate, VT_BOOL, Access::kRead, Variant::Bool(false));
  document.DefineMethod(ids::kUpdate, {}, [&document](const Arguments&, Variant&) {
    document.SetProperty(ids::kNeedsUpdate, Variant::Bool(false));
    return S_OK;
  });
  document.DefineMethod(ids::kSaveAs, {Param{VT_BSTR}, Param{VT_BOOL}}, [&document](const Arguments& args, Variant&) {
    const std::wstring name = args.Text(0);
    if (name.empty()) return E_INVALIDARG;
    FILE* file = _wfopen(name.c_str(), L"wb");
    if (file == nullptr) return E_FAIL;
    std::fputs("Corvael document\n", file);
    std::fclose(file);
    if (!args.Bool(1)) {
      document.SetProperty(ids::kFullFileName, Variant::String(name));
      document.SetProperty(ids::kDirty, Variant::Bool(false));
    }
    return S_OK;
  });
}

}  // namespace sim::host
