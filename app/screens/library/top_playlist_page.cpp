#include "app/screens/library/top_playlist_page.h"

#include "app/components/cards/empty_views.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/glyph.h"
#include "app/components/lookup/app_bar_search_slot.h"
#include "app/components/lookup/lookup_input.h"
#include "app/components/state_panels.h"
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
    QPointer<TopPlaylistPage> self(this);
    // Wide windows keep the lookup among the app bar's actions.
    frame.appBarActions = components::lookup::appBarSearchActions(
        {QStringLiteral("top_playlist_header_search_slot"), kLibrary.searchMaxWidth,
         QMargins(0, 0, kLibrary.gap, 0)},
        [self]() { return self && self->isWide(); },
        [self](QWidget *box) {
            self->m_appBarSearch = self->searchControl(true, box);
            self->relayout();
            return self->m_appBarSearch.data();
        });
    ui::PageFrame::attach(*this, std::move(frame));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_inlineBox = new QWidget(this);
    auto *searchRow = new QHBoxLayout(m_inlineBox);
    searchRow->setContentsMargins(kLibrary.gap, kLibrary.gap, kLibrary.gap, 0);
    m_inline = searchControl(false, m_inlineBox);
    m_inline->setMaximumWidth(kLibrary.searchMaxWidth);
    searchRow->addWidget(m_inline);
    searchRow->addStretch(1);
    column->addWidget(m_inlineBox);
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
    m_region->hide();
    column->addWidget(m_region);
    components::cards::ResourceCardServices services{.ui = m_deps.ui,
                                                     .factory = m_deps.cards,
                                                     .stations = nullptr,
                                                     .loader = nullptr,
                                                     .clock = nullptr};
    m_grid =
        new components::cards::ResourceGridView(services, std::nullopt, kLibrary.skeletonDesktop,
                                                QStringLiteral("top_playlist_grid"), this);
    // The grid lies on the page's plain ground: painting it itself, a scroll
    // moves the tiles already painted instead of painting the page again.
    m_grid->setOpaque(true);
    m_refresher = new ui::CustomRefresher(
        m_deps.ui, m_grid,
        [this]() { m_deps.bloc->add(std::make_shared<app::charts::RefreshTopPlaylistEvent>()); },
        {}, this);
    column->addWidget(m_refresher, 1);
    m_stateView = new QWidget(this);
    new QVBoxLayout(m_stateView);
    m_stateView->hide();
    column->addWidget(m_stateView, 1);
    ui::paintScaffoldGround(*this, m_deps.ui.theme, true);
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { loadMoreIfNear(); });
    ui::addFindShortcuts(*this, [this]() { focusSearch(); });
    if (m_deps.settings) {
        m_deps.settings->listen(this,
                                [this](const app::settings::SettingsState &) { renderRegion(); });
    }
    renderRegion();
    m_deps.bloc->listen(this,
                        [this](const app::charts::TopPlaylistState &state) { render(state); });
    render(m_deps.bloc->state());
    m_deps.bloc->add(std::make_shared<app::charts::LoadTopPlaylistEvent>(false));
    relayout();
    // The shortcuts work at once; a screen reader names the page that has
    // the keyboard, where it heard a nameless frame.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(l10n::CustomLocalization().navTopPlaylists());
    setFocus(Qt::OtherFocusReason);
}

bool TopPlaylistPage::isWide() const {
    return ui::windowAtLeast(*this, kWideFrom);
}

components::lookup::LookupInput *TopPlaylistPage::searchControl(bool compact, QWidget *parent) {
    return pageSearchControl(
        m_deps.ui, QStringLiteral("top_playlist"), m_query,
        [this](const QString &text) { setQuery(text); }, compact, parent);
}

void TopPlaylistPage::relayout() {
    m_inlineBox->setVisible(!isWide() || !m_appBarSearch);
}

void TopPlaylistPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TopPlaylistPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    relayout();
    setFocus(Qt::OtherFocusReason);
}

void TopPlaylistPage::focusSearch() {
    if (m_inlineBox->isVisible()) {
        m_inline->expandAndFocus();
    } else if (m_appBarSearch) {
        m_appBarSearch->expandAndFocus();
    }
}

