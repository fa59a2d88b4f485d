/*
 * Shows a page that turns a playlist link into rows to open, with featured playlists below. The
 * field, the route and the refresher all lead to load(), which sends m_linkText to the bloc;
 * states come back through render(), which redraws the result and featured areas. m_linkText is
 * shared state: it names what to load, appears in the not-found text and marks the chosen featured
 * row. Widgets in both areas are thrown away and built again, while finished imports stay in
 * m_imports. The constructor must build both areas before the first render().
 */
#include "app/screens/spotify/spotify_page.h"

#include "app/components/base_icon_button.h"
#include "app/components/cards/empty_views.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/glyph.h"
#include "app/components/images/music_image.h"
#include "app/components/linear_progress.h"
#include "app/components/link_action_field.h"
#include "app/components/lirva_icon.h"
#include "app/components/settings_list.h"
#include "app/components/skeletons/card_skeleton.h"
#include "app/components/state_panels.h"
#include "app/components/streaming_account_row.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/spotify/spotify_style.h"
#include "app/spotify_import/spotify_input.h"
#include "app/spotify_import/spotify_playlist_details.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_frame.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_accents.h"
#include "app/ui/widget_palette.h"
#include "utils/color_extensions.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::spotify {
namespace {

using spotify_import::SpotifyHardcodedPlaylistItem;
using spotify_import::SpotifyViewModel;

QColor spotifyAccent() {
    return utils::MapStringToColor::toRColor(
        QString::fromLatin1(ui::theme::kit::navigationAccents.spotifyText));
}

// Labels wrap by default; a caller that needs a single line turns wrapping off afterwards, as the
// elapsed time does. The key becomes the object name and is left unset when empty.
QLabel *spotifyLabel(const ui::UiContext &ui, const QString &text,
                     const ui::theme::TextStyle &style, const QColor &color, QWidget *parent,
                     const QString &key = {}) {
    auto *label = new QLabel(text, parent);
    label->setFont(ui.theme.theme().font(style));
    label->setWordWrap(true);
    ui::setTextColor(*label, color);
    if (!key.isEmpty()) {
        label->setObjectName(key);
    }
    return label;
}

// Removes what the box's layout holds but keeps the layout for the next fill. The box must already
// have one, as it is used without a check.
void spotifyClear(QWidget *box) {
    QLayout *layout = box->layout();
    ui::deleteLayoutItems(*layout);
}

// 125000 ms gives 125 seconds and so "2:05". Negative spans show "0:00", and minutes run on past
// an hour: 3725 seconds read "62:05".
QString spotifyElapsedText(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms / 1'000);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The ticker is built from m_deps, not from the moved-from parameter, so m_deps must stay declared
// ahead of m_ticker in the class.
SpotifyPage::SpotifyPage(SpotifyPageDeps deps, std::optional<QString> routeId, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_ticker(m_deps.ui.scheduler) {
    setObjectName(QStringLiteral("spotify_page"));
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("spotify_page_scaffold");
    frame.navigationRouteName = QStringLiteral("/spotify");
    ui::PageFrame::attach(*this, std::move(frame));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    ui::scrollVerticallyOnly(*scroll);
    m_refresher = new ui::CustomRefresher(
        m_deps.ui, scroll, [this]() { refresh(); }, {}, this);
    outer->addWidget(m_refresher);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("spotify_page_content"));
    auto *centre = new QHBoxLayout(content);
    auto *columnBox = new QWidget(content);
    columnBox->setMaximumWidth(kSpotify.maxContentWidth);
    // The 1:100:1 stretches give the column nearly the whole width until it reaches its maximum;
    // beyond that the spare room goes to both sides and keeps it centred.
    centre->addStretch(1);
    centre->addWidget(columnBox, 100);
    centre->addStretch(1);
    centre->setContentsMargins(kSpotify.side, kSpotify.side, kSpotify.side, kSpotify.side);
    auto *column = ui::marginlessColumn(columnBox, kSpotify.sectionGap);
    setupImportCard(column);
    setupAccount(column);
    // This box and the featured one below live as long as the page. They get an empty layout now
    // because spotifyClear expects one on the first render.
    m_result = new QWidget(columnBox);
    m_result->setObjectName(QStringLiteral("spotify_result_area"));
    new QVBoxLayout(m_result);
    m_result->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_result);
    m_featured = new QWidget(columnBox);
    m_featured->setObjectName(QStringLiteral("spotify_featured_playlists"));
    new QVBoxLayout(m_featured);
    m_featured->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_featured);
    column->addStretch(1);
    scroll->setWidget(content);
    setAutoFillBackground(true);
    // The scroll area and its content get the same palette as the page, so that one ground colour
    // shows through all three. The lambda runs now and again on a theme change.
    const auto applyGround = [this, scroll, content]() {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, m_deps.ui.theme.theme().scaffoldBackground);
        setPalette(ground);
        scroll->setPalette(ground);
        content->setPalette(ground);
    };
    applyGround();
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this, applyGround] {
        applyGround();
        // Featured rows take their colours when they are built, and a new theme does not alter the
        // signature. Clearing it makes renderFeatured build them again; the result area is rebuilt
        // on every render anyway.
        m_featuredSignature.clear();
        render(m_deps.bloc->state());
    });
    // Listening starts before the events are added, so no state they cause is missed. The render
    // call in between draws the state the bloc already has.
    m_deps.bloc->listen(this, [this](const spotify_import::SpotifyState &state) { render(state); });
    render(m_deps.bloc->state());
    m_deps.bloc->add(std::make_shared<spotify_import::LoadSpotifyHardcodedPlaylistsEvent>(
        m_deps.featured, false));
    // Without a route id this still sends a load, with the empty m_linkText.
    load(routeId);
}

