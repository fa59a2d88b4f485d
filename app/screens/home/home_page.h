#pragma once

#include "app/apple/song/song.h"
#include "app/components/scaffold/navigation_menu.h"
#include "app/ui/ui_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lirva::app::screens::home {

// What home needs from the app.
struct HomePageDeps {
    // The destinations home offers as shortcuts, in the order shown.
    std::vector<components::scaffold::MenuModel> shortcuts;
    // The songs of the play queue, in its order; empty while there is none.
    std::function<std::vector<apple::SongPtr>()> recentSongs;
    // Calls `changed` (while `context` lives) whenever the queue may have
    // changed; home then reads it again.
    std::function<void(QObject *context, std::function<void()> changed)> watchRecentSongs;
    // The first-run tour of the navigation: whether it was shown ("homeSc"),
    // whether this environment runs it at all, starting it, and storing
    // that it was shown.
    std::function<std::optional<bool>()> tourShown;
    bool tourAllowed = true;
    std::function<void()> startTour;
    std::function<void()> setTourShown;
    // When this page is first on screen (links and banners wait for the
    // first home; marking again does nothing).
    std::function<void()> firstShown;
    // Called with each new page (the warm-up starts once per process).
    std::function<void()> started;
    // The page's body below the shortcuts and the shelf (the user's
    // recommendations), made once for the page; none leaves it out.
    std::function<QWidget *(QWidget *parent)> body;
};

// The home page: the title, shortcuts to the user's music, the songs
// played last (or a note how to start) and the body below them. On the first run it starts the
// navigation tour after its first frame and again a second later, then
// stores that the tour was shown.
class HomePage final : public QWidget {
    Q_OBJECT

public:
    static constexpr qint64 kTourRepeatMs = 1'000;

    HomePage(ui::UiContext ui, HomePageDeps deps, QWidget *parent = nullptr);

    // Reads the play queue again; the shelf is rebuilt only when the songs
    // it shows changed.
    void reload();
    [[nodiscard]] int shortcutColumns() const { return columns_; }
    [[nodiscard]] int shelfCount() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupFrame();
    void setupContent();
    void setupShortcuts();
    void setupShelf();
    void layoutShortcuts();
    void applyTheme();
    void runTour();

    ui::UiContext ui_;
    HomePageDeps deps_;
    QScrollArea *scroll_ = nullptr;
    QWidget *content_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *shelfTitle_ = nullptr;
    QLabel *shelfSubtitle_ = nullptr;
    QGridLayout *shortcutGrid_ = nullptr;
    std::vector<QWidget *> shortcutRows_;
    QWidget *shelf_ = nullptr;
    QGridLayout *shelfGrid_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *body_ = nullptr;
    std::vector<apple::SongPtr> songs_;
    int columns_ = 0;
    int shelfColumns_ = 0;
    bool shown_ = false;
};

} // namespace lirva::app::screens::home
