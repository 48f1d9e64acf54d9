// The procedures that run an assignment for every record of a folder that
// meets a condition, as the add-in's multi-value queries use them:
//   ___ForRela "db=Folder_All_Document ZELKEY=k ___Environment S=$S <...>"
//   ___ForAllRela "db=F \"COND\" ___Environment S=$S <...>"
//   ___ForAllRela "db=F (COND) ___Environment S=$S <...>"
// For each record, in folder order, the assignment's text is evaluated with
// that record in scope (so "$S" holds what the records before appended) and
// the symbol set to the result. F is "Folder_All_Document",
// "Folder_All_Part" or the reference view
// "Folder_xref_Parent_EngineeringDocument" (PdmModel::ParentReferences).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "sim/pdm/pdm_model.h"

namespace sim::pdm {

// The procedure's result (0; -1 for a condition or assignment it cannot
// read), or nullopt when the argument is no such procedure.
std::optional<LONG> RunCollectingProcedure(PdmModel& model, const std::wstring& command, const std::wstring& argument);

}  // namespace sim::pdm
