#pragma once

#include "utils/json_sync.h"

#include <QtCore/QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lirva::utils {

class ComputerDi;

// JSON text decoded off the UI thread. Every result that is "nothing" is a
// null `Json`.
class TransformerJson {
public:
    // Bodies at least this long are never parsed on the calling thread.
    static constexpr qsizetype kWorkerThreshold = 51200;

    // Worker-side functions: plain text in, plain values out.
    [[nodiscard]] static Json decodeStatic(const QByteArray &text);
    [[nodiscard]] static std::optional<QByteArray> encodeStatic(const Json &value);

    // Whether `decodeHttp` hands a body of `length` characters to the pool. The
    // length of UTF-8 bytes is never below the character count, so measuring
    // bytes keeps every body of 51,200 characters off the calling thread.
    [[nodiscard]] static bool decodesOnWorker(qsizetype length) {
        return length >= kWorkerThreshold;
    }

    [[nodiscard]] static QCoro::Task<std::optional<QByteArray>> encode(Json value);
    // An object, or null for an empty text or a value that is not an object.
    // A syntax error reaches the caller.
    [[nodiscard]] static QCoro::Task<Json> decode(QByteArray text);
    // A list, or null when the value is not one.
    [[nodiscard]] static QCoro::Task<Json> decodeList(QByteArray text);
    // The body decoder of the network layer: large bodies on the pool, small
    // ones at once.
    [[nodiscard]] static QCoro::Task<Json> decodeHttp(QByteArray text);

    // The pool used (the process-wide one unless a test sets its own).
    static void setComputer(ComputerDi *computer);
};

} // namespace lirva::utils
