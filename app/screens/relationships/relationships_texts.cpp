/*
 * Picks the wording of the relationships pages by section, invitation status or kind, in English
 * or Russian. The text functions hold both versions side by side and pass them to relText(), which
 * leaves the choice to a shared helper, so the language follows the locale given with the call and
 * nothing is stored here. The functions that take a section share one shape: family and friends
 * return inside the switch, while requests leaves it for the text below.
 */
#include "app/screens/relationships/relationships_texts.h"

#include "app/l10n/locale_id.h"
#include "app/screens/share_link/share_inline_text.h"

#include <QtCore/QLocale>

namespace lirva::app::screens::relationships {

using app::share_link::RelationshipInviteStatus;
using app::share_link::RelationshipKind;

// English comes before Russian; both are plain strings, so swapped arguments would compile and
// show the wrong language.
QString relText(const QLocale &locale, const QString &english, const QString &russian) {
    return share_link::shareInlineText(locale, english, russian);
}

QString relLanguageCode(const QLocale &locale) {
    return l10n::LocaleId::fromQLocale(locale).languageCode();
}

// The return after the switch also serves a value outside the enumerators, so every path gives a
// text. A section added to the enum would get the requests wording until it has a case of its own.
QString relationshipsExplanation(const QLocale &locale, RelationshipsSection section) {
    switch (section) {
    case RelationshipsSection::family:
        return relText(locale,
                       QStringLiteral("See what is playing on family devices. Control is "
                                      "available only after mutual approval."),
                       QStringLiteral("Видно, что играет на устройствах близких. Управление "
                                      "доступно только после взаимного подтверждения."));
    case RelationshipsSection::friends:
        // States the limit of a friendship: viewing, without devices. inviteReadyMessage() tells
        // the inviter what a friend may view, so the two must agree.
        return relText(
            locale,
            QStringLiteral("Browse friends’ likes and playlists. Device access is not granted."),
            QStringLiteral("Смотрите лайки и плейлисты друзей. Доступ к устройствам не выдаётся."));
    case RelationshipsSection::requests:
        break;
    }
    return relText(
        locale, QStringLiteral("See whether each link is active, accepted, revoked, or expired."),
        QStringLiteral(
            "Здесь виден статус созданных ссылок: активна, принята, отозвана или истекла."));
}

// On requests the link may be for either kind, so the label names the link, not a person. The kind
// is chosen afterwards in the composer.
QString relationshipsInviteLabel(const QLocale &locale, RelationshipsSection section) {
    switch (section) {
    case RelationshipsSection::family:
        return relText(locale, QStringLiteral("Invite family"),
                       QStringLiteral("Пригласить в семью"));
    case RelationshipsSection::friends:
        return relText(locale, QStringLiteral("Invite friend"), QStringLiteral("Пригласить друга"));
    case RelationshipsSection::requests:
        break;
    }
    return relText(locale, QStringLiteral("Create link"), QStringLiteral("Создать ссылку"));
}

QString relationshipsSignInMessage(const QLocale &locale, RelationshipsSection section) {
    switch (section) {
    case RelationshipsSection::family:
        return relText(locale,
                       QStringLiteral("Sign in to invite family and control shared devices."),
                       QStringLiteral("Войдите, чтобы приглашать близких и управлять семейными "
                                      "устройствами."));
    case RelationshipsSection::friends:
        return relText(
            locale, QStringLiteral("Sign in to add friends and browse shared playlists."),
            QStringLiteral("Войдите, чтобы добавлять друзей и открывать общие плейлисты."));
    case RelationshipsSection::requests:
        break;
    }
    return relText(locale, QStringLiteral("Sign in to create invitations and see their status."),
                   QStringLiteral("Войдите, чтобы создавать приглашения и видеть их статус."));
}

// Title and message are separate calls and must be asked for with the same section, or an empty
// page would pair, say, a friends title with family advice.
QString relationshipsEmptyTitle(const QLocale &locale, RelationshipsSection section) {
    switch (section) {
    case RelationshipsSection::family:
        return relText(locale, QStringLiteral("No family members yet."),
                       QStringLiteral("Пока никого нет в семье."));
    case RelationshipsSection::friends:
        return relText(locale, QStringLiteral("No friends yet."),
                       QStringLiteral("Пока нет друзей."));
    case RelationshipsSection::requests:
        break;
    }
    return relText(locale, QStringLiteral("You haven’t created any invitations yet."),
                   QStringLiteral("Вы ещё не создавали приглашения."));
}

// The requests wording mentions both ways on from an empty page, the link and the code, matching
// the two actions the empty panel is given.
QString relationshipsEmptyMessage(const QLocale &locale, RelationshipsSection section) {
    switch (section) {
    case RelationshipsSection::family:
        return relText(
            locale, QStringLiteral("Invite someone close to see devices and listen together."),
            QStringLiteral(
                "Пригласите близкого, чтобы видеть устройства и слушать музыку вместе."));
    case RelationshipsSection::friends:
        return relText(
            locale, QStringLiteral("Share favorite tracks and playlists without device access."),
            QStringLiteral(
                "Обменивайтесь любимыми треками и плейлистами без доступа к устройствам."));
    case RelationshipsSection::requests:
        break;
    }
    return relText(
        locale, QStringLiteral("Create a one-time link or enter a code someone sent you."),
        QStringLiteral("Создайте одноразовую ссылку или введите код, который прислали вам."));
}

// An invitation without a status and one with a value outside the enumerators read the same,
// "Unavailable". The first must be caught before the switch, since reading an empty optional is
// undefined.
QString inviteStatusText(const QLocale &locale, std::optional<RelationshipInviteStatus> status) {
    if (!status) {
        return relText(locale, QStringLiteral("Unavailable"), QStringLiteral("Недоступна"));
    }
    // There is no default label, so a compiler that checks enum switches can point out a status
    // that was added without a text.
    switch (*status) {
    case RelationshipInviteStatus::Pending:
        return relText(locale, QStringLiteral("Active"), QStringLiteral("Активна"));
    case RelationshipInviteStatus::Redeeming:
        return relText(locale, QStringLiteral("Being accepted"), QStringLiteral("Подтверждается"));
    case RelationshipInviteStatus::Accepted:
        return relText(locale, QStringLiteral("Accepted"), QStringLiteral("Принята"));
    case RelationshipInviteStatus::Revoked:
        return relText(locale, QStringLiteral("Revoked"), QStringLiteral("Отозвана"));
    case RelationshipInviteStatus::Expired:
        return relText(locale, QStringLiteral("Expired"), QStringLiteral("Истекла"));
    }
    return relText(locale, QStringLiteral("Unavailable"), QStringLiteral("Недоступна"));
}

// Anything but Family gets the narrower wording, viewing likes and playlists. A third kind would
// fall there too, without a warning, so a kind that grants more needs its own branch.
QString inviteReadyMessage(const QLocale &locale, RelationshipKind kind) {
    if (kind == RelationshipKind::Family) {
        return relText(locale,
                       QStringLiteral("The recipient will be able to control your devices and "
                                      "view your library."),
                       QStringLiteral("Получатель сможет управлять вашими устройствами и "
                                      "видеть медиатеку."));
    }
    return relText(locale,
                   QStringLiteral("The recipient will be able to view your likes and playlists."),
                   QStringLiteral("Получатель сможет видеть ваши лайки и плейлисты."));
}

} // namespace lirva::app::screens::relationships
