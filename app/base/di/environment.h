#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace lirva::app::base::di {

// Where the application runs. The one given to start-up steers registration;
// the one in the configuration file steers reporting.
enum class Environment {
    dev,
    test,
    testIntegration,
    stage,
    release,
    emulator,
    token
};

inline constexpr std::array kAllEnvironments{
    Environment::dev,   Environment::test,    Environment::testIntegration,
    Environment::stage, Environment::release, Environment::emulator,
    Environment::token};

// The bare value name ("release"), as the configuration file writes it.
[[nodiscard]] QString environmentName(Environment environment);
// "Environment." followed by the value name.
[[nodiscard]] QString environmentText(Environment environment);
// Exactly one of the seven names (case-sensitive), else nothing.
[[nodiscard]] std::optional<Environment> environmentFromName(const QString &name);

// The two test environments keep the device id in the base preferences
// instead of the host's shared identity.
[[nodiscard]] inline bool usesLocalDeviceId(Environment environment) {
    return environment == Environment::test || environment == Environment::testIntegration;
}

} // namespace lirva::app::base::di
