/*
 * Shows groups of recommended resources, either as a page with its own scrolling and refresh or
 * embedded in a page that scrolls. The bloc's states reach render, which picks placeholders, cards
 * or a state panel. showGroups builds the cards, which hold a header, a grid and further cards for
 * nested groups, while showPanel and showInline swap whole views. m_shown and m_shownPlaceholders
 * record what was built last, so a repeated state builds nothing; code that removes or outdates
 * the cards must reset them. setupFrame has to run before the first render, which fills its
 * widgets.
 */
#include "app/screens/discovery/recommendation_page.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/cards/empty_views.h"
#include "app/components/cards/resource_sliver_grid.h"
#include "app/components/play_icon_button.h"
#include "app/components/play_resource_group.h"
#include "app/components/settings_list.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/discovery/body_panel.h"
#include "app/screens/discovery/discovery_style.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_frame.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/skeleton_base.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/spawn.h"

#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>

namespace lirva::app::screens::discovery {
namespace {

using app::discovery::RecommendationState;
using apple::Recommendation;

const QString kRecommendationPlaySource = QStringLiteral("recommendation_groups");

// No value and an empty list differ for the card: a missing recommendation or missing contents
// give no value and the grid is still built, while contents that are present but empty can hide
// the card.
std::optional<components::cards::GridResources>
recommendationItems(const std::optional<Recommendation> &recommendation) {
    if (!recommendation || !recommendation->relationships ||
        !recommendation->relationships->contents) {
        return std::nullopt;
    }
    components::cards::GridResources items;
    for (const apple::RecommendedResource &item : recommendation->relationships->contents->data) {
        std::visit(
            [&items](const auto &resource) {
                using T = std::decay_t<decltype(resource)>;
                // Copied as its concrete type, not as a common base, so that the casts in
                // recommendationPlayable can still tell albums and playlists from the rest.
                items.push_back(std::make_shared<T>(resource));
            },
            item);
    }
    return items;
}

std::vector<Recommendation> recommendationNested(const Recommendation &recommendation) {
    if (!recommendation.relationships || !recommendation.relationships->recommendations ||
        !recommendation.relationships->recommendations->data) {
        return {};
    }
    return *recommendation.relationships->recommendations->data;
}

// Albums and playlists, in order: what the title row plays.
components::ResourceList recommendationPlayable(const components::cards::GridResources &items) {
    // The entries are shared with items, not copied. Album, other kind, playlist gives album,
    // playlist; an empty result leaves the header without a play button and without a tap action.
    components::ResourceList playable;
    for (const auto &item : items) {
        if (dynamic_cast<const apple::Album *>(item.get()) != nullptr ||
            dynamic_cast<const apple::Playlist *>(item.get()) != nullptr) {
            playable.push_back(item);
        }
    }
    return playable;
}

} // namespace

// Builds itself recursively, a nested group becoming a card inside this one. keyText is the path
// of positions: the first group nested in the third top-level one has the key 2.0.
RecommendationCard::RecommendationCard(const RecommendationPageDeps &deps,
                                       const std::optional<Recommendation> &recommendation,
                                       const QString &keyText, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("recommendation_card_") + keyText);
    const std::optional<components::cards::GridResources> items =
        recommendationItems(recommendation);
    const std::vector<Recommendation> nested =
        recommendation ? recommendationNested(*recommendation) : std::vector<Recommendation>{};
    auto *column = ui::marginlessColumn(this);
    // Drops a group only if its contents are present but empty and it nests nothing; a placeholder
    // has no recommendation and stays. The explicit hide() also keeps Qt from showing the card
    // along with its parent.
    if (recommendation && items && items->empty() && nested.empty()) {
        m_takesRoom = false;
        hide();
        return;
    }
    column->addWidget(header(deps, recommendation));
    auto *grid = new components::cards::ResourceSliverGrid(
        deps.cards, items, kDiscovery.recommendationSkeletonTiles,
        QStringLiteral("recommendation_") + keyText, QStringLiteral("recommendation_groups"), this);
    column->addWidget(grid);
    for (std::size_t index = 0; index < nested.size(); ++index) {
        auto *card = new RecommendationCard(
            deps, nested[index], keyText + QLatin1Char('.') + QString::number(index), this);
        column->addWidget(card);
    }
}

