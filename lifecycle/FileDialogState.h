// What the file dialogs carry from one host event to the next: the markup
// pre-check's results until the markup selection consumes them, the
// designer's standing choice between a markup and a host document, and
// whether a markup was just opened, so that the next reference resolution
// checks the drawing it refers to. With it, the PDM checks that the open,
// insert and save-as dialogs share. One instance lives as long as the
// file-dialog sink, which deletes it.
#pragma once

#include <afxcoll.h>
#include <afxstr.h>

class CFileDialogState {
 public:
  // The designer's standing choice of the markup question.
  static constexpr UINT kNoStandingChoice = 1;
  static constexpr UINT kOpenMarkup = 2;
  static constexpr UINT kOpenHostDocument = 3;
  // The two rights CheckRight asks for.
  static constexpr int kWriteRight = 1;
  static constexpr int kMarkupGroupMember = 2;

  // The one instance, created with its initial values when absent.
  static CFileDialogState* GetInstance();
  // Deletes the one instance and forgets it (the file-dialog sink's release).
  static void DeleteInstance();

  void SetMarkupOpened(int opened) { m_bMarkupOpened = static_cast<UINT>(opened); }
  int GetMarkupOpened() const { return static_cast<int>(m_bMarkupOpened); }
  void SetReferenceAnswered(int answered) { m_bReferenceAnswered = static_cast<UINT>(answered); }
  int GetReferenceAnswered() const { return static_cast<int>(m_bReferenceAnswered); }

  // The host's active document's PDM key (always overwritten); TRUE when
  // there is one.
  BOOL GetActiveDocumentKey(CString& key) const;
  BOOL IsActiveDocumentDrawing() const;
  // Asks the PDM for the right; a missing right is told in a box owned by
  // the host's main window before FALSE returns.
  BOOL CheckRight(const CString& key, int mode) const;
  // The list becomes the one entry SHORT_DESC with the key's value.
  void SetShortDescField(CStringList& fields, const CString& key) const;

  // -1 without an active document key; 0 done (or nothing chosen: the caller
  // looks at the file name); any other value is the PDM call's failure.
  int PreCheckMarkup(const CString& docTypes, CString& count);
  int SelectMarkupToOpen(const CString& caption, const CString& docTypes, CString& file);
  int NewMarkupAttachment(const CString& docType, CString& newFile, CStringList& fields, const CString& fileType);

  UINT m_bMarkupOpened = 0;
  UINT m_bReferenceAnswered = 0;
  CString m_strMarkupCount = L"0";
  CString m_strMarkupFile;
  UINT m_nMarkupChoice = kNoStandingChoice;
};

extern CFileDialogState* g_pFileDialogState;
