#include "app/screens/resource_songs/resource_page_parts.h"

#include "app/base/navigation/navigates.h"
#include "app/components/play_buttons/play_action_buttons.h"
#include "app/components/resource_header/wide_resource_header.h"
#include "app/ui/page_frame.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::resource_songs {

QVBoxLayout *attachResourcePageFrame(QWidget &page, const QString &scaffoldKey) {
    ui::PageFrame frame;
    frame.showAppBar = false;
    frame.insetExpandedContent = false;
    frame.scaffoldKey = scaffoldKey;
    ui::PageFrame::attach(page, std::move(frame));
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

QLabel *inkResourceLabel(QLabel *label, const QString &key, const QFont &font,
                         const QColor &color) {
    label->setObjectName(key);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

Qt::TextFormat resourceNotesFormat(const QString &text) {
    return Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText;
}

QWidget *makeResourcePlayButtons(ui::UiContext ui, std::function<void(bool shuffle)> play,
                                 std::optional<int> count, QWidget *parent) {
    auto *buttons = new components::play_buttons::PlayActionButtons(
        ui, {.play = [play] { play(false); }, .shuffle = [play] { play(true); }}, parent);
    buttons->setSongCount(count);
    return buttons;
}

WideResourceBody makeWideResourceBody(ui::UiContext ui, const QString &keyPrefix,
                                      components::images::ImageLoader *loader,
                                      const std::optional<apple::Artwork> &art,
                                      const QString &title) {
    using components::resource_header::WideResourceHeader;
    using components::resource_header::WideResourceHeaderContent;
    auto *body = new WideResourceHeader(ui, keyPrefix + QStringLiteral("_wide_header_artwork"));
    if (loader != nullptr) {
        body->setLoader(loader);
    }
    body->setArtwork(art ? art->url : std::nullopt, art.value_or(apple::Artwork{}));
    auto *content =
        new WideResourceHeaderContent(ui, keyPrefix + QStringLiteral("_wide_header_title"));
    content->setTitle(title);
    return {body, content};
}

void finishWideResourceBody(const WideResourceBody &wide, QWidget *facts, QWidget *playButtons,
                            int gap) {
    auto *actions = new QVBoxLayout(wide.content->actions());
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(gap);
    actions->addWidget(facts);
    if (playButtons != nullptr) {
        actions->addWidget(playButtons);
    }
    wide.body->setContent(wide.content);
}

void clearResourceLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void openResourceSongArtist(router::BaseRouterDelegate *home, const apple::SongPtr &song) {
    const std::optional<QString> id = song ? song->artistId() : std::nullopt;
    if (!id || id->isEmpty() || home == nullptr) {
        return;
    }
    base::navigation::ArtistNavigate::open(
        *home, {.id = id,
                .store = std::nullopt,
                .artwork = std::nullopt,
                .name = song->attributes ? song->attributes->artistName : std::nullopt});
}

} // namespace lirva::app::screens::resource_songs
