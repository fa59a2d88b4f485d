#include "utils/replies_in_flight.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <vector>

namespace lirva::utils {

namespace {

struct CountedReply {
    QPointer<QObject> reply;
    bool (*finished)(const QObject *);
};

// Per thread: a reply lives on the thread that made it, and its state is
// only read there.
std::vector<CountedReply> &countedReplies() {
    thread_local std::vector<CountedReply> replies;
    return replies;
}

// Drops the replies that finished or went; what is left is on its way.
std::vector<CountedReply> &openReplies() {
    std::vector<CountedReply> &replies = countedReplies();
    std::erase_if(replies, [](const CountedReply &counted) {
        return counted.reply.isNull() || counted.finished(counted.reply.data());
    });
    return replies;
}

} // namespace

int repliesInFlight() {
    return static_cast<int>(openReplies().size());
}

namespace detail {

void countReply(QObject *reply, bool (*finished)(const QObject *)) {
    // Pruned on every reply, so the list holds only the few on their way.
    openReplies().push_back(CountedReply{QPointer<QObject>(reply), finished});
}

} // namespace detail

} // namespace lirva::utils
