// What the core object's save checks and update workflows ask of the tiers
// above it: the running save operation (document lifecycle), the property
// passes (property transfer), the level-of-detail choice (user interface)
// and the DWF publisher. Each owner hands its link in while it lives, so this
// tier includes nothing of theirs; without a link the core answers as the
// owner would before it exists and reports the member once (the property
// passes' link stands from load to unload: without it no pass runs; the
// level-of-detail choice, which the file-dialog sink offers, answers as
// cancelled).
#pragma once

#include <afxstr.h>
#include <oaidl.h>
#include <windows.h>

#include <vector>

class ISaveOperationLink {
 public:
  // How the key stands to the save operation's recorded update: 0 none
  // recorded, 1/-1 recorded (this key, another one), 2/-2 running.
  virtual int MatchActiveKey(const CString& key) = 0;
  // The save operation releases the key's reservation after the write.
  virtual void AddDocumentToUnlock(const CString& key) = 0;

 protected:
  ~ISaveOperationLink() = default;
};

class IPropertyPassLink {
 public:
  // Whether the designer refused a write that a property pass caused.
  virtual void SetWriteRefused(int refused) = 0;
  virtual HRESULT UpdateProperties(IDispatch* document, int recursive) = 0;
  virtual HRESULT UpdateDisplayNames(IDispatch* document, int recursive) = 0;

 protected:
  ~IPropertyPassLink() = default;
};

class ILevelOfDetailChoiceLink {
 public:
  // Lets the designer choose among the names ("Master" offered too), the
  // current one preselected; IDOK with the chosen name, else another result.
  virtual INT_PTR ChooseLevelOfDetail(const CString& key, const std::vector<CString>& names, const CString& current,
                                      CString& chosen) = 0;

 protected:
  ~ILevelOfDetailChoiceLink() = default;
};

class IDWFPublisherLink {
 public:
  // Writes the document's DWF file through the host's translator.
  virtual HRESULT Publish(IDispatch* application, IDispatch* document, const CString& dwfPath) = 0;

 protected:
  ~IDWFPublisherLink() = default;
};

namespace corelinks {
// A null link removes the one held. The links are not reference-counted:
// each owner removes its own before it goes.
void SetSaveOperation(ISaveOperationLink* link);
void SetPropertyPasses(IPropertyPassLink* link);
void SetLevelOfDetailChoice(ILevelOfDetailChoiceLink* link);
void SetDWFPublisher(IDWFPublisherLink* link);

// The owners' answers, or the not-available answer without a link.
int MatchActiveKey(const CString& key);
void AddDocumentToUnlock(const CString& key);
void SetWriteRefused(int refused);
HRESULT UpdateProperties(IDispatch* document, int recursive);
HRESULT UpdateDisplayNames(IDispatch* document, int recursive);
INT_PTR ChooseLevelOfDetail(const CString& key, const std::vector<CString>& names, const CString& current,
                            CString& chosen);
HRESULT PublishDWF(IDispatch* application, IDispatch* document, const CString& dwfPath);
}  // namespace corelinks
