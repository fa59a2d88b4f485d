/*
 * Shows the genre filter by the bloc's state and lets pills switch genres in the store.
 * GenresScreen swaps a loader, an error panel or the editor into one slot; GenreSettings fills its
 * groups from genreEditorContent(), which splits and filters the store's genres. A tap starts a
 * store task, and the new look comes from rebuilding the pills, not from changing them. Rebuilds
 * that follow a tap are queued, since they discard the pill whose handler may still be running.
 * GenrePillRow draws a given list of names from the same store.
 */
#include "app/screens/listening_filter/genres_screen.h"

#include "app/components/base_icon_button.h"
#include "app/components/genre_pill.h"
#include "app/components/input_search.h"
#include "app/components/lirva_icon.h"
#include "app/components/pill_flow_layout.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/listening_filter/leading_label.h"
#include "app/screens/listening_filter/listening_filter_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/skeleton_base.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::screens::listening_filter {

namespace {

using playback::listening_filter::GenresBloc;
using playback::listening_filter::GenresModel;
using playback::listening_filter::GenresState;
using playback::listening_filter::GenresStore;
using playback::listening_filter::GenresViewModel;
using Style = ListeningFilterStyle;

void genresLabelColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// The query must already be trimmed and lower-cased, since only the name is lowered here. An empty
// query matches every genre.
bool genresMatches(const GenresModel &model, const QString &query) {
    return query.isEmpty() || model.name.toLower().contains(query);
}

} // namespace

// Drops blank names, sorts the rest, puts the primary genre in front, then counts and filters in
// one pass. With primary Pop, Rock on, Jazz off and the query " RO", the counts are 2 in and 1
// out, while the lists hold just Rock and nothing.
GenreEditorContent genreEditorContent(const GenresStore &store,
                                      const std::vector<GenresModel> &genres,
                                      const QString &query) {
    GenreEditorContent content;
    content.primaryName = store.primaryName();
    std::vector<GenresModel> items;
    for (const GenresModel &model : genres) {
        // The store's own entry for the primary genre is left out because one is added below;
        // keeping it would list the genre twice.
        if (!model.name.trimmed().isEmpty() && !store.isPrimaryGenre(model.name)) {
            items.push_back(model);
        }
    }
    // Names that differ only by case compare equal, and the stable sort keeps them in their
    // incoming order, so they don't swap places between rebuilds.
    std::stable_sort(items.begin(), items.end(), [](const GenresModel &a, const GenresModel &b) {
        return a.name.toLower() < b.name.toLower();
    });
    // Inserted after the sort so that it stays first, and marked enabled whatever the store holds
    // for it.
    items.insert(items.begin(), GenresModel{content.primaryName, true});
    const QString q = query.trimmed().toLower();
    // Counting comes before the match test, so typing a search leaves the summary as it is.
    for (const GenresModel &model : items) {
        (model.enabled ? content.includedCount : content.excludedCount) += 1;
        if (genresMatches(model, q)) {
            (model.enabled ? content.included : content.excluded).push_back(model);
        }
    }
    return content;
}

// Names the smaller side: 3 in and 5 out reports 3 included, 5 in and 3 out reports 3 excluded. A
// tie reports the excluded count. The primary genre is part of the included count.
QString genreEditorSummary(const GenreEditorContent &content) {
    const l10n::CustomLocalization texts;
    if (content.excludedCount == 0) {
        return texts.genresAllIncluded();
    }
    if (content.includedCount < content.excludedCount) {
        return texts.genresIncludedCount(content.includedCount);
    }
    return texts.genresExcludedCount(content.excludedCount);
}

GenreSettings::GenreSettings(ui::UiContext ui, std::shared_ptr<GenresBloc> bloc, QWidget *parent)
    : QWidget(parent), ui_(ui), bloc_(std::move(bloc)) {
    auto *column = ui::marginlessColumn(this, Style::kEditorGap);
    setupHeader(column);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("genre_editor"));
    bodyLayout_ = ui::marginlessColumn(body_, Style::kEditorGap);
    column->addWidget(body_);
    column->addStretch(1);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    // Comes last because it styles the labels from setupHeader() and fills bodyLayout_ through
    // rebuild(). This first fill is direct, as no pill handler can be running yet.
    applyTheme();
}

