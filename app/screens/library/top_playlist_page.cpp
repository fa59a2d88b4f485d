/*
 * Shows a storefront's chart playlists as tiles below a card that names the storefront. Two blocs
 * feed the page separately: chart states go to render(), settings states to renderRegion(), and
 * neither redraws the other's part. Scrolling near the end posts another load to the chart bloc,
 * while the search text stays in the page and filters what is already loaded. A tap on the card
 * opens a picker sheet, whose choice runs as a coroutine that may outlive both the page and the
 * sheet, so both are held by pointers that turn null.
 */
#include "app/screens/library/top_playlist_page.h"

#include "app/components/cards/resource_grid_body.h"
#include "app/components/lookup/docked_search.h"
#include "app/components/lookup/lookup_input.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/library/library_style.h"
#include "app/screens/library/page_search_control.h"
#include "app/screens/settings/storefront_picker.h"
#include "app/settings/settings_bloc.h"
#include "app/settings/settings_events.h"
#include "app/ui/adaptive_modal.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_chrome.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/spawn.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::library {

// Trims the text and ignores case, so " Pop " finds a playlist whose search text holds "pop" or
// "POP". A text of spaces counts as none. Playlists without attributes have nothing to search and
// drop out as soon as there is a text.
std::vector<apple::Playlist> topPlaylistVisible(const app::charts::TopPlaylistModel &model,
                                                const QString &query, const QString &allTitle) {
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty()) {
        return model.dataPlaylistsWithAll(allTitle);
    }
    std::vector<apple::Playlist> kept;
    if (model.playlist && model.playlist->data) {
        for (const apple::Playlist &playlist : *model.playlist->data) {
            if (playlist.attributes &&
                playlist.attributes->searchText().toLower().contains(wanted)) {
                kept.push_back(playlist);
            }
        }
    }
    return kept;
}

TopPlaylistPage::TopPlaylistPage(TopPlaylistPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("top_playlist_page"));
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("top_playlist_page_scaffold");
    m_search =
        new components::lookup::DockedSearch(*this, kWideFrom, [this](bool compact, QWidget *box) {
            return pageSearchControl(
                m_deps.ui, QStringLiteral("top_playlist"), m_query,
                [this](const QString &text) { setQuery(text); }, compact, box);
        });
    // Wide windows keep the lookup among the app bar's actions.
    frame.appBarActions =
        m_search->appBarActions({QStringLiteral("top_playlist_header_search_slot"),
                                 kLibrary.searchMaxWidth, QMargins(0, 0, kLibrary.gap, 0)});
    ui::PageFrame::attach(*this, std::move(frame));
    auto *column = ui::marginlessColumn(this);
    column->addWidget(m_search->makeInlineRow(QMargins(kLibrary.gap, kLibrary.gap, kLibrary.gap, 0),
                                              kLibrary.searchMaxWidth));
    m_region = new QWidget(this);
    m_region->setObjectName(QStringLiteral("top_playlist_region"));
    auto *regionRow = new QHBoxLayout(m_region);
    regionRow->setContentsMargins(kLibrary.side, kLibrary.gap, kLibrary.side, kLibrary.gap);
    m_card = new settings::TopChartsRegionCard(
        m_deps.ui, std::nullopt, [this]() { openStorefronts(); }, m_region);
    // As wide as the window allows up to its widest, so its hint keeps to
    // two lines.
    m_card->setMaximumWidth(kLibrary.regionMaxWidth);
    regionRow->addWidget(m_card, 1);
    regionRow->addStretch(0);
    // Hidden until renderRegion() decides: a page without settings never shows the card.
    m_region->hide();
    column->addWidget(m_region);
    m_body = std::make_unique<components::cards::ResourceGridBody>(
        components::cards::ResourceGridBody::Options{
            .services = {.ui = m_deps.ui, .factory = m_deps.cards},
            .placeholders = kLibrary.skeletonDesktop,
            .gridKey = QStringLiteral("top_playlist_grid"),
            .refresh =
                [this]() {
                    m_deps.bloc->add(std::make_shared<app::charts::RefreshTopPlaylistEvent>());
                }},
        *this, *column);
    ui::paintScaffoldGround(*this, m_deps.ui.theme, true);
    // Paging hangs on the scroll bar's movement, so the check runs when the position changes and
    // not on a timer.
    connect(grid()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { loadMoreIfNear(); });
    if (m_deps.settings) {
        m_deps.settings->listen(this,
                                [this](const app::settings::SettingsState &) { renderRegion(); });
    }
    // Called by hand as well, because this first call is what asks for the settings if none are
    // loaded.
    renderRegion();
    m_deps.bloc->listen(this,
                        [this](const app::charts::TopPlaylistState &state) { render(state); });
    render(m_deps.bloc->state());
    // The same event that loadMoreIfNear() posts for further pages. It comes after the listener is
    // in place, so the states it brings are drawn.
    m_deps.bloc->add(std::make_shared<app::charts::LoadTopPlaylistEvent>(false));
    m_search->relayout();
    // The shortcuts work at once; a screen reader names the page that has
    // the keyboard, where it heard a nameless frame.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(l10n::CustomLocalization().navTopPlaylists());
    setFocus(Qt::OtherFocusReason);
}

