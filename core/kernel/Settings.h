// The add-in's in-memory snapshot of the options that govern its questions
// and automatic actions. The PDM-backed options are read from the PDM
// configuration, and the setters write them back at once; the rest lives
// only in memory while the add-in is loaded. Its users read and write the
// public fields directly. User-interface thread only.
//
// The snapshot is wanted early, before the PDM client may have handed over
// its callback; then the PDM-backed options hold their defaults until the
// first use after a callback is held, when they are read, except those that
// a setter has stored meanwhile.
#pragma once

#include <afxstr.h>
#include <windows.h>

#include "core/base/Destroyer.h"

class CSettings {
 public:
  // The one object, created on first use; null only when it cannot be
  // allocated. Reads the PDM-backed options still owed from the PDM.
  static CSettings* GetInstance();
  // Deletes the one object as unloading does, so that the next use reads
  // the configuration again as after a reload.
  static void DeleteInstanceForTesting();

  virtual ~CSettings();
  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;

  // Whether new components (or components made by copying) are handed to
  // the PDM only after asking: read from the PDM again at each call. The
  // setters write only a change, as asking (2) or not (1).
  BOOL GetTransferComponentsMode();
  void SetTransferComponentsMode(BOOL on);
  BOOL GetTransferCopiedComponentsMode();
  void SetTransferCopiedComponentsMode(BOOL on);
  // Each of these is stored and written to the PDM configuration at once.
  void SetShowLODDialog(int on);
  void SetMsgForReservation(const int& value);
  void SetRespondMsgForReservation(int value);
  void SetPromptPropUpdateMode(const int& value);
  void SetRespondPromptPropUpdate(int value);
  // The to-all state of both questions of the save check (memory only).
  void SetBatchAnswerMode(int mode);
  // How a spreadsheet was last inserted (memory only).
  void SetExcelOptions(const int& linkMode, const CString& startCell);
  void GetExcelOptions(int& linkMode, CString& startCell) const;

  // 1: before a PDM file dialog the designer chooses the PDM's or the host's.
  UINT m_bShowPreFileDialog = 0;
  // 1: before new components, or components made by copying, are handed to
  // the PDM the designer is asked.
  UINT m_bAskTransferComponents = 0;
  UINT m_bAskTransferCopiedComponents = 0;
  // Placing a component from the PDM client: 1 to show the placement dialog
  // for named constraints first, and 1 to place it by them.
  UINT m_bShowJoinpinsDialog = 1;
  UINT m_bUseJoinpins = 0;
  // 1: opening an assembly with levels of detail lets the designer choose.
  UINT m_bShowLODDialog = 1;
  // 1 while a silent, synchronous switch to the PDM client runs.
  UINT m_bBackgroundSwitch = 0;
  // The show-again option of the reservation message, and its stored answer.
  // Options: 0 never shown (the stored answer counts), 1 shown whenever
  // due, 2 not again in this load, 3 as 2, but due again with each host
  // command.
  UINT m_nMsgForReservation = 1;
  UINT m_bRespondMsgForReservation = 1;
  // 1: the reservation message is due (memory only).
  UINT m_bReservationPromptArmed = 1;
  // The same for the prompt before properties are updated from the PDM.
  UINT m_nPromptPropUpdateMode = 1;
  UINT m_bRespondPromptPropUpdate = 1;
  UINT m_bPropUpdatePromptArmed = 1;
  // Whether and how the designer hears of a missing write permission.
  UINT m_bMsgForNoPermission = 1;
  UINT m_bMsgForNoPermissionResponse = 0;
  // The to-all states of the save check's two yes/no questions: 0 plain
  // question, 1 to-all buttons offered, 2 yes to all, 3 no to all.
  UINT m_nToAllAnswer1 = 0;
  UINT m_nToAllAnswer2 = 0;
  // 1 once the failure of a PDM job creation has been shown in this load.
  UINT m_bJobWarningShown = 0;
  // Link or embed mode and start cell last chosen for a spreadsheet.
  UINT m_nExcelLinkMode = 0;
  CString m_strExcelStartCell;
  // 1: before a drawing is opened the designer chooses its markup or itself.
  UINT m_bShowPreOpenDialog = 1;
  // 1 while the PDM's job server runs the add-in: nobody answers a prompt.
  UINT m_bJobServerRunning = 0;

  static CSettings* m_pInstance;
  static Destroyer<CSettings> m_Destroyer;

 private:
  // The PDM-backed options that a setter can store, so that a later read
  // keeps what the setter stored.
  enum StoredOption : unsigned {
    kAskTransferComponents = 1u << 0,
    kShowLODDialog = 1u << 1,
    kMsgForReservation = 1u << 2,
    kRespondMsgForReservation = 1u << 3,
    kPromptPropUpdateMode = 1u << 4,
    kRespondPromptPropUpdate = 1u << 5,
  };

  CSettings();
  // Reads the PDM-backed options in the configuration's own order, leaving
  // those a setter stored; they stay owed while no callback is held.
  void ReadPdmValues();
  bool Kept(StoredOption option) const { return (m_storedBySetter & option) != 0; }

  // Whether the PDM-backed options still wait for a held callback.
  bool m_bPdmValuesOwed = true;
  unsigned m_storedBySetter = 0;
};