// Without a recommendation this is a skeleton line as high as the theme's headline text, else a
// surface with the title and, if something is playable, the play button.
QWidget *RecommendationCard::header(const RecommendationPageDeps &deps,
                                    const std::optional<Recommendation> &recommendation) {
    const auto &theme = deps.ui.theme.theme();
    if (!recommendation) {
        const qreal height = theme.text.headlineSmall.size > 0 ? theme.text.headlineSmall.size : 1;
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(kDiscovery.gap, kDiscovery.gap, kDiscovery.gap, kDiscovery.gap);
        row->addWidget(
            ui::SkeletonBase::line(deps.ui.theme, height, kDiscovery.headerSkeletonWidth, box));
        return box;
    }
    const QString title =
        recommendation->attributes && recommendation->attributes->title
            ? recommendation->attributes->title->stringForDisplay.value_or(QString())
            : QString();
    const std::optional<components::cards::GridResources> items =
        recommendationItems(recommendation);
    const components::ResourceList playable =
        items ? recommendationPlayable(*items) : components::ResourceList{};
    auto *surface = new components::AppleInteractiveSurface(deps.ui, this);
    surface->setObjectName(QStringLiteral("recommendation_group_header_") +
                           recommendation->id.value_or(QString()));
    surface->setSemanticLabel(l10n::CustomLocalization().play() + QStringLiteral(": ") + title);
    surface->setMinimumExtent(QSize(0, kDiscovery.headerMinHeight));
    surface->setCornerRadius(kDiscovery.headerRadius);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, kDiscovery.gap, 0);
    row->addWidget(new components::LirvaSectionLabel(deps.ui, title,
                                                     QMargins(kDiscovery.gap, 0, 0, 0),
                                                     kDiscovery.headerFontSize, content),
                   1);
    if (!playable.empty()) {
        auto *play = new components::PlayIconButton(deps.ui, deps.playback, title,
                                                    kRecommendationPlaySource, playable, content);
        play->setFixedSize(kDiscovery.playButton, kDiscovery.playButton);
        // Clicks pass by the button to the surface and it takes no focus, so the header is one
        // target for mouse and keyboard instead of two.
        play->setAttribute(Qt::WA_TransparentForMouseEvents);
        play->setFocusPolicy(Qt::NoFocus);
        row->addWidget(play);
    }
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    surface->setChild(content);
    // The row spans the whole width: the title takes what the button leaves.
    surface->layout()->setAlignment(content, Qt::Alignment());
    // The tap needs both something to play and a playback. The closure captures copies and a
    // guarded pointer to the surface, not deps; playback is a raw pointer and must outlive the
    // header.
    if (!playable.empty() && deps.playback != nullptr) {
        QPointer<QObject> view(surface);
        components::ResourceGroupPlayback *playback = deps.playback;
        surface->setOnTap([view, playback, title, playable]() {
            utils::spawn(components::playResourceGroupAsync(view, playback, title, playable,
                                                            kRecommendationPlaySource));
        });
    }
    return surface;
}

RecommendationPage::RecommendationPage(RecommendationPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("RecommendationPage"));
    setupFrame();
    // Listening starts before reload() so that the states it causes are seen, and the current
    // state is drawn first so that loaded groups appear without a request.
    m_deps.bloc->listen(this, [this](const RecommendationState &state) { render(state); });
    render(m_deps.bloc->state());
    const auto &data = m_deps.bloc->state().data();
    // A list the home page or an earlier visit loaded shows as it is; an
    // onboarding notice asks again, the user may have finished meanwhile.
    if (!data || data->onboardingRequired) {
        reload();
    }
}

RecommendationPage::~RecommendationPage() = default;