SpotifyPage::~SpotifyPage() = default;

void SpotifyPage::setupAccount(QVBoxLayout *column) {
    // Without a way to connect an account the page has no account section.
    if (!m_deps.connectAccount) {
        return;
    }
    auto *account =
        new components::StreamingAccountRow(m_deps.ui, {.connected = m_deps.accountConnected,
                                                        .connect = m_deps.connectAccount,
                                                        .watch = m_deps.watchAccount});
    column->addWidget(new components::SettingsListSection(m_deps.ui, {account}));
}

void SpotifyPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The large mark is not kept in a member, so it is looked up by its object name, and the check
    // covers a resize before it exists.
    if (auto *hero = findChild<QWidget *>(QStringLiteral("spotify_hero_mark"))) {
        hero->setVisible(width() >= kSpotify.markLargeFrom);
    }
}

void SpotifyPage::setupImportCard(QVBoxLayout *column) {
    const l10n::CustomLocalization texts;
    const auto &theme = m_deps.ui.theme.theme();
    auto *card = new QWidget();
    card->setObjectName(QStringLiteral("spotify_import_card"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(kSpotify.side, kSpotify.side, kSpotify.side, kSpotify.side);
    auto *textColumn = new QVBoxLayout();
    textColumn->setSpacing(kSpotify.gap);
    auto *header = new QHBoxLayout();
    header->setSpacing(kSpotify.gap);
    header->addWidget(new components::LirvaIcon(components::Glyph::playlistImport,
                                                kSpotify.markSmall, spotifyAccent(), card));
    header->addWidget(spotifyLabel(m_deps.ui, QStringLiteral("Spotify"), theme.text.titleMedium,
                                   theme.colors.onSurface, card));
    header->addWidget(
        new components::LirvaIcon(components::Glyph::arrowForward, 20, theme.hint, card));
    header->addWidget(spotifyLabel(m_deps.ui, QStringLiteral("Apple Music"), theme.text.titleMedium,
                                   theme.colors.onSurface, card));
    header->addStretch(1);
    textColumn->addLayout(header);
    textColumn->addWidget(spotifyLabel(m_deps.ui, texts.spotifyPublicPlaylistTitle(),
                                       theme.text.headlineSmall, theme.colors.onSurface, card));
    QLabel *description = spotifyLabel(m_deps.ui, texts.spotifyPublicPlaylistDescription(),
                                       theme.text.bodyMedium, theme.hint, card);
    description->setMaximumWidth(kSpotify.descriptionMaxWidth);
    textColumn->addWidget(description);
    components::LinkActionFieldOptions options;
    options.label = texts.spotifyPublicPlaylistLinkLabel();
    options.hint = QStringLiteral("https://") + m_deps.webHost + QStringLiteral("/…");
    // Typing only records the text; nothing is loaded until it is submitted. An error message goes
    // away with the first change after it, and with no message showing the field is left alone.
    options.onChanged = [this](const QString &text) {
        m_linkText = text;
        if (!m_linkMessage.isEmpty()) {
            m_linkMessage.clear();
            m_field->setErrorText({});
        }
    };
    options.onSubmitted = [this](const QString &text) { submit(text); };
    // Clearing the field also loads, now with an empty link, so the bloc hears that the earlier
    // one is gone.
    options.onCleared = [this]() {
        m_linkText.clear();
        m_linkMessage.clear();
        m_field->setErrorText({});
        load();
    };
    options.actionLabel = texts.spotifyOpenPublicPlaylist();
    options.actionGlyph = components::Glyph::arrowForward;
    // The button passes no text, so submit() falls back on the m_linkText that onChanged recorded.
    options.onAction = [this]() { submit(); };
    options.inputKey = QStringLiteral("spotify_public_playlist_input");
    options.buttonKey = QStringLiteral("spotify_open_public_playlist");
    m_field = new components::LinkActionField(m_deps.ui, options, card);
    m_field->setObjectName(QStringLiteral("spotify_public_playlist_control"));
    textColumn->addWidget(m_field);
    row->addLayout(textColumn, 1);
    auto *hero = new components::LirvaIcon(components::Glyph::playlistImport, kSpotify.markLarge,
                                           spotifyAccent(), card);
    hero->setObjectName(QStringLiteral("spotify_hero_mark"));
    row->addWidget(hero, 0, Qt::AlignVCenter);
    // Sets the mark for the width at construction; resizeEvent corrects it once the page is laid
    // out.
    hero->setVisible(width() >= kSpotify.markLargeFrom);
    column->addWidget(new components::SettingsListSection(m_deps.ui, {card}));
}

// A given value wins even when it is empty; only a missing one falls back on m_linkText. The text
// is trimmed before the check, so spaces around a pasted link do no harm. A link that fails the
// check sends no event, so the result on screen stays and only the field's message changes.
void SpotifyPage::submit(const std::optional<QString> &value) {
    const QString link = (value ? *value : m_linkText).trimmed();
    m_linkText = link;
    if (spotify_import::spotifyIsPublicMusicLink(link, m_deps.webHost)) {
        m_linkMessage.clear();
        m_field->setErrorText({});
        load();
        return;
    }
    m_linkMessage = l10n::CustomLocalization().spotifyPublicPlaylistLinkError();
    m_field->setErrorText(m_linkMessage);
}

// An id replaces both the remembered link and the text in the field; without one the current
// m_linkText is loaded again, which is how retry and refresh work.
void SpotifyPage::load(const std::optional<QString> &id) {
    if (id) {
        m_linkText = *id;
        if (m_field != nullptr) {
            m_field->input()->setInitialText(*id);
        }
    }
    if (m_field != nullptr) {
        m_field->setFocus(Qt::OtherFocusReason);
        // The second call takes the keyboard focus from the field to the page, so swapping the two
        // would leave it in the field.
        setFocus(Qt::OtherFocusReason);
    }
    m_deps.bloc->add(std::make_shared<spotify_import::LoadSpotifyEvent>(m_linkText));
}

// Asks for the whole featured list again as well as the current link; the retry button on a row
// asks for its own url only.
void SpotifyPage::refresh() {
    m_deps.bloc->add(std::make_shared<spotify_import::LoadSpotifyHardcodedPlaylistsEvent>(
        m_deps.featured, true));
    load();
}

// Runs for every state, so what it calls must cope with repeats: the result area is rebuilt each
// time, and renderFeatured returns early when its signature is unchanged. The order at the end
// matters, because m_waitingSinceMs still describes the previous state until it is overwritten.
void SpotifyPage::render(const spotify_import::SpotifyState &state) {
    if (m_field != nullptr) {
        m_field->setBusy(state.isLoading());
    }
    renderResult(state);
    renderFeatured(state.data());
    // Only a load with a start time and a non-empty id counts as waiting; the load sent for an
    // empty link starts no ticker and leads to no message.
    const bool waiting = state.isLoading() && state.data() && state.data()->loadingSinceMs &&
                         state.data()->id && !state.data()->id->isEmpty();
    // Compares the start time remembered from an earlier state with the clock now. An import that
    // ends sooner than confirmAfterMs gets no message. loadingSinceMs must come from the same
    // monotonic clock, or this difference means nothing.
    if (m_waitingSinceMs && !state.isLoading() &&
        m_deps.ui.scheduler.monotonicMs() - *m_waitingSinceMs >= kSpotify.confirmAfterMs) {
        confirmImport(state);
    }
    m_waitingSinceMs = waiting ? state.data()->loadingSinceMs : std::nullopt;
    // A ticker already running is left alone, since starting it again on each loading state would
    // keep putting off the next tick.
    if (waiting && !m_ticker.isActive()) {
        m_ticker.startPeriodic(kSpotify.elapsedTickMs, this, [this] { tickElapsed(); });
    } else if (!waiting) {
        m_ticker.stop();
    }
}

void SpotifyPage::confirmImport(const spotify_import::SpotifyState &state) {
    // The import the page waited for has ended: a message says so, also to
    // whoever looked away while it took.
    const std::optional<SpotifyViewModel> &model = state.data();
    // A wait that ended in an error or with nothing found gets no message here; renderResult shows
    // those cases in the page.
    if (state.error() || !model || (!model->playlist && !model->album)) {
        return;
    }
    const l10n::CustomLocalization texts;
    QString name;
    std::optional<qint64> count;
    if (model->playlist) {
        const std::optional<spotify_import::PlaylistSpotifyDetails> details =
            spotify_import::PlaylistSpotifyDetails::fromMap(model->playlist->map);
        name = details && details->name ? *details->name : texts.spotifyPlaylistSubtitle();
        count = details ? details->tracksTotal : std::nullopt;
    } else {
        name = model->album->name.value_or(texts.spotifyAlbumSubtitle());
        count = model->album->totalTracks;
    }
    // With a count the message is the name, a colon and the loaded-count text; without one it is
    // the name alone.
    components::CustomSnackBar::showMessage(
        count ? name + QStringLiteral(": ") + texts.spotifyLoadedCount(QString::number(*count))
              : name);
}

// Called by the ticker and once by renderResult, so that a new label is not blank until the first
// tick. It does nothing when the waiting view is gone.
void SpotifyPage::tickElapsed() {
    const std::optional<SpotifyViewModel> &data = m_deps.bloc->state().data();
    if (m_elapsed == nullptr || !data || !data->loadingSinceMs) {
        return;
    }
    m_elapsed->setText(
        spotifyElapsedText(m_deps.ui.scheduler.monotonicMs() - *data->loadingSinceMs));
}

// Draws one of several views and returns early from most of them, in this order: error, loading,
// no data, not found, imports. The kept imports are hidden during the earlier views but not
// dropped, so they come back with the next result that reaches the end.
void SpotifyPage::renderResult(const spotify_import::SpotifyState &state) {
    spotifyClear(m_result);
    // The label was among the widgets just cleared, so the pointer must go too, or the next tick
    // would write to a deleted label.
    m_elapsed = nullptr;
    QLayout *layout = m_result->layout();
    const l10n::CustomLocalization texts;
    const auto &theme = m_deps.ui.theme.theme();
    if (state.status() == bloc::QvStateStatus::error) {
        layout->addWidget(components::errorStatePanel(
            m_deps.ui, texts.errorHttp(), [this] { load(); }, m_result));
        return;
    }
    const std::optional<SpotifyViewModel> &model = state.data();
    if (state.isLoading()) {
        // A load without an id has no import to wait for, so the area stays empty instead of
        // showing a progress bar.
        if (!model || !model->id || model->id->isEmpty()) {
            return;
        }
        // Waiting for the import: a progress bar, what is waited for and
        // for how long.
        auto *box = new QWidget(m_result);
        box->setObjectName(QStringLiteral("spotify_import_waiting"));
        auto *column = ui::marginlessColumn(box, kSpotify.gap);
        auto *progress =
            new components::LinearProgress(m_deps.ui, components::kLinearProgress, box);
        progress->setObjectName(QStringLiteral("spotify_import_progress"));
        // How long the import takes is unknown: the bar runs until it ends.
        progress->setIndeterminate(true);
        column->addWidget(progress);
        auto *line = new QHBoxLayout();
        line->addWidget(spotifyLabel(m_deps.ui, texts.spotifyLoadingMetadata(),
                                     theme.text.bodyMedium, theme.colors.onSurface, box));
        line->addStretch(1);
        m_elapsed = spotifyLabel(m_deps.ui, QString(), theme.text.bodyMedium, theme.hint, box,
                                 QStringLiteral("spotify_import_elapsed"));
        // The time has to stay on one line beside the text, and spotifyLabel turned wrapping on.
        m_elapsed->setWordWrap(false);
        line->addWidget(m_elapsed);
        column->addLayout(line);
        column->addWidget(components::skeletons::makeCardSkeleton(
            m_deps.ui.theme, components::skeletons::WidgetMode::primary, box));
        layout->addWidget(box);
        tickElapsed();
        return;
    }
    if (!model) {
        return;
    }
    if (!model->playlist && !model->album && model->notFound) {
        auto *empty =
            new components::cards::Empty(m_deps.ui, texts.not_found_spotify_playlist(m_linkText),
                                         components::Glyph::queueMusic, m_result);
        empty->setObjectName(QStringLiteral("spotify_not_found"));
        layout->addWidget(empty);
        return;
    }
    // The finished import goes into m_imports first, because the rows below are built from that
    // list and not from the model. A model without a playlist or album adds nothing, but earlier
    // imports are still listed.
    keepImport(*model);
    std::vector<QWidget *> rows;
    for (const SpotifyViewModel &import : m_imports) {
        // The address comparison marks the first entry as the newest, which works because the loop
        // goes over m_imports by reference.
        addImportRows(import, &import == &m_imports.front(), rows);
    }
    if (!rows.empty()) {
        layout->addWidget(new components::SettingsListSection(m_deps.ui, rows, {}, {}, m_result));
    }
}

// Keeps the list newest first with one entry per id: with B, A in the list, importing A again
// gives A, B. Models without an id or without a playlist or album are ignored.
void SpotifyPage::keepImport(const SpotifyViewModel &model) {
    if (!model.id || model.id->isEmpty() || (!model.playlist && !model.album)) {
        return;
    }
    const QString id = *model.id;
    std::erase_if(m_imports, [&id](const SpotifyViewModel &kept) { return kept.id == id; });
    // Only these three fields are copied, so the featured playlists and loading data of the model
    // are not stored again with each import.
    SpotifyViewModel kept;
    kept.id = model.id;
    kept.playlist = model.playlist;
    kept.album = model.album;
    m_imports.insert(m_imports.begin(), std::move(kept));
}

// Adds up to two rows for one import, one for its playlist and one for its album, and none without
// an id. For an earlier import with the id "abc" the playlist row is named
// "spotify_result_playlist_abc".
void SpotifyPage::addImportRows(const SpotifyViewModel &import, bool newest,
                                std::vector<QWidget *> &rows) {
    const l10n::CustomLocalization texts;
    const QString key = import.id.value_or(QString());
    // The newest import keeps the keys it always had; earlier ones add
    // their id.
    const QString suffix = newest ? QString() : QStringLiteral("_") + key;
    if (import.id && import.playlist) {
        const std::optional<spotify_import::PlaylistSpotifyDetails> details =
            spotify_import::PlaylistSpotifyDetails::fromMap(import.playlist->map);
        const QString name = details && details->name && !details->name->isEmpty()
                                 ? *details->name
                                 : texts.playlists();
        components::SettingsRowOptions options;
        options.title = name;
        options.subtitle = texts.spotifyPlaylistSubtitle();
        options.glyph = components::Glyph::queueMusic;
        options.tint = spotifyAccent();
        options.chevron = true;
        // The tap handlers hold copies, because keepImport erases and moves entries of m_imports,
        // and a reference into it could be left dangling.
        const QString id = *import.id;
        const spotify_import::PlaylistSpotify playlist = *import.playlist;
        options.onTap = [this, id, playlist]() {
            if (m_deps.openPlaylist) {
                m_deps.openPlaylist(id, playlist);
            }
        };
        auto *row = new components::SettingsListRow(m_deps.ui, options);
        row->setObjectName(QStringLiteral("spotify_result_playlist") + suffix);
        rows.push_back(row);
    }
    if (import.id && import.album) {
        components::SettingsRowOptions options;
        options.title = import.album->name && !import.album->name->isEmpty() ? *import.album->name
                                                                             : texts.album();
        options.subtitle = texts.spotifyAlbumSubtitle();
        options.glyph = components::Glyph::album;
        options.tint = spotifyAccent();
        options.chevron = true;
        const spotify_import::AlbumSpotify album = *import.album;
        options.onTap = [this, album]() {
            if (m_deps.openAlbum) {
                m_deps.openAlbum(album);
            }
        };
        auto *row = new components::SettingsListRow(m_deps.ui, options);
        row->setObjectName(QStringLiteral("spotify_result_album") + suffix);
        rows.push_back(row);
    }
}

// Builds one row whose look follows its state: loading, failed or loaded. A loading row shows no
// chevron and cannot be tapped; a failed one gets a retry button in place of the artwork and
// chevron. During a retry the artwork returns, though the error glyph and tint stay as long as the
// item still carries its error.
QWidget *SpotifyPage::featuredRow(const SpotifyHardcodedPlaylistItem &row, QWidget *parent) {
    const l10n::CustomLocalization texts;
    std::optional<spotify_import::PlaylistSpotifyDetails> details;
    if (row.playlist) {
        details = spotify_import::PlaylistSpotifyDetails::fromMap(row.playlist->map);
    }
    components::SettingsRowOptions options;
    // The title falls back from the playlist's name to a text with its id and then to the plain
    // url, so a row whose details have not arrived can still be told apart.
    if (details && details->name && !details->name->isEmpty()) {
        options.title = *details->name;
    } else if (row.id && !row.id->isEmpty()) {
        options.title = texts.spotifyPlaylistFallback(*row.id);
    } else {
        options.title = row.url;
    }
    // Loading is checked before the error, so a row being retried says that it is loading and not
    // why it failed before.
    if (row.isLoading) {
        options.subtitle = texts.spotifyLoadingMetadata();
    } else if (row.error && !row.error->isEmpty()) {
        options.subtitle = *row.error;
        options.errorSubtitle = true;
    } else {
        const QString owner = details && details->owner && details->owner->displayName
                                  ? *details->owner->displayName
                                  : QStringLiteral("Spotify");
        options.subtitle =
            details && details->tracksTotal
                ? texts.spotifyTracksCount(owner, QString::number(*details->tracksTotal))
                : owner;
    }
    // A row counts as chosen only once its playlist is there, and when the trimmed link equals its
    // url or its id exactly.
    const bool selected = !m_linkText.trimmed().isEmpty() && row.playlist &&
                          (m_linkText.trimmed() == row.url ||
                           (row.id && !row.id->isEmpty() && m_linkText.trimmed() == *row.id));
    if (selected) {
        options.emphasisTitle = spotifyAccent();
    }
    options.glyph = row.error ? components::Glyph::error : components::Glyph::queueMusic;
    options.tint = row.error ? m_deps.ui.theme.theme().colors.error
                             : (selected ? spotifyAccent() : m_deps.ui.theme.theme().hint);
    if (!row.error || row.isLoading) {
        // The playlist's own picture, as the service's record names it; the
        // kit's placeholder while its details or the picture load, or when
        // it has none.
        auto *artwork = new components::images::MusicImage(m_deps.ui.theme);
        artwork->setObjectName(QStringLiteral("spotify_featured_artwork_") +
                               row.id.value_or(row.url));
        artwork->setFixedSize(kSpotify.featuredArtwork, kSpotify.featuredArtwork);
        artwork->setImageWidth(kSpotify.featuredArtwork);
        artwork->setCornerRadius(kSpotify.featuredArtworkRadius);
        artwork->setLoadingFlag(row.isLoading);
        std::optional<QString> url;
        if (details && !details->images.empty() && !details->images.front().url.isEmpty()) {
            url = details->images.front().url;
        }
        artwork->setUrlTemplate(url);
        options.leading = artwork;
    }
    if (row.error && !row.isLoading) {
        components::IconButtonOptions retry;
        const QString url = row.url;
        // The event names this one url, so a retry does not ask for the other featured playlists
        // again.
        retry.action = [this, url]() {
            m_deps.bloc->add(std::make_shared<spotify_import::LoadSpotifyHardcodedPlaylistsEvent>(
                QStringList{url}, true));
        };
        retry.key = QStringLiteral("spotify_featured_retry_") + row.id.value_or(QString());
        options.trailing = new components::BaseIconButton(m_deps.ui, components::Glyph::refresh,
                                                          texts.spotifyRetryMetadata(), retry);
    } else {
        options.chevron = !row.isLoading;
    }
    // A tap needs both the id and the record to hand to openPlaylist. They are copied because the
    // item belongs to the bloc's state, which may have changed by the time of the tap.
    if (!row.isLoading && row.playlist && row.id && !row.id->isEmpty()) {
        const QString id = *row.id;
        const QString url = row.url;
        const spotify_import::PlaylistSpotify playlist = *row.playlist;
        options.onTap = [this, id, url, playlist]() {
            // Changing m_linkText also changes the signature, which is what lets the scheduled
            // renderFeatured get past its early return and move the highlight. No load is sent
            // from here.
            m_linkText = url;
            if (m_field != nullptr) {
                m_field->input()->setInitialText(url);
            }
            // The row shows as chosen when the user comes back; the rows are
            // built again once this tap is over, never under it.
            m_deps.ui.scheduler.schedule(0, this,
                                         [this]() { renderFeatured(m_deps.bloc->state().data()); });
            if (m_deps.openPlaylist) {
                m_deps.openPlaylist(id, playlist);
            }
        };
    }
    auto *widget = new components::SettingsListRow(m_deps.ui, options, parent);
    widget->setObjectName(QStringLiteral("spotify_featured_row_") + row.id.value_or(row.url));
    if (selected) {
        QColor fill = spotifyAccent();
        fill.setAlphaF(m_deps.ui.theme.theme().isDark() ? kSpotify.chosenFillDark
                                                        : kSpotify.chosenFillLight);
        widget->setIdleFill(fill);
    }
    return widget;
}

// Rebuilds the featured area only when its signature changes, as render() also runs for states
// that concern the import alone. With no link, one loaded row with url U gives "0U0p". Anything
// new that a row is to show must be added to the signature, or a change in it will not reach the
// screen. The details inside a playlist are not part of it, only whether there is one.
void SpotifyPage::renderFeatured(const std::optional<SpotifyViewModel> &model) {
    QString signature;
    if (model) {
        signature = QString::number(model->hardcodedLoading) +
                    model->hardcodedError.value_or(QString()) + m_linkText;
        for (const SpotifyHardcodedPlaylistItem &row : model->hardcodedPlaylists) {
            signature += row.url + QString::number(row.isLoading) + row.error.value_or(QString()) +
                         (row.playlist ? QStringLiteral("p") : QString());
        }
    }
    if (signature == m_featuredSignature) {
        return;
    }
    // Stored before the early return below, so an emptied list is cleared once and not on each
    // later state.
    m_featuredSignature = signature;
    spotifyClear(m_featured);
    if (!model || model->hardcodedPlaylists.empty()) {
        return;
    }
    const l10n::CustomLocalization texts;
    const auto &theme = m_deps.ui.theme.theme();
    QLayout *layout = m_featured->layout();
    layout->addWidget(spotifyLabel(m_deps.ui, texts.spotifyFeaturedPlaylists(),
                                   theme.text.headlineSmall, theme.colors.onSurface, m_featured));
    layout->addWidget(spotifyLabel(m_deps.ui, texts.spotifyFeaturedPlaylistsDescription(),
                                   theme.text.bodyMedium, theme.hint, m_featured));
    // A row still loading without a playlist counts in neither number. Of five rows, three with a
    // playlist, one loading and one failed, three are loaded and one is unavailable.
    int loaded = 0;
    int unavailable = 0;
    for (const SpotifyHardcodedPlaylistItem &row : model->hardcodedPlaylists) {
        loaded += row.playlist ? 1 : 0;
        unavailable += !row.isLoading && !row.playlist ? 1 : 0;
    }
    auto *chips = new QWidget(m_featured);
    auto *chipRow = ui::marginlessRow(chips, kSpotify.gap);
    if (model->hardcodedLoading) {
        chipRow->addWidget(spotifyLabel(m_deps.ui,
                                        texts.spotifyLoadedCount(QString::number(loaded)),
                                        theme.text.bodySmall, theme.hint, chips));
    }
    if (unavailable > 0) {
        chipRow->addWidget(spotifyLabel(m_deps.ui,
                                        texts.spotifyUnavailableCount(QString::number(unavailable)),
                                        theme.text.bodySmall, theme.colors.error, chips,
                                        QStringLiteral("spotify_unavailable_count")));
    }
    if (model->hardcodedLoading) {
        chipRow->addWidget(spotifyLabel(m_deps.ui, texts.spotifyUpdating(), theme.text.bodySmall,
                                        theme.hint, chips));
    }
    chipRow->addStretch(1);
    components::IconButtonOptions refresh;
    refresh.action = [this]() {
        m_deps.bloc->add(std::make_shared<spotify_import::LoadSpotifyHardcodedPlaylistsEvent>(
            m_deps.featured, true));
    };
    refresh.key = QStringLiteral("spotify_featured_refresh");
    auto *refreshButton = new components::BaseIconButton(
        m_deps.ui, components::Glyph::refresh, texts.spotifyReloadMetadata(), refresh, chips);
    // Disabled while the list loads, so a second reload cannot be started from this button in the
    // meantime.
    refreshButton->setEnabled(!model->hardcodedLoading);
    chipRow->addWidget(refreshButton);
    layout->addWidget(chips);
    if (model->hardcodedLoading) {
        auto *progress =
            new components::LinearProgress(m_deps.ui, components::kLinearProgress, m_featured);
        progress->setIndeterminate(true);
        layout->addWidget(progress);
    }
    // This error concerns the list as a whole; it is shown above the rows, which are still built
    // and carry their own errors.
    if (model->hardcodedError && !model->hardcodedError->isEmpty()) {
        layout->addWidget(spotifyLabel(m_deps.ui, *model->hardcodedError, theme.text.bodyMedium,
                                       theme.colors.error, m_featured,
                                       QStringLiteral("spotify_featured_error")));
    }
    std::vector<QWidget *> rows;
    for (const SpotifyHardcodedPlaylistItem &row : model->hardcodedPlaylists) {
        // The rows are made without a parent and handed to the section below, which places them in
        // its list.
        rows.push_back(featuredRow(row, nullptr));
    }
    layout->addWidget(new components::SettingsListSection(m_deps.ui, rows, {}, {}, m_featured));
}

} // namespace lirva::app::screens::spotify