TopPlaylistPage::~TopPlaylistPage() = default;

void TopPlaylistPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void TopPlaylistPage::focusSearch() {
    m_search->focus();
}

// Has three outcomes: hidden without usable settings, shown with no storefront while the settings
// are still loading, and shown with the current storefront once they are there.
void TopPlaylistPage::renderRegion() {
    if (!m_deps.settings) {
        m_region->hide();
        return;
    }
    const app::settings::SettingsState &state = m_deps.settings->state();
    const std::optional<app::settings::SettingsViewModel> &data = state.data();
    // Asks once in the page's life. The flag is set before the event is posted, because a settings
    // state leads back into this method and would otherwise ask again.
    if (!data && !state.error() && !m_settingsAsked) {
        m_settingsAsked = true;
        m_deps.settings->add(std::make_shared<app::settings::LoadSettingsEvent>());
    }
    // Loaded settings without a list of storefronts hide the card too: there would be nothing to
    // pick from. Past this point, data implies a list, which the loop below relies on.
    if (state.error() || (data && !data->storefronts)) {
        m_region->hide();
        return;
    }
    std::optional<app::settings::StorefrontData> current;
    if (data) {
        // Both ids are compared in lower case, so a selected "US" finds the storefront "us".
        const QString selected =
            m_deps.selectedStorefront ? m_deps.selectedStorefront().toLower() : QString();
        for (const app::settings::StorefrontData &storefront : *data->storefronts) {
            if (!selected.isEmpty() && storefront.id.toLower() == selected) {
                current = storefront;
                break;
            }
        }
        // With nothing selected, or a selected id that is not in the list, the card falls back to
        // the settings' own storefront.
        if (!current) {
            current = data->storeFront;
        }
    }
    m_card->setStorefront(current);
    m_region->show();
}

// Does nothing until the settings hold a list of storefronts, so the sheet can read the list
// without testing it again.
void TopPlaylistPage::openStorefronts() {
    if (!m_deps.settings || !m_deps.settings->state().data() ||
        !m_deps.settings->state().data()->storefronts) {
        return;
    }
    // Copied, since the sheet stays open after this call while the settings bloc may move on to
    // another state.
    const app::settings::SettingsViewModel model = *m_deps.settings->state().data();
    // The browsed storefront is marked in the picker. The settings' own one stands in when that is
    // empty.
    QString currentId = m_deps.selectedStorefront ? m_deps.selectedStorefront() : QString();
    if (currentId.isEmpty() && model.storeFront) {
        currentId = model.storeFront->id;
    }
    const QPointer<TopPlaylistPage> self(this);
    ui::AdaptiveModalOptions options;
    options.background = m_deps.ui.theme.colors().surface;
    options.expand = false;
    auto *modal = new ui::AdaptiveModal(
        window(), m_deps.ui, options,
        [self, model, currentId](ui::AdaptiveModal &sheet) -> QWidget * {
            const QPointer<QWidget> sheetRef(&sheet);
            return new settings::StorefrontPicker(
                self->m_deps.ui, *model.storefronts, currentId,
                [self, sheetRef](const app::settings::StorefrontData &storefront) {
                    // The pick may come after the page is gone, and then it is dropped.
                    if (self) {
                        utils::spawn(self->pickStorefront(storefront, sheetRef));
                    }
                });
        });
    modal->setObjectName(QStringLiteral("store_front_sheet"));
    modal->show();
}

