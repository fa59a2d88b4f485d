#pragma once

#include "app/components/glyph.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QColor>

#include <functional>
#include <optional>
#include <vector>

namespace lirva::app::components::scaffold {

// One destination of the app: what the navigation shows for it and how to
// go there.
struct MenuModel {
    QString title;
    components::Glyph icon = components::Glyph::musicNote;
    // The plain icon stands in when there is none.
    std::optional<components::Glyph> selectedIcon;
    QString route;
    // Equal to the route for every entry but the rating pages.
    QString key;
    // The brand pink stands in when there is none.
    std::optional<QColor> accent;
    std::function<void()> open;

    [[nodiscard]] components::Glyph iconFor(bool selected) const {
        return selected && selectedIcon ? *selectedIcon : icon;
    }
};

// What building the table needs from the app: where a destination's open
// action goes, the tap feedback it gives first, and two facts of the moment.
struct MenuEnvironment {
    // Pushes a location onto the app's router ("home_name").
    std::function<void(const QUrl &)> push;
    // Back to the first page: the pages opened since are closed and home is
    // shown. Without it, home is pushed like any other destination.
    std::function<void()> goHome;
    std::function<void()> tapFeedback;
    // The configured environment is dev: one more (developer) entry.
    bool dev = false;
    // The locale's language is Russian: the shared-listening titles, which
    // carry their own two languages, read in Russian.
    bool russian = false;
};

// The menu table in insertion order; keys are unique.
using MenuTable = std::vector<MenuModel>;

class NavigationMenu {
public:
    // The table with titles in the current interface language.
    [[nodiscard]] static MenuTable menus(const MenuEnvironment &environment);
    // The destinations the navigation shows, in its fixed order; routes the
    // list lacks are skipped, and a later entry of a route replaces an
    // earlier one.
    [[nodiscard]] static std::vector<MenuModel> ordered(const std::vector<MenuModel> &items);
    // The entry under `key`, if any.
    [[nodiscard]] static const MenuModel *find(const MenuTable &table, const QString &key);
    // The first destination whose route is `route`; -1 for none.
    [[nodiscard]] static int indexOfRoute(const std::vector<MenuModel> &items,
                                          const std::optional<QString> &route);

    // How the navigation splits the ordered list by position, after the
    // home entry that leads it on its own.
    static constexpr int kHighlights = 2;
    static constexpr int kMusic = 9;
    // The route of the home entry.
    [[nodiscard]] static QString homeRoute() { return QStringLiteral("/home"); }
    // Where each group of the ordered list starts (the home entry's, the
    // highlights', the user's music, the rest), clamped to its size; the
    // home group is empty when the list has no home entry first.
    struct Groups {
        std::size_t highlights;
        std::size_t music;
        std::size_t rest;
        std::size_t end;
        // Whether the entry at `index` opens a group (no neighbour gap above it).
        [[nodiscard]] bool startsGroup(std::size_t index) const {
            return index == 0 || index == highlights || index == music || index == rest;
        }
    };
    [[nodiscard]] static Groups groups(const std::vector<MenuModel> &items);
};

// The menu key of a page of the router, by its page name (and its rating
// for the rating page); none for pages that have no entry.
[[nodiscard]] std::optional<QString> menuKeyForPage(const QString &pageName, int rating = 1);
// The route the navigation marks for a page's key: both rating pages mark
// the liked songs.
[[nodiscard]] std::optional<QString> navigationRouteForKey(const std::optional<QString> &key);
// The route the navigation marks for a page of the router: its entry's, and
// the home entry for the home page (which has no key: it titles itself).
[[nodiscard]] std::optional<QString> navigationRouteForPage(const QString &pageName,
                                                            int rating = 1);

} // namespace lirva::app::components::scaffold
