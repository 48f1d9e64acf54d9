/*
 * Hands every caller the same static state, which none may delete.
 */
#include "lifecycle/PlaceFromPDMState.h"

PlaceFromPDMState* GetPlaceFromPDMState() {
  static PlaceFromPDMState state;
  return &state;
}
