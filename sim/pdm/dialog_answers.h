// How the client answers the requests of its dialog protocols from the
// model and the dialog desk (dialog_desk.h):
//   StartNewModal, StartNewAttachmentModal "type"   opens a new-document
//                                                   protocol; -1 for no type
//   StartCopyModal, StartNewVersionModal "key"      opens a copy of the
//                                                   document; -1 for an unknown key
//   SetNewModal, SetNewAttachmentModal "entry"      a set step of the open
//       protocol (the attachment verb only for an attachment): "FIELD=value",
//       "\"FIELD=value\"" (no double quote inside), "'FIELD=value'" (its
//       apostrophes doubled inside) or "Symbol:NAME=value" (sets the symbol);
//       0, or -1 for a malformed entry or no open protocol of its verb set
//   ___ForRela "db=Folder_All_Document ZELKEY=k UpdateUserDateAndName"
//       the field UPDATED_BY = $USERID; 0, -1 for an unknown key
//   @(=calldbpproc("Confirm...", "NewModalFileName", "$(NewModalFileName)"))
//       (ConfirmNewModal, ConfirmNewAttachmentModal, SaveNewModalNoDialog)
//       shows the open protocol's dialog; a file name answered creates the
//       record under it with the set steps' fields (a copy first takes the
//       source's, a new version marks VERSION_OF, a copy COPY_OF; an
//       attachment takes ATTACHMENT_PARENT, ATTACHMENT_FOLDER and FILE_EXT
//       from its symbols); the symbol NewModalFileName takes the answer
//   @(=calldbpproc("Select...", "'title' types", "$(choosenDocument)")) and
//   @(=calldbpproc("___ForRela", "db=F ZELKEY=k SelectAttachmentDocument
//       'title' types", "$(choosenDocument)"))   the symbol choosenDocument
//       takes the chosen file
//   @(=calldbpproc("___ForRela", "db=F ZELKEY=k ChangeModal", ""))   ""
//   #(call SelectItem "'prompt'"), #(call OpenMissingItemDialog)   the answer
// Each dialog answers with what the symbol reference then evaluates to. A
// dialog without a scripted answer (ChangeModal needs none) is not shown:
// it answers "" and is reported unknown, as is a confirm without an open
// protocol of its verb set.
#pragma once

#include <optional>

#include "sim/pdm/model_answers.h"
#include "sim/pdm/pdm_model.h"
#include "sim/pdm/request.h"

namespace sim::pdm {

// The answer when the request belongs to a dialog protocol, else nullopt.
std::optional<ModelAnswer> AnswerDialogRequest(PdmModel& model, const Request& request);

}  // namespace sim::pdm
