// The PDM client's own dialogs as the add-in's protocols drive them: the
// protocol that a start step opened with the set steps it received, the
// designer's scripted answers, and every dialog that was shown with the
// symbols the client held while it was open. Plain data, part of the model.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/pdm/text_compare.h"

namespace sim::pdm {

using DialogSymbols = std::map<std::wstring, std::wstring, IgnoringCaseLess>;

// One protocol, from its start step to its confirm.
struct DialogProtocol {
  // "StartNewModal", "StartNewAttachmentModal", "StartCopyModal" or
  // "StartNewVersionModal", and its argument: the document type, or the key
  // of the document to copy.
  std::wstring start;
  std::wstring argument;
  // Every set step's argument as it arrived, in order.
  std::vector<std::wstring> setSteps;
  // The fields the set steps gave the new record.
  DialogSymbols fields;
  // The record the confirm created; "" while open or when cancelled.
  std::wstring createdKey;
  bool closed = false;  // confirmed, or abandoned by a later start

  bool IsAttachment() const { return start == L"StartNewAttachmentModal"; }
  bool IsCopy() const { return start == L"StartCopyModal" || start == L"StartNewVersionModal"; }
};

// One dialog the designer saw.
struct ShownDialog {
  // The dialog procedure: "ConfirmNewModal", "ConfirmNewAttachmentModal",
  // "SaveNewModalNoDialog", "SelectDocument", "SelectAttachmentDocument",
  // "SelectRelatedDrawing", "SelectDocumentFromAll", "ChangeModal",
  // "SelectItem" or "OpenMissingItemDialog".
  std::wstring procedure;
  std::wstring key;       // the document a "___ForRela" dialog ran for, else ""
  std::wstring title;     // the title between apostrophes (doubled ones single again), or the prompt
  std::wstring types;     // the document types after the title
  DialogSymbols symbols;  // the client's symbols while the dialog was open
  std::wstring answer;    // what the designer answered
};

class DialogDesk {
 public:
  // The designer's answer to the next dialog of `procedure`; the answers of
  // one procedure are used in order, each once. A confirm answered with a
  // file name creates the new document under it; "" or an answer beginning
  // with "!" cancels. A selection answers the chosen file. A dialog without
  // an answer is not shown: the request answers "" and is reported unknown.
  void ScriptAnswer(std::wstring_view procedure, std::wstring_view answer);
  std::optional<std::wstring> TakeAnswer(std::wstring_view procedure);
  // How the designer answers the confirm dialog of a new document of the
  // type ("DTY:QPT", "QAM", ...) that no scripted answer is left for: the
  // pattern with "{n}" replaced by the number of the type's new documents
  // so far, from 1 (so an assembly handed over with its parts gets a file
  // name for each). Confirms of attachments and copies are not named so.
  void NameNewDocuments(std::wstring_view documentType, std::wstring_view pattern);
  std::optional<std::wstring> NameOfNewDocument(std::wstring_view documentType);
  // A field that every document made new (not a copy) gets when its confirm
  // creates it, unless a set step names the field: the rights of a document
  // in work, for example.
  void GiveNewDocuments(std::wstring_view field, std::wstring_view value) {
    newDocumentFields_[std::wstring(field)] = std::wstring(value);
  }
  const DialogSymbols& NewDocumentFields() const { return newDocumentFields_; }

  // The protocol open now (started, not yet confirmed), null when none.
  DialogProtocol* Open();
  void Start(DialogProtocol protocol);
  const std::vector<DialogProtocol>& Protocols() const { return protocols_; }

  void Record(ShownDialog dialog) { shown_.push_back(std::move(dialog)); }
  const std::vector<ShownDialog>& Shown() const { return shown_; }

 private:
  std::map<std::wstring, std::deque<std::wstring>, IgnoringCaseLess> answers_;
  DialogSymbols newDocumentFields_;
  struct Naming {
    std::wstring pattern;
    int made = 0;
  };
  std::map<std::wstring, Naming, IgnoringCaseLess> namings_;
  std::vector<DialogProtocol> protocols_;
  std::vector<ShownDialog> shown_;
};

}  // namespace sim::pdm
