// Bringing host documents up to date with the PDM: properties and display
// names by the update-mode mask, the host's own update state of a reference
// tree, the PDM file type of a family factory with the file's new name, and
// the level of detail under which an assembly is opened.
#include <cstdio>

#include <io.h>

#include "components/ModalWindowGuard.h"
#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/Settings.h"
#include "core/kernel/UpperTierLinks.h"
#include "lifecycle/base/CorvaelTransaction.h"
#include "pdm/KestranaApplication.h"

namespace {

// These two are bits of m_nUpdateMode, while kUpdateAll below is a value of the per-pass mode; the
// equal 2s are unrelated.
constexpr int kUpdateFromPdmTypesBit = 2;
constexpr int kUpdateAllBit = 4;
constexpr int kUpdateAll = 2;
constexpr int kCaptionSlot = 3;
constexpr wchar_t kMasterLevelOfDetail[] = L"Master";

// The host update that a document waits for, when it waits.
void RunHostUpdate(IDispatch* document) {
  IGNORE_RESULT(hostcall::Invoke(document, hostid::kDocumentUpdate, DISPATCH_METHOD, {}, nullptr));
}

// A failed read counts as not dirty, so no update is run on a guess.
bool IsDirty(IDispatch* document) {
  VARIANT_BOOL dirty = VARIANT_FALSE;
  return SUCCEEDED(hostcall::GetBool(document, hostid::kDocumentDirty, dirty)) && dirty == VARIANT_TRUE;
}

// Path C:\a.QAM and name Simple give C:\a.QAM<Simple>.
CString AppendLevelOfDetail(const CString& path, const CString& name) { return path + L"<" + name + L">"; }

}  // namespace

// One row of the family table: the document type, the two PDM file types
// and the texts of the warning shown when the type cannot change.
struct CAddInCore::FamilyFileTypes {
  const wchar_t* caller;
  LONG documentType;
  // File types as the PDM stores them; the direction of the change decides which is expected and
  // which is set.
  const wchar_t* plainType;
  const wchar_t* familyType;
  // Message numbers in display order: the first line, the words before and after the new type's
  // name, then the last two lines.
  int toFamilyTexts[5];
  int backTexts[5];
};

// Runs one pass over the document, or over its references too when mode is kUpdateAll; only then
// is there a progress bar with total as its range. Other modes show a plain status text and hand
// the pass a 0.
int CAddInCore::RunUpdatePass(IDispatch* document, int mode, const wchar_t* statusKey, const wchar_t* transaction,
                              ULONGLONG total, HRESULT (*pass)(IDispatch*, int)) {
  CString status;
  GetMessageTextByKey(status, statusKey, FALSE, CString());
  if (mode == kUpdateAll) {
    theHostAppHelper.StartProgress(status, total);
  } else {
    theHostAppHelper.SetStatusText(status);
  }
  // The named object keeps the transaction scope alive until the return, so the whole pass and
  // EndProgress fall inside it.
  const CCorvaelTransaction scope(GetApplication(), document, transaction);
  const int result = pass(document, mode == kUpdateAll ? 1 : 0);
  theHostAppHelper.EndProgress();
  return result;
}

int CAddInCore::UpdatePropertiesAndNames(IDispatch* document, int propertyMode, int nameMode) {
  if (document == nullptr) return E_POINTER;
  const CModalWindowGuard windows(GetApplication());
  // CheckBeforeSave raises this flag when it cancels a write; clearing it first makes it speak for
  // this run only.
  corelinks::SetWriteRefused(0);
  CSettings* settings = CSettings::GetInstance();
  // The batch mode ends with the run, however it ends.
  struct BatchAnswers {
    CSettings* settings;
    ~BatchAnswers() {
      if (settings != nullptr) settings->SetBatchAnswerMode(0);
    }
  } const batch{settings};
  ULONGLONG total = 0;
  if (propertyMode == kUpdateAll || nameMode == kUpdateAll) {
    // Offers the to-all buttons, so that one answer can serve the remaining documents of the run.
    // The guard above puts both questions back to plain, even after a yes or no to all.
    if (settings != nullptr) settings->SetBatchAnswerMode(1);
    // Counted once and used by both passes. With propertyMode 2 and nameMode 1, the properties
    // pass shows progress against this total and the names pass only a status text.
    IGNORE_RESULT(theHostAppHelper.CountReferencedDocuments(document, total));
  }
  int result = 0;
  if (propertyMode != 0) {
    result =
        RunUpdatePass(document, propertyMode, L"CRVT227", L"ZELDUpdateProperties", total, corelinks::UpdateProperties);
  }
  if (nameMode != 0) {
    result =
        RunUpdatePass(document, nameMode, L"CRVT552", L"ZELDUpdateDisplayNames", total, corelinks::UpdateDisplayNames);
  }
  return result;
}

