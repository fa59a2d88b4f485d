/*
 * Shows a playlist author's liked and disliked artists in two tabs, with selection, rating and
 * retry controls. The controller holds the summary, the tabs, the selection and the ratings; each
 * change it signals leads to render(), which redraws tabs, toolbar and body in that order. User
 * actions go the other way, from a button to a controller method, and show up when the controller
 * signals a change. Toolbar and state views are rebuilt on each pass, while the tab control and
 * the artist rows are reused where they still fit.
 */
#include "app/screens/playlist/playlist_author_page.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/custom_snack_bar.h"
#include "app/components/glyph.h"
#include "app/components/icon_buttons.h"
#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/components/lirva_icon.h"
#include "app/components/segmented_control.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/playlist/playlist_start_label.h"
#include "app/screens/playlist/playlist_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_chrome.h"
#include "app/ui/page_frame.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::playlist {
namespace {

using catalogue::PlaylistAuthorController;

// Empties a layout so that it can be filled again. takeAt() hands over the item but leaves its
// widget alive, so the two are deleted separately. A nested layout is itself the item, so it is
// emptied first and then deleted as one.
void authorPageClear(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->layout() != nullptr) {
            authorPageClear(item->layout());
        }
        delete item->widget();
        delete item;
    }
}

// The lightly tinted box of the selection bar.
class AuthorSelectionBar final : public QWidget {
public:
    // Keeps a reference, so the theme must outlive the bar; each paint reads the current colours
    // from it.
    AuthorSelectionBar(const ui::theme::CustomTheme &theme, QWidget *parent)
        : QWidget(parent), m_theme(theme) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_theme.theme().colors.onSurface;
        tint.setAlphaF(float(kPlaylist.authorToolbarTint));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), kPlaylist.authorToolbarRadius,
                                kPlaylist.authorToolbarRadius);
    }

private:
    const ui::theme::CustomTheme &m_theme;
};

} // namespace

PlaylistAuthorPage::PlaylistAuthorPage(PlaylistAuthorPageDeps deps, QString playlistId,
                                       QString storeFront, bool liked, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)) {
    setObjectName(QStringLiteral("playlist_author_page"));
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("playlist_author_scaffold");
    frame.showAppBar = false;
    frame.insetExpandedContent = false;
    ui::PageFrame::attach(*this, std::move(frame));
    ui::paintScaffoldGround(*this, m_deps.ui.theme);

    // Must exist before the connections and the first render() below. The id and the storefront
    // are moved into it, so later code must not read the parameters.
    m_controller = std::make_unique<PlaylistAuthorController>(m_deps.sources, std::move(playlistId),
                                                              std::move(storeFront), liked);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(this);
    content->setMaximumWidth(kPlaylist.authorContentMaxWidth);
    outer->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPlaylist.gap, kPlaylist.gap, kPlaylist.gap, 0);
    column->setSpacing(kPlaylist.gap);
    setupHeader(column);
    m_tabsBox = new QWidget(content);
    new QHBoxLayout(m_tabsBox);
    m_tabsBox->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tabsBox);
    m_toolbar = new QWidget(content);
    m_toolbar->setObjectName(QStringLiteral("author_toolbar"));
    new QVBoxLayout(m_toolbar);
    m_toolbar->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_toolbar);
    m_state = new QWidget(content);
    new QVBoxLayout(m_state);
    m_state->layout()->setContentsMargins(0, 0, 0, 0);
    // This box and the scroll area have the same stretch, and renderBody() shows one of them at a
    // time, so the visible one takes the height that is left.
    column->addWidget(m_state, 1);
    m_scroll = ui::plainScrollArea(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget();
    m_list->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, kPlaylist.gap, 0, kPlaylist.gap);
    rows->setSpacing(0);
    m_footer = PlaylistStartLabel::styled(
        {}, m_deps.ui.theme.theme().font(m_deps.ui.theme.theme().text.bodySmall),
        m_deps.ui.theme.theme().hint, m_list, QStringLiteral("author_footer"));
    m_footer->setAlignment(Qt::AlignCenter);
    // The footer and the stretch stay last because renderRows() inserts cards by index from 0,
    // which pushes these two down.
    rows->addWidget(m_footer);
    rows->addStretch(1);
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);

    // Connected before start(), so that a change signalled at once is not missed.
    connect(m_controller.get(), &PlaylistAuthorController::changed, this, [this]() { render(); });
    connect(m_controller.get(), &PlaylistAuthorController::applyFailed, this, [this]() {
        const QString text = l10n::CustomLocalization().errorHttp();
        if (m_deps.showMessage) {
            m_deps.showMessage(text);
        } else {
            components::CustomSnackBar::showMessage(text);
        }
    });
    connect(&m_deps.ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { render(); });
    // Draws the page once before any data is asked for, so that it is not blank while the first
    // load runs.
    render();
    m_controller->start();
}

