/*
 * Converts environments to their names and back, with the switch as the single source of the
 * spellings.
 */
#include "app/base/di/environment.h"

namespace lirva::app::base::di {

QString environmentName(Environment environment) {
    switch (environment) {
    case Environment::dev:
        return QStringLiteral("dev");
    case Environment::test:
        return QStringLiteral("test");
    case Environment::testIntegration:
        return QStringLiteral("testIntegration");
    case Environment::stage:
        return QStringLiteral("stage");
    case Environment::release:
        return QStringLiteral("release");
    case Environment::emulator:
        return QStringLiteral("emulator");
    case Environment::token:
        return QStringLiteral("token");
    }
    // Reached only by a value that has no case above, which then reads as "release".
    return QStringLiteral("release");
}

QString environmentText(Environment environment) {
    return QStringLiteral("Environment.") + environmentName(environment);
}

std::optional<Environment> environmentFromName(const QString &name) {
    // The search covers kAllEnvironments only, so a new enumerator must be added to that array as
    // well as to the switch to be found by name.
    for (const Environment environment : kAllEnvironments) {
        if (environmentName(environment) == name) {
            return environment;
        }
    }
    return std::nullopt;
}

} // namespace lirva::app::base::di
