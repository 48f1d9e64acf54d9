// Save steps 11, 12 and 13: a document's properties in step with the PDM
// around its save. Before the write the designer may have the document and
// everything it references updated from the PDM (the documents the PDM
// reserved for that are released after the write); a copy made by the
// save-as dialog has its properties updated by the PDM; the host's mass
// properties are computed afresh before the write and the document's
// properties go to the PDM's fields after it.
#include <windows.h>

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/Settings.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "pdm/KestranaApplication.h"
#include "transfer/PropertyManager.h"
#include "zel/guid.h"
#include "zel/result.h"

namespace {

constexpr IID kPartDocumentInterface = zel::GuidFromString("29F0D463-C114-11D2-B77F-0060B0F159EF");
constexpr IID kAssemblyDocumentInterface = zel::GuidFromString("29F0D465-C114-11D2-B77F-0060B0F159EF");
constexpr DISPID kPartComponentDefinition = 0x5000102;
constexpr DISPID kPartMassProperties = 0x500020C;
constexpr DISPID kAssemblyComponentDefinition = 0x6000102;
constexpr DISPID kAssemblyMassProperties = 0x6000204;
constexpr DISPID kMassPropertiesCacheResults = 0x300870D;
constexpr DISPID kMassPropertiesMass = 0x3008703;
constexpr DISPID kControlDefinitionExecute = 0x3009A19;
constexpr int kPropertyPromptKind = 2;
constexpr int kUpdateButton = 592;
constexpr int kNoUpdateButton = 594;
constexpr int kDocumentAndReferences = 2;

// The mass properties of a part or an assembly; null for the other types
// and when the host does not give them.
CComPtr<IDispatch> MassPropertiesOf(IDispatch* document) {
  const LONG type = CZELDApplicationEvents::GetDocumentType(document);
  const bool part = type == hostid::kPartDocument;
  if (!part && type != hostid::kAssemblyDocument) return nullptr;
  CComPtr<IDispatch> typed;
  CComPtr<IDispatch> definition;
  CComPtr<IDispatch> mass;
  if (FAILED(document->QueryInterface(part ? kPartDocumentInterface : kAssemblyDocumentInterface,
                                      reinterpret_cast<void**>(&typed))) ||
      !typed ||
      FAILED(hostcall::GetObject(typed, part ? kPartComponentDefinition : kAssemblyComponentDefinition, definition)) ||
      !definition ||
      FAILED(hostcall::GetObject(definition, part ? kPartMassProperties : kAssemblyMassProperties, mass)))
    return nullptr;
  return mass;
}

// Has the host compute the document's mass properties afresh, so that the
// file written carries them and the transfer after the write reads them.
void UpdateMassProperties(IDispatch* document) {
  const CComPtr<IDispatch> mass = MassPropertiesOf(document);
  if (!mass) return;
  IGNORE_RESULT(hostcall::PutProperty(mass, kMassPropertiesCacheResults, CComVariant(false)));
  CComPtr<IDispatch> commandManager;
  CComPtr<IDispatch> definitions;
  CComPtr<IDispatch> update;
  IDispatch* application = CAddInCore::GetInstance()->GetApplication();
  if (application != nullptr && SUCCEEDED(hostcall::GetObject(application, hostid::kCommandManager, commandManager)) &&
      commandManager && SUCCEEDED(hostcall::GetObject(commandManager, hostid::kControlDefinitions, definitions)) &&
      definitions &&
      SUCCEEDED(hostcall::InvokeObject(definitions, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                       {CComVariant(L"AppUpdateMassPropertiesCmd")}, update)) &&
      update)
    IGNORE_RESULT(hostcall::Invoke(update, kControlDefinitionExecute, DISPATCH_METHOD, {CComVariant(true)}, nullptr));
  CComVariant value;
  IGNORE_RESULT(hostcall::GetProperty(mass, kMassPropertiesMass, VT_R8, value));
}

}  // namespace

void CSaveDocumentHandler::EndUpdateOperation() {
  // A release the PDM did not confirm goes to the core's list of
  // reservations, which tries again at the document's close and at the
  // deactivation, so that no reservation taken for the save outlives it.
  for (const CString& key : m_UnlockKeys)
    if (!theKestranaApp.UnlockDocument(key) && CAddInCore::m_pInstance != nullptr)
      CAddInCore::m_pInstance->AddLockedDocument(key);
  m_UnlockKeys.clear();
  m_bUpdateRunning = 0;
  m_strActiveUpdateKey.Empty();
}

