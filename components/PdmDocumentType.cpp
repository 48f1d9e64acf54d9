/*
 * Turns the host's numeric document type into the PDM's two names by plain comparison;
 * CreatePDMDocument calls it before its request and stops on false.
 */
#include "components/PdmDocumentType.h"

#include "core/base/HostDispatch.h"
#include "core/base/HostIds.h"

bool GetPdmDocumentType(IDispatch* document, CString& docType, CString& fileType) {
  LONG type = 0;
  if (FAILED(hostcall::GetLong(document, hostid::kDocumentType, type))) return false;
  if (type == hostid::kPartDocument) {
    docType = L"DTY:QPT";
    fileType = L"QPT";
    return true;
  }
  if (type == hostid::kAssemblyDocument) {
    docType = L"DTY:QAM";
    fileType = L"QAM";
    return true;
  }
  return false;
}
