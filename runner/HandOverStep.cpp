// This program links the add-in's objects: the component manager, the core
// object and the gateway here are the add-in's own.
#include "runner/HandOverStep.h"

#include <atlbase.h>

#include <map>
#include <set>

#include "components/ComponentManager.h"
#include "components/StdPartManager.h"
#include "core/kernel/AddInCore.h"
#include "core/module/ZELDAddInServer.h"
#include "sim/host/components.h"
#include "sim/host/corvael.h"
#include "sim/host/host_ids.h"
#include "sim/host/hresult_text.h"
#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"
#include "zel/result.h"

namespace runner {
namespace {

using sim::host::Document;
using sim::host::DocumentType;

// The designer's new documents, each under the name the step gives it.
class NewStructure {
 public:
  // Builds the tree from the names in their given order. There must be at least the assembly's
  // name, as names[0] is read without a test; the parser asks for two names or more.
  NewStructure(sim::host::Corvael& host, const std::vector<std::wstring>& names) : host_(host) {
    top_ = Named(DocumentType::kAssembly, names[0]);
    for (std::size_t i = 1; i < names.size(); ++i) {
      // For "Drive/Shaft" the slash is at 5: "Drive" names the sub-assembly and "Shaft" the part
      // in it. A name without a slash goes directly under the top assembly.
      const std::size_t slash = names[i].find(L'/');
      Document* parent = top_;
      if (slash != std::wstring::npos) {
        const std::wstring subName = names[i].substr(0, slash);
        // The reference is to the map's own slot, which starts as null for a new name. So
        // "Drive/Shaft Drive/Gear" makes and places Drive once, and the second name finds it
        // there.
        Document*& sub = subs_[subName];
        if (sub == nullptr) {
          sub = Named(DocumentType::kAssembly, subName);
          top_->AddOccurrence(sub);
        }
        parent = sub;
      }
      const std::wstring name = names[i].substr(slash == std::wstring::npos ? 0 : slash + 1);
      // "Bolt=C:\Libraries\Screws\M8.qpt" is cut at the equals sign into the name Bolt and the
      // path of the file to open.
      const std::size_t equals = name.find(L'=');
      parent->AddOccurrence(equals == std::wstring::npos
                                ? Named(DocumentType::kPart, name)
                                : LibraryPart(name.substr(0, equals), name.substr(equals + 1)));
    }
    // The top assembly is activated last, when its whole structure is in place.
    IGNORE_RESULT(host_.User().ActivateDocument(top_));
  }

  Document* Top() const { return top_; }
  bool IsLibraryPart(Document* document) const { return libraryParts_.count(document) != 0; }
  // In order of creation: the top assembly first, and a sub-assembly before its own parts. The
  // report follows this order.
  const std::vector<Document*>& InOrder() const { return inOrder_; }

 private:
  // Makes a new document, stores the step's name in it and enters it in the list for the report.
  // The name goes under the same property id that LibraryPart uses.
  Document* Named(DocumentType type, const std::wstring& name) {
    Document* document = host_.User().NewDocument(type);
    document->SetProperty(0x3000201, sim::host::Variant::String(name));
    inOrder_.push_back(document);
    return document;
  }

  // A part of the host's standard-parts library, placed from its file with
  // the subtype the library gives its parts.
  Document* LibraryPart(const std::wstring& name, const std::wstring& path) {
    Document* document = nullptr;
    // If the file does not open, an ordinary new part with the same name takes its place. It is
    // not entered in libraryParts_, so the report treats it like any other component.
    if (FAILED(host_.User().OpenDocument(path, &document)) || document == nullptr)
      return Named(DocumentType::kPart, name);
    const CComVariant subType(L"{9C88D3AF-C3EB-11D3-B79E-0060B0F159EF}");
    // The subtype is stored twice, in the document's property set and under the host's own
    // property id, so that a reader of either finds the same value.
    document->Properties()
        .AddSet(L"Design Tracking Properties", L"32853F0F-3444-11d1-9E93-0060B03C1CA6")
        ->AddProperty(L"Document SubType", subType);
    document->SetProperty(sim::host::ids::kSubType, sim::host::Variant::String(subType.bstrVal));
    document->SetProperty(0x3000201, sim::host::Variant::String(name));
    inOrder_.push_back(document);
    libraryParts_.insert(document);
    return document;
  }