PlaylistAuthorPage::~PlaylistAuthorPage() = default;

// A null result means that no card exists for that key among the rows of the tab built last.
PlaylistAuthorArtistCard *PlaylistAuthorPage::row(const QString &key) const {
    const auto found = m_rows.find(key);
    return found == m_rows.end() ? nullptr : found->second;
}

void PlaylistAuthorPage::setupHeader(QVBoxLayout *column) {
    const auto &theme = m_deps.ui.theme.theme();
    const l10n::CustomLocalization texts;
    auto *header = new QWidget(column->parentWidget());
    auto *row = ui::marginlessRow(header, kPlaylist.gap);
    // Without a handler of its own the button closes the page (the route).
    row->addWidget(
        new components::BackIconButton(m_deps.ui, m_deps.back, false, !m_deps.back, header));
    ui::theme::TextStyle titleStyle = theme.text.titleLarge;
    titleStyle.weight = QFont::Bold;
    row->addWidget(PlaylistStartLabel::styled(texts.playlistAuthorTitle(), theme.font(titleStyle),
                                              theme.colors.onSurface, header,
                                              QStringLiteral("author_title")),
                   1);
    components::IconButtonOptions options;
    options.key = QStringLiteral("author_refresh");
    options.showShadow = false;
    // The callbacks capture a guarded pointer instead of this, so one that runs after the page is
    // gone does nothing.
    QPointer<PlaylistAuthorPage> self(this);
    options.action = [self]() {
        if (self) {
            utils::spawn(self->m_controller->refresh());
        }
    };
    row->addWidget(new components::BaseIconButton(m_deps.ui, components::Glyph::refresh,
                                                  texts.liveActivityRetry(), options, header));
    column->addWidget(header);
}

QWidget *PlaylistAuthorPage::retryButton(std::function<void()> onPressed, const QString &key,
                                         QWidget *parent) {
    const l10n::CustomLocalization texts;
    auto *button = new components::KitButton(
        m_deps.ui, texts.errorHttp() + QLatin1Char(' ') + texts.liveActivityRetry(),
        components::KitButton::Kind::outlined, std::move(onPressed), parent);
    button->setObjectName(key.isEmpty() ? QStringLiteral("author_retry") : key);
    return button;
}

void PlaylistAuthorPage::render() {
    // Refreshing is blocked while ratings are being applied. The button is found by the name given
    // in setupHeader(), so the two must match.
    if (auto *refresh = findChild<QWidget *>(QStringLiteral("author_refresh"))) {
        refresh->setEnabled(!m_controller->applying());
    }
    renderTabs();
    renderToolbar();
    renderBody();
}

