#include "utils/free_heap.h"

// Any header of the C library says which library it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lirva::utils {

void returnFreeHeapToSystem() {
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

} // namespace lirva::utils
