// Process-wide flags through which the Kestrana client's automation calls
// steer what the add-in does when the host next opens a document. Each is 0
// at load and constant-initialised, so no start-up order can reach them
// before they hold their value.
#pragma once

#include <afxstr.h>

// 1: the next document that the host opens is opened by the PDM client
// itself.
extern int g_bOpenDocFromQRT;
// 1: the references of a document being opened are resolved through the PDM.
extern int g_bResolveThroughPDM;
// The ask argument of the last switch to the PDM client that went ahead: 1
// makes the client's next callback hand-over confirm the switch once.
extern int g_bSwitchedToPDMWithQuestion;
// The file of the Varipiece member made last through the PDM, for the save
// step that registers it.
extern CString g_strVaripieceMemberFileName;
