// Any bytes read as a queue change set from the network, then replayed on a
// small queue with gaps and on the pages of a queue revision: each gives a
// change set or none, a new queue or none. A change set that reads must
// write back to JSON that reads the same; a replay's length must be the
// change set's count. Anything else, or an exception, is a fault.
#include "app/shared_playback/shared_queue_ops.h"
#include "app/shared_playback/shared_queue_pages.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/bounded_json.h"

#include <cstdlib>

namespace shared_queue_ops_fuzz {

namespace sp = lirva::app::shared_playback;

std::vector<sp::SharedQueueSlot> fuzzSlots() {
    std::vector<sp::SharedQueueSlot> cells;
    for (const char *id : {"a", "", "c", "d", "", "f"}) {
        if (*id == '\0') {
            cells.emplace_back();
            continue;
        }
        sp::SharedQueueItem item;
        item.trackInstanceId = QString::fromLatin1(id);
        cells.emplace_back(item);
    }
    return cells;
}

void readOps(const QByteArray &bytes) {
    sp::Json json;
    try {
        // Read as the realtime message that carries it is read.
        json = lirva::utils::BoundedJson::parse(bytes);
    } catch (const sp::Json::exception &) {
        return;
    }
    const std::optional<sp::SharedQueueOps> ops = sp::SharedQueueOps::fromJson(json);
    if (!ops) {
        return;
    }
    if (ops->ops.empty()) {
        std::abort();
    }
    const std::optional<sp::SharedQueueOps> again = sp::SharedQueueOps::fromJson(ops->toJson());
    if (!again || again->toJson() != ops->toJson()) {
        std::abort();
    }
    (void)ops->insertedCount();
    const auto replayed = ops->applyTo(fuzzSlots());
    if (replayed && qint64(replayed->size()) != ops->count) {
        std::abort();
    }
    const auto pages =
        sp::SharedQueuePages::fromSlots(fuzzSlots(), ops->baseQueueRevision, QStringLiteral("s"));
    const auto next = pages->applyOps(*ops);
    if (next && next->count() != ops->count) {
        std::abort();
    }
}

} // namespace shared_queue_ops_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    try {
        shared_queue_ops_fuzz::readOps(lirva::fuzz::toBytes(data, size));
    } catch (...) {
        std::abort();
    }
    return 0;
}
