#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace lirva::app::core::deep_link {
class IncomingLinks;
}

namespace lirva::app::core {

// Brings links from the operating system into the incoming-link stream: the
// command line's links, and those a later launch hands over. The first
// instance owns the per-user socket; a later one forwards and ends.
class LinkDelivery {
public:
    enum class Outcome {
        firstInstance,
        forwarded,
        standalone
    };

    // `arguments` as the program got them (the program name first);
    // `onActivate` brings the window to the front when a later launch asks.
    static Outcome begin(const QStringList &arguments, deep_link::IncomingLinks &links,
                         const QString &serverName, std::function<void()> onActivate = {});
};

} // namespace lirva::app::core
