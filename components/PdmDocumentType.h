// The PDM document type and file type under which a host document gets its
// new record: parts and assemblies only.
#pragma once

#include <afxstr.h>
#include <oaidl.h>

// Sets docType ("DTY:QPT", "DTY:QAM") and fileType ("QPT", "QAM") and answers
// true for a part or an assembly; false, and both left as they are, for any
// other document or when the host cannot tell its type.
bool GetPdmDocumentType(IDispatch* document, CString& docType, CString& fileType);
