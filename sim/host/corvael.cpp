/*
 * Acts as the designer at work in the simulated host: makes, opens, activates, closes and releases
 * documents, and builds the session that joins Application, add-in site and Designer. New and
 * newly opened documents pass through Adopt, which keeps them in made_, lists them among the
 * Application's open documents and makes them active. Closing removes a document from the open
 * list but not from made_, and ReleaseDocument accepts only documents in that state. Add-ins reach
 * OpenDocument through the Documents.Open method defined in the Corvael constructor.
 */
#include "sim/host/corvael.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/host_type_library.h"
#include "zel/diag.h"
#include "zel/result.h"

namespace sim::host {
namespace {

// Ignores case: "Plate.QPT" gives "qpt", a part. A dot in a folder name does no harm, as
// "v1.2\plate" yields "2\plate", which matches no kind. `type` is written only when the answer is
// true.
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

// The browser shows a file's name without folder and extension.
std::wstring DisplayNameOf(std::wstring_view path) {
  // The folder goes first, so that a dot in a folder name is never taken for the extension's. Only
  // the last dot of the name cuts: "C:\work\pump.v2.qam" shows as "pump.v2".
  const std::size_t slash = path.find_last_of(L"\\/");
  std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of(L'.');
  return std::wstring(dot == std::wstring_view::npos ? name : name.substr(0, dot));
}

Ref<DispatchObject> MakeSite(Application& application) {
  Ref<DispatchObject> site = Make<DispatchObject>();
  site->AnswerInterface(ids::kAddInSiteInterface);
  site->DefineProperty(ids::kSiteApplication, VT_DISPATCH, Access::kRead, Variant::Object(&application));
  return site;
}

}  // namespace

Document* Designer::NewDocument(DocumentType type) {
  // One counter per kind, indexed by the distance from kPart, so the kinds must stay consecutive
  // and within the array's four places. Counters only rise: closing the first part does not free
  // its number.
  const int number = ++newDocumentNumbers_[static_cast<LONG>(type) - static_cast<LONG>(DocumentType::kPart)];
  return Adopt(Make<Document>(type, DocumentTypeName(type) + std::to_wstring(number), L""));
}

HRESULT Designer::OpenDocument(std::wstring_view path, Document** opened) {
  if (opened != nullptr) *opened = nullptr;
  std::wstring_view file = path;
  std::wstring_view levelOfDetail;
  const std::size_t open = path.find(L'<');
  // For "C:\a.qam<Top>" the bracket is at 8 and the size is 13, so the file is the first 8
  // characters and the level is 13 - 8 - 2 = 3 characters from 9, "Top".
  if (open != std::wstring_view::npos && path.back() == L'>') {
    file = path.substr(0, open);
    levelOfDetail = path.substr(open + 1, path.size() - open - 2);
  }
  DocumentType type{};
  // Tests the file without its level of detail; with the brackets left on, the extension would
  // match no kind.
  if (!TypeFromExtension(file, &type)) return E_INVALIDARG;
  Document* document = static_cast<Document*>(application_.Documents().Find(path));
  if (document != nullptr) {
    application_.SetActiveDocument(document);
  } else {
    Ref<Document> made = Make<Document>(type, DisplayNameOf(file), std::wstring(file));
    // Set before Adopt, so that the document is complete when it joins the open documents.
    made->SetLevelOfDetail(levelOfDetail);
    document = Adopt(made);
  }
  if (opened != nullptr) *opened = document;
  return S_OK;
}

HRESULT Designer::CloseDocument(Document* document) {
  if (!IsOpen(document)) return E_INVALIDARG;
  application_.Documents().Remove(document);
  document->MarkClosed();
  // Runs after the removal, so the last remaining document can be chosen. Closing a document that
  // is not active leaves the active one alone; closing the last one leaves none active.
  if (application_.ActiveDocument() == document) {
    Collection& open = application_.Documents();
    application_.SetActiveDocument(open.Count() == 0 ? nullptr : static_cast<Document*>(open.At(open.Count() - 1)));
  }
  return S_OK;
}

HRESULT Designer::ActivateDocument(Document* document) {
  if (!IsOpen(document)) return E_INVALIDARG;
  application_.SetActiveDocument(document);
  return S_OK;
}

HRESULT Designer::ReleaseDocument(Document* document) {
  constexpr DISPID kReleaseDocumentEvent = 0x300062A;
  // Compares addresses without touching the document, so a pointer this host never made is refused
  // before use.
  const bool made =
      std::any_of(made_.begin(), made_.end(), [&](const Ref<Document>& d) { return d.get() == document; });
  if (!made || IsOpen(document)) return E_INVALIDARG;
  // The event fires twice, each time with its own handling code starting at 0. Neither the code
  // nor the sinks' results are looked at, so an add-in cannot stop the release.
  for (const LONG timing : {4097, 4098}) {
    LONG handlingCode = 0;
    static_cast<void>(FireHostEvent(
        application_, HostEvents::kApplication, kReleaseDocumentEvent,
        {Variant::Object(document), Variant::Object(nullptr), Variant::Int(timing), Variant::IntRef(&handlingCode)}));
  }
  return S_OK;
}

// Compares addresses only. CloseDocument and ActivateDocument rely on this to turn away a null or
// unknown pointer before they use it.
bool Designer::IsOpen(Document* document) const {
  const Collection& open = application_.Documents();
  for (std::size_t i = 0; i < open.Count(); ++i) {
    if (open.At(i) == document) return true;
  }
  return false;
}

Document* Designer::Adopt(Ref<Document> document) {
  // A document's parent is its Application, handed out without the
  // document holding it.
  document->DefineGetter(ids::kParent, [this](const Arguments&, Variant& result) {
    result = Variant::Object(&application_);
    return S_OK;
  });
  // The document is listed as open before it is made active, so the active document is always
  // found among the open ones.
  made_.push_back(document);
  application_.Documents().Add(document.get());
  application_.SetActiveDocument(document.get());
  return document.get();
}

// Members are built in the order the class declares them; application_ must stay first there,
// since the site and the designer are both made from it.
Corvael::Corvael() : application_(Make<Application>()), site_(MakeSite(*application_)), designer_(*application_) {
  // Documents.Open(path, visible): opened by the host on an add-in's behalf.
  application_->Documents().DefineMethod(ids::kOpenDocument, {Param{VT_BSTR}, Param{VT_BOOL}},
                                         [this](const Arguments& arguments, Variant& result) {
                                           Document* opened = nullptr;
                                           RETURN_IF_FAILED(designer_.OpenDocument(arguments.Text(0), &opened));
                                           // `opened` is set once OpenDocument has succeeded. Only
                                           // false has an effect: a document already open is
                                           // hidden by it, while true leaves its visibility as it
                                           // was.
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
