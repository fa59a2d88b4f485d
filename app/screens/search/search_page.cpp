/*
 * Shows a search field and, once its query has results, the result tabs under it. Text from the
 * field lands in m_draft, goes trimmed to the search bloc as a load event, and comes back as state
 * changes of that bloc and of the blocs per kind. Both ends meet in refresh(), which derives the
 * progress line, the prompt, the tab to open and the layout from the draft and those states.
 * m_revealed turns true once and is not reset, so the tabs then stay for the life of the page.
 */
#include "app/screens/search/search_page.h"

#include "app/catalogue/search_bloc.h"
#include "app/components/cards/empty_views.h"
#include "app/components/expandable_search.h"
#include "app/components/input_base.h"
#include "app/components/input_search.h"
#include "app/components/linear_progress.h"
#include "app/components/segmented_control.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/search/search_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"

#include <QtGui/QFocusEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include <algorithm>

namespace lirva::app::screens::search {
namespace {

using catalogue::SearchType;

// The tabs from left to right. A tab index is a position in this array, not the enum's value, and
// a search for the first tab with results also goes in this order.
constexpr std::array<SearchType, catalogue::kSearchTypeCount> kSearchTabOrder{
    SearchType::songs, SearchType::playlists, SearchType::albums, SearchType::artists};

constexpr components::LinearProgressStyle kSearchProgress{.height = kSearch.progressHeight,
                                                          .trackOpacity = 0.0};

} // namespace

SearchPage::SearchPage(SearchPageDeps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_progressTimer(m_deps.results.ui.scheduler) {
    setObjectName(QStringLiteral("SearchPage"));
    // The page's own ground, in the theme's surface colour.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, m_deps.results.ui.theme.theme().colors.surface);
    setPalette(ground);
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("search_scaffold");
    ui::PageFrame::attach(*this, std::move(frame));
    // Read before the panel is built: setupPanel() gives the draft to the field as its first text,
    // and m_revealed helps decide whether the field takes the focus.
    m_draft = m_deps.bloc->state().data().value_or(QString());
    m_revealed = hasAnyResultsFor(m_draft.trimmed());
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(kSearch.gap);
    setupPanel();
    setupTabs();
    // The listeners come after both setups, because refresh() uses the progress line, the result
    // views and the tabs.
    m_deps.bloc->listen(this, [this](const catalogue::SearchState &) { refresh(); });
    for (const SearchType type : kSearchTabOrder) {
        m_deps.bloc->typeBloc(type).listen(
            this, [this](const catalogue::TypeSearchState &) { refresh(); });
    }
    // The tab the user chose for this query, when the page is opened again.
    if (m_deps.chosenTab && *m_deps.chosenTab && (*m_deps.chosenTab)->query == m_draft.trimmed() &&
        !m_draft.trimmed().isEmpty()) {
        showTab((*m_deps.chosenTab)->type);
        // Marking the query as settled keeps openTabWithResults() from moving away from the
        // restored tab in the refresh below.
        m_tabSettledFor = m_draft.trimmed();
    }
    refresh();
    // Opening the page sends the field's query again (from its first page).
    m_deps.bloc->emplace<catalogue::LoadSearchEvent>(m_draft.trimmed());
}

SearchPage::~SearchPage() = default;

// Sees the field's focus events before the field does. It only adds the selection: the base
// class's answer lets the event go on to the field.
bool SearchPage::eventFilter(QObject *watched, QEvent *event) {
    auto *line = qobject_cast<QLineEdit *>(watched);
    if (line != nullptr && event->type() == QEvent::FocusIn) {
        // A click places the caret where it lands, and the window or a menu
        // giving the field back keeps what the user was doing; any other
        // way in selects the query (the caret ends at its end).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason) {
            line->selectAll();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchPage::setupPanel() {
    const l10n::CustomLocalization texts;
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("search_experience_panel"));
    m_panelColumn = ui::marginlessColumn(m_panel, kSearch.promptGap);
    components::ExpandableSearchOptions options;
    options.onChanged = [this](const QString &text) { onChangedSearch(text); };
    // Return takes the same path as typing. With unchanged text onEditingChanged() stops early,
    // but the load event is still sent, so Return also repeats a query.
    options.onSubmitted = [this](const QString &text) { onChangedSearch(text); };
    options.onCleared = [this]() { clear(); };
    options.onEditing = [this](const QString &text) { onEditingChanged(text); };
    options.initialText = m_draft;
    options.hint = texts.search();
    options.startExpanded = true;
    // Only a page with no query and no results starts with the keyboard in the field; one opened
    // again leaves the focus alone.
    options.focusOnStart = !m_revealed && m_draft.isEmpty();
    options.motionKey = QStringLiteral("search_control_motion");
    options.inputKey = QStringLiteral("search_primary_input");
    options.launchKey = QStringLiteral("search_launch_button");
    m_field = new components::ExpandableSearch(m_deps.results.ui, options, m_panel);
    m_panelColumn->addWidget(m_field);
    // The kept query waits with its caret at the end, and the keyboard
    // entering the field takes all of it, so that what the user types next
    // replaces it (it went in front of it: "Low SunNachtzug").
    QLineEdit *line = m_field->input()->input()->field();
    line->setCursorPosition(static_cast<int>(line->text().size()));
    line->installEventFilter(this);
    m_progress = new components::LinearProgress(m_deps.results.ui, kSearchProgress, m_panel);
    m_progress->setObjectName(QStringLiteral("search_progress"));
    m_progress->hide();
    m_panelColumn->addWidget(m_progress);
    // Fills places 0 to 2 of the column with stretch, panel, stretch; setupTabs() adds the tabs as
    // place 3. relayout() addresses them by these numbers.
    m_column->addStretch(1);
    m_column->addWidget(m_panel, 0, Qt::AlignHCenter);
    m_column->addStretch(1);
}

void SearchPage::setupTabs() {
    const l10n::CustomLocalization texts;
    // Must keep the order of kSearchTabOrder: the pages below are built from that array, and a tab
    // is matched to its page by position.
    std::vector<components::LirvaSegmentTab> tabs{
        {texts.songs(), components::Glyph::musicNote, std::nullopt},
        {texts.playlists(), components::Glyph::queueMusic, std::nullopt},
        {texts.albums(), components::Glyph::album, std::nullopt},
        {texts.artists(), components::Glyph::person, std::nullopt}};
    std::vector<QWidget *> pages;
    for (const SearchType type : kSearchTabOrder) {
        auto *results = new SearchResults(m_deps.results, m_deps.bloc->typeBloc(type), this);
        // Stored by the enum's value, while `pages` follows the tab order; results() looks a kind
        // up by this same value.
        m_results[static_cast<std::size_t>(type)] = results;
        pages.push_back(results);
    }
    m_tabs =
        new components::TabsWrapper(m_deps.results.ui, std::move(tabs), std::move(pages), this);
    m_tabs->setObjectName(QStringLiteral("search_results_transition"));
    m_column->addWidget(m_tabs, 0);
    connect(&m_tabs->controller(), &components::TabController::indexChanged, this,
            [this](int index) { tabChanged(index); });
}

// An index outside the tabs, such as -1, counts as the songs tab.
SearchType SearchPage::shownType() const {
    const int index = m_tabs->controller().index();
    return index >= 0 && index < static_cast<int>(kSearchTabOrder.size())
               ? kSearchTabOrder[static_cast<std::size_t>(index)]
               : SearchType::songs;
}

// Turns the kind into its tab position, for example albums into 2. With m_showingTab unset, the
// resulting index change is recorded by tabChanged() as a choice for the current query.
void SearchPage::chooseTab(SearchType type) {
    const auto found = std::find(kSearchTabOrder.begin(), kSearchTabOrder.end(), type);
    m_tabs->controller().setIndex(static_cast<int>(found - kSearchTabOrder.begin()));
}

// Moves the tab without recording a choice. The flag covers just the signal sent while setIndex()
// runs; one delivered later would be taken for the user's.
void SearchPage::showTab(SearchType type) {
    m_showingTab = true;
    chooseTab(type);
    m_showingTab = false;
}

void SearchPage::tabChanged(int index) {
    Q_UNUSED(index);
    if (m_showingTab) {
        return;
    }
    // The user's own choice: kept for this query, here and on return.
    const QString query = m_draft.trimmed();
    // Settled at once, so that results still on their way for this query do not move the user to
    // another tab.
    m_tabSettledFor = query;
    if (m_deps.chosenTab) {
        *m_deps.chosenTab = SearchTabChoice{query, shownType()};
    }
}

// Moves to the first tab with results, at most once per settled query. It waits until all kinds
// have answered, so a quick kind does not win over a slower one further left. Example: the songs
// tab is shown with 0 songs, and there are 2 playlists and 5 albums; playlists open, being earlier
// in the order. One query is remembered, so going back to an earlier query decides anew.
void SearchPage::openTabWithResults() {
    const QString query = shownQuery();
    if (query.isEmpty() || query != m_draft.trimmed() || m_tabSettledFor == query ||
        !allSearchesSettled(query) || !hasAnyResultsFor(query)) {
        return;
    }
    // Set even when the shown tab already has results and nothing moves: the decision is made for
    // this query either way.
    m_tabSettledFor = query;
    const auto holds = [this, &query](SearchType type) {
        // The query is compared as well as the count, since a bloc can still hold the results of
        // an earlier query.
        const auto &data = m_deps.bloc->typeBloc(type).state().data();
        return data && data->query == query && data->model.count(type) > 0;
    };
    if (holds(shownType())) {
        return;
    }
    for (const SearchType type : kSearchTabOrder) {
        if (holds(type)) {
            showTab(type);
            return;
        }
    }
}

SearchResults *SearchPage::results(SearchType type) const {
    return m_results[static_cast<std::size_t>(type)];
}

void SearchPage::goToSong(const QString &isrcKey) {
    results(SearchType::songs)->goToSong(isrcKey);
}

// Takes the text in without sending it. Until the load event follows, the draft differs from the
// bloc's query, and that alone makes refresh() show the page as searching.
void SearchPage::onEditingChanged(const QString &text) {
    if (text == m_draft) {
        return;
    }
    m_draft = text;
    refresh();
}

void SearchPage::onChangedSearch(const QString &text) {
    onEditingChanged(text);
    m_deps.bloc->emplace<catalogue::LoadSearchEvent>(text.trimmed());
}

// Sends the empty query even when the draft was empty already. m_revealed is untouched, so a page
// that showed its tabs keeps them after a clear.
void SearchPage::clear() {
    if (!m_draft.isEmpty()) {
        m_draft.clear();
        refresh();
    }
    m_deps.bloc->emplace<catalogue::LoadSearchEvent>(QString());
}

// The query the bloc holds, which can lag behind the text in the field; a bloc without data gives
// an empty string.
QString SearchPage::shownQuery() const {
    return m_deps.bloc->state().data().value_or(QString()).trimmed();
}

bool SearchPage::hasAnyResultsFor(const QString &query) const {
    if (query.isEmpty()) {
        return false;
    }
    for (const SearchType type : kSearchTabOrder) {
        const auto &data = m_deps.bloc->typeBloc(type).state().data();
        if (data && data->query == query && data->model.count(type) > 0) {
            return true;
        }
    }
    return false;
}

// An error counts as an answer, so one failing kind does not keep the page searching forever. Data
// counts only when it belongs to this query: with "sun" asked, a bloc still holding "su" is not
// settled. The empty query has nothing to wait for.
bool SearchPage::allSearchesSettled(const QString &query) const {
    if (query.isEmpty()) {
        return true;
    }
    for (const SearchType type : kSearchTabOrder) {
        const catalogue::TypeSearchState &state = m_deps.bloc->typeBloc(type).state();
        if (state.isLoading()) {
            return false;
        }
        if (!state.error() && !(state.data() && state.data()->query == query)) {
            return false;
        }
    }
    return true;
}

// True from the first keystroke, not from the request: with "sun" in the field and "su" in the
// bloc the page is searching although all kinds have answered "su". An empty field ends it
// immediately.
bool SearchPage::isSearching() const {
    const QString draft = m_draft.trimmed();
    const QString query = shownQuery();
    return !draft.isEmpty() && (draft != query || !allSearchesSettled(query));
}

// One failed kind is enough, provided that no kind has results for the query and the tabs were not
// revealed before. Past those checks the search bloc's own error counts too.
bool SearchPage::hasFailed() const {
    const QString query = shownQuery();
    if (m_revealed || isSearching() || query.isEmpty() || query != m_draft.trimmed() ||
        hasAnyResultsFor(query)) {
        return false;
    }
    for (const SearchType type : kSearchTabOrder) {
        if (m_deps.bloc->typeBloc(type).state().error()) {
            return true;
        }
    }
    return static_cast<bool>(m_deps.bloc->state().error());
}

// Asks hasFailed() last, so a query that some kind could not answer is not reported as having no
// results.
std::optional<QString> SearchPage::noResultsQuery() const {
    const QString query = shownQuery();
    if (m_revealed || isSearching() || query.isEmpty() || query != m_draft.trimmed() ||
        hasAnyResultsFor(query) || hasFailed()) {
        return std::nullopt;
    }
    return query;
}

// Runs on edits and on bloc changes, so it has to be cheap to repeat: its steps compare with what
// is already there. m_revealed is settled first, because the prompt and the layout below read it.
void SearchPage::refresh() {
    const QString query = shownQuery();
    if (!m_revealed && !query.isEmpty() && query == m_draft.trimmed() && hasAnyResultsFor(query)) {
        m_revealed = true;
    }
    for (SearchResults *results : m_results) {
        // Hands the draft to the result views before the blocs hear of it, so they switch to their
        // loading view instead of showing rows for the older text.
        results->setExpectedQuery(m_draft);
    }
    const bool searching = isSearching();
    m_progress->setVisible(searching);
    // Started only when idle, so that fast typing does not restart the tick over and over. The
    // value climbs step by step and falls back to 0.0 once it would pass 1.0; it measures no real
    // progress.
    if (searching && !m_progressTimer.isActive()) {
        m_progressTimer.startPeriodic(kSearch.progressTickMs, this, [this]() {
            const double next = m_progress->value() + kSearch.progressStep;
            m_progress->setValue(next > 1.0 ? 0.0 : next);
        });
    } else if (!searching) {
        m_progressTimer.stop();
    }
    openTabWithResults();
    setPrompt(noResultsQuery(), hasFailed(), m_revealed);
    relayout();
}

void SearchPage::setPrompt(const std::optional<QString> &noResults, bool failed, bool revealed) {
    if (revealed) {
        if (m_prompt) {
            m_prompt->hide();
        }
        return;
    }
    // m_promptBuilt is needed because the idle prompt has no query and no failure, just like the
    // members' first values: without it the first call would return here and show no prompt.
    if (m_promptBuilt && m_promptQuery == noResults && m_promptFailed == failed) {
        return;
    }
    if (m_prompt) {
        // Hidden now, so that it takes no room beside its successor, and deleted later, so that a
        // handler of the old prompt that is still running can finish.
        m_prompt->hide();
        m_prompt->deleteLater();
    }
    if (failed) {
        // A failure is never "no results": the error, and a retry of the
        // same query.
        m_prompt = components::errorStatePanel(
            m_deps.results.ui, l10n::CustomLocalization().errorHttp(),
            [this]() { m_deps.bloc->emplace<catalogue::ReLoadSearchEvent>(); }, m_panel);
        m_prompt->setObjectName(QStringLiteral("search_error_prompt"));
    } else {
        m_prompt = new components::cards::EmptySearchResults(m_deps.results.ui, noResults, m_panel);
        m_prompt->setObjectName(noResults ? QStringLiteral("search_no_results_prompt_") + *noResults
                                          : QStringLiteral("search_idle_prompt"));
    }
    m_promptFailed = failed;
    // Place 0 is above the field, which setupPanel() added first.
    m_panelColumn->insertWidget(0, m_prompt);
    m_promptQuery = noResults;
    m_promptBuilt = true;
}

// Applies m_revealed and the current width to the column. It is called after state changes and
// after resizes, so it sets both variants in full rather than relying on what was set before.
void SearchPage::relayout() {
    const bool compact = width() < kSearch.compactBelow;
    const int side = compact ? kSearch.sideCompact : kSearch.side;
    m_column->setContentsMargins(side, side, side, 0);
    const int maxPanel = m_revealed ? kSearch.panelMaxRevealed : kSearch.panelMaxCentred;
    // The panel takes the width between the side margins up to its maximum; the outer bound of 0
    // covers a page narrower than its two margins.
    m_panel->setFixedWidth(std::max(0, std::min(maxPanel, width() - 2 * side)));
    // Before the results: the panel centred, the tabs hidden; after: the
    // panel at the top and the tabs taking the rest.
    m_column->setStretch(0, m_revealed ? 0 : 1);
    m_column->setStretch(2, m_revealed ? 0 : 1);
    m_column->setStretch(3, m_revealed ? 1 : 0);
    m_column->setAlignment(m_panel,
                           m_revealed ? Qt::AlignLeading | Qt::AlignTop : Qt::AlignHCenter);
    m_tabs->setVisible(m_revealed);
}

void SearchPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace lirva::app::screens::search
