#include "app/apple/album/album.h"
#include "app/apple/playlist/playlist.h"
#include "app/apple/station/station.h"
#include "app/components/cards/empty_views.h"
#include "app/components/cards/resource_grid.h"
#include "app/components/cards/resource_sliver_grid.h"
#include "app/components/gallery/gallery_pages.h"
#include "app/components/gallery_pages/gallery_sample.h"
#include "app/components/skeletons/custom_scaffold.h"
#include "app/components/skeletons/custom_scaffold_bloc.h"
#include "app/components/skeletons/progress_bloc.h"
#include "app/components/skeletons/progress_screen.h"
#include "app/components/state_panels.h"
#include "app/ui/custom_refresher.h"
#include "app/ui/layout_items.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/plain_scroll_area.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace lirva::app::components::gallery {

namespace {

// Keeps a page's non-widget parts alive as long as the page.
template <typename T>
T &loadingPageKeep(QWidget *owner, std::shared_ptr<T> value) {
    QObject::connect(owner, &QObject::destroyed, owner, [value]() {});
    return *value;
}

QLabel *loadingPageText(ui::UiContext ui, const QString &text) {
    auto *label = new QLabel(text);
    label->setFont(ui.theme.theme().font(ui.theme.text().bodyMedium));
    ui::setTextColor(*label, ui.theme.colors().onSurface);
    return label;
}

} // namespace

// The centred views stand one below the other, each centred on the page:
// side by side, each would sit at an edge of its own.
void addEmptyStatesGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *column = qobject_cast<QVBoxLayout *>(host->layout());
    addGallerySection(host, ui, QStringLiteral("Empty list"));
    column->addWidget(new cards::Empty(ui, QStringLiteral("No playlists yet"), Glyph::queueMusic));
    // A text of two lines or more: every line inside the panel at each width.
    column->addWidget(
        new cards::Empty(ui,
                         QStringLiteral("No updates yet. Add songs and artists to "
                                        "your favorites to get recommendations here."),
                         Glyph::queueMusic));
    addGallerySection(host, ui, QStringLiteral("Error state: with a retry, without"));
    auto *errors = new QWidget(host);
    auto *row = ui::marginlessRow(errors, ui::theme::kit::page.itemGap);
    row->addWidget(errorStatePanel(ui, QStringLiteral("The playlists could not be loaded."), [] {}),
                   1);
    row->addWidget(errorStatePanel(ui, QStringLiteral("Unknown error"), {}), 1);
    column->addWidget(errors);
    addGallerySection(host, ui, QStringLiteral("A view that failed to build"));
    column->addWidget(
        new cards::ErrorControl(ui, std::make_exception_ptr(std::runtime_error("gallery")), {}));
    addGallerySection(host, ui, QStringLiteral("Search: idle, no results"));
    for (const std::optional<QString> &query :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("midnight tango"))}) {
        auto *view = new cards::EmptySearchResults(ui, query);
        view->setMinimumHeight(220);
        column->addWidget(view);
    }
}

