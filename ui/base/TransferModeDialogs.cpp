#include "ui/base/TransferModeDialogs.h"

#include "zel/pending.h"

CTransferModeDialog::CTransferModeDialog(CWnd*) {}

// Until the dialog can be shown, a question that cannot be asked is not
// answered yes: nothing is handed over without the designer's word.
INT_PTR CTransferModeDialog::DoModal() { return ZELD_PENDING("CTransferModeDialog::DoModal", IDCANCEL); }

CTransferCopyModeDialog::CTransferCopyModeDialog(CWnd*) {}

INT_PTR CTransferCopyModeDialog::DoModal() { return ZELD_PENDING("CTransferCopyModeDialog::DoModal", IDCANCEL); }
