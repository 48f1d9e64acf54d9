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

// The pre-selection question (CPreFileDialog): the PDM's dialog or the
// host's, with the don't-show box and the texts around the question.
#define IDD_PREFILEDIALOG 208
#define IDC_PREFILE_PDM 206
#define IDC_PREFILE_HOST 207
#define IDC_PREFILE_DONT_SHOW 208
#define IDC_PREFILE_QUESTION 209
#define IDC_PREFILE_USING 210

// The markup question (CPreOpenFileDialog): the drawing's markup or a host
// document, and whether the answer stands for the session.
#define IDD_PREOPENFILEDIALOG 359
#define IDC_PREOPEN_ICON 274
#define IDC_PREOPEN_QUESTION 272
#define IDC_PREOPEN_HOST_DOCUMENT 267
#define IDC_PREOPEN_MARKUP 271
#define IDC_PREOPEN_APPLY_TO_ALL 235

// The named-constraints question (CUseJoinpinsDialog).
#define IDD_USEJOINPINS 222
#define IDC_JOINPINS_GROUP 214
#define IDC_JOINPINS_USE 212
#define IDC_JOINPINS_DONT_SHOW 213

// The spreadsheet options (CParaOptionDialog): link or embed, start cell.
#define IDD_PARAOPTION 249
#define IDC_PARAOPTION_LABEL 203
#define IDC_PARAOPTION_LINK 237
#define IDC_PARAOPTION_EMBED 238
#define IDC_PARAOPTION_CELL_LABEL 204
#define IDC_PARAOPTION_START_CELL 239
#define IDC_PARAOPTION_ICON 240

// The level-of-detail choice (CLODDialog).
#define IDD_LODDIALOG 223
#define IDC_LOD_DOCUMENT 222
#define IDC_LOD_GROUP 219
#define IDC_LOD_NAMES 221
#define IDC_LOD_DONT_SHOW 218

// The questions whether new components go to the PDM now (CTransferModeDialog,
// CTransferCopyModeDialog): the question, its icon, and OK, Always, Cancel.
#define IDD_TRANSFERMODE 250
#define IDC_TRANSFERMODE_QUESTION 241
#define IDC_TRANSFERMODE_ICON 243
#define IDC_TRANSFERMODE_ALWAYS 244
