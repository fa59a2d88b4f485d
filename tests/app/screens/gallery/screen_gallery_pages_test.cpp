#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery/gallery_window.h"
#include "app/screens/share_link/quick_connections.h"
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
    const std::size_t kitPages = galleryPages().size();
    addScreenGalleryPages();
    // The share sheet's page, then the shared-listening cards.
    ASSERT_EQ(galleryPages().size(), kitPages + 2);
    EXPECT_EQ(galleryPages()[kitPages].name, QStringLiteral("share_sheet"));
    const GalleryPage &page = galleryPages().back();
    EXPECT_EQ(page.name, QStringLiteral("shared_listening"));
    const int index = static_cast<int>(galleryPages().size() - 1);

    int saved = 0;
    for (const auto brightness : {ui::theme::Brightness::light, ui::theme::Brightness::dark}) {
        ui::theme::CustomTheme theme(brightness);
        utils::VirtualScheduler scheduler;
        const ui::UiContext ui{theme, scheduler};
        for (const int width : {599, 1024}) {
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                GalleryPageView view(ui, index, direction);
                EXPECT_EQ(view.findChildren<screens::share_link::SharedSessionPanel *>().size(), 6);
                EXPECT_EQ(view.findChildren<screens::share_link::QuickConnections *>().size(), 4);
                view.resize(width, 800);
                view.resize(width, std::max(800, view.sizeHint().height()));
                view.show();
                scheduler.advance(1000);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (!test::appTypefaceInstalled()) {
                    continue;
                }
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
    if (test::appTypefaceInstalled()) {
        EXPECT_EQ(saved, 8);
    }
}

} // namespace
} // namespace lirva::app::components::gallery