void PlaylistAuthorPage::renderTabs() {
    const l10n::CustomLocalization texts;
    const std::optional<catalogue::PlaylistAuthorSummary> &summary = m_controller->summary();
    const auto label = [&summary](const QString &name, bool liked) {
        // A count may be absent even when the summary is there; a dash then takes its place, while
        // a count of 0 is printed as 0.
        const std::optional<int> count = summary ? summary->count(liked) : std::nullopt;
        return name + QStringLiteral(" \u00B7 ") +
               (count ? QString::number(*count) : QStringLiteral("\u2014"));
    };
    const QString likes = label(texts.authorLikesTab(), true);
    const QString dislikes = label(texts.authorDislikesTab(), false);
    // With both labels unchanged the control is kept and only its selection moves, so switching
    // tabs need not destroy the control being pressed. The size check comes first because the
    // buttons are indexed after it.
    if (m_tabs != nullptr && m_tabs->buttons().size() == 2 &&
        m_tabs->buttons()[0]->segment().label == likes &&
        m_tabs->buttons()[1]->segment().label == dislikes) {
        m_tabs->setSelected(m_controller->liked());
        return;
    }
    // This deletes the control m_tabs points to, so nothing may use m_tabs until it is assigned
    // again below.
    authorPageClear(m_tabsBox->layout());
    std::vector<components::LirvaSegment> segments{
        components::LirvaSegment{.value = true,
                                 .label = likes,
                                 .icon = components::Glyph::thumbUp,
                                 .key = QStringLiteral("author_likes_tab")},
        components::LirvaSegment{.value = false,
                                 .label = dislikes,
                                 .icon = components::Glyph::thumbDown,
                                 .key = QStringLiteral("author_dislikes_tab")}};
    QPointer<PlaylistAuthorPage> self(this);
    m_tabs = new components::LirvaSegmentedControl(
        m_deps.ui, std::move(segments), m_controller->liked(),
        [self](const QVariant &value) {
            if (self) {
                self->m_controller->selectTab(value.toBool());
            }
        },
        std::nullopt, true, m_tabsBox);
    m_tabsBox->layout()->addWidget(m_tabs);
}

