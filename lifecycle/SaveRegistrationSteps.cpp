// Save steps 1 to 7: what the host is about to write, or has just written,
// becomes known to the PDM. A custom standard part and a part made by the
// host's part-making commands get their PDM records and file names before
// their first write; an assembly's new components are handed over; family
// factories and members get their display names, records and file types;
// standard parts and referenced design files are registered after the
// write.
#include <windows.h>

#include "components/ComponentManager.h"
#include "components/CustomComponentManager.h"
#include "components/ModalWindowGuard.h"
#include "components/StdPartManager.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/ServerLink.h"
#include "core/kernel/Settings.h"
#include "core/base/SharedFlags.h"
#include "lifecycle/base/PressButtonHook.h"
#include "lifecycle/SaveDocumentHandler.h"
#include "lifecycle/ZELDApplicationEvents.h"
#include "lifecycle/ZELDUserInputEvents.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmQuote.h"
#include "transfer/PropertyManager.h"
#include "zel/result.h"

namespace {

constexpr DISPID kDocumentSaveCount = 0x3000216;
constexpr DISPID kDocumentReferencedFiles = 0x3000214;
constexpr DISPID kReferencedFileFullFileName = 0x3002A05;
constexpr UINT kErrorIcon = 0x10;
constexpr int kFactory = 1;
constexpr int kStandardMember = 2;
constexpr int kUserMember = 3;

// How often the host has written the document; 0 when that cannot be read.
LONG SaveCountOf(IDispatch* document) {
  LONG count = 0;
  if (FAILED(hostcall::GetLong(document, kDocumentSaveCount, count))) return 0;
  return count;
}

HRESULT PutFullFileName(IDispatch* document, const CString& name) {
  return hostcall::PutProperty(document, hostid::kDocumentFullFileName, CComVariant(name));
}

bool IsSameObject(IDispatch* first, IDispatch* second) {
  if (first == nullptr || second == nullptr) return false;
  CComPtr<IUnknown> one;
  CComPtr<IUnknown> other;
  if (FAILED(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&one))) ||
      FAILED(second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&other))))
    return false;
  return one == other;
}

// The design files whose PDM records a saved part or assembly gets, by their
// upper-cased extension.
bool IsDesignFileExtension(const CString& extension) {
  static const wchar_t* const kExtensions[] = {L"FINS", L"FMSH", L"FRES", L"FSAT", L"FTES", L"FWIZ", L"FX_T"};
  for (const wchar_t* known : kExtensions)
    if (extension == known) return true;
  return false;
}

// The file name as the PDM's link names carry it: upper case, the data
// folder as its macro, each "$" as `dollar` (the PDM expands macros inside
// the text it reads, so a plain "$" must come doubled once per expansion).
CString LinkFormOf(const CString& fileName, const CString& dataPath, const wchar_t* dollar) {
  CString form = fileName;
  form.MakeUpper();
  if (!dataPath.IsEmpty()) form.Replace(dataPath, L"$(DATPATH)");
  form.Replace(L"$", dollar);
  return form;
}

}  // namespace

int CSaveDocumentHandler::PrepareCustomStdPart() {
  if (m_nTiming != kBefore || !m_strDocumentKey.IsEmpty()) return 1;
  if (theCustomComponentManager.IsCustomPart(m_pDocument) == 0 || theHostAppHelper.DocumentFileExists(m_pDocument))
    return 1;
  CString newFileName;
  IGNORE_RESULT(theCustomComponentManager.CreatePDMDocument(newFileName, m_pDocument));
  if (!newFileName.IsEmpty()) IGNORE_RESULT(PutFullFileName(m_pDocument, newFileName));
  return 1;
}

