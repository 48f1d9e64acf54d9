// The add-in's dialog templates on Linux, from their descriptions (see
// zel/dialog_description.h); the Windows build compiles AddInDialogs.rc.
#include "zel/dialog_description.h"

#include "resource.h"

#include "dialogs/MsgBox.dlg"
#include "dialogs/MsgDlg.dlg"
#include "dialogs/InfoDialog.dlg"
#include "dialogs/PreFileDialog.dlg"
#include "dialogs/PreOpenFileDialog.dlg"
#include "dialogs/UseJoinpinsDialog.dlg"
#include "dialogs/ParaOptionDialog.dlg"
#include "dialogs/LODDialog.dlg"
#include "dialogs/TransferModeDialog.dlg"
