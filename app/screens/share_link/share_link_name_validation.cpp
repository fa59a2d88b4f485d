#include "app/screens/share_link/share_link_name_validation.h"

#include "app/screens/share_link/share_inline_text.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

namespace lirva::app::screens::share_link {

namespace {

constexpr qsizetype kShareLinkNameMaxUnits = 64;

// Both patterns match letters in either case. The letter classes are spelled
// out rather than matched caselessly: a caseless class would also take
// letters such as the Kelvin sign, which must not make a name look like a
// link.

// A web scheme, the "www." prefix, or any label, a dot and 2 to 24 letters
// (a bare domain), with what may follow a domain.
const QRegularExpression &shareLinkUrlRegex() {
    static const QRegularExpression pattern(QStringLiteral(
        R"((?:[Hh][Tt][Tt][Pp][Ss]?:\/\/|[Ww][Ww][Ww]\.|[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?\.[A-Za-z]{2,24}(?:[\/?#:\-][^\s]*)?))"));
    return pattern;
}

const QRegularExpression &shareLinkEmailRegex() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}\b)"));
    return pattern;
}

} // namespace

std::optional<QString> validateShareLinkName(const QLocale &locale, const QString &name,
                                             bool allowEmpty) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return allowEmpty ? std::nullopt : std::optional(shareLinkNameLengthMessage(locale));
    }
    if (trimmed.size() > kShareLinkNameMaxUnits) {
        return shareLinkNameLengthMessage(locale);
    }
    if (shareLinkEmailRegex().match(trimmed).hasMatch() ||
        shareLinkUrlRegex().match(trimmed).hasMatch()) {
        return shareLinkNameContentMessage(locale);
    }
    return std::nullopt;
}

QString shareLinkNameLengthMessage(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Name must be 1-64 characters."),
                           QStringLiteral("Название должно быть от 1 до 64 символов."));
}

QString shareLinkNameContentMessage(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Name cannot contain links or email addresses."),
                           QStringLiteral("Название не должно содержать ссылки или email."));
}

QString shareLinkEditTitle(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Link name"), QStringLiteral("Название ссылки"));
}

QString shareLinkRenameLabel(const QLocale &locale) {
    return shareInlineText(locale, QStringLiteral("Rename"), QStringLiteral("Переименовать"));
}

} // namespace lirva::app::screens::share_link
