#pragma once

// The requests that a loopback server of the tests holds on purpose (a
// "hang" fault, a held reply, a scripted hang): no answer comes until the
// client gives up or the test drops them. Header only, so that the fake
// services (which the standalone fake-services program links too) and the
// test support share it.
#include <QtCore/QPointer>
#include <QtNetwork/QAbstractSocket>

#include <algorithm>
#include <vector>

namespace lirva::test {

namespace detail {
inline std::vector<QPointer<QAbstractSocket>> &heldRequestConnections() {
    static std::vector<QPointer<QAbstractSocket>> connections;
    return connections;
}
} // namespace detail

// The server holds the request it read last on `connection`, until the
// connection closes or the server lets it go (releaseHeld).
inline void countAsHeld(QAbstractSocket *connection) {
    detail::heldRequestConnections().emplace_back(connection);
}

// The server passed on what it held on `connection` (a relay whose delay on
// the virtual clock ran out): the request is on its way again, and the rigs
// wait for it in real time.
inline void releaseHeld(QAbstractSocket *connection) {
    std::vector<QPointer<QAbstractSocket>> &connections = detail::heldRequestConnections();
    const auto held = std::find_if(
        connections.begin(), connections.end(),
        [connection](const QPointer<QAbstractSocket> &open) { return open.data() == connection; });
    if (held != connections.end()) {
        connections.erase(held);
    }
}

// Held requests whose connection is still open. The rigs' drive loops take
// them from the requests on their way: waiting for one would wait for ever,
// and only the virtual clock's time-out ends it.
[[nodiscard]] inline int heldRequests() {
    std::vector<QPointer<QAbstractSocket>> &connections = detail::heldRequestConnections();
    std::erase_if(connections, [](const QPointer<QAbstractSocket> &connection) {
        return connection.isNull() || connection->state() != QAbstractSocket::ConnectedState;
    });
    return static_cast<int>(connections.size());
}

} // namespace lirva::test