// Whatever cannot be read here, the host writes all the same: only the hand-
// over is left out, so that the later steps still register what they can.
int CSaveDocumentHandler::TransferNewComponents() {
  if (m_nTiming != kBefore || theKestranaApp.IsJobServerRunning()) return 1;
  CComPtr<IDispatch> active;
  CComPtr<IDispatch> references;
  LONG count = 0;
  HRESULT hr = CAddInCore::GetInstance()->GetActiveDocument(&active);
  if (SUCCEEDED(hr)) hr = hostcall::GetObject(active, hostid::kDocumentReferencedDocuments, references);
  if (SUCCEEDED(hr)) hr = references ? hostcall::GetLong(references, hostid::kCollectionCount, count) : E_POINTER;
  if (FAILED(hr)) {
    CMsgHandler::TheMsgHandler()->LogMessage(
        CMsgHandler::kError, L"TransferNewComponents(): Failed to read the active document's references (hr = %X)", hr);
    return 1;
  }
  if (count < 1) return 1;
  LONG type = 0;
  if (FAILED(hr = hostcall::GetLong(active, hostid::kDocumentType, type))) {
    CMsgHandler::TheMsgHandler()->LogMessage(
        CMsgHandler::kError, L"TransferNewComponents(): Failed to read the active document's type (hr = %X)", hr);
    return 1;
  }
  if (type != hostid::kAssemblyDocument || !IsSameObject(active, m_pDocument)) return 1;
  switch (theComponentManager.AskTransferNewComponents()) {
    case 1:
      theComponentManager.TransferNewComponentsOnSave();
      return 1;
    case 0: {
      // The markup question's setting says whether a save may go on without
      // the hand-over.
      const CSettings* settings = CSettings::GetInstance();
      if (settings != nullptr && settings->m_bShowPreOpenDialog == 1) return 1;
      if (m_pHandlingCode != nullptr) *m_pHandlingCode = kCancel;
      return 0;
    }
    default:
      return 1;
  }
}

int CSaveDocumentHandler::ProcessVaripiece() {
  if (m_nTiming != kBefore && m_nTiming != kAfter) return 1;
  int kind = -1;
  const bool family = theVaripieceManager.Classify(m_pDocument, kind) != 0;
  if (!family) kind = -1;
  const LONG saveCount = SaveCountOf(m_pDocument);
  CAddInCore* core = CAddInCore::GetInstance();
  if (m_nTiming == kBefore) {
    if (kind == kFactory) {
      if (theVaripieceManager.m_bBusy == 0)
        IGNORE_RESULT(thePropertyManager.SetDisplayNameFromFile(m_pDocument, CString()));
    } else if ((kind == kStandardMember || kind == kUserMember) &&
               !theVaripieceManager.IsFactoryVaripieceInPDM(m_pDocument)) {
      CString text;
      core->GetMessageTextByKey(text, L"CRVT591", TRUE, CString());
      CMsgHandler::TheMsgHandler()->ShowMessage(text, kErrorIcon, nullptr);
      if (m_pHandlingCode != nullptr) *m_pHandlingCode = kCancel;
    }
    if (g_bButtonPressed == 1 && !g_strVaripieceMemberFileName.IsEmpty() && kind == kUserMember)
      IGNORE_RESULT(PutFullFileName(m_pDocument, g_strVaripieceMemberFileName));
    return 1;
  }
  if (kind == kStandardMember && theVaripieceManager.m_bBusy == 0 && saveCount == 1 && m_strDocumentKey.IsEmpty()) {
    IGNORE_RESULT(theVaripieceManager.CreatePDMDocuments(m_pDocument, kStandardMember, nullptr, nullptr, 1));
    m_strDocumentKey = core->GetKeyForDocument(m_pDocument);
  }
  core->UpdateVaripieceFileType(m_pDocument, kind == kFactory ? 1 : 0);
  return 1;
}

int CSaveDocumentHandler::ProcessVarigroup() {
  if (m_nTiming != kBefore && m_nTiming != kAfter) return 1;
  int kind = -1;
  if (theVarigroupManager.Classify(m_pDocument, kind) == 0) kind = -1;
  CAddInCore* core = CAddInCore::GetInstance();
  if (m_nTiming == kBefore) {
    if (kind == kFactory && theVarigroupManager.m_bBusy == 0)
      IGNORE_RESULT(thePropertyManager.SetDisplayNameFromFile(m_pDocument, CString()));
    return 1;
  }
  if (kind == kStandardMember && SaveCountOf(m_pDocument) == 1 && m_strDocumentKey.IsEmpty()) {
    IGNORE_RESULT(theVarigroupManager.CreatePDMDocuments(m_pDocument, kStandardMember, nullptr, nullptr));
    m_strDocumentKey = core->GetKeyForDocument(m_pDocument);
  }
  core->UpdateVarigroupFileType(m_pDocument, kind == kFactory ? 1 : 0);
  return 1;
}

