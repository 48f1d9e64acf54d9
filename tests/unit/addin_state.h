// Every global of the add-in back in the state the module leaves it in at
// load, so that a test sees the same add-in whatever ran before it.
#pragma once

namespace addintest {

// Deletes the core object, the settings and the message handler (each is
// made again on first use), makes the gateway let go of its callback and forget
// what it learnt, empties the document map, the host helper, the component
// manager's hand-over, the created-document tracker and the placement
// state, builds the property manager afresh, and clears
// the shared flags and the seams of the worker threads. Runs before and
// after every test of this program.
void ResetAddInToLoadState();

}  // namespace addintest
