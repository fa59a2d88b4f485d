#pragma once

#include <QtCore/QObject>

namespace lirva::utils {

// How many network replies made on the calling thread by this library's
// pipelines are on their way: a request sent, its reply neither finished
// (answered, failed, aborted) nor destroyed. One count for every client (the
// REST client, the request pipeline, the host's web calls), so that whoever
// drives a virtual clock can hold it still while an answer that is only slow
// in real time is still coming: a time-out on that clock must not overtake
// it.
[[nodiscard]] int repliesInFlight();

namespace detail {
void countReply(QObject *reply, bool (*finished)(const QObject *reply));
} // namespace detail

// Counts `reply` (a QNetworkReply) until it finishes or goes. Its state is
// read when the count is, not taken from its signals: a client that blocks
// or cuts a reply's signals before aborting it (on its own destruction, on a
// time-out) still ends its count. A template so that this library needs no
// network module.
template <typename Reply>
void countReplyInFlight(Reply *reply) {
    if (reply == nullptr || reply->isFinished()) {
        return;
    }
    detail::countReply(reply, [](const QObject *counted) {
        return static_cast<const Reply *>(counted)->isFinished();
    });
}

} // namespace lirva::utils