void CSaveDocumentHandler::SettleUpdateOperation(int endedBy, const ChainRun& run) {
  if (m_strActiveUpdateKey.IsEmpty() && m_bUpdateRunning == 0) return;
  // The host abandons a save cancelled at any of its before events: no after
  // event will end the operation.
  const bool abandoned = m_nTiming == kBefore && m_pHandlingCode != nullptr && *m_pHandlingCode == kCancel;
  // An after event whose chain ended before the update step would leave the
  // recording document's operation open for good.
  const bool endedEarly = m_nTiming == kAfter && run.updateFromPDM && endedBy != 0 && endedBy < kUpdateFromPDMStep &&
                          MatchActiveKey(m_strDocumentKey) > 0;
  if (abandoned || endedEarly) EndUpdateOperation();
}

int CSaveDocumentHandler::UpdateFromPDMBeforeSave() {
  if (theKestranaApp.IsJobServer() || !m_strSaveCopyKey.IsEmpty() ||
      theKestranaApp.GetSymbol(L"UpdateDocumentInProgress").CompareNoCase(L"1") == 0)
    return 1;
  if (m_nTiming == kBefore) {
    if (MatchActiveKey(m_strDocumentKey) != 0) return 1;
    m_strActiveUpdateKey = m_strDocumentKey;
    if (theKestranaApp.GetPromptPropUpdate(m_strDocumentKey) != 1) return 1;
    CSettings* settings = CSettings::GetInstance();
    if (settings == nullptr) return 1;
    if (settings->m_bPropUpdatePromptArmed != 0) {
      const CString text = theKestranaApp.GetText(L"CRVT645", 0, CString());
      IGNORE_RESULT(
          CMsgHandler::TheMsgHandler()->ShowPromptDialog(kPropertyPromptKind, text, 1, kUpdateButton, kNoUpdateButton));
    }
    if (settings->m_bJobServerRunning == 0 && settings->m_bRespondPromptPropUpdate != 1) return 1;
    m_bUpdateRunning = 1;
    CAddInCore* core = CAddInCore::GetInstance();
    if (core->GetServer() == nullptr) {
      // The add-in is going: nothing will end the operation later.
      EndUpdateOperation();
      return 0;
    }
    if (m_pDocument != nullptr && !m_strDocumentKey.IsEmpty())
      IGNORE_RESULT(core->UpdatePropertiesAndNames(m_pDocument, kDocumentAndReferences, kDocumentAndReferences));
    return 1;
  }
  if (m_nTiming == kAfter) {
    switch (MatchActiveKey(m_strDocumentKey)) {
      case 1:
        m_strActiveUpdateKey.Empty();
        break;
      case 2:
        EndUpdateOperation();
        break;
      default:
        break;
    }
  }
  return 1;
}

int CSaveDocumentHandler::UpdateCopyProperties() {
  if (m_nTiming != kAfter) return 1;
  if (!m_strSaveCopyName.IsEmpty() && m_bUpdateCopy != 0) {
    IGNORE_RESULT(theKestranaApp.RunUpdateProps2(m_strSaveCopyName));
    m_bUpdateCopy = 0;
  }
  return 1;
}

int CSaveDocumentHandler::PropertiesToKESTRANA() {
  const CString key = SavedFileKey();
  if (m_nTiming == kBefore) {
    if (key.IsEmpty() || theKestranaApp.GetTransferPropertiesOnSave(key)) UpdateMassProperties(m_pDocument);
    return 1;
  }
  if (m_nTiming != kAfter || key.IsEmpty() || !theKestranaApp.GetTransferPropertiesOnSave(key)) return 1;
  CMsgHandler* log = CMsgHandler::TheMsgHandler();
  const wchar_t* keyText = key;
  log->LogMessage(CMsgHandler::kPerfStart,
                  L"PropertiesToKESTRANA: Start transferring properties to Kestrana for ZELKEY: %s", keyText);
  CStringList fields;
  const HRESULT hr = thePropertyManager.BuildFieldList(m_pDocument, L"PropertiesToKESTRANA", &fields, 1);
  if (FAILED(hr)) {
    log->LogMessage(CMsgHandler::kInfo,
                    L"PropertiesToKESTRANA: Failed to get properties for Kestrana for ZELKEY: %s (hr = %X)", keyText,
                    hr);
    return 0;
  }
  if (theKestranaApp.SetProperties(key, &fields) != 0)
    log->LogMessage(CMsgHandler::kError,
                    L"PropertiesToKESTRANA: Failed to send properties to Kestrana fields (ZELKEY = %s)", keyText);
  log->LogMessage(CMsgHandler::kPerfEnd,
                  L"PropertiesToKESTRANA: End transferring properties to Kestrana for ZELKEY: %s", keyText);
  return 1;
}
