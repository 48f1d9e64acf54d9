// The core object's services that reach beyond the host document: the
// switch to the PDM client over its DDE service, the drawings that the PDM
// relates to a model, DWF files and PDM jobs, and whether a document can be copied
// through the PDM.
#include <shlobj.h>
#include <windows.h>

#include "components/ComponentManager.h"
#include "components/DocumentInfoMap.h"
#include "components/ModalWindowGuard.h"
#include "components/SpecialComponentManagers.h"
#include "components/StdPartManager.h"
#include "components/VarigroupManager.h"
#include "components/VaripieceManager.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/base/SharedFlags.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/Settings.h"
#include "core/kernel/UpperTierLinks.h"
#include "pdm/KestranaApplication.h"

namespace {

constexpr wchar_t kClientService[] = L"ZEL.KESTRANA5.DDE";
constexpr wchar_t kClientTopic[] = L"System";
constexpr wchar_t kDefaultEntityType[] = L"ZEL.DOC.ENG";
// The client's DDE command buffer holds this many characters, its end
// included.
constexpr int kDdeCommandCapacity = 1024;
constexpr int kCaptionSlot = 3;
// The order is the order on screen: slot 6, slot 4 on the next line, then a blank line and slot 7.
constexpr int kQuestionSlots[] = {6, 4, 7};
constexpr int kNoDocumentMessage = 263;
constexpr int kNoKeyMessage = 264;
constexpr int kJobFailedMessage = 605;
// The PDM's answer for a job that it declines without the designer's help.
constexpr int kJobDeclinedQuietly = -10;

CString FullFileName(IDispatch* document) {
  CComBSTR name;
  // A name that cannot be read and a document never saved both give an empty text, so callers
  // cannot tell them apart.
  if (FAILED(hostcall::GetString(document, hostid::kDocumentFullFileName, name))) return CString();
  return CString(name.m_str);
}

// The folder before the file's last "\\", made with every missing parent;
// a folder that exists already is no error.
void CreateFolderOf(const CString& path) {
  const int separator = path.ReverseFind(L'\\');
  // Nothing is made for a bare file name (-1) or a file directly under the root (0). For
  // "C:\out\dwf\a.dwf" the folder passed on is "C:\out\dwf".
  if (separator <= 0) return;
  IGNORE_RESULT(SHCreateDirectoryExW(nullptr, path.Left(separator), nullptr));
}

ULONGLONG WholeSeconds(const FILETIME& time) {
  // FILETIME counts steps of 100 ns, so ten million make a second. The fraction is cut off:
  // 19,999,999 steps are 1 second, 20,000,000 are 2.
  return ((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10000000ULL;
}

LONG ReferencedCount(IDispatch* document) {
  CComPtr<IDispatch> references;
  LONG count = 0;
  // Anything that cannot be read counts as no references, so a presentation with an unreadable
  // list is treated like an empty one by PublishDWF.
  if (FAILED(hostcall::GetObject(document, hostid::kDocumentReferencedDocuments, references)) || !references ||
      FAILED(hostcall::GetLong(references, hostid::kCollectionCount, count))) {
    return 0;
  }
  return count;
}

CString CachedKey(IDispatch* document) {
  // Looks only at what is already recorded; find makes no record, where operator[] would.
  const auto record = theDocumentInfoMap.find(document);
  return record != theDocumentInfoMap.end() ? CString(record->second.m_Info.GetKey()) : CString();
}

}  // namespace

// Builds one DDE command for the active document and sends it to the client. The document is named
// by its key if one is recorded, else by an expression with its path that leaves finding the key
// to the client. Nothing is returned: without an active document, after a "No" or with an overlong
// command the call just ends.
void CAddInCore::SwitchToPDM(int ask, int ddeMode) {
  CComPtr<IDispatch> active;
  if (FAILED(GetActiveDocument(&active)) || !active) return;
  CSettings* settings = CSettings::GetInstance();
  // A silent, synchronous switch keeps the level-of-detail choice quiet
  // while it runs.
  struct BackgroundSwitch {
    CSettings* settings;
    ~BackgroundSwitch() {
      // A destructor does the reset because the function has several returns. The pointer is null
      // when the switch is not a silent synchronous one or there are no settings, and then nothing
      // is touched.
      if (settings != nullptr) settings->m_bBackgroundSwitch = 0;
    }
  } const background{ask == 0 && ddeMode == 0 ? settings : nullptr};
  if (background.settings != nullptr) background.settings->m_bBackgroundSwitch = 1;

  const CString path = FullFileName(active);
  if (ask == 0) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kInfo, L"connect to kestrana in backgroud:'%s'",
                                             static_cast<const wchar_t*>(path));
  }
  const CString key = CachedKey(active);
  CString parts[3];
  for (int i = 0; i < 3; ++i) GetString(parts[i], kQuestionSlots[i]);
  CString question;
  question.Format(L"%s\n%s\n\n%s", static_cast<const wchar_t*>(parts[0]), static_cast<const wchar_t*>(parts[1]),
                  static_cast<const wchar_t*>(parts[2]));
  if (ask != 0) {
    CString caption;
    GetString(caption, kCaptionSlot);
    if (MessageBoxW(theHostAppHelper.GetMainWindow(), question, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  // Stored only once the switch goes ahead, so an answer of "No" leaves the earlier value.
  g_bSwitchedToPDMWithQuestion = ask;

  CString entityType = kDefaultEntityType;
  CString keyPart;
  if (!key.IsEmpty()) {
    const CString asked = theKestranaApp.GetDocumentValue(key, L"#(ETYPE)");
    // The default entity type stays in force when the PDM gives none for the key.
    if (!asked.IsEmpty()) entityType = asked;
    keyPart = key;
  } else {
    keyPart.Format(L"@(ZELKEYfromPath \"%s\")", static_cast<const wchar_t*>(path));
  }
  CString command;
  // With the default type and a key K the result reads ___ForRela(db=#(INI:ZEL.DOC.ENG:BaseFolder)
  // ZELKEY=K EditDocFile).
  command.Format(L"___ForRela(db=#(INI:%s:BaseFolder) ZELKEY=%s EditDocFile)", static_cast<const wchar_t*>(entityType),
                 static_cast<const wchar_t*>(keyPart));
  // The client reads no more than its buffer: a cut command would name
  // another document or none.
  if (command.GetLength() >= kDdeCommandCapacity) {
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError,
                                             L"SwitchToPDM(): The DDE command for '%s' is too long (%d characters)",
                                             static_cast<const wchar_t*>(path), command.GetLength());
    return;
  }
  IGNORE_RESULT(DdeExecute(kClientService, kClientTopic, command, ddeMode, FALSE));
}

// Tries the document of the selected component first and the document being edited second. Success
// does not mean that a drawing was found: a model without a key, one without drawings and a dialog
// left without a choice all return a success code with an empty path, so callers have to test the
// path.
HRESULT CAddInCore::FindRelatedDrawing(CString& path) {
  path.Empty();
  CComPtr<IDispatch> model;
  HRESULT hr = theComponentManager.GetSelectedComponentDocument(model);
  if (FAILED(hr) || !model) hr = GetActiveEditDocument(model);
  CString caption;
  GetString(caption, kCaptionSlot);
  if (FAILED(hr) || !model) {
    CString text;
    GetMessageText(text, kNoDocumentMessage, FALSE, CString());
    MessageBoxW(theHostAppHelper.GetMainWindow(), text, caption, MB_ICONEXCLAMATION);
    return FAILED(hr) ? hr : E_FAIL;
  }
  const CString key = GetKeyForDocument(model);
  if (key.IsEmpty()) {
    CString text;
    GetMessageText(text, kNoKeyMessage, FALSE, CString());
    MessageBoxW(theHostAppHelper.GetMainWindow(), text, caption, MB_ICONINFORMATION);
    return S_OK;
  }
  const std::vector<CString> drawings = theKestranaApp.GetRelatedDrawingKeys(key);
  if (drawings.empty()) {
    CMsgHandler::TheMsgHandler()->ShowMessage(theKestranaApp.GetText(L"CRVT639", 1, CString()), MB_ICONEXCLAMATION,
                                              theHostAppHelper.GetMainWindow());
  } else if (drawings.size() == 1) {
    path = theKestranaApp.GetDocumentName(drawings.front());
  } else {
    // Lives to the end of this branch, so it still holds while the dialog is open and while the
    // host is brought back to the front.
    const CModalWindowGuard windows(GetApplication());
    CString selected;
    {
      // Cleared after the dialog, or kept for the next request when the
      // client cannot take it now.
      const CPdmSymbolScope model(theKestranaApp, L"tempZelkey", key, CString());
      IGNORE_RESULT(theKestranaApp.SelectRelatedDrawing(L"#TxCRVT740", L"QDW CRVDWG", selected));
    }
    path = selected;
    IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  }
  return hr;
}

// Works in two modes: without a path it publishes the document's own file, with one it takes key
// and file time from that path. The tests run before the export, and each reason to skip returns
// S_OK, so success does not prove that a DWF was written.
HRESULT CAddInCore::PublishDWF(IDispatch* document, const CString& filePath) {
  if (document == nullptr) return E_POINTER;
  CString file = filePath;
  CString key;
  if (filePath.IsEmpty()) {
    CComBSTR name;
    RETURN_IF_FAILED(hostcall::GetString(document, hostid::kDocumentFullFileName, name));
    file = name.m_str;
    key = GetKeyForDocument(document);
  } else {
    key = theKestranaApp.FindKeyByPath(filePath);
  }
  if (key.IsEmpty()) return E_INVALIDARG;
  CComPtr<IDispatch> parent;
  RETURN_IF_FAILED(hostcall::GetObject(document, hostid::kObjectParent, parent));
  if (!parent) return E_POINTER;
  CComPtr<IDispatch> application;
  RETURN_IF_FAILED(parent->QueryInterface(__uuidof(IHostApplication), reinterpret_cast<void**>(&application)));

  CMsgHandler* log = CMsgHandler::TheMsgHandler();
  // Points into `file`, which therefore must not change from here on.
  const wchar_t* const fileText = file;
  if (filePath.IsEmpty()) {
    VARIANT_BOOL dirty = VARIANT_FALSE;
    // Asked only for the document's own file, whose saved state would lag behind unsaved changes.
    // If the flag cannot be read, publishing goes on.
    if (SUCCEEDED(IsDocumentDirty(document, dirty)) && dirty == VARIANT_TRUE) {
      log->LogMessage(CMsgHandler::kInfo, L"PublishDWF(): Don't publish DWF for '%s', because it's 'dirty'", fileText);
      return S_OK;
    }
  }
  const CString dwfPath = theKestranaApp.GetContainerAutoDWF(key);
  CreateFolderOf(dwfPath);
  if (IsDWFUpToDate(file, dwfPath)) return S_OK;
  const CString job = theKestranaApp.GetJobDWFCreation(key);
  // With a job name set, a normal station hands the work over and is done. A job server goes on
  // and exports here, as does a station without a job name.
  if (!job.IsEmpty() && !theKestranaApp.IsJobServer()) {
    CreatePDMJob(job, key);
    return S_OK;
  }
  LONG type = 0;
  RETURN_IF_FAILED(hostcall::GetLong(document, hostid::kDocumentType, type));
  if (type == hostid::kPresentationDocument && ReferencedCount(document) == 0) {
    log->LogMessage(CMsgHandler::kInfo, L"PublishDWF(): Presentation document is empty. Don't publish DWF for '%s'",
                    fileText);
    return S_OK;
  }
  CreateFolderOf(dwfPath);
  const HRESULT published = corelinks::PublishDWF(application, document, dwfPath);
  if (FAILED(published)) {
    log->LogMessage(CMsgHandler::kInfo, L"PublishDWF(): Failed to publish DWF for '%s' (hr = %X)", fileText, published);
  } else {
    log->LogMessage(CMsgHandler::kInfo, L"PublishDWF(): Successfully published DWF for '%s'", fileText);
  }
  return published;
}

BOOL CAddInCore::IsDWFUpToDate(const CString& documentFile, const CString& dwfFile) {
  WIN32_FILE_ATTRIBUTE_DATA documentStatus{};
  WIN32_FILE_ATTRIBUTE_DATA dwfStatus{};
  // If either file is missing or unreadable the DWF counts as outdated, which leads to a new
  // export.
  if (!GetFileAttributesExW(documentFile, GetFileExInfoStandard, &documentStatus) ||
      !GetFileAttributesExW(dwfFile, GetFileExInfoStandard, &dwfStatus)) {
    return FALSE;
  }
  // Whole seconds are compared, and equal ones count as current: a document written at 5.9 s and a
  // DWF at 5.2 s both give 5, so no export follows. Finer fractions would call that DWF outdated.
  if (WholeSeconds(dwfStatus.ftLastWriteTime) < WholeSeconds(documentStatus.ftLastWriteTime)) return FALSE;
  // An empty file could pass on its time alone, so its size is checked too.
  if (dwfStatus.nFileSizeHigh == 0 && dwfStatus.nFileSizeLow == 0) return FALSE;
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kInfo,
                                           L"PublishDWF(): DWF file is up-to-date. Don't publish DWF for '%s'",
                                           static_cast<const wchar_t*>(documentFile));
  return TRUE;
}

void CAddInCore::CreatePDMJob(const CString& jobName, const CString& key) {
  const int answer = theKestranaApp.CreateJob(jobName, key);
  // Zero means the job was accepted. Any other answer is logged every time, but the box appears
  // only while m_bJobWarningShown is 0, so a run over many documents does not stop at each one.
  if (answer == 0) return;
  CString logged;
  GetMessageText(logged, kJobFailedMessage, FALSE, CString());
  CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kInfo, L"%s", static_cast<const wchar_t*>(logged));
  CSettings* settings = CSettings::GetInstance();
  // The null test has to stand before the flag is read. Without settings there is nowhere to
  // remember the warning, so no box is shown.
  if (answer == kJobDeclinedQuietly || settings == nullptr || settings->m_bJobWarningShown != 0) return;
  CString shown;
  GetMessageText(shown, kJobFailedMessage, TRUE, key);
  CMsgHandler::TheMsgHandler()->ShowMessage(shown, MB_ICONEXCLAMATION, nullptr);
  settings->m_bJobWarningShown = 1;
}