void GenreSettings::setupHeader(QVBoxLayout *column) {
    const l10n::CustomLocalization texts;
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Style::kLineGap);
    titles->setAlignment(Qt::AlignTop);
    title_ = new LeadingLabel(texts.genre_title(), header);
    summary_ = new LeadingLabel({}, header);
    summary_->setObjectName(QStringLiteral("genre_summary"));
    summary_->setWordWrap(true);
    titles->addWidget(title_);
    titles->addWidget(summary_);
    row->addLayout(titles, 1);
    toggle_ = new components::BaseIconButton(
        ui_, components::Glyph::search, texts.search(),
        {.action = [this]() { toggleSearch(); }, .key = QStringLiteral("genre_search_toggle")},
        header);
    row->addWidget(toggle_, 0, Qt::AlignTop);
    column->addWidget(header);
    // Typing, submitting and clearing all go through setSearchText(), which ignores unchanged
    // text, so submitting a search that is already applied costs no rebuild.
    search_ = new components::InputSearch(
        ui_,
        {.onChanged = [this](const QString &text) { setSearchText(text); },
         .onSubmitted = [this](const QString &text) { setSearchText(text); },
         .onCleared = [this]() { setSearchText({}); },
         .hint = texts.search(),
         .clearButtonKey = QStringLiteral("genre_search_clear"),
         .fieldKey = QStringLiteral("genre_search"),
         .showSearchGlyph = true,
         .debounceMs = Style::kSearchDebounceMs},
        this);
    search_->setObjectName(QStringLiteral("genre_search"));
    search_->hide();
    column->addWidget(search_);
}

void GenreSettings::applyTheme() {
    const ui::theme::AppTheme &t = ui_.theme.theme();
    title_->setFont(Style::titleFont(t));
    genresLabelColor(title_, t.colors.onSurface);
    summary_->setFont(t.font(t.text.bodySmall));
    genresLabelColor(summary_, Style::secondaryLabel(t));
    // Headings and notes in the groups get their font and colour only when built, so a theme
    // change has to build them again.
    rebuild();
}

void GenreSettings::show(const GenresViewModel &model) {
    model_ = model;
    rebuildSoon();
}

void GenreSettings::toggleSearch() {
    const l10n::CustomLocalization texts;
    searchOpen_ = !searchOpen_;
    const QString label = searchOpen_ ? texts.closeSearch() : texts.search();
    toggle_->glyphView()->setGlyph(searchOpen_ ? components::Glyph::clear
                                               : components::Glyph::search);
    toggle_->setToolTip(label);
    toggle_->setAccessibleName(label);
    // The field and searchText_ are emptied together on opening and on closing, so a closed search
    // leaves no filter behind.
    search_->setInitialText({});
    search_->setVisible(searchOpen_);
    if (searchOpen_) {
        search_->input()->setFocus();
    }
    searchText_.clear();
    rebuildSoon();
}

void GenreSettings::setSearchText(const QString &text) {
    if (text == searchText_) {
        return;
    }
    searchText_ = text;
    rebuildSoon();
}

