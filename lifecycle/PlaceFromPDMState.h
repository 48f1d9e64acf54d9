// The placement of a file chosen in the PDM's insert dialog: whether the
// rule-based place command is placing it, and whether the plain place
// command has started inside it. Shared by the insert-file handler, the
// command handlers and the save, close and new-occurrence handlers.
#pragma once

#include <cstdint>

struct PlaceFromPDMState {
  PlaceFromPDMState() = default;
  void Reset() {
    m_bPlacingChosenFile = 0;
    m_bPlaceCommandStarted = 0;
  }

  std::uint8_t m_bPlacingChosenFile = 0;
  std::uint8_t m_bPlaceCommandStarted = 0;
};

// The one state, made zeroed on first use and kept until unload.
PlaceFromPDMState* GetPlaceFromPDMState();