  sim::host::Corvael& host_;
  Document* top_ = nullptr;
  std::set<Document*> libraryParts_;
  std::map<std::wstring, Document*> subs_;
  std::vector<Document*> inOrder_;
};

}  // namespace

// Sets up a host, an active add-in server and the new documents, transfers the structure from its
// top, then reads back what each document received. A failed transfer does not end the step: its
// code is printed and the documents are still listed.
std::wstring RunHandOver(const std::vector<std::wstring>& names) {
  sim::host::Corvael host;
  sim::host::MessageBoxScript boxes;
  // Installed before the server is made, so that a message box during activation is recorded as
  // well as one during the transfer.
  sim::host::InstallMessageBoxScript(boxes);
  CComObject<CZELDAddInServer>* created = nullptr;
  if (FAILED(CComObject<CZELDAddInServer>::CreateInstance(&created))) return L"result: no add-in server";
  // CreateInstance gives the object a reference count of zero; this pointer takes the first
  // reference and so keeps it alive.
  CComPtr<CComObject<CZELDAddInServer>> server(created);
  IGNORE_RESULT(server->Activate(host.Site(), VARIANT_TRUE));

  NewStructure structure(host, names);
  IDispatch* top = structure.Top();
  int count = 0;
  ULONGLONG withoutKey = 0;
  const HRESULT hr = theComponentManager.TransferComponents(&top, count, withoutKey);

  std::wstring result = L"result: " + sim::host::HResultText(hr) + L", " + std::to_wstring(count) + L" of " +
                        std::to_wstring(withoutKey) + L" documents without key registered";
  for (Document* document : structure.InOrder()) {
    // The top document took its new name; each component was saved under
    // its own and the new file took its place.
    CString fileName;
    if (structure.IsLibraryPart(document)) {
      // Registered where it lies, under the link name of its library.
      int libraryPart = 0;
      const int library = theStdPartManager.GetLibraryNumber(document, &libraryPart);
      const CString key = CAddInCore::GetInstance()->GetKeyForDocument(document);
      result += L"\n  " + document->DisplayName() + L": library " + std::to_wstring(library) +
                (libraryPart == 1 ? L", library part" : L"") + L", " + document->FullFileName() + L", ZELKEY " +
                (key.IsEmpty() ? std::wstring(L"none") : std::wstring(key.GetString()));
      continue;
    }
    if (document == structure.Top()) {
      fileName = document->FullFileName().c_str();
    } else {
      // A component without a registered name leaves fileName empty. It prints as "no file", and
      // its key is then read from the document itself.
      theComponentManager.GetRegisteredName(fileName, document);
    }
    Document* registered = document;
    if (document != structure.Top() && !fileName.IsEmpty())
      registered = static_cast<Document*>(host.App().Documents().Find(fileName.GetString()));
    const CString key = registered != nullptr ? CAddInCore::GetInstance()->GetKeyForDocument(registered) : CString();
    result += L"\n  " + document->DisplayName() + L": " +
              (fileName.IsEmpty() ? std::wstring(L"no file") : std::wstring(fileName.GetString())) + L", ZELKEY " +
              (key.IsEmpty() ? std::wstring(L"none") : std::wstring(key.GetString()));
  }
  for (const sim::host::ShownMessageBox& box : boxes.Shown()) result += L"\n  message box: " + box.text;
  // The order matters: the server is deactivated and released while the host still exists and
  // boxes are still recorded. The script is taken out last, and before `boxes` goes out of scope,
  // because the hook must not refer to a destroyed object.
  IGNORE_RESULT(server->Deactivate());
  server.Release();
  sim::host::RemoveMessageBoxScript();
  return result;
}

}  // namespace runner