// Queues a single rebuild() for the next turn of the event loop and folds further requests into
// it. The editor is the call's receiver, so Qt drops the call if the editor is destroyed first.
void GenreSettings::rebuildSoon() {
    // A pill's tap leads here: the pill must outlive its own handler.
    if (rebuildQueued_) {
        return;
    }
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // Cleared before the rebuild, so that a request made during it queues another run
            // instead of being lost.
            rebuildQueued_ = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

// Builds one titled block under body_ and leaves placing it to the caller. The number in the
// heading is the size of the filtered list, so unlike the summary it follows the search. With no
// items the block holds the heading and, if given, the empty text.
QWidget *GenreSettings::group(const QString &key, const QString &title,
                              const std::vector<GenresModel> &items, bool included,
                              const QString &locked, const QString &emptyText) {
    const ui::theme::AppTheme &t = ui_.theme.theme();
    auto *box = new QWidget(body_);
    box->setObjectName(key);
    auto *column = ui::marginlessColumn(box, Style::kPillGap);
    auto *heading = new LeadingLabel(
        title + QStringLiteral(" (") + QString::number(items.size()) + QLatin1Char(')'), box);
    heading->setFont(Style::headingFont(t));
    genresLabelColor(heading, t.colors.onSurface);
    column->addWidget(heading);
    if (items.empty()) {
        if (!emptyText.isEmpty()) {
            auto *empty = new LeadingLabel(emptyText, box);
            empty->setFont(t.font(t.text.bodySmall));
            genresLabelColor(empty, Style::secondaryLabel(t));
            column->addWidget(empty);
        }
        return box;
    }
    auto *pills = new QWidget(box);
    auto *flow = new components::PillFlowLayout(Style::kPillGap, pills);
    GenresStore *store = &bloc_->store();
    for (const GenresModel &item : items) {
        // Comparing the exact name is enough, because genreEditorContent() puts the store's own
        // primary name into the list.
        const bool primary = item.name == locked;
        std::function<void()> tap;
        if (!primary) {
            QPointer<GenreSettings> self(this);
            const QString name = item.name;
            tap = [self, store, name, included]() {
                // The values go in as parameters, not captures: a coroutine copies its parameters
                // into its frame, while the captures would die with this temporary lambda at the
                // end of the statement, before the task resumes.
                utils::spawn([](QPointer<GenreSettings> editor, GenresStore *genres, QString genre,
                                bool on) -> QCoro::Task<void> {
                    // The flag is the group the pill was drawn in, so a pill from the included
                    // group switches its genre off.
                    if (on) {
                        co_await genres->disable(genre);
                    } else {
                        co_await genres->enable(genre);
                    }
                    // The editor may have been destroyed during the wait. The QPointer is then
                    // null and only the redraw is skipped; the switch itself has been made.
                    if (editor) {
                        editor->rebuildSoon();
                    }
                }(self, store, name, included));
            };
        }
        auto *pill =
            new components::GenrePill(ui_, item.name, included, std::move(tap), primary, pills);
        pill->setObjectName(QStringLiteral("genre_") +
                            (included ? QStringLiteral("included") : QStringLiteral("excluded")) +
                            QLatin1Char('_') + item.name);
        flow->addWidget(pill);
    }
    column->addWidget(pills);
    return box;
}

void GenreSettings::rebuild() {
    const l10n::CustomLocalization texts;
    // Reads the store when the rebuild runs, so one queued run shows every change made up to then.
    const GenreEditorContent content =
        genreEditorContent(bloc_->store(), bloc_->store().all(), searchText_);
    summary_->setText(genreEditorSummary(content));
    // Taking an item out of the layout leaves its widget alive under body_. It is hidden at once
    // so that old and new groups aren't seen together, and deleted later; the layout item has no
    // such owner and is deleted here.
    while (QLayoutItem *item = bodyLayout_->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Reached only when a search matches nothing: without a query the included list has at least
    // the primary genre.
    if (content.included.empty() && content.excluded.empty()) {
        const ui::theme::AppTheme &t = ui_.theme.theme();
        auto *none = new LeadingLabel(texts.searchNoResult(), body_);
        none->setObjectName(QStringLiteral("genre_no_matches"));
        none->setFont(t.font(t.text.bodyMedium));
        genresLabelColor(none, Style::secondaryLabel(t));
        bodyLayout_->addWidget(none);
        return;
    }
    // During a search an empty excluded group may just mean that no excluded genre matched, so the
    // note that all are included is kept for the unfiltered view.
    const bool noQuery = searchText_.trimmed().isEmpty();
    bodyLayout_->addWidget(group(QStringLiteral("genre_excluded_list"), texts.genresExcluded(),
                                 content.excluded, false, {},
                                 noQuery ? texts.genresAllIncluded() : QString()));
    bodyLayout_->addWidget(group(QStringLiteral("genre_included_list"), texts.genresIncluded(),
                                 content.included, true, content.primaryName, {}));
}

GenresScreen::GenresScreen(ui::UiContext ui, std::shared_ptr<GenresBloc> bloc,
                           std::function<QString(std::exception_ptr)> errorText, QWidget *parent)
    : QWidget(parent), ui_(ui), bloc_(std::move(bloc)), errorText_(std::move(errorText)) {
    setObjectName(QStringLiteral("genres_screen"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setAlignment(Qt::AlignTop);
    // Listening starts before the load is requested, so no state that the load brings is missed.
    bloc_->listen(this, [this](const GenresState &state) { render(state); });
    if (bloc_->state().hasNoData()) {
        bloc_->emplace<playback::listening_filter::LoadGenresEvent>();
    }
    // Draws the current state at once, which matters when the bloc already has data and no load is
    // started.
    render(bloc_->state());
}

void GenresScreen::render(const GenresState &state) {
    // Keeps at most one widget in the screen's slot; a null pointer empties it. The old widget is
    // deleted later, not here, because its own button, such as the error panel's retry, may have
    // led to this call.
    const auto replace = [this](QWidget *next) {
        if (current_ == next) {
            return;
        }
        if (current_ != nullptr) {
            current_->hide();
            current_->deleteLater();
        }
        current_ = next;
        if (next != nullptr) {
            layout_->addWidget(next);
        }
    };
    switch (state.status()) {
    case bloc::QvStateStatus::loading:
        // A reload with the editor on screen leaves it in place, so the open search and its text
        // survive.
        if (editor_ == nullptr) {
            replace(new components::skeletons::CustomLoader(ui_.theme, Qt::transparent, this));
            current_->setMinimumHeight(Style::kSliderHeight * 2);
        }
        return;
    case bloc::QvStateStatus::empty:
        // While data is shown, editor_ and current_ are the same widget. It has to be forgotten
        // before replace() schedules it for deletion, or a later data state would update a dead
        // editor.
        editor_ = nullptr;
        replace(nullptr);
        return;
    case bloc::QvStateStatus::error: {
        editor_ = nullptr;
        const QString message = errorText_ ? errorText_(state.error()) : QString();
        // The panel's callback holds a guarded pointer, so a retry after the screen is gone does
        // nothing.
        QPointer<GenresScreen> self(this);
        replace(components::errorStatePanel(
            ui_, message,
            [self]() {
                if (self) {
                    self->bloc_->emplace<playback::listening_filter::LoadGenresEvent>();
                }
            },
            this));
        return;
    }
    case bloc::QvStateStatus::data:
        // Made once and then only updated; building a new editor for each data state would close
        // the search.
        if (editor_ == nullptr) {
            editor_ = new GenreSettings(ui_, bloc_, this);
            replace(editor_);
        }
        editor_->show(*state.data());
        return;
    }
}

GenrePillRow::GenrePillRow(ui::UiContext ui, std::optional<QStringList> names,
                           std::shared_ptr<GenresBloc> bloc, QWidget *parent)
    : QWidget(parent), ui_(ui), names_(std::move(names)), bloc_(std::move(bloc)) {
    setObjectName(QStringLiteral("genres_wrap"));
    new components::PillFlowLayout(Style::kPillGap, this);
    bloc_->listen(this, [this](const GenresState &) {
        // Queued because the new state may come from a tap on one of this row's pills, whose
        // handler must finish before the pill is discarded.
        QMetaObject::invokeMethod(
            this, [this]() { rebuild(); }, Qt::QueuedConnection);
    });
    rebuild();
}

void GenrePillRow::setTextColor(std::optional<QColor> color) {
    textColor_ = std::move(color);
    // The colour is kept in textColor_ and given to each new pill, so it also holds after later
    // rebuilds.
    rebuild();
}

void GenrePillRow::rebuild() {
    QLayout *flow = layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Missing names mean a placeholder, while an empty list gives a row with no pills.
    if (!names_) {
        flow->addWidget(new ui::SkeletonBase(ui_.theme, Style::kSkeletonPillWidth,
                                             Style::kSkeletonPillHeight, this));
        return;
    }
    GenresStore *store = &bloc_->store();
    QSet<QString> shown;
    for (const QString &raw : *names_) {
        // A blank name is shown as Music, and other names lose their outer spaces.
        QString name = raw.trimmed().isEmpty() ? QStringLiteral("Music") : raw.trimmed();
        const bool primary = store->isPrimaryGenre(name);
        if (primary) {
            // Done before the duplicate check, so several names that the store takes as primary
            // end up as one pill.
            name = store->primaryName();
        }
        // The first spelling wins: with none of them primary, "Rock", " rock " and "Jazz" give the
        // pills Rock and Jazz.
        if (shown.contains(name.toLower())) {
            continue;
        }
        shown.insert(name.toLower());
        const playback::listening_filter::GenresModel *known = store->find(name);
        // A genre the store doesn't know counts as enabled, so its first tap disables it.
        const bool enabled = primary || known == nullptr || known->enabled;
        std::function<void()> tap;
        if (!primary) {
            // Keeps copies of the name and the switch, not the model pointer, which is only used
            // while the row is built. The row redraws when the bloc sends its next state.
            tap = [store, name, enabled]() {
                utils::spawn(enabled ? store->disable(name) : store->enable(name));
            };
        }
        auto *pill = new components::GenrePill(ui_, name, enabled, std::move(tap), primary, this);
        pill->setObjectName(QStringLiteral("playback_genre_") + name);
        pill->setTextColor(textColor_);
        flow->addWidget(pill);
    }
}

} // namespace lirva::app::screens::listening_filter
