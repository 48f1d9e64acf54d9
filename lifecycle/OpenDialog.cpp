// The open dialog: the designer chooses the document in the PDM's selection
// and the host opens the file without its own dialog. The part-making
// commands get their captions, the open-drawing command the active model's
// drawing, an active drawing with DWF markups the question whether to load
// a markup, and an assembly its level of detail.
#include "components/ModalWindowGuard.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/Settings.h"
#include "lifecycle/ActiveCommand.h"
#include "lifecycle/FileDialogState.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "pdm/KestranaApplication.h"
#include "ui/dialogs/PreOpenFileDialog.h"

namespace {

constexpr int kOpenMessage = 242;

void SetFileName(BSTR* fileName, const CString& name) {
  SysFreeString(*fileName);
  *fileName = name.AllocSysString();
}

}  // namespace

LONG CZELDFileUIEvents::RunPreOpenDialog(HWND parent, int& markup) {
  markup = 0;
  if (CSettings::GetInstance()->m_bShowPreOpenDialog == 1) {
    CPreOpenFileDialog dialog(CWnd::FromHandle(parent));
    if (dialog.DoModal() != IDOK) return kCancel;
    markup = dialog.IsMarkup();
    return kHandled;
  }
  markup = CFileDialogState::GetInstance()->m_nMarkupChoice == CFileDialogState::kOpenMarkup ? 1 : 0;
  return kHandled;
}

HRESULT CZELDFileUIEvents::OnFileOpenDialog(VARIANT fileTypes, LONG parentWindow, BSTR* fileName, IDispatch* context,
                                            LONG* handlingCode) {
  if (fileName == nullptr || handlingCode == nullptr) return E_POINTER;
  const HWND parent = reinterpret_cast<HWND>(static_cast<LONG_PTR>(parentWindow));
  *handlingCode = RunPreSelectionDialog(kOpenMessage, parent);
  if (*handlingCode != kHandled) return S_OK;
  CAddInCore* core = CAddInCore::GetInstance();
  IDispatch* application = core->GetApplication();
  if (application == nullptr) return E_POINTER;
  CModalWindowGuard windows(application);

  CString caption = L"#Txcrvt242";
  CString types;
  SAFEARRAY* filters = (fileTypes.vt == (VT_ARRAY | VT_BSTR)) ? fileTypes.parray : nullptr;
  IGNORE_RESULT(BuildDocTypeList(filters, types, TRUE, kExcludedOnOpen, 0));
  bool levelOfDetail = true;
  CString command;
  if (filedialog::ReadActiveCommand(application, command)) {
    const bool makePart = command == L"PartMakePartCmd";
    CString contextCommand;
    if (makePart && types.Find(L"QPT") >= 0) {
      caption = L"#Txcrvt662";
    } else if (makePart || command == L"PartMakeComponentsCmd") {
      caption = L"#Txcrvt663";
      levelOfDetail = false;
    } else if (filedialog::ReadContextText(context, L"ActiveCommandInternalName", contextCommand) &&
               contextCommand == L"CMxOpenDrawingCmd") {
      // The drawing of the active model, searched with the search's own
      // messages; the host opens it without any dialog.
      CString drawing;
      if (FAILED(core->FindRelatedDrawing(drawing))) {
        *handlingCode = kNotHandled;
      } else if (drawing.IsEmpty()) {
        *handlingCode = kCancel;
      } else {
        SetFileName(fileName, drawing);
      }
      return S_OK;
    }
  }

  CString file;
  int result = 0;
  bool markup = false;
  CFileDialogState* state = CFileDialogState::GetInstance();
  if (state->IsActiveDocumentDrawing()) {
    // A failed pre-check leaves the count empty: the question is asked.
    CString count;
    IGNORE_RESULT(state->PreCheckMarkup(types, count));
    if (count != L"0") {
      int chosen = 0;
      *handlingCode = RunPreOpenDialog(parent, chosen);
      if (*handlingCode == kCancel) return S_OK;
      markup = chosen == 1;
    }
  }
  if (markup) {
    caption = L"#Txcrvt630";
    types = L"DWF_MARKUP";
    result = state->SelectMarkupToOpen(caption, types, file);
    state->SetMarkupOpened(1);
  } else {
    result = theKestranaApp.SelectDocument(caption, types, file);
  }

  if (result != 0) {
    *handlingCode = kNotHandled;
  } else if (file.IsEmpty()) {
    *handlingCode = kCancel;
  } else {
    if (levelOfDetail) core->SelectLODForPath(file);
    SetFileName(fileName, file);
  }
  IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  return S_OK;
}
