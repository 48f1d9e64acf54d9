#include "core/kernel/UpperTierLinks.h"

#include "zel/pending.h"

namespace corelinks {
namespace {
ISaveOperationLink* g_saveOperation = nullptr;
IPropertyPassLink* g_propertyPasses = nullptr;
ILevelOfDetailChoiceLink* g_levelOfDetailChoice = nullptr;
IDWFPublisherLink* g_dwfPublisher = nullptr;
}  // namespace

void SetSaveOperation(ISaveOperationLink* link) { g_saveOperation = link; }
void SetPropertyPasses(IPropertyPassLink* link) { g_propertyPasses = link; }
void SetLevelOfDetailChoice(ILevelOfDetailChoiceLink* link) { g_levelOfDetailChoice = link; }
void SetDWFPublisher(IDWFPublisherLink* link) { g_dwfPublisher = link; }

// Before the save handler exists (or after it is gone) no save runs: no key
// is the one being saved, and there is no save to unlock a document after.
int MatchActiveKey(const CString& key) {
  if (g_saveOperation == nullptr) return 0;
  return g_saveOperation->MatchActiveKey(key);
}

void AddDocumentToUnlock(const CString& key) {
  if (g_saveOperation != nullptr) g_saveOperation->AddDocumentToUnlock(key);
}

// The property passes' link stands from load to unload; before or after
// it, no pass runs that a refusal could end, nor any pass at all.
void SetWriteRefused(int refused) {
  if (g_propertyPasses != nullptr) g_propertyPasses->SetWriteRefused(refused);
}

HRESULT UpdateProperties(IDispatch* document, int recursive) {
  if (g_propertyPasses == nullptr) return E_NOTIMPL;
  return g_propertyPasses->UpdateProperties(document, recursive);
}

HRESULT UpdateDisplayNames(IDispatch* document, int recursive) {
  if (g_propertyPasses == nullptr) return E_NOTIMPL;
  return g_propertyPasses->UpdateDisplayNames(document, recursive);
}

INT_PTR ChooseLevelOfDetail(const CString& key, const std::vector<CString>& names, const CString& current,
                            CString& chosen) {
  chosen.Empty();
  // The file-dialog sink offers the dialog while it lives; without it the
  // choice is left as if cancelled.
  if (g_levelOfDetailChoice == nullptr) return IDCANCEL;
  return g_levelOfDetailChoice->ChooseLevelOfDetail(key, names, current, chosen);
}

HRESULT PublishDWF(IDispatch* application, IDispatch* document, const CString& dwfPath) {
  if (g_dwfPublisher == nullptr) return ZELD_PENDING("CDWFPublisher::Publish", E_NOTIMPL);
  return g_dwfPublisher->Publish(application, document, dwfPath);
}
}  // namespace corelinks
