// The add-in's toolbox around the Corvael Application: the host main window
// that owns every box and dialog of the add-in, the host's version, texts
// and a percentage progress on the host's status bar, small questions about
// host documents and the host's user interface, and an interactive pick of
// objects with its own message loop. One process-wide instance, filled when
// the add-in server is activated; only the host's user-interface thread
// calls it. No operation shows a box or writes the log: failures come back
// as FALSE, HRESULTs or out values left as they were.
#pragma once

#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>
#include <windows.h>

#include <vector>

#include "core/base/FirstSeenMap.h"

// Host documents met while walking an assembly's references, in the order
// the host listed them and held for as long as they are keys, with the
// number of times each was met.
using ReferencedDocumentMap = FirstSeenMap<CComPtr<IDispatch>, ULONG>;

class CHostAppHelper {
 public:
  // The interface styles that GetInterfaceStyle settles on.
  static constexpr int kClassicInterface = 1;
  static constexpr int kRibbonInterface = 2;
  // The modes of CollectReferencedDocuments.
  static constexpr int kDirectReferences = 0;
  static constexpr int kAllReferences = 1;

  CHostAppHelper() = default;
  CHostAppHelper(const CHostAppHelper&) = delete;
  CHostAppHelper& operator=(const CHostAppHelper&) = delete;

  // Records the Application (not AddRef'd: the server holds it), its main
  // window and its version. A null Application changes nothing.
  void Init(IDispatch* application);
  HWND GetMainWindow() const { return m_hMainWnd; }

  // Brings the host main window to the front, as after a PDM dialog; the
  // result is SetForegroundWindow's.
  BOOL BringCorvaelToTop();

  // "<product>: <text>" on the host's status bar.
  void SetStatusText(const CString& text);
  // A progress of `total` steps; nothing is shown before the first step. An
  // empty text or a total of 0 leaves the previous state as it was.
  void StartProgress(const CString& text, ULONGLONG total);
  // One step: shows the percentage done and answers the steps left; the
  // step that reaches the total (or a step without progress) ends the
  // progress and answers 0.
  ULONGLONG StepProgress();
  // Forgets the progress and clears the status bar.
  void EndProgress();

  // "QAM", "QDW", "QPN" or "QPT" (any other type, also an unreadable one);
  // "" for a null document. Answers `out`.
  CString& GetDocumentFileType(CString& out, IDispatch* document);
  BOOL DocumentFileExists(IDispatch* document);
  // TRUE when the document's file may be written or does not exist yet.
  // The holder text, when given, comes back empty: who holds a file is not
  // known here.
  BOOL IsDocumentFileWritable(IDispatch* document, CString* holder = nullptr);

  // The level of detail last active in an assembly file; `name` is kept
  // when the host knows none.
  HRESULT GetLastActiveLOD(const CString& path, CString& name);
  // Appends the names of the levels of detail stored in the file.
  HRESULT GetLODNames(const CString& path, std::vector<CString>& names);
  // The document's master document, found among the open documents or
  // opened invisibly; `master` is left as it was when the document is its
  // own master.
  HRESULT GetMasterDocument(IDispatch* document, CComPtr<IDispatch>& master);

  // Counts the document and the documents it references (directly, or at
  // any depth with kAllReferences) in the map, one more each time met.
  HRESULT CollectReferencedDocuments(IDispatch* document, ReferencedDocumentMap& map, int mode);
  // The number of distinct documents at any depth, the document included.
  HRESULT CountReferencedDocuments(IDispatch* document, ULONGLONG& count);

  // Asked of the host once; kept until the add-in is unloaded.
  int GetInterfaceStyle();
  BOOL IsRibbonInterface() { return GetInterfaceStyle() == kRibbonInterface; }
  // Tests that change the host's style: the next GetInterfaceStyle asks.
  void ResetInterfaceStyleForTesting() { m_nInterfaceStyle = 0; }
  // The ribbon's first active tab; `tab` is left as it was when none is.
  HRESULT GetActiveRibbonTab(IDispatch* ribbon, CComPtr<IDispatch>& tab);
  // The host option of a file type ("QPT", "QAM", "QDW" or "DWG", "QPN").
  BOOL GetFileTypeOption(const CString& fileType);

  // Lets the designer pick objects through the selection filter and waits,
  // dispatching the main window's messages, until something is picked or
  // the interaction ends. `selected` becomes the collection of what was
  // picked; the result is the interaction's stop.
  HRESULT PickObject(int selectionFilter, CComPtr<IDispatch>& selected, const CString& prompt);

  // Read directly by the command installers, which compare it with 10.
  int m_nMajorVersion = 10;
  int m_nMinorVersion = 0;

 private:
  IDispatch* m_pApplication = nullptr;
  HWND m_hMainWnd = nullptr;
  CString m_strProgressText;
  ULONGLONG m_nProgressTotal = 0;
  int m_nProgressPos = 0;
  int m_nInterfaceStyle = 0;
};

extern CHostAppHelper theHostAppHelper;
