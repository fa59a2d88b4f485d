// The application library's one exported symbol, called by the host's
// toolkit engine with the app's end of the channels and the root view slot.
#include "toolkit/app_entry.h"
#include "app/core/main.h"

extern "C" __attribute__((visibility("default"))) void
lirva_app_main(lirva::toolkit::AppLaunchContext *context) {
    lirva::app::core::Main::start(*context->messenger, *context->rootSlot);
}
