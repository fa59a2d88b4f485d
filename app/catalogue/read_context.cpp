/*
 * Builds a default read context in which only the current storefront is set.
 */
#include "app/catalogue/read_context.h"

namespace lirva::app::catalogue {

apple::ReadContext storeFrontReadContext(const QString &storeFront) {
    apple::ReadContext context;
    context.currentStoreFront = storeFront;
    return context;
}

} // namespace lirva::app::catalogue
