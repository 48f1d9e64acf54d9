// The add-in's in-memory snapshot of the options that govern its questions
// and automatic actions. The PDM-backed options are read once, when the one
// object is created at its first use, and the setters write them back to
// the PDM configuration at once; the rest lives only in memory while the
// add-in is loaded. Its users read and write the public fields directly.
// User-interface thread only.
#pragma once

#include <windows.h>

#include "core/Destroyer.h"

class CSettings {
 public:
  // The one object, created (reading the PDM configuration) on first use;
  // null only when it cannot be allocated.
  static CSettings* GetInstance();
  // Deletes the one object as unloading does, so that the next use reads
  // the configuration again as after a reload.
  static void DeleteInstanceForTesting();

  virtual ~CSettings();
  CSettings(const CSettings&) = delete;
  CSettings& operator=(const CSettings&) = delete;

  // The show-again option and the stored answer of the two prompts: each is
  // stored and written to the PDM configuration.
  void SetMsgForReservation(const int& value);
  void SetRespondMsgForReservation(int value);
  void SetPromptPropUpdateMode(const int& value);
  void SetRespondPromptPropUpdate(int value);

  // 1: before new components are handed to the PDM the designer is asked.
  UINT m_bAskTransferComponents;
  // 1: opening an assembly with levels of detail lets the designer choose.
  UINT m_bShowLODDialog;
  // The show-again option of the reservation message, and its stored answer.
  // Options: 0 never shown (the stored answer counts), 1 shown whenever
  // due, 2 not again in this load, 3 as 2, but due again with each host
  // command.
  UINT m_nMsgForReservation;
  UINT m_bRespondMsgForReservation;
  // 1: the reservation message is due (memory only).
  UINT m_bReservationPromptArmed = 1;
  // The same for the prompt before properties are updated from the PDM.
  UINT m_nPromptPropUpdateMode;
  UINT m_bRespondPromptPropUpdate;
  UINT m_bPropUpdatePromptArmed = 1;
  // Whether and how the designer hears of a missing write permission.
  UINT m_bMsgForNoPermission;
  UINT m_bMsgForNoPermissionResponse;
  // 1 while the PDM's job server runs the add-in: nobody answers a prompt.
  UINT m_bJobServerRunning;

  static CSettings* m_pInstance;
  static Destroyer<CSettings> m_Destroyer;

 private:
  CSettings();
};
