// The test dialog's template, from its description (see zel/dialog_description.h).
#include "zel/dialog_description.h"

#include "TestDialogIds.h"

#include "TestDialog.dlg"
