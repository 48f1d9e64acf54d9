// The sink of the host's file-dialog events: the open, save-as,
// new-component and insert dialogs, which the add-in replaces by the PDM's.
#pragma once

#include "lifecycle/base/EventSink.h"
#include "ui/dialogs/LODDialog.h"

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
  CLODDialogChoice m_levelOfDetailChoice;
};
