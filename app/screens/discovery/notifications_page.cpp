/*
 * Shows notification records as rows under three tabs and opens what a tapped one points to. The
 * constructor subscribes to the bloc, draws the state it already holds, then asks for a load; new
 * states come back through the listener into render. There the tab and the search text filter the
 * records into rows, or one panel reports a failure or an empty result. A tap goes through
 * openItem to a callback in the deps, for links by way of a coroutine that may outlast the page.
 */
#include "app/screens/discovery/notifications_page.h"

#include "app/components/cards/empty_views.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/discovery/discovery_list.h"
#include "app/screens/discovery/discovery_style.h"
#include "utils/logger_di.h"
#include "utils/spawn.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>

namespace lirva::app::screens::discovery {
namespace {

using app::discovery::NotificationEntry;
using app::discovery::NotificationsState;
using app::discovery::NotificationTarget;

// Without a time the text is empty. Local time is applied before the date is taken, since the day
// can differ: 23:30 UTC on 4 May is 5 May at UTC+2.
QString notificationsTime(const NotificationEntry &entry) {
    if (!entry.updatedAt) {
        return {};
    }
    return QLocale().toString(entry.updatedAt->toLocalTime().date(), QLocale::LongFormat);
}

} // namespace

// The order of the tabs is their index: playlists 0, albums 1, artists 2. render() counts by these
// numbers and hands tabIndex() to the filter, so moving a tab means changing those too.
NotificationsPage::NotificationsPage(NotificationsPageDeps deps, QWidget *parent)
    : DiscoveryListFrame(deps.ui,
                         {QStringLiteral("notifications"), QStringLiteral("notifications_feed"),
                          QStringLiteral("Notifications_list_view"),
                          QStringLiteral("notifications_scaffold")},
                         {{l10n::CustomLocalization().playlists(), components::Glyph::queueMusic,
                           QStringLiteral("notifications_playlists_tab"),
                           QStringLiteral("notifications_playlist_count")},
                          {l10n::CustomLocalization().albums(), components::Glyph::album,
                           QStringLiteral("notifications_albums_tab"),
                           QStringLiteral("notifications_album_count")},
                          {l10n::CustomLocalization().artists(), components::Glyph::person,
                           QStringLiteral("notifications_artists_tab"),
                           QStringLiteral("notifications_artist_count")}},
                         parent)
    , m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("NotificationsPage"));
    // The frame takes the keyboard: a screen reader names the page.
    setAccessibleName(l10n::CustomLocalization().notification_page_title());
    m_deps.bloc->listen(this, [this](const NotificationsState &) { render(); });
    render();
    load();
}

void NotificationsPage::load() {
    m_deps.bloc->emplace<app::discovery::LoadNotificationsEvent>();
}

// The checks run in a fixed order: failure, no data yet, matching rows, empty panel. The first
// three return, so one call sets one view.
void NotificationsPage::render() {
    const NotificationsState &state = m_deps.bloc->state();
    const l10n::CustomLocalization texts;
    // The shown list stays alive with the rows that point into it.
    const std::shared_ptr<const std::vector<NotificationEntry>> list =
        state.data() && state.data()->list ? state.data()->list
                                           : std::make_shared<std::vector<NotificationEntry>>();
    const std::vector<NotificationEntry> &all = *list;
    // Counted over the whole list before the search narrows it, so typing does not change the
    // numbers.
    setCounts({app::discovery::notificationCount(all, 0), app::discovery::notificationCount(all, 1),
               app::discovery::notificationCount(all, 2)});
    if (state.error()) {
        // A failed reload shows the failure even over records loaded before.
        QWidget *panel = m_deps.errorPanel ? m_deps.errorPanel(
                                                 state.error(), [this]() { load(); }, nullptr)
                                           : components::errorStatePanel(ui(), texts.errorHttp(),
                                                                         [this]() { load(); });
        panel->setObjectName(QStringLiteral("notifications_error"));
        showPanel(panel);
        return;
    }
    if (!state.data()) {
        this->list()->showSkeletons(kDiscovery.notificationSkeletons);
        showList();
        return;
    }
    // The filter yields pointers into the list, not copies. The row builder therefore captures the
    // list as well; without it a newer state could free the records while rows are still being
    // built.
    auto shown = std::make_shared<std::vector<const NotificationEntry *>>(
        app::discovery::filterNotifications(all, tabIndex(), query()));
    if (!shown->empty()) {
        this->list()->showRows(
            static_cast<int>(shown->size()), [this, shown, list](int index, QWidget *parent) {
                return row(*(*shown)[static_cast<std::size_t>(index)], index, parent);
            });
        showList();
        return;
    }
    // Blanks alone count as no search here and give the panel of an empty page, while " abc " is
    // reported as "abc" not found.
    const QString trimmed = query().trimmed();
    auto *empty = new components::cards::Empty(
        ui(), trimmed.isEmpty() ? texts.notification_page_empty() : texts.searchDidNotFind(trimmed),
        components::Glyph::queueMusic);
    empty->setObjectName(trimmed.isEmpty() ? QStringLiteral("notifications_empty")
                                           : QStringLiteral("notifications_not_found"));
    showPanel(empty);
}