void addGridGalleryPage(QWidget *host, ui::UiContext ui) {
    auto &factory = loadingPageKeep(host, std::make_shared<cards::ArtworkTileFactory>(ui.theme));
    const cards::ResourceCardServices services{ui, &factory, nullptr, nullptr, nullptr};
    cards::GridResources resources;
    const QColor colours[] = {ui.theme.colors().primary, ui.theme.colors().tertiary,
                              ui.theme.colors().secondary};
    using gallery_pages::gallerySample;
    const QString names[] = {gallerySample(host, "Evening Mix", "مزيج المساء"),
                             gallerySample(host, "Loud & Clear", "بصوت عالٍ وواضح"),
                             gallerySample(host, "Radio of rainy days", "راديو الأيام الماطرة"),
                             gallerySample(host, "Dawn", "الفجر"),
                             gallerySample(host, "A playlist with a name long enough to wrap twice",
                                           "قائمة تشغيل باسم طويل بما يكفي ليلتف مرتين")};
    for (int i = 0; i < 14; ++i) {
        apple::Artwork artwork;
        artwork.bgColor = colours[i % 3];
        const QString name = names[i % 5];
        const QString id = QString::number(i);
        if (i % 5 == 2) {
            auto station = std::make_shared<apple::Station>();
            station->id = QStringLiteral("ra.") + id;
            station->type = QStringLiteral("stations");
            station->attributes.emplace();
            station->attributes->name = name;
            station->attributes->artwork = artwork;
            resources.push_back(station);
        } else if (i % 2 == 0) {
            auto album = std::make_shared<apple::Album>();
            album->id = id;
            album->type = QStringLiteral("albums");
            album->attributes.emplace();
            album->attributes->name = name;
            album->attributes->artwork = artwork;
            resources.push_back(album);
        } else {
            auto playlist = std::make_shared<apple::Playlist>();
            playlist->id = id;
            playlist->type = QStringLiteral("playlists");
            playlist->attributes.emplace();
            playlist->attributes->name = name;
            playlist->attributes->artwork = artwork;
            resources.push_back(playlist);
        }
    }
    addGallerySection(host, ui, QStringLiteral("Resource grid: albums, playlists, stations"));
    auto *grid =
        new cards::ResourceGridView(services, resources, 11, QStringLiteral("gallery_grid"));
    grid->setMinimumHeight(420);
    host->layout()->addWidget(grid);
    // The same height as the grid above: the skeletons stand in the columns
    // the data will take, scrolling or not.
    addGallerySection(host, ui, QStringLiteral("Resource grid while loading"));
    auto *loading = new cards::ResourceGridView(services, std::nullopt, 11);
    loading->setMinimumHeight(240);
    host->layout()->addWidget(loading);

    // A grid as one part of a scrolling page: a header, then the sliver,
    // first while loading (11 skeleton playlists), then with its data.
    addGallerySection(host, ui, QStringLiteral("Sliver grid in a page: loading, then loaded"));
    auto *row = new QWidget;
    auto *pages = ui::marginlessRow(row, 16);
    for (const bool loaded : {false, true}) {
        auto *area = new QScrollArea;
        ui::scrollVerticallyOnly(*area);
        area->viewport()->setAutoFillBackground(false);
        ui::OverlayScrollBar::install(ui.theme, area);
        auto *page = new QWidget;
        page->setAutoFillBackground(false);
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(loadingPageText(ui, QStringLiteral("Playlists of the week")));
        column->addWidget(new cards::ResourceSliverGrid(
            services, loaded ? std::optional<cards::GridResources>(resources) : std::nullopt, 11,
            QStringLiteral("gallery")));
        column->addStretch(1);
        area->setWidget(page);
        area->setFixedHeight(320);
        pages->addWidget(area, 1);
    }
    host->layout()->addWidget(row);
}

void addLoadingGalleryPage(QWidget *host, ui::UiContext ui) {
    auto *progress = addGallerySection(host, ui, QStringLiteral("Progress line, scaffold loading"));
    auto &bloc = loadingPageKeep(host, std::make_shared<skeletons::ProgressBloc>(ui.scheduler));
    bloc.emplace<skeletons::UpdateProgressEvent>(QStringLiteral("Looking up songs: 12 of 40"));
    auto *line = new skeletons::ProgressScreen(ui, bloc);
    line->setMinimumWidth(220);
    progress->layout()->addWidget(line);
    skeletons::CustomScaffoldBloc &scaffoldBloc =
        skeletons::CustomScaffoldDi::bloc(QStringLiteral("gallery"));
    scaffoldBloc.setLoadingForTest(true);
    auto *scaffold = new skeletons::CustomScaffold(
        ui.theme, loadingPageText(ui, QStringLiteral("Content under the loader")), &scaffoldBloc);
    scaffold->setFixedSize(280, 180);
    progress->layout()->addWidget(scaffold);
    qobject_cast<QHBoxLayout *>(progress->layout())->addStretch(1);

    auto *refreshers = addGallerySection(host, ui, QStringLiteral("Refresher: idle, refreshing"));
    for (const bool refreshing : {false, true}) {
        auto *area = new QScrollArea;
        auto *rows = new QWidget;
        auto *column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        for (int i = 1; i <= 8; ++i) {
            column->addWidget(loadingPageText(ui, QStringLiteral("Row %1").arg(i)));
        }
        area->setWidget(rows);
        area->setFrameShape(QFrame::NoFrame);
        area->viewport()->setAutoFillBackground(false);
        rows->setAutoFillBackground(false);
        auto *refresher = new ui::CustomRefresher(
            ui, area, [] {}, [] {});
        refresher->setFixedSize(240, 180);
        refreshers->layout()->addWidget(refresher);
        if (refreshing) {
            refresher->holdHeaderForPreview();
        }
    }
    qobject_cast<QHBoxLayout *>(refreshers->layout())->addStretch(1);
}

} // namespace lirva::app::components::gallery
