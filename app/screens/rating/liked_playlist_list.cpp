/*
 * Shows the favourite playlists as one of several views in a stack, chosen from the bloc's latest
 * state. The constructor builds the views, starts listening, draws the state the bloc already
 * holds and then asks for a load. From there load only posts an event, and its result comes back
 * through render, which picks a view and hands a non-empty list to fill. The retry buttons and the
 * refresher go through the same load.
 */
#include "app/screens/rating/liked_playlist_list.h"

#include "app/components/kit_button.h"
#include "app/components/settings_list.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/rating/rating_list_states.h"
#include "app/screens/rating/rating_style.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::rating {

LikedPlaylistList::LikedPlaylistList(LikedPlaylistListDeps deps, catalogue::LikedPlaylistBloc &bloc,
                                     QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_bloc(bloc) {
    setObjectName(QStringLiteral("rating_playlists"));
    setupViews();
    // The views have to exist by now, because render switches the stack to them without checking
    // for null.
    m_bloc.listen(this, [this](const catalogue::LikedPlaylistState &state) { render(state); });
    // The bloc is passed in by reference and may already hold a result, so its current state is
    // drawn without waiting for the next change.
    render(m_bloc.state());
    load();
}

void LikedPlaylistList::load() {
    m_bloc.add(std::make_shared<catalogue::LoadLikedPlaylistEvent>());
}

void LikedPlaylistList::setupViews() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    const l10n::CustomLocalization texts;

    m_loading = new QWidget(m_stack);
    m_loading->setObjectName(QStringLiteral("rating_playlists_loading"));
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(
        new components::skeletons::LoadingHeart(kRating.loadingHeart, std::nullopt, m_loading), 0,
        Qt::AlignCenter);
    loadingColumn->addStretch(1);
    m_stack->addWidget(m_loading);

    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("rating_playlists_empty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setSpacing(kRating.gap);
    emptyColumn->addStretch(1);
    auto *message = new QLabel(texts.favoritePlaylistsEmpty(), m_empty);
    const auto &theme = m_deps.ui.theme.theme();
    message->setFont(theme.font(theme.text.bodyLarge));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    emptyColumn->addWidget(message);
    auto *retry = new components::KitButton(
        m_deps.ui, texts.liveActivityRetry(), components::KitButton::Kind::outlined,
        [this]() { load(); }, m_empty);
    retry->setObjectName(QStringLiteral("rating_playlists_retry"));
    emptyColumn->addWidget(retry, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_stack->addWidget(m_empty);

    auto *area = new QScrollArea(m_stack);
    ui::scrollVerticallyOnly(*area);
    auto *body = new QWidget(area);
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(kRating.side, kRating.gap, kRating.side, kRating.gap);
    m_rows->setSpacing(kRating.gap);
    // This stretch stays the last item of the column: it keeps a short list at the top, and fill
    // inserts its rows before it.
    m_rows->addStretch(1);
    area->setWidget(body);
    m_content = new ui::CustomRefresher(
        m_deps.ui, area, [this]() { load(); }, {}, m_stack);
    m_content->setObjectName(QStringLiteral("rating_playlists_list"));
    m_stack->addWidget(m_content);
}

void LikedPlaylistList::render(const catalogue::LikedPlaylistState &state) {
    // Loading is tested before the data, so a reload puts the heart in place of a list that is
    // already shown.
    if (state.isLoading()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (state.error()) {
        showRatingListError(m_deps.ui, *m_stack, m_error, QStringLiteral("rating_playlists_error"),
                            [this]() { load(); });
        return;
    }
    const std::optional<catalogue::LikedPlaylistModel> &data = state.data();
    // A missing list and a list without entries lead to the same message, so fill is not called
    // with an empty model.
    if (!data || data->entries.empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    fill(*data);
    m_stack->setCurrentWidget(m_content);
}

void LikedPlaylistList::fill(const catalogue::LikedPlaylistModel &model) {
    // m_shown holds nothing before the first fill, so the first model always gets its rows; a
    // later load that brings an equal model keeps the existing widgets.
    if (m_shown == model) {
        return;
    }
    m_shown = model;
    for (QWidget *row : m_rowWidgets) {
        // deleteLater keeps the old rows alive until control is back in the event loop, so they
        // are hidden at once and take no room beside the new ones.
        row->hide();
        row->deleteLater();
    }
    m_rowWidgets.clear();
    QWidget *body = m_rows->parentWidget();
    for (const catalogue::FavoritePlaylistEntry &entry : model.entries) {
        components::SettingsRowOptions options;
        options.title = entry.name && !entry.name->isEmpty() ? *entry.name : entry.playlistId;
        options.subtitle = entry.storeFront.toUpper();
        options.glyph = components::Glyph::queueMusic;
        options.chevron = true;
        // The entry is captured by value, since the loop's reference points into the model and the
        // tap comes long after this call.
        options.onTap = [this, entry]() {
            if (m_deps.openPlaylist) {
                m_deps.openPlaylist(entry);
            }
        };
        auto *row = new components::SettingsListRow(m_deps.ui, std::move(options), body);
        row->setObjectName(QStringLiteral("favorite_playlist_") + entry.playlistId);
        // The index is the stretch's place: with the stretch alone count() is 1 and the row goes
        // to 0, the next goes to 1, so rows keep the model's order.
        m_rows->insertWidget(m_rows->count() - 1, row);
        m_rowWidgets.push_back(row);
    }
}

QString LikedPlaylistList::shownView() const {
    QWidget *current = m_stack->currentWidget();
    return current ? current->objectName() : QString();
}

} // namespace lirva::app::screens::rating