// Turns the update mask into one mode for properties and one for names; 0 skips a pass. Mask 0
// gives 1 and 1, mask 4 gives 2 and 2. With bit 2 set, as in mask 6, the PDM's answers for the key
// replace both values.
int CAddInCore::UpdateDocument(IDispatch* document) {
  // A mode set through the automation applies to this one update only.
  struct ModeReset {
    CAddInCore& core;
    // Declared ahead of the early returns, so that a null document or one without a key also uses
    // up the mode.
    ~ModeReset() { core.ResetUpdateMode(); }
  } const reset{*this};
  if (document == nullptr) return 0;
  const CString key = GetKeyForDocument(document);
  if (key.IsEmpty()) return 0;
  int propertyMode = (m_nUpdateMode & kUpdateAllBit) != 0 ? kUpdateAll : 1;
  int nameMode = propertyMode;
  if ((m_nUpdateMode & kUpdateFromPdmTypesBit) != 0) {
    propertyMode = theKestranaApp.GetAutomaticPropertyUpdate(key);
    nameMode = theKestranaApp.GetAutomaticBrowserNameUpdate(key);
  }
  return UpdatePropertiesAndNames(document, propertyMode, nameMode);
}

// Walks the reference tree depth first. A document that waits for an update gets it before its
// references are visited, and a second one afterwards if it is dirty by then, so that an assembly
// can take up what changed beneath it.
void CAddInCore::UpdateReferencedDocuments(IDispatch* document) {
  if (document == nullptr) return;
  VARIANT_BOOL waiting = VARIANT_FALSE;
  if (SUCCEEDED(hostcall::GetBool(document, hostid::kDocumentNeedsUpdate, waiting)) && waiting == VARIANT_TRUE)
    RunHostUpdate(document);
  LONG type = 0;
  // A part ends the descent here, after its own waiting update; an unreadable type ends it as
  // well.
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentType, type)) || type == hostid::kPartDocument) return;
  if (type != hostid::kAssemblyDocument && type != hostid::kDrawingDocument && type != hostid::kPresentationDocument)
    return;
  CComPtr<IDispatch> references;
  LONG count = 0;
  if (SUCCEEDED(hostcall::GetObject(document, hostid::kDocumentReferencedDocuments, references)) && references &&
      SUCCEEDED(hostcall::GetLong(references, hostid::kCollectionCount, count))) {
    // The host's collection counts from 1.
    for (LONG index = 1; index <= count; ++index) {
      CComVariant item;
      if (FAILED(hostcall::Invoke(references, hostid::kCollectionItem, DISPATCH_PROPERTYGET, {CComVariant(index)},
                                  &item)) ||
          FAILED(item.ChangeType(VT_DISPATCH)) || item.pdispVal == nullptr) {
        // One unreadable reference is passed over, and its siblings are still updated.
        continue;
      }
      UpdateReferencedDocuments(item.pdispVal);
    }
  }
  if (IsDirty(document)) RunHostUpdate(document);
}

void CAddInCore::UpdateVaripieceFileType(IDispatch* document, int toFamily) {
  static constexpr FamilyFileTypes kVaripiece = {
      L"UpdateVaripieceFileType()", hostid::kPartDocument,    L"QPT", L"VARIPIECE",
      {282, 283, 284, 285, 286},    {287, 283, 284, 285, 288}};
  UpdateFamilyFileType(document, toFamily, kVaripiece);
}

void CAddInCore::UpdateVarigroupFileType(IDispatch* document, int toFamily) {
  static constexpr FamilyFileTypes kVarigroup = {
      L"UpdateVarigroupFileType()", hostid::kAssemblyDocument, L"QAM", L"VARIGROUP",
      {282, 283, 284, 285, 572},    {573, 283, 284, 285, 574}};
  UpdateFamilyFileType(document, toFamily, kVarigroup);
}