int CSaveDocumentHandler::ProcessStdPart() {
  if (m_nTiming != kAfter) return 1;
  const int library = theStdPartManager.GetLibraryNumber(m_pDocument);
  if (library == 0 || !m_strDocumentKey.IsEmpty()) return 1;
  const LONG saveCount = SaveCountOf(m_pDocument);
  if (saveCount <= 0) return 1;
  if (theStdPartManager.GetOnSaveCounter(library) != 0 && saveCount != 1) return 1;
  IGNORE_RESULT(theStdPartManager.CreateStdPartInPDM(m_pDocument, library));
  return 1;
}

int CSaveDocumentHandler::RegisterMadePart() {
  if (m_nTiming != kBefore) return 1;
  IAddInServerLink* server = CAddInCore::GetInstance()->GetServer();
  const CZELDUserInputEvents* userInput = server != nullptr ? server->GetUserInputEvents() : nullptr;
  if (userInput == nullptr) return 1;
  const CString command = userInput->GetCurrentCommand();
  if (command.CompareNoCase(L"PartMakePartCmd") != 0 && command.CompareNoCase(L"PartMakeComponentsCmd") != 0) return 1;
  if (SaveCountOf(m_pDocument) != 0) return 1;
  CString fileName;
  if (theComponentManager.RegisterDocument(m_pDocument, nullptr, 0, fileName) == 0 || fileName.IsEmpty()) return 1;
  IGNORE_RESULT(PutFullFileName(m_pDocument, fileName));
  CAddInCore::GetInstance()->SetKeyForDocument(m_pDocument, theKestranaApp.FindKeyByPath(fileName));
  return 1;
}

int CSaveDocumentHandler::RegisterDesignFiles() {
  if (m_nTiming != kAfter) return 1;
  const LONG type = CZELDApplicationEvents::GetDocumentType(m_pDocument);
  if (type != hostid::kPartDocument && type != hostid::kAssemblyDocument) return 1;
  CComPtr<IDispatch> files;
  LONG count = 0;
  HRESULT hr = hostcall::GetObject(m_pDocument, kDocumentReferencedFiles, files);
  if (SUCCEEDED(hr)) hr = files ? hostcall::GetLong(files, hostid::kCollectionCount, count) : E_POINTER;
  if (FAILED(hr)) return hr;
  const CString key = CAddInCore::GetInstance()->GetKeyForDocument(m_pDocument);
  if (key.IsEmpty()) return E_FAIL;
  const CString dataPath = theKestranaApp.GetDataPath();
  for (LONG index = 1; index <= count; ++index) {
    CComPtr<IDispatch> file;
    CString fileName;
    if (FAILED(hostcall::InvokeObject(files, hostid::kCollectionItem, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                      {CComVariant(index)}, file)) ||
        !file || FAILED(hostcall::GetText(file, kReferencedFileFullFileName, fileName)))
      continue;
    if (fileName.IsEmpty() || fileName.Find(L'.', 1) < 0) continue;
    CString extension = fileName.Mid(fileName.ReverseFind(L'.') + 1);
    extension.MakeUpper();
    if (!IsDesignFileExtension(extension)) continue;
    if (!theKestranaApp.FindKeyByLinkName(LinkFormOf(fileName, dataPath, L"$$")).IsEmpty()) continue;
    CStringList fields;
    fields.AddTail(pdmquote::FieldEntry(L"FILE_LINKNAME", LinkFormOf(fileName, dataPath, L"$$$$")));
    fields.AddTail(pdmquote::FieldEntry(L"ENTITY_TYPE", L"ZEL.DOC.ENG.GEN.FUN"));
    const CString shortDescription = theKestranaApp.GetDocumentValue(key, L"#SHORT_DESC");
    if (!shortDescription.IsEmpty()) fields.AddTail(pdmquote::FieldEntry(L"SHORT_DESC", shortDescription));
    const CString documentType = extension.GetLength() == 4 && extension[0] == L'F' ? extension.Mid(1) : extension;
    CString newFileName;
    {
      CModalWindowGuard guard;
      IGNORE_RESULT(theKestranaApp.NewDocument(documentType, newFileName, &fields, 0, CString()));
    }
    IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  }
  return 1;
}