// Embedded, views go straight into m_column and no m_body, m_scroll or m_refresher is made, which
// is why render() tests m_body. Standing alone, m_body switches between the refresher with the
// scrolled cards and a state panel.
void RecommendationPage::setupFrame() {
    setAutoFillBackground(!m_deps.embedded);
    const auto applyGround = [this]() {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, m_deps.ui.theme.theme().scaffoldBackground);
        setPalette(ground);
    };
    applyGround();
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this, applyGround]() {
        applyGround();
        // Headers read theme sizes while they are built, so the marks are cleared to force new
        // cards; with m_shown kept, render() would find the same data and leave the old ones.
        m_shown.reset();
        m_shownPlaceholders = false;
        render(m_deps.bloc->state());
    });
    m_column = ui::marginlessColumn(this);
    if (m_deps.embedded) {
        // The enclosing page scrolls; the refresh keys reload while focus is
        // anywhere inside.
        setAutoFillBackground(false);
        for (const QKeySequence &key :
             {QKeySequence(QKeySequence::Refresh), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
            auto *shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, [this]() { reload(); });
        }
        return;
    }
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("recommendation_scaffold");
    frame.navigationRouteName = QStringLiteral("/recommendation");
    ui::PageFrame::attach(*this, std::move(frame));
    QVBoxLayout *column = m_column;
    m_body = new QStackedWidget(this);
    column->addWidget(m_body);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("recommendation_scroll"));
    ui::scrollVerticallyOnly(*m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_refresher = new ui::CustomRefresher(m_deps.ui, m_scroll, [this]() { reload(); });
    m_body->addWidget(m_refresher);
    setFocusPolicy(Qt::StrongFocus);
    // A page that takes the keyboard (for its refresh keys) is named for
    // screen readers, where they heard a nameless frame.
    setAccessibleName(l10n::CustomLocalization().navRecommendations());
    // While a state panel stands in for the list the refresh keys still work.
    for (const QKeySequence &key :
         {QKeySequence(QKeySequence::Refresh), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(m_body, &QStackedWidget::currentChanged, shortcut, [this, shortcut]() {
            shortcut->setEnabled(m_body->currentWidget() != m_refresher);
        });
        // Off at first because the refresher, the stack's only page, is already current, and the
        // signal for that came before this connection.
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this]() { reload(); });
    }
}

// Posts the event and reports nothing back; data or failure reach render() through the listener.
void RecommendationPage::reload() {
    m_deps.bloc->emplace<app::discovery::LoadRecommendationEvent>();
}

QString RecommendationPage::shownView() const {
    return m_view;
}

// Counts direct children only: three groups, one of them with two nested, give 3. Placeholders and
// hidden cards are included.
int RecommendationPage::groupCount() const {
    return m_groups != nullptr ? static_cast<int>(m_groups
                                                      ->findChildren<RecommendationCard *>(
                                                          QString(), Qt::FindDirectChildrenOnly)
                                                      .size())
                               : 0;
}

// Data wins over an error: a failed reload with groups at hand keeps the list. The error panel
// needs both no data and no running load, so a retry goes back to the placeholders even while the
// old error is still in the state.
void RecommendationPage::render(const RecommendationState &state) {
    const l10n::CustomLocalization texts;
    const auto &data = state.data();
    if (!data) {
        if (state.error() && !state.isLoading()) {
            QWidget *panel = m_deps.errorPanel
                                 ? m_deps.errorPanel(
                                       state.error(), [this]() { reload(); }, nullptr)
                                 : components::errorStatePanel(m_deps.ui, texts.errorHttp(),
                                                               [this]() { reload(); });
            panel->setObjectName(QStringLiteral("recommendation_error"));
            showPanel(panel);
            return;
        }
        // Repeated loading states reuse the placeholders. Outside embedded use these also survive
        // an error panel, since they stay in the scroll area behind it.
        if (!m_shownPlaceholders) {
            showGroups(std::vector<std::optional<Recommendation>>(
                           static_cast<std::size_t>(kDiscovery.recommendationSkeletonGroups)),
                       QStringLiteral("recommendation_placeholders"));
            m_shownPlaceholders = true;
            m_shown.reset();
        }
        if (m_body != nullptr) {
            m_body->setCurrentWidget(m_refresher);
        }
        m_view = QStringLiteral("recommendation_placeholders");
        return;
    }
    // A loaded answer without groups is either a wait for onboarding, shown without a retry, or
    // treated like a failure with one.
    if (data->recommendations.empty()) {
        if (data->onboardingRequired) {
            auto *panel = new components::cards::Empty(m_deps.ui, texts.recommendationOnboarding(),
                                                       components::Glyph::libraryMusic);
            panel->setObjectName(QStringLiteral("recommendation_onboarding"));
            showPanel(panel);
            return;
        }
        QWidget *panel = components::errorStatePanel(m_deps.ui, texts.recommendationError(),
                                                     [this]() { reload(); });
        panel->setObjectName(QStringLiteral("recommendation_empty"));
        showPanel(panel);
        return;
    }
    // Equal data leaves the cards in place, and the scroll position with them. The groups are
    // wrapped in optionals to share showGroups() with the placeholders.
    if (m_shown != data) {
        std::vector<std::optional<Recommendation>> groups(data->recommendations.begin(),
                                                          data->recommendations.end());
        showGroups(groups, QStringLiteral("recommendation_list"));
        m_shown = data;
        m_shownPlaceholders = false;
    }
    if (m_body != nullptr) {
        m_body->setCurrentWidget(m_refresher);
    }
    m_view = QStringLiteral("recommendation_list");
}