// Changes the PDM file type between plain and family, then saves the document under the name the
// PDM gives it for the new type. The order matters: the old name is read before SetFileType, the
// new one after it, and the old file goes last.
void CAddInCore::UpdateFamilyFileType(IDispatch* document, int toFamily, const FamilyFileTypes& family) {
  if (document == nullptr || (toFamily != 0 && toFamily != 1)) return;
  LONG type = 0;
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentType, type)) || type != family.documentType) return;
  const CString key = GetKeyForDocument(document);
  if (key.IsEmpty()) return;
  const CString fileType = theKestranaApp.GetDocumentValue(key, L"#FILE_TYPE");
  const wchar_t* const from = toFamily == 1 ? family.plainType : family.familyType;
  const wchar_t* const to = toFamily == 1 ? family.familyType : family.plainType;
  // A document already of the target type, or of some unrelated one, is left alone, so repeating
  // the call does nothing.
  if (fileType != from) return;

  // A document that others reference keeps its type; the designer gets a warning instead.
  if (theKestranaApp.IsReferenced(key)) {
    const int* numbers = toFamily == 1 ? family.toFamilyTexts : family.backTexts;
    CString texts[5];
    for (int i = 0; i < 5; ++i) GetMessageText(texts[i], numbers[i], FALSE, CString());
    CString format;
    // Built in two steps: doubled percent signs survive the first Format as placeholders for the
    // second. With VARIPIECE as the new type, the second line becomes %s VARIPIECE %s, filled from
    // texts 1 and 2.
    format.Format(L"%%s\n%%s %s %%s\n%%s\n%%s", to);
    CString text;
    text.Format(format, static_cast<const wchar_t*>(texts[0]), static_cast<const wchar_t*>(texts[1]),
                static_cast<const wchar_t*>(texts[2]), static_cast<const wchar_t*>(texts[3]),
                static_cast<const wchar_t*>(texts[4]));
    CString caption;
    GetString(caption, kCaptionSlot);
    MessageBoxW(theHostAppHelper.GetMainWindow(), text, caption, MB_ICONEXCLAMATION);
    return;
  }

  const CString oldName = theKestranaApp.GetDocumentName(key);
  theKestranaApp.SetFileType(key, to);
  const CString newName = theKestranaApp.GetDocumentName(key);
  // With no new name, or the same one, the type change is complete and no file needs to move.
  if (newName.IsEmpty() || newName == oldName) return;
  const HRESULT saved =
      hostcall::Invoke(document, hostid::kDocumentSaveAs, DISPATCH_METHOD,
                       {CComVariant(static_cast<const wchar_t*>(newName)), CComVariant(false)}, nullptr);
  // The old file is the designer's only copy until the new one is written;
  // a name that differs only in letter case is the same file.
  if (FAILED(saved) || _waccess(newName, 0) != 0) {
    // Also reached when SaveAs reports success but _waccess finds no file under the new name; hr
    // in the log is then a success code.
    CMsgHandler::TheMsgHandler()->LogMessage(CMsgHandler::kError, L"%s: Failed to save '%s' as '%s' (hr = %X)",
                                             family.caller, static_cast<const wchar_t*>(oldName),
                                             static_cast<const wchar_t*>(newName), saved);
    return;
  }
  if (oldName.IsEmpty() || oldName.CompareNoCase(newName) == 0) return;
  IGNORE_RESULT(_wremove(oldName));
}

// Appends a level of detail to an assembly path, either chosen by the designer or last active.
// Paths that do not end in QAM, compared without regard to case, stay as they are.
void CAddInCore::SelectLODForPath(CString& path) {
  if (path.GetLength() < 3 || path.Right(3).CompareNoCase(L"QAM") != 0) return;
  CString lastActive;
  IGNORE_RESULT(theHostAppHelper.GetLastActiveLOD(path, lastActive));
  const CSettings* settings = CSettings::GetInstance();
  // A background switch must run without a dialog, so it takes the quiet branch below even when
  // the option is on.
  if (settings != nullptr && settings->m_bShowLODDialog == 1 && settings->m_bBackgroundSwitch == 0) {
    std::vector<CString> names;
    // With fewer than two levels there is nothing to choose, and the path stays bare; the last
    // active level is not used either.
    if (FAILED(theHostAppHelper.GetLODNames(path, names)) || names.size() < 2) return;
    const CString key = theKestranaApp.FindKeyByPath(path);
    IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
    CString chosen;
    if (corelinks::ChooseLevelOfDetail(key, names, lastActive, chosen) == IDOK && !chosen.IsEmpty())
      path = AppendLevelOfDetail(path, chosen);
    // Cancelling leaves the path bare and does not fall back to the last active level.
    return;
  }
  // Master needs no suffix here. A last active level Simple is appended, while Master or an empty
  // name leaves the path unchanged.
  if (!lastActive.IsEmpty() && lastActive.CompareNoCase(kMasterLevelOfDetail) != 0)
    path = AppendLevelOfDetail(path, lastActive);
}