QWidget *NotificationsPage::row(const NotificationEntry &entry, int index, QWidget *parent) {
    DiscoveryRowContent content;
    // A record without an id is keyed by its position among the shown rows, so the third becomes
    // notification_item_2 and may change with the search.
    content.key = QStringLiteral("notification_item_") + entry.id.value_or(QString::number(index));
    if (entry.message) {
        content.title = entry.message->title.value_or(QString());
        content.subtitle = entry.message->body.value_or(QString());
    }
    content.third = notificationsTime(entry);
    content.artworkUrl = app::discovery::notificationArtwork(entry);
    content.semanticLabel = content.title;
    QPointer<NotificationsPage> self(this);
    // The closure holds its own copy of the record and a guarded pointer to the page, so it
    // depends on neither the list nor the page still existing.
    content.onTap = [self, entry]() {
        if (self) {
            self->openItem(entry);
        }
    };
    return makeDiscoveryRow(ui(), content, m_deps.loader, parent);
}

// Resolves the record to one target and acts on its kind. An unset album, artist or message
// callback is skipped silently.
void NotificationsPage::openItem(const NotificationEntry &entry) {
    const NotificationTarget target = app::discovery::notificationTarget(entry);
    switch (target.kind) {
    case NotificationTarget::Kind::link:
        utils::spawn(openLinkAsync(target.link));
        return;
    case NotificationTarget::Kind::invalidLink:
        utils::LoggerDi::logger(QStringLiteral("flowNotifications"))
            .w(QStringLiteral("notification link is not a link: id=") +
                   entry.id.value_or(QStringLiteral("null")),
               QStringLiteral("NotificationsScreen"));
        if (m_deps.showMessage) {
            m_deps.showMessage(l10n::CustomLocalization().notificationLinkInvalid());
        }
        return;
    case NotificationTarget::Kind::album:
        if (m_deps.openAlbum) {
            m_deps.openAlbum(target.id, target.storeFront);
        }
        return;
    case NotificationTarget::Kind::artist:
        if (m_deps.openArtist) {
            m_deps.openArtist(target.id);
        }
        return;
    case NotificationTarget::Kind::nothing:
        return;
    }
}

QCoro::Task<void> NotificationsPage::openLinkAsync(QUrl link) {
    QPointer<NotificationsPage> self(this);
    if (!m_deps.openLink) {
        co_return;
    }
    // Copied before the coroutine first suspends: after co_await the page may be destroyed, and
    // m_deps must not be read any more.
    std::function<QCoro::Task<bool>(QUrl)> open = m_deps.openLink;
    std::function<void(const QString &)> showMessage = m_deps.showMessage;
    bool taken = false;
    // An exception leaves taken false, so a failed link and a refused one end in the same message.
    try {
        taken = co_await open(link);
    } catch (const std::exception &error) {
        utils::LoggerDi::logger(QStringLiteral("flowNotifications"))
            .w(QStringLiteral("notification link failed: ") + QString::fromUtf8(error.what()),
               QStringLiteral("NotificationsScreen"));
    }
    if (!taken && showMessage) {
        showMessage(l10n::CustomLocalization().notificationLinkInvalid());
    }
    (void)self;
}

} // namespace lirva::app::screens::discovery
