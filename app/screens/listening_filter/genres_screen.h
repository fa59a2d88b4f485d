#pragma once

#include "app/playback/listening_filter/listening_filter_blocs.h"
#include "app/ui/ui_context.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace lirva::app::components {
class BaseIconButton;
class InputSearch;
} // namespace lirva::app::components

namespace lirva::app::screens::listening_filter {

// What the genre editor lists: the primary genre first (always included),
// then the other genres by name, split by their switch and narrowed by the
// search text (trimmed, any case).
struct GenreEditorContent {
    std::vector<playback::listening_filter::GenresModel> included;
    std::vector<playback::listening_filter::GenresModel> excluded;
    // Over every genre, whatever the search: how many are in and out.
    int includedCount = 0;
    int excludedCount = 0;
    QString primaryName;
};

[[nodiscard]] GenreEditorContent
genreEditorContent(const playback::listening_filter::GenresStore &store,
                   const std::vector<playback::listening_filter::GenresModel> &genres,
                   const QString &query);

// The line under the editor's title.
[[nodiscard]] QString genreEditorSummary(const GenreEditorContent &content);

// Turns a genre off or on, then redraws the editor while it is shown.
struct GenreEditorActions {
    std::function<void(QString name)> enable;
    std::function<void(QString name)> disable;
};

// The genre filter editor: the header with its search toggle, the search
// field while it is open, and the excluded and included groups of pills.
class GenreSettings final : public QWidget {
    Q_OBJECT

public:
    GenreSettings(ui::UiContext ui, std::shared_ptr<playback::listening_filter::GenresBloc> bloc,
                  QWidget *parent = nullptr);

    void show(const playback::listening_filter::GenresViewModel &model);
    [[nodiscard]] bool isSearchOpen() const { return searchOpen_; }
    [[nodiscard]] const QString &searchText() const { return searchText_; }
    void setSearchText(const QString &text);
    void toggleSearch();

private:
    void setupHeader(QVBoxLayout *column);
    void rebuild();
    void rebuildSoon();
    QWidget *group(const QString &key, const QString &title,
                   const std::vector<playback::listening_filter::GenresModel> &items, bool included,
                   const QString &locked, const QString &emptyText);
    void applyTheme();

    ui::UiContext ui_;
    std::shared_ptr<playback::listening_filter::GenresBloc> bloc_;
    playback::listening_filter::GenresViewModel model_;
    bool searchOpen_ = false;
    QString searchText_;
    bool rebuildQueued_ = false;
    QLabel *title_ = nullptr;
    QLabel *summary_ = nullptr;
    components::BaseIconButton *toggle_ = nullptr;
    components::InputSearch *search_ = nullptr;
    QWidget *body_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
};

// The genre filter section: loads the genres when the bloc has none yet and
// shows the editor, a spinner or the error panel by the bloc's state.
class GenresScreen final : public QWidget {
    Q_OBJECT

public:
    GenresScreen(ui::UiContext ui, std::shared_ptr<playback::listening_filter::GenresBloc> bloc,
                 std::function<QString(std::exception_ptr)> errorText = {},
                 QWidget *parent = nullptr);

    [[nodiscard]] GenreSettings *editor() const { return editor_; }

private:
    void render(const playback::listening_filter::GenresState &state);

    ui::UiContext ui_;
    std::shared_ptr<playback::listening_filter::GenresBloc> bloc_;
    std::function<QString(std::exception_ptr)> errorText_;
    QVBoxLayout *layout_ = nullptr;
    QWidget *current_ = nullptr;
    GenreSettings *editor_ = nullptr;
};

// The pill row of an artist's or a song's genres: each name once (by any
// case), the primary genre under the store's primary name and untappable,
// a tap switching the genre in the store. Redraws on every state of the
// genres bloc; without names, one skeleton pill.
class GenrePillRow final : public QWidget {
    Q_OBJECT

public:
    GenrePillRow(ui::UiContext ui, std::optional<QStringList> names,
                 std::shared_ptr<playback::listening_filter::GenresBloc> bloc,
                 QWidget *parent = nullptr);

    // The pills' names in this colour (a row over artwork).
    void setTextColor(std::optional<QColor> color);

private:
    void rebuild();

    ui::UiContext ui_;
    std::optional<QStringList> names_;
    std::optional<QColor> textColor_;
    std::shared_ptr<playback::listening_filter::GenresBloc> bloc_;
};

} // namespace lirva::app::screens::listening_filter
