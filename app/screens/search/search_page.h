#pragma once

#include "app/screens/search/search_results.h"
#include "utils/scheduler.h"

#include <QtWidgets/QWidget>

#include <array>
#include <memory>

class QBoxLayout;
class QHBoxLayout;

namespace lirva::app::catalogue {
class SearchBloc;
}
namespace lirva::app::components {
class ExpandableSearch;
class LinearProgress;
class TabsWrapper;
} // namespace lirva::app::components

namespace lirva::app::screens::search {

// The result tab the user chose last, and for which query: the app keeps
// it while its search lives, so that a page opened again (back from an
// album the results opened) shows the tab the user left.
struct SearchTabChoice {
    QString query;
    catalogue::SearchType type = catalogue::SearchType::songs;
};

struct SearchPageDeps {
    std::shared_ptr<catalogue::SearchBloc> bloc;
    SearchResultsDeps results;
    // Shared by the pages of one search; none remembers nothing.
    std::shared_ptr<std::optional<SearchTabChoice>> chosenTab{};
};

// The page of the route "search": the search field centred with a prompt
// until the field's query has results in some kind, then at the top with
// the four result tabs (songs, playlists, albums, artists) under it. The
// field sends its text 600 ms after the last keystroke, at once on Return,
// and the empty query on clear; each sends the query to every kind from its
// first page. The blocs outlive the page: opening it again shows the last
// query, in the tab the user chose for it, and sends it again. A query
// whose results all came in without any in the shown tab moves to the first
// tab that has some, unless the user chose a tab for that query.
class SearchPage final : public QWidget {
    Q_OBJECT

public:
    explicit SearchPage(SearchPageDeps deps, QWidget *parent = nullptr);
    ~SearchPage() override;

    [[nodiscard]] bool isRevealed() const { return m_revealed; }
    [[nodiscard]] bool isSearching() const;
    // The query the centred prompt says nothing was found for, or none.
    // A query some kind failed to answer is no such query: it shows the
    // error with its retry instead.
    [[nodiscard]] std::optional<QString> noResultsQuery() const;
    // The field's query settled with a failure and no results anywhere.
    [[nodiscard]] bool hasFailed() const;
    [[nodiscard]] components::ExpandableSearch *field() const { return m_field; }
    [[nodiscard]] components::TabsWrapper *tabs() const { return m_tabs; }
    [[nodiscard]] SearchResults *results(catalogue::SearchType type) const;
    // The kind of the tab shown.
    [[nodiscard]] catalogue::SearchType shownType() const;
    // Shows a kind's tab, as the user's choice.
    void chooseTab(catalogue::SearchType type);
    // A song picked in the mini player: the songs tab scrolls to its row.
    void goToSong(const QString &isrcKey);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupPanel();
    void setupTabs();
    void onEditingChanged(const QString &text);
    void onChangedSearch(const QString &text);
    void clear();
    void refresh();
    void relayout();
    void showTab(catalogue::SearchType type);
    void tabChanged(int index);
    void openTabWithResults();
    void setPrompt(const std::optional<QString> &noResults, bool failed, bool revealed);
    [[nodiscard]] QString shownQuery() const;
    [[nodiscard]] bool hasAnyResultsFor(const QString &query) const;
    [[nodiscard]] bool allSearchesSettled(const QString &query) const;

    SearchPageDeps m_deps;
    QString m_draft;
    bool m_revealed = false;
    QBoxLayout *m_column = nullptr;
    QWidget *m_panel = nullptr;
    QBoxLayout *m_panelColumn = nullptr;
    QWidget *m_prompt = nullptr;
    std::optional<QString> m_promptQuery;
    bool m_promptFailed = false;
    bool m_promptBuilt = false;
    components::ExpandableSearch *m_field = nullptr;
    components::LinearProgress *m_progress = nullptr;
    utils::Timer m_progressTimer;
    components::TabsWrapper *m_tabs = nullptr;
    std::array<SearchResults *, catalogue::kSearchTypeCount> m_results{};
    // The query whose tab is settled: chosen by the user, or moved to the
    // tab with results once; no later result moves it again.
    std::optional<QString> m_tabSettledFor;
    bool m_showingTab = false;
};

} // namespace lirva::app::screens::search
