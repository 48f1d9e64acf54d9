#include "lifecycle/ZELDFileUIEvents.h"

#include "core/kernel/UpperTierLinks.h"
#include "lifecycle/FileDialogState.h"
#include "zel/pending.h"

HRESULT CZELDFileUIEvents::FinalConstruct() {
  corelinks::SetLevelOfDetailChoice(&m_levelOfDetailChoice);
  return S_OK;
}

void CZELDFileUIEvents::FinalRelease() {
  corelinks::SetLevelOfDetailChoice(nullptr);
  CFileDialogState::DeleteInstance();
}

HRESULT CZELDFileUIEvents::OnEventB802(VARIANT, LONG, BSTR* fileName, IDispatch*, LONG* handlingCode) {
  if (handlingCode == nullptr) return E_POINTER;
  return fileName != nullptr ? E_NOTIMPL : E_POINTER;
}

HRESULT CZELDFileUIEvents::OnFileOpenDialog(VARIANT, LONG, BSTR*, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDFileUIEvents::OnFileOpenDialog", E_NOTIMPL);
}

HRESULT CZELDFileUIEvents::OnFileSaveAsDialog(VARIANT, VARIANT_BOOL, LONG, BSTR*, IDispatch*, LONG*) {
  return ZELD_PENDING("CZELDFileUIEvents::OnFileSaveAsDialog", E_NOTIMPL);
}

HRESULT CZELDFileUIEvents::OnNewComponentFileDialog(BSTR, VARIANT, IDispatch*, LONG, BSTR*, BSTR*, BSTR*, VARIANT_BOOL*,
                                                    IDispatch*, LONG, LONG*) {
  return ZELD_PENDING("CZELDFileUIEvents::OnNewComponentFileDialog", E_NOTIMPL);
}

HRESULT CZELDFileUIEvents::OnInsertFileDialog(VARIANT, LONG, LONG, BSTR*, BSTR*, VARIANT_BOOL*, IDispatch*, IDispatch*,
                                              LONG*) {
  return ZELD_PENDING("CZELDFileUIEvents::OnInsertFileDialog", E_NOTIMPL);
}
