#include "sim/host/corvael.h"

#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/host_type_library.h"
#include "zel/diag.h"
#include "zel/result.h"

namespace sim::host {
namespace {

Ref<DispatchObject> MakeSite(Application& application) {
  Ref<DispatchObject> site = Make<DispatchObject>();
  site->AnswerInterface(ids::kAddInSiteInterface);
  site->DefineProperty(ids::kSiteApplication, VT_DISPATCH, Access::kRead, Variant::Object(&application));
  return site;
}

}  // namespace

Corvael::Corvael() : application_(Make<Application>()), site_(MakeSite(*application_)), designer_(*application_) {
  // Documents.Open(path, visible): opened by the host on an add-in's behalf.
  application_->Documents().DefineMethod(
      ids::kOpenDocument, {Param{VT_BSTR}, Param{VT_BOOL}}, [this](const Arguments& arguments, Variant& result) {
        application_->Journal().Add(L"asked: Open(" + arguments.Text(0) + (arguments.Bool(1) ? L")" : L", invisibly)"));
        Document* opened = nullptr;
        RETURN_IF_FAILED(designer_.OpenDocument(arguments.Text(0), &opened));
        if (opened == nullptr) return E_ABORT;  // an add-in took the open over
        if (!arguments.Bool(1)) opened->SetVisible(false);
        result = Variant::Object(opened);
        return S_OK;
      });
  // Corvael's setup registers its type library, from which add-ins read the
  // argument types of its events; every host registers it again, so that a
  // test's withdrawal cannot reach the next host.
  if (FAILED(RegisterHostTypeLibrary()))
    zel::ReportDiagnostic(L"sim::host: the host's type library is not registered\n");
}

}  // namespace sim::host
