#pragma once

#include "toolkit/value_fwd.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

namespace lirva::app::services::common {

// What the host took of one "addPlay": the ids it put into its queue, and the
// longest prefix of the request it has finished handling.
struct NativeQueueAppendResult {
    std::vector<QString> processedIds;
    std::vector<QString> acceptedIds;

    [[nodiscard]] bool isEmpty() const { return processedIds.empty() && acceptedIds.empty(); }
    bool operator==(const NativeQueueAppendResult &) const = default;
};

// The catalogue ids the app believes stand in the host player's queue, the
// current song first once confirmed; at most 25. Never de-duplicates: the
// host's queue may hold one song twice.
class NativeQueueWindow {
public:
    static constexpr int kCapacity = 25;

    // The live list.
    [[nodiscard]] const std::vector<QString> &ids() const { return ids_; }
    [[nodiscard]] int size() const { return static_cast<int>(ids_.size()); }

    // Empties, then keeps the first 25 non-empty ids.
    void reset(const std::vector<QString> &ids);
    // The non-empty ids that still fit, in order; the window is unchanged.
    [[nodiscard]] std::vector<QString> planAppend(const std::vector<QString> &ids) const;
    // Appends the non-empty ids that still fit.
    void confirmAppend(const std::vector<QString> &ids);
    // Drops the entries before the first occurrence of `id` (played ones).
    void confirmCurrent(const std::optional<QString> &id);

private:
    std::vector<QString> ids_;
};

// The requested ids the host put into its queue ("acceptedIds"), in request
// order, each answer element matched at most once.
[[nodiscard]] std::vector<QString>
decodeNativeAcceptedQueueIds(const toolkit::Value &answer, const std::vector<QString> &requested);
// The longest prefix of `requested` that the answer's "processedIds" cover.
[[nodiscard]] std::vector<QString>
decodeNativeProcessedQueueIds(const toolkit::Value &answer, const std::vector<QString> &requested);
// How many leading source entries the first `processed` non-empty ids span,
// with the empty entries that follow the last of them.
[[nodiscard]] int processedNativeQueueSourceCount(const std::vector<std::optional<QString>> &source,
                                                  int processed);

} // namespace lirva::app::services::common
