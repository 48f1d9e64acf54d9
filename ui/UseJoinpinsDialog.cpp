#include "ui/UseJoinpinsDialog.h"

#include "zel/pending.h"

INT_PTR CUseJoinpinsDialog::DoModal() { return ZELD_PENDING("CUseJoinpinsDialog::DoModal", -1); }
