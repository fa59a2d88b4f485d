#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>

namespace lirva::utils {

// The message catalogue as deferred messages see it. The application's
// catalogue implements it and installs itself once it is loaded; until then
// messages fall back to their default texts.
class L10NResolver {
public:
    virtual ~L10NResolver() = default;

    // The catalogue's text for `key` with `args` in `locale` (empty: the current
    // locale). Like the catalogue, it answers the key itself when it has no
    // message of that name. May throw.
    [[nodiscard]] virtual QString message(const QString &key, const QVariantList &args,
                                          const QString &locale) const = 0;

    // The resolver used by every `L10NMessage`; null when none is installed.
    [[nodiscard]] static std::shared_ptr<const L10NResolver> current();
    static void install(std::shared_ptr<const L10NResolver> resolver);
};

} // namespace lirva::utils
