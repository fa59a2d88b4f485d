#include "api/models/model_diagnostics.h"

#include "utils/logger_di.h"

#include <mutex>

namespace lirva::api::models {

namespace {

std::mutex &handlerMutex() {
    static std::mutex mutex;
    return mutex;
}

DroppedElementHandler &installedHandler() {
    static DroppedElementHandler handler;
    return handler;
}

void logDroppedElement(const DroppedElement &element) {
    const auto name = [](std::string_view s) {
        return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    };
    static utils::Logger &logger = utils::LoggerDi::logger(QStringLiteral("api"));
    logger.w(QStringLiteral("dropped list element %1 of %2.%3: %4")
                 .arg(element.index)
                 .arg(element.model.empty() ? QStringLiteral("<list>") : name(element.model),
                      element.field.empty() ? QStringLiteral("<element>") : name(element.field),
                      element.reason),
             QStringLiteral("ModelCodec"));
}

} // namespace

void ModelDiagnostics::reportDroppedElement(const DroppedElement &element) {
    DroppedElementHandler handler;
    {
        const std::lock_guard lock(handlerMutex());
        handler = installedHandler();
    }
    if (handler) {
        handler(element);
    } else {
        logDroppedElement(element);
    }
}

DroppedElementHandler ModelDiagnostics::setDroppedElementHandler(DroppedElementHandler handler) {
    const std::lock_guard lock(handlerMutex());
    DroppedElementHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

} // namespace lirva::api::models