// Makes a new content widget on each call. It has no parent until the scroll area or showInline()
// takes it over and discards the previous one.
void RecommendationPage::showGroups(const std::vector<std::optional<Recommendation>> &groups,
                                    const QString &view) {
    auto *content = new QWidget;
    content->setObjectName(view);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kDiscovery.gap, 0, kDiscovery.gap, kDiscovery.bottomMargin);
    column->setSpacing(kDiscovery.gap);
    for (std::size_t index = 0; index < groups.size(); ++index) {
        column->addWidget(
            new RecommendationCard(m_deps, groups[index], QString::number(index), content));
    }
    if (m_deps.embedded) {
        column->setContentsMargins(0, 0, 0, 0);
        m_groups = content;
        showInline(content);
        return;
    }
    column->addStretch(1);
    // The old list goes with the scroll area's old widget.
    m_scroll->setWidget(content);
    m_groups = content;
}

void RecommendationPage::showInline(QWidget *view) {
    if (m_inline == view) {
        return;
    }
    if (m_inline != nullptr) {
        // Out of sight at once: it is deleted at the next turn of the loop.
        m_column->removeWidget(m_inline);
        m_inline->hide();
        // Deletion is put off because the call may come from inside the old view, such as a
        // panel's retry, whose handler must still be able to return.
        m_inline->deleteLater();
    }
    m_inline = view;
    view->setParent(this);
    m_column->addWidget(view);
    // setParent() leaves a widget hidden, so it has to be shown explicitly.
    view->show();
}

// The panel must carry its object name already, since m_view, which shownView() returns, is read
// from it.
void RecommendationPage::showPanel(QWidget *panel) {
    if (m_deps.embedded) {
        // Centred in the enclosing page's column, which scrolls it; as tall
        // as its wrapped text needs at the width it gets.
        auto *view = new QWidget;
        view->setObjectName(panel->objectName());
        auto *row = new QHBoxLayout(view);
        row->setContentsMargins(0, kDiscovery.gap, 0, kDiscovery.gap);
        row->addStretch(1);
        // Stretches of 1, 2 and 1 offer the panel about half the width, roughly 400 of 800.
        row->addWidget(panel, 2);
        row->addStretch(1);
        m_view = view->objectName();
        // showInline() below discards the cards, so both marks and m_groups are cleared; a stale
        // m_shown would leave the panel up when the same data returns.
        m_shown.reset();
        m_shownPlaceholders = false;
        m_groups = nullptr;
        showInline(view);
        return;
    }
    m_panel = showBodyPanel(m_deps.ui.theme, *m_body, m_panel, panel);
    m_view = m_panel->objectName();
    // Here the old content stays alive in the scroll area, so m_groups and the placeholder mark
    // are kept. Clearing m_shown makes the next data build its list and bring the refresher back.
    m_shown.reset();
}

} // namespace lirva::app::screens::discovery
