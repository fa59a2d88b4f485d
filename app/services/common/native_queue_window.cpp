/*
 * Tracks which catalogue ids stand in the host player's queue and turns the host's answers to an
 * append back into ids the app asked for. Additions pass through planAppend, which alone enforces
 * the capacity and skips empty ids, so confirmAppend and reset inherit both rules. The decoders
 * read untyped answers and yield an empty list, not an error, when the expected array is absent.
 */
#include "app/services/common/native_queue_window.h"

#include "toolkit/value.h"

#include <QtCore/QHash>

namespace lirva::app::services::common {

namespace {

// An answer element as the text it was sent as; null gives the empty text.
QString nativeQueueText(const toolkit::Value &element) {
    if (element.is_string()) {
        return toolkit::toQString(element.get<std::string>());
    }
    // Unsigned values also count as integers here, so they are read as quint64 to keep those above
    // the signed range intact.
    if (element.is_number_integer()) {
        return element.is_number_unsigned() ? QString::number(element.get<quint64>())
                                            : QString::number(element.get<qint64>());
    }
    if (element.is_number_float()) {
        return QString::number(element.get<double>(), 'g', 17);
    }
    if (element.is_boolean()) {
        return element.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (element.is_null()) {
        return {};
    }
    return toolkit::toQString(element.dump());
}

// Matches by count, not position. With requested [a, b, a] and answer [a, a], the accepted form
// skips b and gives [a, a], while prefixOnly stops at b and gives [a].
std::vector<QString> decodeNativeQueueIds(const toolkit::Value &answer, const char *key,
                                          const std::vector<QString> &requested, bool prefixOnly) {
    if (!answer.is_object()) {
        return {};
    }
    const auto entry = answer.find(key);
    if (entry == answer.end() || !entry->is_array()) {
        return {};
    }
    QHash<QString, int> counts;
    for (const auto &element : *entry) {
        const QString text = nativeQueueText(element);
        if (!text.isEmpty()) {
            ++counts[text];
        }
    }
    std::vector<QString> result;
    for (const QString &id : requested) {
        auto count = counts.find(id);
        if (count == counts.end() || *count <= 0) {
            if (prefixOnly) {
                break;
            }
            continue;
        }
        --*count;
        result.push_back(id);
    }
    return result;
}

} // namespace

// The argument must not be the reference ids() returns, because clear() would empty it before it
// is read.
void NativeQueueWindow::reset(const std::vector<QString> &ids) {
    ids_.clear();
    confirmAppend(ids);
}

std::vector<QString> NativeQueueWindow::planAppend(const std::vector<QString> &ids) const {
    std::vector<QString> plan;
    // With 23 ids held there is room for 2; empty ids are skipped without using any of it.
    const int room = kCapacity - size();
    for (const QString &id : ids) {
        if (static_cast<int>(plan.size()) >= room) {
            break;
        }
        if (!id.isEmpty()) {
            plan.push_back(id);
        }
    }
    return plan;
}

void NativeQueueWindow::confirmAppend(const std::vector<QString> &ids) {
    for (const QString &id : planAppend(ids)) {
        ids_.push_back(id);
    }
}

void NativeQueueWindow::confirmCurrent(const std::optional<QString> &id) {
    if (!id || id->isEmpty() || ids_.empty()) {
        return;
    }
    // An id that is not in the window, or already first, changes nothing. With a song queued
    // twice, the first occurrence wins, so entries are never dropped too far.
    const auto found = std::find(ids_.begin(), ids_.end(), *id);
    if (found != ids_.end() && found != ids_.begin()) {
        ids_.erase(ids_.begin(), found);
    }
}

std::vector<QString> decodeNativeAcceptedQueueIds(const toolkit::Value &answer,
                                                  const std::vector<QString> &requested) {
    return decodeNativeQueueIds(answer, "acceptedIds", requested, false);
}

std::vector<QString> decodeNativeProcessedQueueIds(const toolkit::Value &answer,
                                                   const std::vector<QString> &requested) {
    return decodeNativeQueueIds(answer, "processedIds", requested, true);
}

int processedNativeQueueSourceCount(const std::vector<std::optional<QString>> &source,
                                    int processed) {
    int passed = 0;
    for (std::size_t index = 0; index < source.size(); ++index) {
        const auto &id = source[index];
        if (!id || id->isEmpty()) {
            continue;
        }
        // Checked only at the next non-empty id, so empty entries in between are counted. For [a,
        // "", b] and processed 1, the answer is 2; if processed exceeds the ids present, it is the
        // whole size.
        if (passed >= processed) {
            return static_cast<int>(index);
        }
        ++passed;
    }
    return static_cast<int>(source.size());
}

} // namespace lirva::app::services::common
