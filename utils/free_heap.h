#pragma once

namespace lirva::utils {

// Hands the heap's free pages back to the system. The C library keeps what
// was freed for later allocations, and after a burst that freed much (the
// start: stored state read and parsed, the splash, the first pages built)
// it holds megabytes it may never use again, counted in the process's
// resident memory. Costs a walk of the free lists; nothing is freed that is
// in use. Does nothing where the C library offers no such call.
void returnFreeHeapToSystem();

} // namespace lirva::utils