void PlaylistAuthorPage::renderToolbar() {
    // The toolbar is thrown away and rebuilt on each pass, so a pointer to a widget inside it must
    // not be held from one render to the next.
    authorPageClear(m_toolbar->layout());
    const std::optional<catalogue::PlaylistAuthorSummary> &summary = m_controller->summary();
    const bool liked = m_controller->liked();
    const std::optional<int> count = summary ? summary->count(liked) : std::nullopt;
    // Without a count there is nothing to measure progress against, and the uses of *count below
    // rely on this return. A count of 0 passes and keeps the toolbar.
    if (!summary || !count) {
        m_toolbar->hide();
        return;
    }
    m_toolbar->show();
    const auto &theme = m_deps.ui.theme.theme();
    const l10n::CustomLocalization texts;
    const PlaylistAuthorController::Tab &tab = m_controller->tab(liked);
    // An absent list counts as 0 loaded, which also keeps the select control disabled.
    const qsizetype loaded = tab.artists ? qsizetype(tab.artists->size()) : 0;
    const bool all = m_controller->allSelected();
    const bool busy = m_controller->applying();
    auto *column = static_cast<QVBoxLayout *>(m_toolbar->layout());
    ui::theme::TextStyle titleStyle = theme.text.titleSmall;
    titleStyle.weight = QFont::DemiBold;
    column->addWidget(PlaylistStartLabel::styled(
        m_controller->syncing() ? texts.authorSyncing() : texts.authorYourRatings(),
        theme.font(titleStyle), theme.colors.onSurface, m_toolbar,
        QStringLiteral("author_toolbar_title")));
    if (m_controller->hasPendingRatingChanges()) {
        auto *pending = PlaylistStartLabel::styled(
            texts.authorSyncPending(), theme.font(theme.text.bodySmall), theme.hint, m_toolbar,
            QStringLiteral("author_sync_pending"));
        pending->setWordWrap(true);
        column->addWidget(pending);
    }
    auto *bar = new AuthorSelectionBar(m_deps.ui.theme, m_toolbar);
    bar->setObjectName(QStringLiteral("author_selection_toolbar"));
    bar->setMaximumWidth(kPlaylist.authorToolbarMaxWidth);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, kPlaylist.gap, 0);
    barRow->setSpacing(kPlaylist.gap / 2);
    const bool canToggle = loaded > 0 && !busy;
    QPointer<PlaylistAuthorPage> self(this);
    const auto toggle = [self]() {
        if (self) {
            self->m_controller->toggleSelectAll();
        }
    };
    const QString selectText = all ? texts.authorClearSelection() : texts.authorSelectLoaded();
    // Ticked when all are selected, unticked when none is and mixed in between: 3 selected of 50
    // loaded gives the mixed box.
    const std::optional<bool> boxValue =
        all ? std::optional<bool>(true)
            : (tab.selected.empty() ? std::optional<bool>(false) : std::nullopt);
    // The value the box reports is ignored: box and label both call toggleSelectAll(), which
    // leaves the decision to the controller. Passing an empty function is what disables the box.
    barRow->addWidget(new PlaylistAuthorCheckbox(
        m_deps.ui, boxValue, selectText,
        canToggle ? std::function<void(bool)>([toggle](bool) { toggle(); })
                  : std::function<void(bool)>(),
        QStringLiteral("author_select_loaded"), bar));
    auto *labelSurface = new components::AppleInteractiveSurface(m_deps.ui, bar);
    labelSurface->setObjectName(QStringLiteral("author_selection_label"));
    auto *selectLabel = PlaylistStartLabel::styled(
        selectText, theme.font(theme.text.bodyMedium),
        canToggle ? theme.colors.onSurface : theme.disabled, labelSurface);
    selectLabel->setWordWrap(true);
    labelSurface->setChild(selectLabel);
    labelSurface->layout()->setAlignment(selectLabel, Qt::AlignLeading | Qt::AlignVCenter);
    labelSurface->setSemanticLabel(selectText);
    if (canToggle) {
        labelSurface->setCursor(Qt::PointingHandCursor);
        labelSurface->setOnTap(toggle);
    }
    labelSurface->setEnabled(canToggle);
    barRow->addWidget(labelSurface, 1);
    if (!tab.selected.empty()) {
        auto *chip = PlaylistStartLabel::styled(
            texts.authorSelectedCount(int(tab.selected.size())), theme.font(theme.text.labelMedium),
            theme.primaryText, bar, QStringLiteral("author_selection_count"));
        barRow->addWidget(chip);
    }
    column->addWidget(bar);
    if (!tab.selected.empty()) {
        auto *bulk = new QWidget(m_toolbar);
        bulk->setObjectName(QStringLiteral("author_bulk_actions"));
        auto *bulkRow = ui::marginlessRow(bulk, kPlaylist.gap);
        const bool enabled = m_controller->bulkEnabled();
        const auto bulkButton = [&](const QString &key, const QString &label, int value,
                                    components::KitButton::Kind kind) {
            auto *button = new components::KitButton(
                m_deps.ui, label, kind,
                [self, value]() {
                    if (!self) {
                        return;
                    }
                    // Read at the press, not when the button was built, so the ids are those
                    // selected at that moment in the tab then shown. They are gathered into a list
                    // of their own before apply() starts.
                    const PlaylistAuthorController::Tab &current =
                        self->m_controller->tab(self->m_controller->liked());
                    QStringList ids;
                    for (const QString &id : current.selected) {
                        ids.append(id);
                    }
                    utils::spawn(self->m_controller->apply(ids, value, true));
                },
                bulk);
            button->setObjectName(key);
            button->setMinimumHeight(kPlaylist.authorBulkMinHeight);
            button->setEnabled(enabled);
            bulkRow->addWidget(button);
        };
        // The values are the rows' own ratings: 1 for like, -1 for dislike and 0 to take a rating
        // away.
        bulkButton(QStringLiteral("author_bulk_like"), texts.authorLikeAction(), 1,
                   components::KitButton::Kind::filled);
        bulkButton(QStringLiteral("author_bulk_dislike"), texts.authorDislikeAction(), -1,
                   components::KitButton::Kind::filled);
        bulkButton(QStringLiteral("author_bulk_clear"), texts.authorRemoveAction(), 0,
                   components::KitButton::Kind::outlined);
        bulkRow->addStretch(1);
        column->addWidget(bulk);
    }
    // Both can be true at once: the loaded count is then shown as text, but the bar runs without
    // an end, because applying is tested first below.
    if (tab.loading || busy) {
        auto *progress = new QWidget(m_toolbar);
        progress->setObjectName(QStringLiteral("author_loading_progress"));
        auto *progressColumn = ui::marginlessColumn(progress, kPlaylist.gap / 2);
        if (tab.loading) {
            progressColumn->addWidget(PlaylistStartLabel::styled(
                texts.loading() + QLatin1Char(' ') + QString::number(loaded) +
                    QStringLiteral(" / ") + QString::number(*count),
                theme.font(theme.text.bodySmall), theme.hint, progress));
        }
        auto *bar =
            new components::LinearProgress(m_deps.ui, components::kLinearProgress, progress);
        // While ratings apply, a run of unknown length; else the share of
        // the list loaded.
        if (busy) {
            bar->setIndeterminate(true);
        } else {
            // With 50 of 200 loaded the bar stands at 0.25; a count of 0 shows a full bar and
            // avoids dividing by zero.
            bar->setValue(*count == 0 ? 1.0 : double(loaded) / double(*count));
        }
        progressColumn->addWidget(bar);
        column->addWidget(progress);
    }
    // Covers an error that comes while rows are on screen and fill the body; with none loaded,
    // renderBody() offers the retry instead.
    if (loaded > 0 && tab.error) {
        column->addWidget(retryButton(
            [self, liked]() {
                if (self) {
                    // The tab is captured by value, so the retry loads the list that failed even
                    // if another tab has been chosen meanwhile.
                    utils::spawn(self->m_controller->loadArtists(liked, true));
                }
            },
            QStringLiteral("author_retry_artists"), m_toolbar));
    }
}

