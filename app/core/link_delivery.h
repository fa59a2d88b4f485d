#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace lirva::app::base::deep_link {
class IncomingLinks;
}

namespace lirva::app::base::single_instance {
class LinkPolicy;
}

namespace lirva::utils {
class AssetLoader;
}

namespace lirva::app::core {

// Brings links from the operating system into the incoming-link stream: the
// command line's links, and those a later launch hands over. The first
// instance owns the per-user socket; a later one forwards and ends.
class LinkDelivery {
public:
    enum class Outcome {
        firstInstance,
        // The running instance took every accepted link; this launch may end.
        forwarded,
        // No socket, or the hand-over failed: this instance handles the
        // links itself.
        standalone
    };

    // `arguments` as the program got them (the program name first); what
    // `policy` refuses is logged and dropped. `onActivate` brings the window
    // to the front when a later launch asks.
    // The links this instance takes from outside: the application's scheme
    // and the product's web hosts from the configuration asset, read at once
    // because links arrive before start-up has loaded it. Without a readable
    // configuration only the application's scheme passes (logged).
    [[nodiscard]] static base::single_instance::LinkPolicy
    policyOfConfiguration(const utils::AssetLoader &assets);

    static Outcome begin(const QStringList &arguments, base::deep_link::IncomingLinks &links,
                         const QString &serverName, const base::single_instance::LinkPolicy &policy,
                         std::function<void()> onActivate = {});
};

} // namespace lirva::app::core
