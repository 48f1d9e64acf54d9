#include "lifecycle/ZELDFileUIEvents.h"

#include <algorithm>

#include "components/ModalWindowGuard.h"
#include "components/VaripieceManager.h"
#include "core/base/BstrArray.h"
#include "core/base/SharedFlags.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/Settings.h"
#include "core/kernel/UpperTierLinks.h"
#include "lifecycle/FileDialogState.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmQuote.h"
#include "ui/dialogs/PreFileDialog.h"
#include "ui/dialogs/UseJoinpinsDialog.h"

namespace {

constexpr wchar_t kHostSection[] = L"Corvael";
constexpr wchar_t kAllFiles[] = L"ALLFILES";

void AddOnce(std::vector<CString>& list, const CString& entry) {
  if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

// The extensions of one filter "text|patterns": the patterns after the last
// "|", cut at each ";" or, where the rest holds none, at each ",".
std::vector<CString> ExtensionsOf(const CString& filter) {
  CString rest = filter.Mid(filter.ReverseFind(L'|') + 1);
  std::vector<CString> tokens;
  for (;;) {
    int cut = rest.Find(L';');
    if (cut < 0) cut = rest.Find(L',');
    if (cut < 0) break;
    tokens.push_back(rest.Left(cut));
    rest = rest.Mid(cut + 1);
  }
  tokens.push_back(rest);
  std::vector<CString> extensions;
  for (const CString& token : tokens) extensions.push_back(token.Mid(token.ReverseFind(L'.') + 1));
  return extensions;
}

}  // namespace

HRESULT CZELDFileUIEvents::FinalConstruct() {
  corelinks::SetLevelOfDetailChoice(&m_levelOfDetailChoice);
  return S_OK;
}

void CZELDFileUIEvents::FinalRelease() {
  corelinks::SetLevelOfDetailChoice(nullptr);
  m_pExcludedOnOpen.reset();
  m_pExcludedOnInsert.reset();
  CFileDialogState::DeleteInstance();
}

LONG CZELDFileUIEvents::RunPreSelectionDialog(int messageId, HWND parent) {
  if (CSettings::GetInstance()->m_bShowPreFileDialog != 1) return kHandled;
  if (theKestranaApp.CheckConnection(0, 1, 1) < 0) return kNotHandled;
  CPreFileDialog dialog(CWnd::FromHandle(parent));
  dialog.m_nMessageId = messageId;
  return dialog.DoModal() == IDOK ? dialog.GetResult() : kCancel;
}

HRESULT CZELDFileUIEvents::BuildDocTypeList(SAFEARRAY* filters, CString& docTypes, BOOL asDocTypes, int exclusionKind,
                                            int count) {
  docTypes.Empty();
  if (filters == nullptr) return E_FAIL;
  LONG lower = 0;
  LONG upper = 0;
  RETURN_IF_FAILED(SafeArrayGetLBound(filters, 1, &lower));
  RETURN_IF_FAILED(SafeArrayGetUBound(filters, 1, &upper));
  CBstrArray hostFilters;
  hostFilters.Wrap(filters);
  LONG stored = 0;
  const BSTR* texts = hostFilters.LockStrings(stored);
  if (texts == nullptr) return DISP_E_TYPEMISMATCH;
  const LONG wanted = count != 0 ? count : upper - lower + 1;
  const LONG elements = std::min(wanted, stored);

  std::vector<CString> list;
  for (LONG i = 0; i < elements; ++i) {
    for (CString extension : ExtensionsOf(CString(texts[i]))) {
      if (extension.CompareNoCase(L"dwfx") == 0) extension = L"dwf";
      if (extension == L"*") {
        AddOnce(list, kAllFiles);
      } else if (std::find(list.begin(), list.end(), extension) == list.end()) {
        if (!asDocTypes) {
          list.push_back(extension);
          continue;
        }
        const CString types = theKestranaApp.GetDocTypesForExtension(extension);
        int position = 0;
        for (CString type = types.Tokenize(L" ", position); position >= 0; type = types.Tokenize(L" ", position))
          AddOnce(list, type);
      }
    }
  }
  const std::vector<CString>& excluded = GetExcludedDocTypes(exclusionKind);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (std::find(excluded.begin(), excluded.end(), list[i]) != excluded.end()) continue;
    docTypes += list[i];
    if (i + 1 < list.size()) docTypes += L" ";
  }
  docTypes.MakeUpper();
  return S_OK;
}

const std::vector<CString>& CZELDFileUIEvents::GetExcludedDocTypes(int kind) {
  std::unique_ptr<std::vector<CString>>& kept = kind == kExcludedOnOpen ? m_pExcludedOnOpen : m_pExcludedOnInsert;
  if (kept) return *kept;
  kept = std::make_unique<std::vector<CString>>();
  const CString value = theKestranaApp.GetIniString(
      kHostSection, kind == kExcludedOnOpen ? L"ExcludeDocTypesOnOpen" : L"ExcludeDocTypesOnInsert", CString());
  if (value.IsEmpty()) return *kept;
  for (int start = 0;;) {
    const int cut = value.Find(L';', start);
    kept->push_back(value.Mid(start, cut < 0 ? value.GetLength() - start : cut - start));
    if (cut < 0) break;
    start = cut + 1;
  }
  return *kept;
}

// The windows are read through the core's Application only when there is
// one: without it nothing is disabled.
LONG CZELDFileUIEvents::CreateVaripieceMember(BSTR* file) {
  if (file == nullptr) return kNotHandled;
  CModalWindowGuard guard;
  const int withDialog = theKestranaApp.GetIniInt(kHostSection, L"VaripieceMode", 1) == 1 ? 1 : 0;
  // The factory's description is outside text: the field-entry form keeps
  // a quote in it inside the value.
  CStringList fields;
  fields.AddTail(pdmquote::FieldEntry(L"SHORT_DESC", theVaripieceManager.GetInsertMode()));
  CString member;
  const int result = theKestranaApp.NewDocument(L"VARIPIECEUSER", member, &fields, withDialog, CString());
  guard.End();
  IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  if (result != 0) return kNotHandled;
  g_strVaripieceMemberFileName = member;
  if (member.IsEmpty()) return kCancel;
  SysFreeString(*file);
  *file = member.AllocSysString();
  return kHandled;
}

BOOL CZELDFileUIEvents::AskUseJoinpins(HWND parent) {
  CSettings* settings = CSettings::GetInstance();
  if (settings->m_bShowJoinpinsDialog == 1) {
    // Its answer is in the settings it may have changed.
    CUseJoinpinsDialog dialog(CWnd::FromHandle(parent));
    IGNORE_RESULT(dialog.DoModal());
  }
  return settings->m_bUseJoinpins != 0 ? TRUE : FALSE;
}

HRESULT CZELDFileUIEvents::OnEventB802(VARIANT, LONG, BSTR* fileName, IDispatch*, LONG* handlingCode) {
  if (handlingCode == nullptr) return E_POINTER;
  return fileName != nullptr ? E_NOTIMPL : E_POINTER;
}