// The storefront and the sheet pointer are taken by value, so they live in the coroutine while it
// waits. After the wait it touches no member of the page, which may have been destroyed by then.
QCoro::Task<void> TopPlaylistPage::pickStorefront(app::settings::StorefrontData storefront,
                                                  QPointer<QWidget> sheet) {
    if (!m_deps.selectStorefront) {
        co_return;
    }
    // A copy: the page may close while the pick waits.
    const auto select = m_deps.selectStorefront;
    const bool done = co_await select(std::move(storefront));
    // A pick that did not take effect leaves the sheet open for another try. The sheet may also
    // have been closed by the user in the meantime.
    if (!done || !sheet) {
        co_return;
    }
    if (auto *modal = qobject_cast<ui::AdaptiveModal *>(sheet.data())) {
        modal->close();
    }
}

// Compares trimmed texts, so a space typed at the end neither redraws the grid nor loses its
// scroll position.
void TopPlaylistPage::setQuery(const QString &query) {
    if (query.trimmed() == m_query) {
        return;
    }
    m_query = query.trimmed();
    render(m_deps.bloc->state());
}

// Posts nothing while a load is running, since a scroll sends many value changes and would ask for
// the same page repeatedly. It also stops before the first data and once the bloc reports the end.
void TopPlaylistPage::loadMoreIfNear() {
    const app::charts::TopPlaylistState &state = m_deps.bloc->state();
    if (state.isLoading() || !state.data() || state.data()->hasReachedMax) {
        return;
    }
    const QScrollBar *bar = grid()->verticalScrollBar();
    // Measures what is left below the view. With a maximum of 2000 and a margin of 400, position
    // 1600 leaves exactly 400 and asks for nothing, while 1601 leaves 399 and loads.
    if (bar->maximum() - bar->value() < kLibrary.pagingMargin) {
        m_deps.bloc->add(std::make_shared<app::charts::LoadTopPlaylistEvent>(false));
    }
}

void TopPlaylistPage::render(const app::charts::TopPlaylistState &state) {
    m_body->clear();
    const l10n::CustomLocalization texts;
    const std::optional<app::charts::TopPlaylistModel> &data = state.data();
    // A count of zero means an empty chart only when nothing is loading and nothing failed.
    const bool emptyChart = !state.isLoading() && !state.error() && data && data->count() == 0;
    if (state.status() == bloc::QvStateStatus::error || emptyChart ||
        state.status() == bloc::QvStateStatus::empty) {
        // An error, an empty chart and the bloc's own empty status share one panel and one text.
        // Its retry posts a refresh, as the grid's own refresh does.
        m_body->showError(texts.topPlNo(), [this] {
            m_deps.bloc->add(std::make_shared<app::charts::RefreshTopPlaylistEvent>());
        });
        m_shown = 0;
        return;
    }
    // Tests for data and not for loading, so the tiles stay in place while a further page is on
    // its way. The skeleton is for the time before the first data.
    if (!data) {
        m_body->showSkeleton();
        m_shown = -1;
        return;
    }
    const std::vector<apple::Playlist> visible =
        topPlaylistVisible(*data, m_query, texts.topPlAll());
    m_shown = int(visible.size());
    // Reached only by a search without hits, so the message can name the text.
    if (visible.empty() && !m_query.isEmpty()) {
        m_body->showNoMatch(texts.allPlNotFound(m_query),
                            QStringLiteral("top_playlist_search_empty"));
        return;
    }
    components::cards::GridResources resources;
    for (const apple::Playlist &playlist : visible) {
        // Copied into shared objects, because the grid is handed shared pointers and `visible`
        // ends with this method.
        resources.push_back(std::make_shared<apple::Playlist>(playlist));
    }
    m_body->showTiles(std::move(resources));
}

} // namespace lirva::app::screens::library