// Returns 1 with an empty text when the document passes every test, else 0 with the reason. The
// first refusal wins, so the order decides which reason is given. A null document returns 0 and
// leaves the text as it was.
int CAddInCore::GetComponentKindText(IDispatch* document, CString& text) {
  if (document == nullptr) return 0;
  text.Empty();
  const CString key = GetKeyForDocument(document);
  LONG type = 0;
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) type = 12297;
  const auto refuse = [&](int number) {
    GetMessageText(text, number, TRUE, CString());
    // Always 0, so that a test can fill in the text and leave the function in one statement.
    return 0;
  };
  if (theStdPartManager.GetLibraryNumber(document) != 0) return refuse(276);
  int kind = 0;
  // Only the result 1 refuses; the kind written to the second argument is not used and is reset
  // before the next call.
  if (theVaripieceManager.Classify(document, kind) == 1) return refuse(277);
  kind = 0;
  if (theVarigroupManager.Classify(document, kind) == 1) return refuse(577);
  CSpecialComponentMgrBase* const special[] = {&thePIPComponentManager, &theCABComponentManager,
                                               &theFRMComponentManager};
  for (CSpecialComponentMgrBase* manager : special) {
    if (manager->IsSpecialDocument(document) != 0) return refuse(656);
  }
  // This manager is kept out of the list above because it is asked for part documents only.
  if (type == hostid::kPartDocument && theFUNComponentManager.IsSpecialDocument(document) != 0) return refuse(656);
  // Tested after the kinds, so a library part without a key is refused with 276 and not with 275.
  // The file comes last: a document with a key but no file on disk gets 655.
  if (key.IsEmpty()) return refuse(275);
  if (theHostAppHelper.DocumentFileExists(document)) return 1;
  return refuse(655);
}
