// How the client answers a request from its model when no script, fault or
// hold decides: Prep evaluates the expression, Call runs the procedure,
// Utex looks the text up by its key without regard to case. Procedures:
//   ___Environment "NAME=value"         sets the symbol ("NAME=" clears it); 0
//   ___WriteConfiguration "sec key v"   stores the configuration value; 0
//   ___ForRela "db=Folder_All_Document ZELKEY=k ___Lock" (or LockOnOpen)
//                                       reserves the document for the user
//                                       $USERID (field LockUser); ___UnLock
//                                       releases it; 0, or -1 for an unknown
//                                       key or another user's reservation;
//                                       ApplForceUnlockDocument releases any
//   ___ForRela "db=Folder_All_Document ZELKEY=k ___ChangeField 'F=v'"
//                                       writes the field (apostrophes doubled
//                                       inside); 0, -1 for an unknown key
//   OnAppSaveFile, OnAppCloseFile "path" notifications; 0
//   SetProperty "k NAME \"value\""      writes the document's field NAME
//   (or "k NAME 'value'", apostrophes   (doubled apostrophes single again);
//   doubled inside)                     0, -1 for an unknown key or no name
//   ___ForRela "db=Folder_EngineeringDocument ZELKEY=k ___JobCreate j -Silent"
//                                       adds j to the document's ";"-list JOBS;
//                                       0, -1 for an unknown key
//   ___ForRela "... ZELKEY=k GetHighestVersion \"tempRevision\" "
//                                       sets the symbol tempRevision to the
//                                       document's field HighestRevision; 0
//   ___ForRela "... ZELKEY=k ShowElementDetails" (or
//   m_ReportObsoleteDocuments), ___DbUtils, ___Shell, ApplCall,
//   m_ReportObsoleteDocuments           client utilities; 0
//   the structure, BOM, attachment and markup records (record_procedures.h)
//   the steps and dialogs of the new-document, copy and selection
//   protocols (dialog_answers.h)
// A malformed argument answers -1; an unknown command answers -1 and an
// unknown text key answers the key itself, both reported as unknown.
#pragma once

#include <string>
#include <vector>

#include "sim/pdm/pdm_model.h"
#include "sim/pdm/request.h"

namespace sim::pdm {

struct ModelAnswer {
  Reply reply;
  std::vector<std::wstring> unknownForms;
};

ModelAnswer AnswerFromModel(PdmModel& model, const Request& request);

}  // namespace sim::pdm