// Picks one view by testing in a fixed order: failed summary, loading, hidden ratings, error,
// empty list, rows. Later tests rely on earlier ones: the summary is dereferenced only once it is
// known to exist, and the artists are handed to renderRows() only once the list is known to hold
// some.
void PlaylistAuthorPage::renderBody() {
    authorPageClear(m_state->layout());
    const auto &theme = m_deps.ui.theme.theme();
    const l10n::CustomLocalization texts;
    const bool liked = m_controller->liked();
    const std::optional<catalogue::PlaylistAuthorSummary> &summary = m_controller->summary();
    const PlaylistAuthorController::Tab &tab = m_controller->tab(liked);
    QPointer<PlaylistAuthorPage> self(this);
    const auto showState = [this](QWidget *view, Qt::Alignment alignment = Qt::AlignCenter) {
        // Hiding the scroll area leaves its cards alive, so they can be reused when the list of
        // the same tab comes back.
        m_scroll->hide();
        m_state->layout()->addWidget(view);
        m_state->layout()->setAlignment(view, alignment);
        m_state->show();
    };
    const auto centredText = [&](const QString &text, const QString &key) {
        auto *label = PlaylistStartLabel::styled(text, theme.font(theme.text.bodyLarge), theme.hint,
                                                 m_state, key);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(kPlaylist.authorHiddenPadding, kPlaylist.authorHiddenPadding,
                                  kPlaylist.authorHiddenPadding, kPlaylist.authorHiddenPadding);
        return label;
    };
    if (m_controller->summaryFailed()) {
        showState(retryButton(
            [self]() {
                if (self) {
                    utils::spawn(self->m_controller->reload());
                }
            },
            QStringLiteral("author_retry"), m_state));
        return;
    }
    // Loading takes over the body only while the tab has no rows; once some are shown, further
    // loading appears in the footer and the toolbar instead.
    if (!summary || (!(tab.artists && !tab.artists->empty()) && tab.loading)) {
        showState(PlaylistStartLabel::styled(texts.loading(), theme.font(theme.text.bodyMedium),
                                             theme.hint, m_state,
                                             QStringLiteral("author_loading")));
        return;
    }
    // Tests for an absent count, not for zero: a count of 0 goes on to the tests below.
    if (!summary->count(liked)) {
        showState(
            centredText(texts.authorRatingsHidden(), QStringLiteral("author_ratings_hidden")));
        return;
    }
    if (!(tab.artists && !tab.artists->empty())) {
        // The error has to be tested before the empty text is shown, or a failed load would read
        // as a list without artists.
        if (tab.error) {
            showState(retryButton(
                [self, liked]() {
                    if (self) {
                        utils::spawn(self->m_controller->loadArtists(liked, true));
                    }
                },
                QStringLiteral("author_retry_artists"), m_state));
            return;
        }
        showState(centredText(texts.authorArtistsEmpty(), QStringLiteral("author_artists_empty")));
        return;
    }
    m_state->hide();
    m_scroll->show();
    // The name follows the tab, so a search by object name finds the area under the tab whose rows
    // were drawn last.
    m_scroll->setObjectName(liked ? QStringLiteral("author_artists_likes")
                                  : QStringLiteral("author_artists_dislikes"));
    renderRows(*tab.artists);
    // Reads like "50 / 200", with an ellipsis added while more are loading.
    m_footer->setText(QString::number(tab.artists->size()) + QStringLiteral(" / ") +
                      QString::number(*summary->count(liked)) +
                      (tab.loading ? QStringLiteral(" \u2026") : QString()));
}

