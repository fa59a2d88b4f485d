/*
 * Resolves a message's text when value() is called, so a catalogue installed after the message was
 * built still takes effect. The resolver sits in one process-wide slot behind a mutex, and
 * lookUp() works on a shared copy of it. A lookup that yields no usable text comes back as
 * nullopt, which leaves the choice of fallback to value() alone.
 */
#include "utils/l10n_message.h"

#include "utils/base_exception.h"
#include "utils/dynamic_casts.h"
#include "utils/l10n_resolver.h"
#include "utils/logger_di.h"
#include "utils/stack_trace.h"

#include <QtCore/QMutex>

namespace lirva::utils {

namespace {

const QString kTag = QStringLiteral("L10NMessage");

struct ResolverSlot {
    QMutex mutex;
    std::shared_ptr<const L10NResolver> resolver;
};

// A function-local static is built on first use, so the slot is ready even if called during static
// initialisation.
ResolverSlot &resolverSlot() {
    static ResolverSlot slot;
    return slot;
}

} // namespace

std::shared_ptr<const L10NResolver> L10NResolver::current() {
    ResolverSlot &slot = resolverSlot();
    // The lock covers only the pointer copy; the returned shared_ptr keeps the resolver alive if
    // install() replaces it during a lookup.
    const QMutexLocker lock(&slot.mutex);
    return slot.resolver;
}

void L10NResolver::install(std::shared_ptr<const L10NResolver> resolver) {
    ResolverSlot &slot = resolverSlot();
    const QMutexLocker lock(&slot.mutex);
    // May destroy the previous resolver with the mutex held, so its destructor must not call
    // current() or install(): QMutex is not recursive by default. Installing null brings the
    // fallback texts back.
    slot.resolver = std::move(resolver);
}

L10NMessage::L10NMessage(QString defaultValue, QString l10NKey, bool defaultOnly,
                         QVariantList arguments)
    : l10NKey_(std::move(l10NKey))
    , defaultValue_(std::move(defaultValue))
    , useDefault_(defaultOnly)
    , arguments_(std::move(arguments)) {}

L10NMessage L10NMessage::defaultOnly(const std::function<QString()> &producer) {
    QString text;
    try {
        text = producer();
    } catch (const std::exception &) {
        // A producer that needs the catalogue before it is loaded leaves the text empty.
        text.clear();
    }
    return L10NMessage(text, {}, true);
}

L10NMessage L10NMessage::defaultOnly(QString text) {
    return L10NMessage(std::move(text), {}, true);
}

L10NMessage L10NMessage::fromMaps(const Json &message, const Json &localization) {
    QString defaultValue;
    // A null message leaves the default empty, and a non-string becomes its JSON text: 42 gives
    // "42".
    if (!message.is_null()) {
        defaultValue = message.is_string() ? QString::fromStdString(message.get<std::string>())
                                           : QString::fromStdString(message.dump());
    }
    QString key;
    if (const Json *map = DynamicCasts::asMap(localization)) {
        key = DynamicCasts::asString(DynamicCasts::field(*map, "key")).value_or(QString());
    }
    return L10NMessage(defaultValue, key, false);
}

QString L10NMessage::value(const std::optional<QVariantList> &args, const QString &locale,
                           const std::optional<QString> &localizedDefaultValue) const {
    // Chosen before the useDefault_ check, so localizedDefaultValue also overrides the text of
    // default-only messages.
    const QString fallback = localizedDefaultValue.value_or(defaultValue_);
    if (useDefault_) {
        return fallback;
    }
    // Only nullopt keeps the stored arguments; an empty list that is passed in replaces them.
    const std::optional<QString> text = lookUp(args.value_or(arguments_), locale);
    return text.value_or(fallback);
}

std::optional<QString> L10NMessage::lookUp(const QVariantList &args, const QString &locale) const {
    if (l10NKey_.isEmpty()) {
        return std::nullopt;
    }
    const std::shared_ptr<const L10NResolver> resolver = L10NResolver::current();
    if (!resolver) {
        return std::nullopt;
    }
    QString answer;
    try {
        answer = resolver->message(l10NKey_, args, locale);
    } catch (...) {
        // Taken inside the handler, where the exception is still current, so the logged error can
        // carry its cause.
        const std::exception_ptr cause = std::current_exception();
        const QString stack = StackTrace::current();
        const LocalizelyKeyNotFoundException error(l10NKey_, cause, stack);
        LoggerDi::logger(kTag).e(
            QStringLiteral("[Error] Error on getting localized key-value for key ***") + l10NKey_ +
                QStringLiteral("***. Add key to Localizely."),
            LogError(error), kTag, stack);
        return std::nullopt;
    }
    if (answer.isEmpty()) {
        const LocalizelyKeyNotFoundException error(l10NKey_);
        LoggerDi::logger(kTag).e(QStringLiteral("[Error] Key ***") + l10NKey_ +
                                     QStringLiteral("*** does not exist"),
                                 LogError(error), kTag);
        return std::nullopt;
    }
    // The resolver echoes a key it does not know. A message "a.b" answered with "a.b" therefore
    // shows its fallback, as would a translation identical to its key.
    if (answer == l10NKey_) {
        return std::nullopt;
    }
    return answer;
}

// The arguments are left out here and in toString(), although operator== compares them.
Json L10NMessage::toMap() const {
    Json map = Json::object();
    map["l10NKey"] = l10NKey_.toStdString();
    map["defaultValue"] = defaultValue_.toStdString();
    map["useDefault"] = useDefault_;
    return map;
}

QString L10NMessage::toString() const {
    return QStringLiteral("L10NMessage(l10NKey: ") + l10NKey_ + QStringLiteral(", defaultValue: ") +
           defaultValue_ + QStringLiteral(", useDefault: ") +
           (useDefault_ ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

} // namespace lirva::utils
