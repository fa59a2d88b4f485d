/*
 * Builds gallery pages offscreen, counts the widgets of given types on them and, when the app's
 * typeface is installed, saves a screenshot of the result. The tests share one process-wide page
 * list: the first adds the screens' pages itself and checks their order, the others look a page up
 * by name and add the pages only if that name is missing. From there a test follows one path:
 * theme, virtual scheduler and context, then the view of the page index, the counts, the sizing,
 * one second of virtual time and the picture. The counts are checked with or without the typeface,
 * so a run that cannot draw the right text still tests the pages' content.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery/gallery_window.h"
#include "app/screens/owner_devices/owner_devices_content.h"
#include "app/screens/relationships/relationship_cards.h"
#include "app/screens/share_link/connection_history_views.h"
#include "app/screens/share_link/my_links_tab.h"
#include "app/screens/share_link/quick_connections.h"
#include "app/screens/share_link/share_links_screen.h"
#include "app/screens/share_link/share_links_session_tab.h"
#include "app/screens/share_link/shared_session_panel.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/screenshot.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace lirva::app::components::gallery {
namespace {

// The gallery program lists the screens' pages after the kit's; the page of
// the shared-listening cards shows each card in its states.
TEST(ScreenGalleryPagesTest, SharedListeningCardsFollowTheKitPages) {
    // Read before the pages are added, so it is the offset at which the screens' pages begin. It
    // counts the kit's pages alone only while nothing has added the screens' pages yet; gtest runs
    // the tests of a file in the order they are written unless told otherwise, which puts this one
    // first here.
    const std::size_t kitPages = galleryPages().size();
    addScreenGalleryPages();
    // The share sheet's page, the shared-listening cards, the share-links
    // tabs, the share-links overview, the relationships pages' parts, the
    // shared-listening pages, the owner devices screen.
    ASSERT_EQ(galleryPages().size(), kitPages + 7);
    // The order is part of the check: a page inserted in the middle moves the later names and also
    // the index used below.
    EXPECT_EQ(galleryPages()[kitPages].name, QStringLiteral("share_sheet"));
    EXPECT_EQ(galleryPages()[kitPages + 1].name, QStringLiteral("shared_listening"));
    EXPECT_EQ(galleryPages()[kitPages + 2].name, QStringLiteral("share_tabs"));
    EXPECT_EQ(galleryPages()[kitPages + 3].name, QStringLiteral("share_links"));
    EXPECT_EQ(galleryPages()[kitPages + 4].name, QStringLiteral("relationships"));
    EXPECT_EQ(galleryPages()[kitPages + 5].name, QStringLiteral("shared_listening_pages"));
    EXPECT_EQ(galleryPages()[kitPages + 6].name, QStringLiteral("owner_devices"));
    // The offset of "shared_listening", checked just above. The view takes an int, hence the cast
    // from the list's size type.
    const int index = static_cast<int>(kitPages + 1);

    // Counts the pictures written: two themes by two widths by two directions make the 8 expected
    // at the end.
    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        // The theme and the scheduler are declared before the view that uses them, so they are
        // destroyed after it. Each theme gets a scheduler of its own, with no work left over from
        // the other one.
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                GalleryPageView view(ui, index, direction);
                // findChildren looks through all depths, so cards nested in sections count too.
                // The counts are read before the view is shown, so the page has to build its cards
                // while the view is constructed.
                EXPECT_EQ(view.findChildren<screens::share_link::SharedSessionPanel *>().size(), 6);
                EXPECT_EQ(view.findChildren<screens::share_link::QuickConnections *>().size(), 4);
                view.resize(width, 800);
                // The first resize sets the width, so a size hint that depends on the width is
                // read at this one. The height then grows to the hint but never falls below 800: a
                // hint of 2300 gives 2300, a hint of 500 gives 800.
                view.resize(width, std::max(800, view.sizeHint().height()));
                view.show();
                // Virtual time, so nothing really waits: work the widgets put on the scheduler for
                // the next 1000 ms runs here, before the picture is taken.
                scheduler.advance(1000);
                // Objects released with deleteLater go away only when their DeferredDelete event
                // is handled, and no event loop runs in this test. The null receiver means the
                // events of all objects, so a replaced widget does not linger into the picture.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (!test::appTypefaceInstalled()) {
                    continue;
                }
                // For the dark theme, width 599 and right to left this gives
                // "gallery/shared_listening_dark_599_rtl"; the three parts keep the eight pictures
                // from overwriting one another.
                const QString name =
                    QStringLiteral("gallery/shared_listening_%1_%2_%3")
                        .arg(brightness == ui::theme::Brightness::dark ? QStringLiteral("dark")
                                                                       : QStringLiteral("light"))
                        .arg(width)
                        .arg(direction == Qt::RightToLeft ? QStringLiteral("rtl")
                                                          : QStringLiteral("ltr"));
                ASSERT_FALSE(test::saveScreenshot(view, name).isEmpty());
                ++saved;
            }
        }
    }
    // Without the typeface the loop skips each save and the counter stays 0, so the total is
    // checked under the same condition.
    if (test::appTypefaceInstalled()) {
        EXPECT_EQ(saved, 8);
    }
}

// The index of the screens' page of that name, the screens' pages added
// once.
int screenGalleryPageIndex(const QString &name) {
    const auto named = [&name](const GalleryPage &page) { return page.name == name; };
    // Adding the pages appends to the shared list, as the first test shows by its growth of seven,
    // so it is done only when the name is not there. This also lets a test run alone, without the
    // first one before it.
    if (std::none_of(galleryPages().begin(), galleryPages().end(), named)) {
        addScreenGalleryPages();
    }
    // Searched anew because the list may just have grown. A name that is still unknown gives -1,
    // which the callers stop at before they build a view.
    const auto found = std::find_if(galleryPages().begin(), galleryPages().end(), named);
    return found == galleryPages().end() ? -1 : static_cast<int>(found - galleryPages().begin());
}

// The share-links tabs' page: every view in its states, in both themes.
TEST(ScreenGalleryPagesTest, TheShareTabsPageShowsEveryTabState) {
    const int index = screenGalleryPageIndex(QStringLiteral("share_tabs"));
    ASSERT_GE(index, 0);
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        GalleryPageView view(ui, index, Qt::LeftToRight);
        // Seven invitation sections and five history lists.
        EXPECT_EQ(view.findChildren<screens::share_link::MyLinksTab *>().size(), 7);
        EXPECT_EQ(view.findChildren<screens::share_link::HistoryTab *>().size(), 5);
        view.resize(1024, 800);
        view.resize(1024, std::max(800, view.sizeHint().height()));
        view.show();
        scheduler.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (test::appTypefaceInstalled()) {
            ASSERT_FALSE(
                test::saveScreenshot(view, QStringLiteral("gallery/share_tabs_%1")
                                               .arg(brightness == ui::theme::Brightness::dark
                                                        ? QStringLiteral("dark")
                                                        : QStringLiteral("light")))
                    .isEmpty());
        }
    }
}

// The share-links overview's page: its headers, session sections and two
// whole overviews, in both themes.
TEST(ScreenGalleryPagesTest, TheShareLinksPageShowsTheOverviewAndItsParts) {
    const int index = screenGalleryPageIndex(QStringLiteral("share_links"));
    ASSERT_GE(index, 0);
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        GalleryPageView view(ui, index, Qt::LeftToRight);
        EXPECT_EQ(view.findChildren<screens::share_link::ShareLinksScreen *>().size(), 2);
        // Five on their own and one in each overview.
        EXPECT_EQ(view.findChildren<screens::share_link::ShareLinksSessionTab *>().size(), 7);
        view.resize(1024, 800);
        view.resize(1024, std::max(800, view.sizeHint().height()));
        view.show();
        scheduler.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (test::appTypefaceInstalled()) {
            ASSERT_FALSE(
                test::saveScreenshot(view, QStringLiteral("gallery/share_links_%1")
                                               .arg(brightness == ui::theme::Brightness::dark
                                                        ? QStringLiteral("dark")
                                                        : QStringLiteral("light")))
                    .isEmpty());
        }
    }
}

// The relationships pages' parts: three family cards, four friend cards and
// four invitation cards, in both themes.
TEST(ScreenGalleryPagesTest, TheRelationshipsPageShowsEveryCardState) {
    const int index = screenGalleryPageIndex(QStringLiteral("relationships"));
    ASSERT_GE(index, 0);
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        GalleryPageView view(ui, index, Qt::LeftToRight);
        // The kinds are counted apart, so a missing card of one kind cannot be made up for by an
        // extra card of another.
        EXPECT_EQ(view.findChildren<screens::relationships::FamilyCard *>().size(), 3);
        EXPECT_EQ(view.findChildren<screens::relationships::FriendCard *>().size(), 4);
        EXPECT_EQ(view.findChildren<screens::relationships::InviteCard *>().size(), 4);
        view.resize(1024, 800);
        view.resize(1024, std::max(800, view.sizeHint().height()));
        view.show();
        scheduler.advance(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (test::appTypefaceInstalled()) {
            ASSERT_FALSE(
                test::saveScreenshot(view, QStringLiteral("gallery/relationships_%1")
                                               .arg(brightness == ui::theme::Brightness::dark
                                                        ? QStringLiteral("dark")
                                                        : QStringLiteral("light")))
                    .isEmpty());
        }
    }
}

// The owner devices page: the screen's content in each of its thirteen
// states.
TEST(ScreenGalleryPagesTest, TheOwnerDevicesPageShowsEveryState) {
    const int index = screenGalleryPageIndex(QStringLiteral("owner_devices"));
    ASSERT_GE(index, 0);
    // This page is built in the light theme only, at one width and one direction, so its picture's
    // name needs no suffix.
    ui::theme::CustomTheme theme(ui::theme::Brightness::light);
    utils::VirtualScheduler scheduler;
    const ui::UiContext ui{theme, scheduler};
    GalleryPageView view(ui, index, Qt::LeftToRight);
    EXPECT_EQ(view.findChildren<screens::owner_devices::OwnerDevicesContent *>().size(), 13);
    view.resize(1024, 800);
    view.resize(1024, std::max(800, view.sizeHint().height()));
    view.show();
    scheduler.advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (test::appTypefaceInstalled()) {
        ASSERT_FALSE(test::saveScreenshot(view, QStringLiteral("gallery/owner_devices")).isEmpty());
    }
}

} // namespace
} // namespace lirva::app::components::gallery
