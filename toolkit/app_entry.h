#pragma once

namespace lirva::toolkit {

class BinaryMessenger;
class RootViewSlot;

// What the engine hands to the application library's entry point.
struct AppLaunchContext {
    BinaryMessenger *messenger;
    RootViewSlot *rootSlot;
};

// The one symbol the application library exports.
inline constexpr auto kAppEntrySymbol = "lirva_app_main";
using AppEntryFunction = void (*)(AppLaunchContext *context);

} // namespace lirva::toolkit
