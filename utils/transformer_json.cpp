#include "utils/transformer_json.h"

#include "utils/computer_di.h"
#include "utils/dynamic_casts.h"

#include <QtCore/QDebug>

#include <atomic>

namespace lirva::utils {

namespace {

std::atomic<ComputerDi *> gComputer{nullptr};

ComputerDi &computer() {
    ComputerDi *chosen = gComputer.load();
    return chosen != nullptr ? *chosen : ComputerDi::instance();
}

Json decodeOnWorker(QByteArray text) {
    return TransformerJson::decodeStatic(text);
}

} // namespace

void TransformerJson::setComputer(ComputerDi *computer) {
    gComputer.store(computer);
}

Json TransformerJson::decodeStatic(const QByteArray &text) {
    if (text.startsWith("<?xml")) {
        qDebug().noquote() << QStringLiteral("xml error transform = ") + QString::fromUtf8(text);
        return nullptr;
    }
    return JsonSync::decode(text);
}

qsizetype TransformerJson::characterCount(const QByteArray &body) {
    return QString::fromUtf8(body).size();
}

bool TransformerJson::decodesOnWorker(const QByteArray &body) {
    // UTF-8 never takes fewer bytes than UTF-16 code units, so a short body
    // needs no count. A long one needs none either: each code unit takes at
    // most three bytes (only a leading byte order mark, three bytes, gives
    // none), so four bytes per character of the threshold are surely enough.
    // Only bodies in between are converted to be counted.
    if (body.size() < kWorkerThreshold) {
        return false;
    }
    if (body.size() >= 4 * kWorkerThreshold) {
        return true;
    }
    return characterCount(body) >= kWorkerThreshold;
}

std::optional<QByteArray> TransformerJson::encodeStatic(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    return JsonSync::encodeBytes(value);
}

QCoro::Task<std::optional<QByteArray>> TransformerJson::encode(Json value) {
    auto task = computer().compute(&TransformerJson::encodeStatic, std::move(value));
    co_return co_await std::move(task);
}

QCoro::Task<Json> TransformerJson::decode(QByteArray text) {
    if (text.isEmpty()) {
        co_return Json();
    }
    auto task = computer().compute(&decodeOnWorker, std::move(text));
    Json value = co_await std::move(task);
    if (DynamicCasts::asMap(value) == nullptr) {
        co_return Json();
    }
    co_return value;
}

QCoro::Task<Json> TransformerJson::decodeList(QByteArray text) {
    auto task = computer().compute(&decodeOnWorker, std::move(text));
    Json value = co_await std::move(task);
    if (!DynamicCasts::asList<Json>(value)) {
        co_return Json();
    }
    co_return value;
}

QCoro::Task<Json> TransformerJson::decodeHttp(QByteArray text) {
    if (decodesOnWorker(text)) {
        auto task = computer().compute(&decodeOnWorker, std::move(text));
        co_return co_await std::move(task);
    }
    co_return decodeStatic(text);
}

} // namespace lirva::utils
