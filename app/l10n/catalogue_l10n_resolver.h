#pragma once

#include "utils/l10n_resolver.h"

#include <QtCore/QVariant>

#include <nlohmann/json.hpp>

#include <memory>

namespace lirva::app::l10n {

class MessageCatalogue;

// Resolves deferred messages (utils::L10NMessage) against the message
// catalogue: by key, in the given or the current locale, with the message's
// arguments. A key without a message answers the key itself, which the
// deferred message treats as not found.
class CatalogueL10NResolver : public utils::L10NResolver {
public:
    explicit CatalogueL10NResolver(MessageCatalogue &catalogue);

    // Installs a resolver for `catalogue` as the one every deferred message uses.
    static void install(MessageCatalogue &catalogue);

    [[nodiscard]] QString message(const QString &key, const QVariantList &args,
                                  const QString &locale) const override;

private:
    MessageCatalogue *catalogue_;
};

// A deferred message's argument as a message argument: numbers stay numbers
// (a plural message needs one), everything else becomes its text.
[[nodiscard]] nlohmann::ordered_json messageArgument(const QVariant &value);

} // namespace lirva::app::l10n
