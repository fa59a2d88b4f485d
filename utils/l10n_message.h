#pragma once

#include "utils/json_sync.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <functional>
#include <optional>

namespace lirva::utils {

// A localised text resolved only when it is shown: a catalogue key with its
// arguments, a default text, and whether only the default is to be used.
class L10NMessage {
public:
    L10NMessage() = default;
    explicit L10NMessage(QString defaultValue, QString l10NKey = {}, bool defaultOnly = false,
                         QVariantList arguments = {});

    // The text of `producer`, computed once and at once; the empty text when the
    // producer throws.
    [[nodiscard]] static L10NMessage defaultOnly(const std::function<QString()> &producer);
    [[nodiscard]] static L10NMessage defaultOnly(QString text);
    // A server error body's "message" and "messageLocalization" pair.
    [[nodiscard]] static L10NMessage fromMaps(const Json &message, const Json &localization);

    [[nodiscard]] const QString &l10NKey() const { return l10NKey_; }
    [[nodiscard]] const QString &defaultValue() const { return defaultValue_; }
    [[nodiscard]] bool useDefault() const { return useDefault_; }
    [[nodiscard]] const QVariantList &arguments() const { return arguments_; }

    // The text to show. `args` replaces the stored arguments when given;
    // `locale` empty means the current locale; `localizedDefaultValue` is
    // preferred over the default text. Never throws.
    [[nodiscard]] QString
    value(const std::optional<QVariantList> &args = std::nullopt, const QString &locale = {},
          const std::optional<QString> &localizedDefaultValue = std::nullopt) const;

    [[nodiscard]] Json toMap() const;
    [[nodiscard]] QString toString() const;

    friend bool operator==(const L10NMessage &, const L10NMessage &) = default;

private:
    [[nodiscard]] std::optional<QString> lookUp(const QVariantList &args,
                                                const QString &locale) const;

    QString l10NKey_;
    QString defaultValue_;
    bool useDefault_ = false;
    QVariantList arguments_;
};

} // namespace lirva::utils
