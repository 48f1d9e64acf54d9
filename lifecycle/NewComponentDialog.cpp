// The new-component dialog of the host's layout, shrinkwrap, substitute and
// other new-component commands: the PDM makes the new document first, and
// the host then shows its own dialog with the PDM's name, folder and type
// forced in and locked by the new-component hook.
#include "components/ModalWindowGuard.h"
#include "core/base/HostDispatch.h"
#include "core/base/MsgHandler.h"
#include "core/kernel/AddInCore.h"
#include "core/kernel/HostAppHelper.h"
#include "core/kernel/Settings.h"
#include "lifecycle/ActiveCommand.h"
#include "lifecycle/DialogHooks.h"
#include "lifecycle/ZELDFileUIEvents.h"
#include "pdm/KestranaApplication.h"
#include "pdm/PdmQuote.h"

namespace {

constexpr DISPID kDisplayName = 0x3000201;
constexpr int kCaptionSlot = 3;
constexpr int kReservationPrompt = 0;

enum class NewComponentKind { kLayout, kShrinkwrap, kSubstitute, kOther };

struct NewComponentCommand {
  const wchar_t* command;
  NewComponentKind kind;
  int message;
};

constexpr NewComponentCommand kCommands[] = {
    {L"AssemblyMakeLayoutCmd", NewComponentKind::kLayout, 660},
    {L"AssemblyCreateShrinkwrapCmd", NewComponentKind::kShrinkwrap, 665},
    {L"AssemblyNewSubstituteDeriveRepCommand", NewComponentKind::kSubstitute, 651},
    {L"AssemblyNewSubstituteShrinkwrapRepCommand", NewComponentKind::kSubstitute, 651},
};
constexpr int kOtherMessage = 249;

NewComponentCommand CommandOf(IDispatch* application) {
  CString command;
  if (filedialog::ReadActiveCommand(application, command))
    for (const NewComponentCommand& known : kCommands)
      if (command == known.command) return known;
  return {L"", NewComponentKind::kOther, kOtherMessage};
}

CString DefaultTitle(NewComponentKind kind, const CString& sourceKey) {
  switch (kind) {
    case NewComponentKind::kLayout:
      return theKestranaApp.GetLayoutTitle(sourceKey);
    case NewComponentKind::kShrinkwrap:
      return theKestranaApp.GetShrinkwrapTitle(sourceKey);
    case NewComponentKind::kSubstitute:
      return theKestranaApp.GetSubstituteTitle(sourceKey);
    case NewComponentKind::kOther:
      break;
  }
  return CString();
}

// The PDM's title is an entry the PDM's type made, put in double quotes, or
// in apostrophes where it holds a double quote; an entry that these quotes
// cannot hold together is quoted afresh, so that it stays one entry.
CString TitleEntry(const CString& title) {
  CString entry;
  entry.Format(title.Find(L'"') >= 0 ? L"'%s'" : L"\"%s\"", static_cast<const wchar_t*>(title));
  return pdmquote::ReadyFieldEntry(entry);
}

// 1 for a part that is no Varipiece factory, 0 for an assembly, -1 for
// anything the host's dialog cannot make.
int PartFlagOf(const CString& file, const CString& pdmType) {
  const CString extension = file.Mid(file.ReverseFind(L'.') + 1);
  if (extension.CompareNoCase(L"QPT") == 0 && pdmType.Find(L"VARIPIECE") < 0) return 1;
  if (extension.CompareNoCase(L"QAM") == 0) return 0;
  return -1;
}

}  // namespace

