// The sink of the host's file-dialog events: the open, save-as,
// new-component and insert dialogs, which the add-in replaces by the PDM's.
#pragma once

#include <afxstr.h>

#include <memory>
#include <vector>

#include "lifecycle/base/EventSink.h"
#include "ui/dialogs/LODDialog.h"

class CCmdExportAttachment;

class ATL_NO_VTABLE CZELDFileUIEvents
    : public CZELDEventSink<CZELDFileUIEvents, &CLSID_ZELDFileUIEvents, IZELDFileUIEvents, &IID_IZELDFileUIEvents,
                            &DIID_FileUIEventsSink> {
 public:
  BEGIN_SINK_MAP(CZELDFileUIEvents)
  SINK_ENTRY_EX(0, DIID_FileUIEventsSink, hostevent::kEventB802, &CZELDFileUIEvents::OnEventB802)
  SINK_ENTRY_EX(0, DIID_FileUIEventsSink, hostevent::kFileOpenDialog, &CZELDFileUIEvents::OnFileOpenDialog)
  SINK_ENTRY_EX(0, DIID_FileUIEventsSink, hostevent::kFileSaveAsDialog, &CZELDFileUIEvents::OnFileSaveAsDialog)
  SINK_ENTRY_EX(0, DIID_FileUIEventsSink, hostevent::kNewComponentFileDialog,
                &CZELDFileUIEvents::OnNewComponentFileDialog)
  SINK_ENTRY_EX(0, DIID_FileUIEventsSink, hostevent::kInsertFileDialog, &CZELDFileUIEvents::OnInsertFileDialog)
  END_SINK_MAP()

  // The sink offers the core its level-of-detail choice while it lives, and
  // takes the file dialogs' state with it when it goes.
  HRESULT FinalConstruct();
  void FinalRelease();

  // The handling codes a file-dialog event answers.
  static constexpr LONG kHandled = 513;     // the host takes the file name returned
  static constexpr LONG kNotHandled = 514;  // the host shows its own dialog
  static constexpr LONG kCancel = 515;      // the host abandons the operation
  // The exclusion lists of GetExcludedDocTypes.
  static constexpr int kExcludedOnOpen = 1;
  static constexpr int kExcludedOnInsert = 2;

  // Whether the PDM's dialog (513), the host's (514) or nothing (515) is
  // used, asking the designer first when the settings say so.
  LONG RunPreSelectionDialog(int messageId, HWND parent);
  // The blank-separated list of PDM document types (asDocTypes) or of plain
  // extensions that the host's filters name, upper-cased, without the
  // entries of the exclusion list; count 0 takes every filter. The host's
  // array is only read: only as strings, never past its bounds.
  HRESULT BuildDocTypeList(SAFEARRAY* filters, CString& docTypes, BOOL asDocTypes, int exclusionKind, int count);
  // The configuration's excluded document types, read once per sink.
  const std::vector<CString>& GetExcludedDocTypes(int kind);
  // The file of a new Varipiece member, made in the PDM after the member
  // button of the host's dialog was pressed.
  LONG CreateVaripieceMember(BSTR* file);
  // Whether the component is placed by its named constraints, asking first
  // when the settings say so.
  BOOL AskUseJoinpins(HWND parent);
  // Whether the designer loads a drawing's markup (markup 1) or a host
  // document (0): 513, or 515 for a cancelled question. A standing choice
  // answers without asking.
  LONG RunPreOpenDialog(HWND parent, int& markup);

  // The export-attachment command that started the host's save-copy
  // command, until the save-as dialog event takes it.
  void SetPendingExportCommand(CCmdExportAttachment* command) { m_pPendingExportCommand = command; }

  // A dialog event that the add-in does not serve: E_POINTER without a
  // handling code or file name, else E_NOTIMPL; nothing is written.
  virtual HRESULT OnEventB802(VARIANT fileTypes, LONG parentWindow, BSTR* fileName, IDispatch* context,
                              LONG* handlingCode);
  virtual HRESULT OnFileOpenDialog(VARIANT fileTypes, LONG parentWindow, BSTR* fileName, IDispatch* context,
                                   LONG* handlingCode);
  virtual HRESULT OnFileSaveAsDialog(VARIANT fileTypes, VARIANT_BOOL saveCopyAs, LONG parentWindow, BSTR* fileName,
                                     IDispatch* context, LONG* handlingCode);
  virtual HRESULT OnNewComponentFileDialog(BSTR title, VARIANT fileTypes, IDispatch* sourceDocument, LONG parentWindow,
                                           BSTR* fileName, BSTR* folderName, BSTR* templateFileName,
                                           VARIANT_BOOL* useDefaultName, IDispatch* context, LONG options,
                                           LONG* handlingCode);
  virtual HRESULT OnInsertFileDialog(VARIANT fileTypes, LONG filterIndex, LONG parentWindow, BSTR* fileName,
                                     BSTR* relativeFileName, VARIANT_BOOL* linkFile, IDispatch* context,
                                     IDispatch* options, LONG* handlingCode);

 private:
  std::unique_ptr<std::vector<CString>> m_pExcludedOnOpen;
  std::unique_ptr<std::vector<CString>> m_pExcludedOnInsert;
  CCmdExportAttachment* m_pPendingExportCommand = nullptr;
  CLODDialogChoice m_levelOfDetailChoice;
};
