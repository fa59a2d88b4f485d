#include "app/components/app_bar_buttons.h"
#include "app/components/icon_buttons.h"
#include "app/components/images/image_cache_manager.h"
#include "app/components/images/image_loader.h"
#include "app/components/images/music_image.h"
#include "app/components/resource_header/collapsing_resource_header.h"
#include "app/components/resource_header/resource_header_rules.h"
#include "app/components/resource_header/resource_name.h"
#include "app/components/resource_header/resource_scroll_page.h"
#include "app/components/resource_header/wide_resource_header.h"
#include "app/services/network/https/http_client.h"
#include "app/ui/theme/custom_theme.h"
#include "tests/support/run_task.h"
#include "utils/image_cache.h"
#include "utils/virtual_scheduler.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>

#include <initializer_list>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <QtGui/QAccessible>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

namespace lirva::app::components::resource_header {
namespace {

struct HeightCase {
    const char *name;
    int width;
    int height;
    bool wide;
    int expected;
};

class ResourceHeaderHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ResourceHeaderHeightTest, WideFromElevenHundredWithAClampedShareOfTheHeight) {
    const HeightCase &c = GetParam();
    EXPECT_EQ(useWideResourceHeader(c.width), c.wide);
    EXPECT_EQ(resourceHeaderHeight(c.width, c.height, 250), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceHeaderHeightTest,
    ::testing::Values(HeightCase{"NarrowKeepsTheFallback", 1099, 900, false, 250},
                      HeightCase{"WideLowWindow", 1100, 800, true, 320},
                      HeightCase{"WideMiddleWindow", 1100, 900, true, 342},
                      HeightCase{"WideTallWindow", 1100, 1000, true, 380},
                      HeightCase{"WideVeryTallWindow", 1600, 1400, true, 380}),
    [](const ::testing::TestParamInfo<HeightCase> &info) { return std::string(info.param.name); });

TEST(ResourceHeaderRulesTest, TheGlassGrowsOverTheLastFiftySixPixels) {
    EXPECT_DOUBLE_EQ(resourceHeaderGlassProgress(56 + 80, 56), 0.0);
    EXPECT_DOUBLE_EQ(resourceHeaderGlassProgress(56 + 56, 56), 0.0);
    EXPECT_DOUBLE_EQ(resourceHeaderGlassProgress(56 + 28, 56), 0.5);
    EXPECT_DOUBLE_EQ(resourceHeaderGlassProgress(56, 56), 1.0);
}

TEST(ResourceHeaderRulesTest, TheCollapsedTitleFadesInAsTheHeaderCollapses) {
    EXPECT_DOUBLE_EQ(collapsedResourceTitleOpacity(380, 56, 380), 0.0);
    EXPECT_DOUBLE_EQ(collapsedResourceTitleOpacity(56, 56, 380), 1.0);
    const double half = collapsedResourceTitleOpacity(56 + 162, 56, 380);
    EXPECT_GT(half, 0.0);
    // Eased out: past the middle the title is still faint.
    EXPECT_LT(half, 0.5);
    // A header that cannot collapse shows its title.
    EXPECT_DOUBLE_EQ(collapsedResourceTitleOpacity(56, 56, 56), 1.0);
}

TEST(ResourceHeaderRulesTest, TheWideArtworkEdgeIsClamped) {
    EXPECT_EQ(wideResourceArtworkEdge(80, 70), 0);
    EXPECT_EQ(wideResourceArtworkEdge(320, 70), 228);
    EXPECT_EQ(wideResourceArtworkEdge(2000, 70), 264);
}

class ResourceScrollPageTest : public ::testing::Test {
protected:
    ui::theme::CustomTheme theme;
    utils::VirtualScheduler scheduler;
};

TEST_F(ResourceScrollPageTest, TheTitleAndGlassFollowTheScroll) {
    ResourceScrollPage page({theme, scheduler}, QStringLiteral("test_scroll"),
                            [](QSize) { return 300; });
    auto *tall = new QWidget();
    tall->setFixedHeight(3000);
    page.content()->addWidget(tall);
    page.resize(800, 600);
    page.show();
    CollapsingResourceHeader *header = page.header();
    ASSERT_EQ(page.expandedHeight(), 300);
    EXPECT_EQ(header->currentExtent(), 300);
    EXPECT_FALSE(header->glass()->isVisible());
    EXPECT_EQ(header->title()->maximumLines(), 2);
    const QRect before = tall->geometry();
    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    bar->setValue(300 - 56 - 28);
    EXPECT_EQ(header->currentExtent(), 56 + 28);
    EXPECT_TRUE(header->glass()->isVisible());
    EXPECT_TRUE(header->title()->collapsed());
    EXPECT_EQ(header->title()->maximumLines(), 1);
    EXPECT_EQ(header->title()->textColor(), theme.colors().onSurface);
    bar->setValue(1000);
    EXPECT_EQ(header->currentExtent(), 56);
    EXPECT_DOUBLE_EQ(header->glassProgress(), 1.0);
    // The content below was never laid out again.
    EXPECT_EQ(tall->geometry(), before);
}

// The header's body slides up with the content and goes on sliding once the
// bar has its least height: nothing of it stays behind the bar's glass.
TEST_F(ResourceScrollPageTest, TheBodyLeavesTheBarWhenTheContentScrollsPastIt) {
    ResourceScrollPage page({theme, scheduler}, QStringLiteral("test_scroll"),
                            [](QSize) { return 300; });
    auto *tall = new QWidget();
    tall->setFixedHeight(3000);
    page.content()->addWidget(tall);
    auto *body = new QWidget();
    page.header()->setBody(body);
    page.resize(800, 600);
    page.show();
    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    bar->setValue(100);
    EXPECT_EQ(body->geometry(), QRect(0, -100, 800, 300));
    // 300 - 56: the bar has its least height, the body's last 56 px are under it.
    bar->setValue(244);
    EXPECT_EQ(body->geometry().bottom() + 1, 56);
    bar->setValue(300);
    EXPECT_LE(body->geometry().bottom(), 0);
    bar->setValue(1000);
    EXPECT_LE(body->geometry().bottom(), 0);
}

// The bar's buttons stand on the artwork while the header is expanded (light
// glyphs in either theme) and on the glass once it is mostly there (the
// theme's glyphs); a button not made for a picture keeps the theme's.
TEST_F(ResourceScrollPageTest, TheBarsButtonsAreLightOverTheArtworkAndThemedOnTheGlass) {
    theme.setBrightness(ui::theme::Brightness::light);
    ResourceScrollPage page({theme, scheduler}, QStringLiteral("test_scroll"),
                            [](QSize) { return 300; });
    auto *tall = new QWidget();
    tall->setFixedHeight(3000);
    page.content()->addWidget(tall);
    page.header()->setBody(new QWidget());
    auto *back = new BackIconButton({theme, scheduler}, {}, true);
    page.header()->setLeading(back);
    auto *plain = new ShareIconButton({theme, scheduler}, {}, {}, false);
    page.header()->addAction(plain);
    page.resize(800, 600);
    page.show();
    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    bar->setValue(0);
    EXPECT_TRUE(back->overDarkPicture());
    EXPECT_FALSE(plain->overDarkPicture());
    // 300 - 56 - 28 = 216: the glass is half grown.
    bar->setValue(215);
    EXPECT_TRUE(back->overDarkPicture());
    bar->setValue(1000);
    EXPECT_FALSE(back->overDarkPicture());
    EXPECT_FALSE(plain->overDarkPicture());
    bar->setValue(0);
    EXPECT_TRUE(back->overDarkPicture());
}

// A button of the header's body (the album's copy, the playlist's add to
// library) stands on the artwork or the wide header's dark ground at every
// scroll: its glyph is light in the light theme too. It was the theme's dark
// ink with a white halo there, about 1.1:1 on the dark ground.
TEST_F(ResourceScrollPageTest, TheBodysPictureButtonsAreLightAtEveryScroll) {
    theme.setBrightness(ui::theme::Brightness::light);
    ResourceScrollPage page({theme, scheduler}, QStringLiteral("test_scroll"),
                            [](QSize) { return 300; });
    auto *tall = new QWidget();
    tall->setFixedHeight(3000);
    page.content()->addWidget(tall);
    auto *body = new QWidget();
    auto *row = new QHBoxLayout(body);
    auto *copy = new CopyResourceButton({theme, scheduler}, {}, true);
    auto *plain = new CopyResourceButton({theme, scheduler}, {}, false);
    row->addWidget(copy);
    row->addWidget(plain);
    page.header()->setBody(body);
    page.resize(800, 600);
    page.show();
    const QColor light = QColor::fromRgbF(1, 1, 1, 0.72);
    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    for (const int scroll : {0, 215, 1000}) {
        SCOPED_TRACE(scroll);
        bar->setValue(scroll);
        EXPECT_TRUE(copy->overDarkPicture());
        EXPECT_EQ(copy->glyphView()->color().rgb(), light.rgb());
        EXPECT_NEAR(copy->glyphView()->color().alphaF(), 0.72, 0.01);
        EXPECT_FALSE(plain->overDarkPicture());
        EXPECT_NE(plain->glyphView()->color().rgb(), light.rgb());
    }
}

bool accessibleTreeHas(QAccessibleInterface *node, const QString &name, int depth = 0) {
    if (node == nullptr || depth > 40) {
        return false;
    }
    if (node->text(QAccessible::Name) == name) {
        return true;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        if (accessibleTreeHas(node->child(i), name, depth + 1)) {
            return true;
        }
    }
    return false;
}

// A screen reader walks the page's tree: the header's buttons must be in it,
// and the wheel over the header still scrolls the list under it.
TEST_F(ResourceScrollPageTest, TheHeadersControlsAreInTheAccessibleTreeAndTheWheelScrollsOverIt) {
    ResourceScrollPage page({theme, scheduler}, QStringLiteral("test_scroll"),
                            [](QSize) { return 300; });
    auto *tall = new QWidget();
    tall->setFixedHeight(3000);
    page.content()->addWidget(tall);
    auto *play = new QPushButton(QStringLiteral("Play"));
    page.header()->setBody(play);
    page.resize(800, 600);
    page.show();
    EXPECT_TRUE(
        accessibleTreeHas(QAccessible::queryAccessibleInterface(&page), QStringLiteral("Play")));
    EXPECT_EQ(page.header()->geometry().topLeft(), page.scrollArea()->geometry().topLeft());

    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    const QPointF over(400, 100);
    QWheelEvent wheel(over, page.header()->mapToGlobal(over), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page.header(), &wheel);
    EXPECT_GT(bar->value(), 0);
}

// The names a screen reader meets walking the tree from `node`, in its
// order, of those in `wanted`; each child's index in its parent must be where
// the parent lists it, as a reader's "where am I" asks.
void accessibleReadingOrder(QAccessibleInterface *node, const QStringList &wanted,
                            QStringList &read, int depth = 0) {
    if (node == nullptr || depth > 40) {
        return;
    }
    if (wanted.contains(node->text(QAccessible::Name))) {
        read << node->text(QAccessible::Name);
    }
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        EXPECT_EQ(node->indexOfChild(child), i);
        accessibleReadingOrder(child, wanted, read, depth + 1);
    }
}

// A reader reads the page top down: the bar's Back and Share, the header's
// body, then the list. The header is raised over the list and the bar over
// the header, so Qt's own order (as painted) put Back after every song.
TEST_F(ResourceScrollPageTest, AScreenReaderReadsTheBarAndTheHeaderBeforeTheContent) {
    ResourceScrollPage page({theme, scheduler}, QStringLiteral("test_scroll"),
                            [](QSize) { return 300; });
    auto *list = new QListView();
    list->setAccessibleName(QStringLiteral("songs"));
    list->setFixedHeight(2000);
    page.content()->addWidget(list);
    page.header()->setBody(new QPushButton(QStringLiteral("Play")));
    page.header()->setLeading(new BackIconButton({theme, scheduler}, {}, true));
    page.header()->addAction(new ShareIconButton({theme, scheduler}, {}, {}, true));
    page.resize(800, 600);
    page.show();
    QStringList read;
    accessibleReadingOrder(QAccessible::queryAccessibleInterface(&page),
                           {QStringLiteral("Back"), QStringLiteral("Share"), QStringLiteral("Play"),
                            QStringLiteral("songs")},
                           read);
    EXPECT_EQ(read, (QStringList{QStringLiteral("Back"), QStringLiteral("Share"),
                                 QStringLiteral("Play"), QStringLiteral("songs")}));
}

// What a keyboard user hears: a button's text, else the accessible name,
// else the object name.
QString resourcePageFocusName() {
    QWidget *now = QApplication::focusWidget();
    if (now == nullptr) {
        return {};
    }
    if (const auto *button = qobject_cast<QPushButton *>(now)) {
        return button->text();
    }
    return now->accessibleName().isEmpty() ? now->objectName() : now->accessibleName();
}

// Presses `key` on the focused control and tells where the focus went (a
// focus entering the page from outside moves on in the next turn).
QString resourcePagePress(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    QCoreApplication::processEvents();
    return resourcePageFocusName();
}

// Keyboard users reach the header's Back and Share as soon as Tab enters the
// page, before the header's own body and the page's content, in reading
// order; Shift+Tab goes back the same way, and both leave the page at its
// ends. The page is built as the album page builds it: its content first,
// the toolbar's buttons (made elsewhere and moved in) last.
TEST_F(ResourceScrollPageTest, TabReachesBackAndShareBeforeTheContent) {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    column->addWidget(before);
    auto *page = new ResourceScrollPage(
        {theme, scheduler}, QStringLiteral("test_scroll"), [](QSize) { return 300; }, &window);
    column->addWidget(page);
    auto *list = new QListView();
    list->setObjectName(QStringLiteral("songs"));
    list->setFocusPolicy(Qt::TabFocus);
    list->setFixedHeight(2000);
    page->content()->addWidget(list);
    page->content()->addWidget(new QPushButton(QStringLiteral("More")));
    page->header()->setBody(new QPushButton(QStringLiteral("Play")));
    page->header()->setLeading(new BackIconButton({theme, scheduler}, {}, true));
    auto *share = new ShareIconButton({theme, scheduler}, {}, {}, true);
    share->hide();
    page->header()->addAction(share);
    share->show();
    auto *after = new QPushButton(QStringLiteral("After"), &window);
    column->addWidget(after);
    window.resize(800, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    before->setFocus(Qt::TabFocusReason);
    QStringList forward;
    for (int step = 0; step < 6; ++step) {
        forward << resourcePagePress(Qt::Key_Tab);
    }
    EXPECT_EQ(forward, (QStringList{QStringLiteral("Back"), QStringLiteral("Share"),
                                    QStringLiteral("Play"), QStringLiteral("songs"),
                                    QStringLiteral("More"), QStringLiteral("After")}));
    QStringList backward;
    for (int step = 0; step < 6; ++step) {
        backward << resourcePagePress(Qt::Key_Backtab);
    }
    EXPECT_EQ(backward, (QStringList{QStringLiteral("More"), QStringLiteral("songs"),
                                     QStringLiteral("Play"), QStringLiteral("Share"),
                                     QStringLiteral("Back"), QStringLiteral("Before")}));
}

TEST_F(ResourceScrollPageTest, AResourceWithoutArtworkIsTintedWithThePrimaryColour) {
    WideResourceHeader header({theme, scheduler}, QStringLiteral("box"));
    header.setArtwork(std::nullopt, apple::Artwork{});
    header.resize(1200, 340);
    EXPECT_FALSE(header.hasAmbient());
    const QColor primary = theme.colors().primary;
    const QColor ground(0x07, 0x09, 0x12);
    const QColor tint = header.tint();
    EXPECT_NEAR(tint.redF(), primary.redF() * 0.24 + ground.redF() * 0.76, 0.01);
}

// A wide header whose artwork comes from a loader that already holds the
// picture at every edge the test asks for (the artwork edge is the header's
// height less 92).
class WideHeaderAmbientTest : public ResourceScrollPageTest {
protected:
    WideHeaderAmbientTest() : client(scheduler), disk(folder.path(), scheduler) {
        header.setLoader(&loader);
    }

    // Keeps a picture of `urlTemplate` at each of `edges` in the loader.
    void remember(const QString &urlTemplate, std::initializer_list<int> edges) {
        const qreal ratio = header.devicePixelRatioF();
        for (const int edge : edges) {
            QImage picture(images::MusicImage::pixelEdge(edge, ratio),
                           images::MusicImage::pixelEdge(edge, ratio), QImage::Format_RGB32);
            picture.fill(QColor(0x3A, 0x7B, 0xD5));
            QPainter(&picture).fillRect(0, 0, picture.width() / 2, picture.height(),
                                        QColor(0xE0, 0x40, 0x30));
            loader.remember(images::MusicImage::requestUrl(urlTemplate, edge, ratio),
                            images::MusicImage::pixelEdge(edge, ratio), picture);
        }
    }

    // Resizes the header and waits until its artwork is loaded at `edge`.
    ::testing::AssertionResult resizeAndLoad(int height, int edge) {
        header.resize(1200, height);
        auto *image = header.findChild<images::MusicImage *>();
        const int pixels = images::MusicImage::pixelEdge(edge, header.devicePixelRatioF());
        const bool loaded = lirva::test::pumpUntil(
            [image, pixels] {
                return image->phase() == images::MusicImage::Phase::loaded &&
                       image->image().width() == pixels;
            },
            scheduler);
        return loaded ? ::testing::AssertionSuccess()
                      : ::testing::AssertionFailure() << "the artwork never loaded at " << edge;
    }

    QTemporaryDir folder;
    services::network::HttpClient client;
    images::ImageCacheManager disk;
    utils::ImageCache memory;
    images::ImageLoader loader{client, disk, memory};
    WideResourceHeader header{{theme, scheduler}, QStringLiteral("box")};
};

TEST_F(WideHeaderAmbientTest, AResizeKeepsTheAmbientOfTheSameArtwork) {
    const QString sunrise = QStringLiteral("https://art.invalid/sunrise/{w}x{h}.jpg");
    remember(sunrise, {248, 228, 264});
    header.setArtwork(sunrise, apple::Artwork{});
    header.resize(1200, 340);
    header.show();
    ASSERT_TRUE(resizeAndLoad(340, 248));
    ASSERT_TRUE(header.hasAmbient());
    const qint64 first = header.ambient().cacheKey();
    EXPECT_EQ(header.ambient().size(), QSize(640, 640));

    // Smaller and larger again: the artwork is loaded at each new edge, the
    // ambient is the one already made.
    ASSERT_TRUE(resizeAndLoad(320, 228));
    EXPECT_EQ(header.ambient().cacheKey(), first);
    ASSERT_TRUE(resizeAndLoad(356, 264));
    EXPECT_EQ(header.ambient().cacheKey(), first);
}

TEST_F(WideHeaderAmbientTest, APictureTooSmallForTheAmbientIsReplacedByALargerOne) {
    // A header only 192 high shows the artwork at 100 pixels: too coarse for
    // the ambient, so the first larger picture of it is blurred again; past
    // 160 pixels the ambient stays.
    const QString dusk = QStringLiteral("https://art.invalid/dusk/{w}x{h}.jpg");
    remember(dusk, {100, 248, 228});
    header.setArtwork(dusk, apple::Artwork{});
    header.resize(1200, 192);
    header.show();
    ASSERT_TRUE(resizeAndLoad(192, 100));
    const qint64 coarse = header.ambient().cacheKey();
    ASSERT_TRUE(resizeAndLoad(340, 248));
    const qint64 fine = header.ambient().cacheKey();
    EXPECT_NE(fine, coarse);
    ASSERT_TRUE(resizeAndLoad(320, 228));
    EXPECT_EQ(header.ambient().cacheKey(), fine);

    // Another artwork has an ambient of its own.
    const QString noon = QStringLiteral("https://art.invalid/noon/{w}x{h}.jpg");
    remember(noon, {228});
    header.setArtwork(noon, apple::Artwork{});
    ASSERT_TRUE(resizeAndLoad(320, 228));
    ASSERT_TRUE(header.hasAmbient());
    EXPECT_NE(header.ambient().cacheKey(), fine);
}

} // namespace
} // namespace lirva::app::components::resource_header
