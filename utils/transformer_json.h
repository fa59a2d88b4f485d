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
    // Bodies of at least this many characters are never parsed on the calling
    // thread.
    static constexpr qsizetype kWorkerThreshold = 51200;

    // Worker-side functions: plain text in, plain values out.
    [[nodiscard]] static Json decodeStatic(const QByteArray &text);
    [[nodiscard]] static std::optional<QByteArray> encodeStatic(const Json &value);

    // The length of a UTF-8 body as text: its UTF-16 code units, as a QString
    // of it counts them (a character beyond the basic plane is two, invalid
    // bytes are one each).
    [[nodiscard]] static qsizetype characterCount(const QByteArray &body);
    // Whether `decodeHttp` hands `body` to the pool: when it has at least
    // kWorkerThreshold characters.
    [[nodiscard]] static bool decodesOnWorker(const QByteArray &body);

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