void PlaylistAuthorPage::renderRows(const std::vector<catalogue::PlaylistAuthorArtist> &artists) {
    auto *rows = static_cast<QVBoxLayout *>(m_list->layout());
    const bool liked = m_controller->liked();
    // The cards belong to one tab at a time, and a switch deletes them all. Deleting a widget also
    // takes it out of its layout, so only the map is left to clear.
    if (liked != m_rowsLiked) {
        for (auto &[key, card] : m_rows) {
            delete card;
        }
        m_rows.clear();
        m_rowsLiked = liked;
    }
    const PlaylistAuthorController::Tab &tab = m_controller->tab(liked);
    const bool busy = m_controller->applying();
    QPointer<PlaylistAuthorPage> self(this);
    int index = 0;
    for (const catalogue::PlaylistAuthorArtist &artist : artists) {
        // A reference into the map: a new key yields a null pointer, and the assignment below
        // stores the card under that key. A card already there is kept with the catalogue details
        // it has loaded, so its lookup is not repeated.
        PlaylistAuthorArtistCard *&card = m_rows[artist.key()];
        if (card == nullptr) {
            card = new PlaylistAuthorArtistCard(m_deps.rows, artist, m_list);
            // The index counts artists, so a new card lands at its place in the list, above the
            // footer.
            rows->insertWidget(index, card);
        }
        // Copied because the callbacks outlive this loop. Cards are stored under key(), but
        // ratings and selection are asked for by id alone.
        const QString id = artist.id;
        // While ratings are being applied the handlers are empty, which disables the card's
        // controls; the first pass after that hands them back.
        card->update(m_controller->rating(id), tab.selected.contains(id),
                     busy ? std::function<void(bool)>()
                          : [self, id](bool selected) {
                                if (self) {
                                    self->m_controller->setSelected(id, selected);
                                }
                            },
                     busy ? std::function<void(int)>() : [self, id](int value) {
                         if (self) {
                             utils::spawn(self->m_controller->apply(QStringList{id}, value));
                         }
                     });
        ++index;
    }
}

} // namespace lirva::app::screens::playlist
