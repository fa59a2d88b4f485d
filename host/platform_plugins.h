#pragma once

#include <QtCore/QString>

#include <array>

namespace lirva::toolkit {
class PluginRegistrar;
class PluginRegistry;
} // namespace lirva::toolkit

namespace lirva::host {

// A platform service the application library uses, registered once with the
// engine under its key. The order of `kPlatformPlugins` is the registration
// order and must not change: later plugins rely on earlier ones being there.
struct PlatformPlugin {
    const char *key;
    void (*registerWith)(toolkit::PluginRegistrar &registrar);
};

namespace plugins {
// Roles without a desktop counterpart yet register and offer nothing; the
// application library treats their channels as "not implemented".
void registerNothing(toolkit::PluginRegistrar &registrar);
} // namespace plugins

inline constexpr std::array<PlatformPlugin, 15> kPlatformPlugins{{
    {"app_icon_badge", &plugins::registerNothing},
    {"app_links", &plugins::registerNothing},
    {"app_settings", &plugins::registerNothing},
    {"device_info", &plugins::registerNothing},
    {"analytics", &plugins::registerNothing},
    {"vendor_core", &plugins::registerNothing},
    {"crash_reports", &plugins::registerNothing},
    {"cloud_messaging", &plugins::registerNothing},
    {"in_app_review", &plugins::registerNothing},
    {"package_info", &plugins::registerNothing},
    {"error_reporting", &plugins::registerNothing},
    {"share_sheet", &plugins::registerNothing},
    {"sign_in_with_provider", &plugins::registerNothing},
    {"sqlite_database", &plugins::registerNothing},
    {"url_launcher", &plugins::registerNothing},
}};

// Registers every plugin of the table, in order, each once.
void registerPlugins(toolkit::PluginRegistry &registry);

} // namespace lirva::host
