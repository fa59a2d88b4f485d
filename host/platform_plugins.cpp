/*
 * Walks the plugin table in order, calling each entry's function with the registrar the registry
 * gives for its key.
 */
#include "host/platform_plugins.h"

#include "toolkit/plugin_registry.h"

namespace lirva::host {

void plugins::registerNothing(toolkit::PluginRegistrar & /*registrar*/) {}

void registerPlugins(toolkit::PluginRegistry &registry) {
    for (const auto &plugin : kPlatformPlugins) {
        plugin.registerWith(registry.registrarForPlugin(QString::fromLatin1(plugin.key)));
    }
}

} // namespace lirva::host