HRESULT CZELDFileUIEvents::OnNewComponentFileDialog(BSTR, VARIANT fileTypes, IDispatch* sourceDocument,
                                                    LONG parentWindow, BSTR* fileName, BSTR* folderName,
                                                    BSTR* templateFileName, VARIANT_BOOL* useDefaultName, IDispatch*,
                                                    LONG, LONG* handlingCode) {
  if (fileName == nullptr || folderName == nullptr || templateFileName == nullptr || useDefaultName == nullptr ||
      handlingCode == nullptr)
    return E_POINTER;
  CAddInCore* core = CAddInCore::GetInstance();
  IDispatch* application = core->GetApplication();
  if (application == nullptr) return E_POINTER;
  const HWND parent = reinterpret_cast<HWND>(static_cast<LONG_PTR>(parentWindow));
  const NewComponentCommand command = CommandOf(application);
  *handlingCode = RunPreSelectionDialog(command.message, parent);
  if (*handlingCode != kHandled) return S_OK;

  CModalWindowGuard windows(application);
  CString types;
  SAFEARRAY* filters = (fileTypes.vt == (VT_ARRAY | VT_BSTR)) ? fileTypes.parray : nullptr;
  IGNORE_RESULT(BuildDocTypeList(filters, types, FALSE, kExcludedOnOpen, 0));
  CStringList fields;
  if (command.kind != NewComponentKind::kOther) {
    const CString sourceKey = sourceDocument != nullptr ? core->GetKeyForDocument(sourceDocument) : CString();
    const CString title = DefaultTitle(command.kind, sourceKey);
    CString displayName;
    if (!title.IsEmpty()) {
      fields.AddTail(TitleEntry(title));
    } else if (command.kind == NewComponentKind::kLayout && sourceDocument != nullptr &&
               SUCCEEDED(hostcall::GetText(sourceDocument, kDisplayName, displayName))) {
      // The display name is the designer's text: the field-entry form keeps
      // a quote in it inside the value.
      CString layoutOf;
      core->GetMessageText(layoutOf, 661, FALSE, CString());
      fields.AddTail(pdmquote::FieldEntry(L"SHORT_DESC", displayName + L" - " + layoutOf));
    }
    types = L"DTY:QPT";
  }

  CString newFile;
  const int result = theKestranaApp.NewDocument(types, newFile, &fields, 1, CString());
  if (result != 0) {
    *handlingCode = kNotHandled;
    return S_OK;
  }
  IGNORE_RESULT(theHostAppHelper.BringCorvaelToTop());
  if (newFile.IsEmpty()) {
    *handlingCode = kCancel;
    return S_OK;
  }
  const CString newKey = theKestranaApp.FindKeyByPath(newFile);
  const int partFlag = PartFlagOf(newFile, theKestranaApp.GetDocumentValue(newKey, L"#(FILE_TYPE)"));
  if (newKey.IsEmpty() || partFlag < 0) {
    // The PDM's document stays behind without the component: the log says
    // so, since nothing of the add-in refers to it.
    CMsgHandler::TheMsgHandler()->LogMessage(
        CMsgHandler::kError,
        newKey.IsEmpty() ? L"New component '%s' not made: its PDM document is not known to the add-in"
                         : L"New component '%s' not made: the host cannot make its PDM document's type",
        static_cast<const wchar_t*>(newFile));
    CString first;
    CString second;
    CString caption;
    core->GetMessageText(first, 254, FALSE, CString());
    core->GetMessageText(second, 256, FALSE, CString());
    core->GetString(caption, kCaptionSlot);
    CString text;
    text.Format(L"%s\n%s", static_cast<const wchar_t*>(first), static_cast<const wchar_t*>(second));
    MessageBoxW(parent, text, caption, MB_ICONEXCLAMATION);
    *handlingCode = kCancel;
    return S_OK;
  }
  if (theKestranaApp.HasStaticRight(newKey, L"L") && theKestranaApp.IsLockAllowed() &&
      CSettings::GetInstance()->m_nMsgForReservation == 1 &&
      CMsgHandler::TheMsgHandler()->ShowPromptDialog(kReservationPrompt, theKestranaApp.GetText(L"CRVT585", 1, newKey),
                                                     1, 592, 683) == 1)
    IGNORE_RESULT(theKestranaApp.LockDocument(newKey));

  const int folderEnd = newFile.ReverseFind(L'\\');
  g_strForcedNewComponentName = newFile.Mid(folderEnd + 1);
  g_strForcedNewComponentFolder = folderEnd >= 0 ? newFile.Left(folderEnd) : CString();
  g_bNewComponentIsPart = partFlag;
  IGNORE_RESULT(InstallNewComponentDialogHook());
  *handlingCode = kNotHandled;
  return S_OK;
}