void TopPlaylistPage::renderRegion() {
    if (!m_deps.settings) {
        m_region->hide();
        return;
    }
    const app::settings::SettingsState &state = m_deps.settings->state();
    const std::optional<app::settings::SettingsViewModel> &data = state.data();
    if (!data && !state.error() && !m_settingsAsked) {
        m_settingsAsked = true;
        m_deps.settings->add(std::make_shared<app::settings::LoadSettingsEvent>());
    }
    if (state.error() || (data && !data->storefronts)) {
        m_region->hide();
        return;
    }
    std::optional<app::settings::StorefrontData> current;
    if (data) {
        const QString selected =
            m_deps.selectedStorefront ? m_deps.selectedStorefront().toLower() : QString();
        for (const app::settings::StorefrontData &storefront : *data->storefronts) {
            if (!selected.isEmpty() && storefront.id.toLower() == selected) {
                current = storefront;
                break;
            }
        }
        if (!current) {
            current = data->storeFront;
        }
    }
    m_card->setStorefront(current);
    m_region->show();
}

void TopPlaylistPage::openStorefronts() {
    if (!m_deps.settings || !m_deps.settings->state().data() ||
        !m_deps.settings->state().data()->storefronts) {
        return;
    }
    const app::settings::SettingsViewModel model = *m_deps.settings->state().data();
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
                    if (self) {
                        utils::spawn(self->pickStorefront(storefront, sheetRef));
                    }
                });
        });
    modal->setObjectName(QStringLiteral("store_front_sheet"));
    modal->show();
}

QCoro::Task<void> TopPlaylistPage::pickStorefront(app::settings::StorefrontData storefront,
                                                  QPointer<QWidget> sheet) {
    if (!m_deps.selectStorefront) {
        co_return;
    }
    // A copy: the page may close while the pick waits.
    const auto select = m_deps.selectStorefront;
    const bool done = co_await select(std::move(storefront));
    if (!done || !sheet) {
        co_return;
    }
    if (auto *modal = qobject_cast<ui::AdaptiveModal *>(sheet.data())) {
        modal->close();
    }
}

void TopPlaylistPage::setQuery(const QString &query) {
    if (query.trimmed() == m_query) {
        return;
    }
    m_query = query.trimmed();
    render(m_deps.bloc->state());
}

void TopPlaylistPage::loadMoreIfNear() {
    const app::charts::TopPlaylistState &state = m_deps.bloc->state();
    if (state.isLoading() || !state.data() || state.data()->hasReachedMax) {
        return;
    }
    const QScrollBar *bar = m_grid->verticalScrollBar();
    if (bar->maximum() - bar->value() < kLibrary.pagingMargin) {
        m_deps.bloc->add(std::make_shared<app::charts::LoadTopPlaylistEvent>(false));
    }
}

void TopPlaylistPage::render(const app::charts::TopPlaylistState &state) {
    QLayout *layout = m_stateView->layout();
    ui::deleteLayoutItems(*layout);
    const l10n::CustomLocalization texts;
    const std::optional<app::charts::TopPlaylistModel> &data = state.data();
    const bool emptyChart = !state.isLoading() && !state.error() && data && data->count() == 0;
    if (state.status() == bloc::QvStateStatus::error || emptyChart ||
        state.status() == bloc::QvStateStatus::empty) {
        m_refresher->hide();
        layout->addWidget(components::errorStatePanel(
            m_deps.ui, texts.topPlNo(),
            [this] { m_deps.bloc->add(std::make_shared<app::charts::RefreshTopPlaylistEvent>()); },
            m_stateView));
        m_stateView->show();
        m_shown = 0;
        return;
    }
    if (!data) {
        m_stateView->hide();
        m_refresher->show();
        m_grid->setResources(std::nullopt);
        m_shown = -1;
        return;
    }
    const std::vector<apple::Playlist> visible =
        topPlaylistVisible(*data, m_query, texts.topPlAll());
    m_shown = int(visible.size());
    if (visible.empty() && !m_query.isEmpty()) {
        m_refresher->hide();
        auto *empty = new components::cards::Empty(m_deps.ui, texts.allPlNotFound(m_query),
                                                   components::Glyph::searchOff, m_stateView);
        empty->setObjectName(QStringLiteral("top_playlist_search_empty"));
        layout->addWidget(empty);
        m_stateView->show();
        return;
    }
    m_stateView->hide();
    components::cards::GridResources resources;
    for (const apple::Playlist &playlist : visible) {
        resources.push_back(std::make_shared<apple::Playlist>(playlist));
    }
    m_grid->setResources(std::move(resources));
    m_refresher->show();
}

} // namespace lirva::app::screens::library
