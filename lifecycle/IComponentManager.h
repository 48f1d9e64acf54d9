// Documents that host commands create on the designer's behalf (the place
// commands with a file chosen in the PDM, the assembly-copy commands): they
// have no PDM key yet and are found by comparing the keyless documents that
// the active edit document references before and after the command. Each
// new one is marked with a host attribute, so that the registration knows
// it was made inside the host; the mark goes once it is registered.
#pragma once

#include <afxstr.h>
#include <atlbase.h>
#include <oaidl.h>

#include <map>

#include "core/base/FirstSeenMap.h"

class CIComponentManager {
 public:
  CIComponentManager() = default;
  virtual ~CIComponentManager() = default;
  CIComponentManager(const CIComponentManager&) = delete;
  CIComponentManager& operator=(const CIComponentManager&) = delete;

  // The attribute sets of a part's or an assembly's component definition;
  // E_FAIL for any other document.
  HRESULT GetDefinitionAttributeSets(IDispatch* document, CComPtr<IDispatch>& attributeSets);
  HRESULT MarkAsIComponent(IDispatch* document);
  HRESULT UnmarkIComponent(IDispatch* document);
  // Whether the mark is there with exactly its value.
  BOOL IsIComponent(IDispatch* document);
  // Whether the document was among the keyless documents before the command.
  BOOL WasPresentBefore(IDispatch* document) const;
  // Keyless documents after the command less those before; negative when
  // some went away.
  LONGLONG GetNewDocumentCount() const;
  // The keyless documents that the active edit document references now.
  void TakeSnapshot();
  // Takes the after state and marks what the command added, unless the
  // number of keyless documents stayed as it was.
  HRESULT MarkNewDocuments();
  // The file chosen in the PDM and the documents it brings along, whose
  // documents are never marked; a file not open is opened unseen for it and
  // closed again.
  HRESULT FindDocumentByPath(const CString& path);
  // The host released the document: its pointer no longer names it, and a
  // document made later at the same address must not count as one that was
  // there before.
  void ForgetDocument(IDispatch* document);
  // Forgets every document, as the add-in is deactivated.
  void Reset();

  // Set and cleared by the host command handlers.
  ULONG m_bAssemblyCopyRunning = 0;
  ULONG m_bCreateSubstitutesRunning = 0;

 private:
  // Documents held without a reference: they serve as identities only,
  // kept in the order the host listed them so that they are marked in it.
  using Snapshot = FirstSeenMap<IDispatch*, CString>;

  std::map<CString, CString> m_ChosenFiles;
  Snapshot m_Snapshot;
  Snapshot m_PreviousSnapshot;
};

extern CIComponentManager theIComponentManager;
