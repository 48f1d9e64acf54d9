// Resource ids of the add-in module.
#pragma once

#define IDR_ZELDADDINSERVER 102

// The message box (CMsgBox): a text and four buttons, whose ids the box
// keeps in this order.
#define IDD_MSGBOX 202
#define IDC_MSGBOX_TEXT 202
#define IDC_MSGBOX_BUTTON1 226
#define IDC_MSGBOX_BUTTON2 227
#define IDC_MSGBOX_BUTTON3 228
#define IDC_MSGBOX_BUTTON4 229

// The prompt dialog (CMsgDlg): a text, yes and no, the expander and the
// show-again choices below it.
#define IDD_MSGDLG 361
#define IDC_MSGDLG_EXPAND 267
#define IDC_MSGDLG_ALWAYS 275
#define IDC_MSGDLG_ONCE_PER_OPERATION 276
#define IDC_MSGDLG_NOT_THIS_SESSION 277
#define IDC_MSGDLG_NEVER 278
#define IDC_MSGDLG_YES 279
#define IDC_MSGDLG_CHOICES 280
#define IDC_MSGDLG_TEXT 281
#define IDC_MSGDLG_NO 282

// The about box (InfoDialog): the product's title, its version line and its
// notice, each filled from the core's text slots.
#define IDD_ABOUTBOX 207
#define IDC_ABOUT_TITLE 203
#define IDC_ABOUT_VERSION 204
#define IDC_ABOUT_NOTICE 205
