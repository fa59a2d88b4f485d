/*
 * Answers message requests by turning the variant arguments into JSON values, keeping their order,
 * and asking the catalogue for the text.
 */
#include "app/l10n/catalogue_l10n_resolver.h"

#include "app/l10n/message_catalogue.h"

#include <optional>

namespace lirva::app::l10n {

// Only the address is kept, so the catalogue must outlive this resolver, including for as long as
// it stays installed.
CatalogueL10NResolver::CatalogueL10NResolver(MessageCatalogue &catalogue)
    : catalogue_(&catalogue) {}

void CatalogueL10NResolver::install(MessageCatalogue &catalogue) {
    utils::L10NResolver::install(std::make_shared<const CatalogueL10NResolver>(catalogue));
}

QString CatalogueL10NResolver::message(const QString &key, const QVariantList &args,
                                       const QString &locale) const {
    MessageArguments arguments;
    arguments.reserve(static_cast<std::size_t>(args.size()));
    for (const QVariant &value : args) {
        arguments.push_back(messageArgument(value));
    }
    // An empty locale is passed as no locale, which leaves the choice to the catalogue.
    const auto text = catalogue_->findMessage(
        key, arguments, locale.isEmpty() ? std::nullopt : std::optional<QString>(locale));
    return text.value_or(key);
}

nlohmann::ordered_json messageArgument(const QVariant &value) {
    // Missing values become JSON null rather than an empty text.
    if (!value.isValid() || value.isNull()) {
        return nullptr;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return value.toLongLong();
    // Kept apart from the signed types, so values above the signed 64-bit maximum survive.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        // A type that QVariant cannot convert to a string yields an empty text here.
        return value.toString().toStdString();
    }
}

} // namespace lirva::app::l10n
