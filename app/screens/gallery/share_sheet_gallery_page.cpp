/*
 * Lays out sample rows for the cards, mode buttons, link items and chooser used when sharing
 * playback, and for the share button's status icon. For most widgets a local lambda takes the
 * values that vary and returns a SheetViewMaker, which addSheetRow later calls with the row as
 * parent. Cards, buttons and icons are constructed first and then put into their state by setters,
 * while the link item and the chooser receive everything in the constructor. Callbacks are empty,
 * so a press has no effect on the samples.
 */
#include "app/components/gallery/gallery_pages.h"
#include "app/screens/gallery/screen_gallery_pages.h"
#include "app/screens/share_link/active_session_card.h"
#include "app/screens/share_link/existing_links_sheet.h"
#include "app/screens/share_link/join_by_link_card.h"
#include "app/screens/share_link/link_item.h"
#include "app/screens/share_link/mode_button.h"
#include "app/screens/share_link/quick_reconnect_card.h"
#include "app/screens/share_link/share_playback_button.h"
#include "app/ui/theme/custom_theme.h"

#include <QtWidgets/QBoxLayout>

#include <functional>
#include <vector>

namespace lirva::app::screens::gallery {

// Named, not anonymous: the files of this module build as one unit.
namespace share_sheet_page {

using app::share_link::ConnectionHistoryView;
using app::share_link::ShareJoinMode;
using app::share_link::ShareRole;
using LinkMode = app::share_link::ShareLinkMode;
using components::Glyph;

// A plain character pointer, turned into a QString with fromLatin1 at each use, so the text has to
// stay within Latin-1.
constexpr auto kHost = "lirva.app";

// Passing std::nullopt as the name makes an unnamed link. Members left out here keep their
// defaults, and those given must follow the declaration order of ShareLinkView.
app::share_link::ShareLinkView linkView(const QString &shortId, app::share_link::ShareLinkMode mode,
                                        std::optional<QString> name) {
    return {.shortId = shortId, .name = std::move(name), .mode = mode};
}

// The role is written to both role and connectionRole so that the two agree. Link id, name, mode
// and canReconnect are the same for every sample; only the three arguments vary.
ConnectionHistoryView lastConnection(ShareRole role, bool remoteOnly, bool active) {
    ConnectionHistoryView item;
    item.shortId = QStringLiteral("eve123");
    item.linkName = QStringLiteral("Evening with Anna");
    item.role = role;
    item.canReconnect = true;
    item.mode = LinkMode::control;
    item.active = active;
    item.connectionRole = role;
    item.remoteOnly = remoteOnly;
    // A fixed UTC time makes the stored instant independent of the clock and time zone of the
    // machine running the gallery.
    app::share_link::setConnectedAt(item, QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::UTC));
    return item;
}

using SheetViewMaker = std::function<QWidget *(QWidget *parent)>;

// One titled row of the page with the views side by side.
void addSheetRow(QWidget *host, ui::UiContext ui, const QString &title,
                 const std::vector<SheetViewMaker> &views) {
    QWidget *row = components::gallery::addGallerySection(host, ui, title);
    for (const SheetViewMaker &make : views) {
        // The stretch of 1 divides the width evenly between the views. The cast is needed because
        // layout() returns a QLayout, whose addWidget accepts only the widget.
        static_cast<QBoxLayout *>(row->layout())->addWidget(make(row), 1, Qt::AlignTop);
    }
}

} // namespace share_sheet_page

using namespace share_sheet_page;

// The lambdas below capture ui by value and are called within this function; what lives on
// afterwards is the widgets parented to the rows.
void addShareSheetGalleryPage(QWidget *host, ui::UiContext ui) {
    const auto join = [ui](bool loading) -> SheetViewMaker {
        return [ui, loading](QWidget *parent) {
            auto *card = new share_link::JoinByLinkCard(
                ui, QString::fromLatin1(kHost), [](const QString &, ShareJoinMode) {}, parent);
            // Called for the ready card too, with false, so both samples take the same steps and
            // differ only in this flag.
            card->setLoading(loading);
            return card;
        };
    };
    addSheetRow(host, ui, QStringLiteral("Join by link: ready, loading"),
                {join(false), join(true)});

    // Takes the item by value and copies it again into the maker, so the temporary from
    // lastConnection need not outlive the call.
    const auto reconnect = [ui](ConnectionHistoryView item, bool loading) -> SheetViewMaker {
        return [ui, item, loading](QWidget *parent) {
            auto *card = new share_link::QuickReconnectCard(
                ui, [](ShareJoinMode) {}, parent);
            card->setItem(item);
            card->setLoading(loading);
            return card;
        };
    };
    // The flags inside lastConnection are remoteOnly and active, and the one outside it is
    // loading. The first card is thus remote only, inactive and not loading; the second is not
    // remote only but active; the third has both inner flags off and is loading.
    addSheetRow(host, ui,
                QStringLiteral("Last connection: remote only, listened (active), loading"),
                {reconnect(lastConnection(ShareRole::controller, true, false), false),
                 reconnect(lastConnection(ShareRole::owner, false, true), false),
                 reconnect(lastConnection(ShareRole::controller, false, false), true)});

    // The count is optional: std::nullopt stands for no number at all, which is not the same as
    // passing 0. The title and subtitle references are copied by the capture.
    const auto mode = [ui](Glyph glyph, const QString &title, const QString &subtitle,
                           std::optional<int> count, bool loading) -> SheetViewMaker {
        return [=](QWidget *parent) {
            auto *button = new share_link::ModeButton(ui, glyph, parent);
            button->setTexts(title, subtitle);
            button->setCount(count);
            button->setAction([] {});
            button->setLoading(loading);
            return button;
        };
    };
    // The middle button states its number twice, as the count 2 and inside the subtitle text.
    // Neither is derived from the other, so change both together.
    addSheetRow(
        host, ui, QStringLiteral("Mode buttons: no links, existing links, loading"),
        {mode(Glyph::touchApp, QStringLiteral("Remote control"),
              QStringLiteral("Control music playing on another device"), std::nullopt, false),
         mode(Glyph::headphones, QStringLiteral("Listen together"),
              QStringLiteral("Existing links: 2. Choose one or create a new one."), 2, false),
         mode(Glyph::headphones, QStringLiteral("Listen together"),
              QStringLiteral("Others will hear the same music as you"), std::nullopt, true)});

    const auto active = [ui](app::share_link::ShareLinkView link) -> SheetViewMaker {
        return [ui, link](QWidget *parent) {
            auto *card = new share_link::ActiveSessionCard(ui, QString::fromLatin1(kHost), parent);
            card->setLink(link);
            return card;
        };
    };
    // No setter follows the constructor here, unlike the session card above, so the link, host and
    // press callback must all be ready when the item is created.
    const auto item = [ui](app::share_link::ShareLinkView link) -> SheetViewMaker {
        return [ui, link](QWidget *parent) {
            return new share_link::LinkItem(
                ui, link, QString::fromLatin1(kHost), [] {}, parent);
        };
    };
    // The second link has no name, so this row also covers what the card shows when there is none
    // to print.
    addSheetRow(host, ui, QStringLiteral("Active session: control link, unnamed listen link"),
                {active(linkView(QStringLiteral("ctl7aa"), LinkMode::control,
                                 QStringLiteral("Kitchen speaker"))),
                 active(linkView(QStringLiteral("lst9x2"), LinkMode::listen, std::nullopt))});
    addSheetRow(
        host, ui, QStringLiteral("Link items: named control link, untitled listen link"),
        {item(linkView(QStringLiteral("c1"), LinkMode::control, QStringLiteral("Living room"))),
         item(linkView(QStringLiteral("l1"), LinkMode::listen, std::nullopt))});
    // Written in place because it is used once. Both links are control links, in line with the
    // LinkMode::control passed after them; a listen link added to this list would not fit that
    // mode.
    addSheetRow(
        host, ui, QStringLiteral("Link chooser"), {[ui](QWidget *parent) {
            auto *chooser = new share_link::ExistingLinksSheet(
                ui,
                {linkView(QStringLiteral("c1"), LinkMode::control, QStringLiteral("Living room")),
                 linkView(QStringLiteral("c2"), LinkMode::control, QStringLiteral("Party"))},
                LinkMode::control, QString::fromLatin1(kHost),
                [](const QString &, ShareJoinMode) {}, [] {}, [] {}, parent);
            // Aligned to the top of the row, the chooser gets no more than its preferred height,
            // so this minimum is what assures it 420 pixels.
            chooser->setMinimumHeight(420);
            return chooser;
        }});

    // The share button's icon: each role and connection colour, idle.
    const auto &colors = ui.theme.theme().colors;
    // An empty dot means that no colour is handed to the icon, as in the idle sample.
    struct IconSample {
        Glyph glyph;
        bool active;
        std::optional<QColor> dot;
    };
    // The order has to match the row title further down, which names the samples by position:
    // idle, host connected in tertiary, listener connecting in primary, controller failed in
    // error, and disconnected in the hint colour.
    const std::vector<IconSample> icons = {
        {Glyph::sensors, false, std::nullopt},
        {Glyph::sensors, true, colors.tertiary},
        {Glyph::headphones, true, colors.primary},
        {Glyph::remoteControl, true, colors.error},
        {Glyph::headphones, true, ui.theme.theme().hint},
    };
    std::vector<SheetViewMaker> iconViews;
    // The sample is captured by copy, so each maker holds its own glyph, flag and colour and does
    // not refer back to the table.
    for (const IconSample &sample : icons) {
        iconViews.push_back([ui, sample](QWidget *parent) {
            auto *icon = new share_link::ShareStatusIcon(ui, 24, parent);
            icon->set(sample.glyph, sample.active, sample.dot);
            return icon;
        });
    }
    // A new entry in the icon table appears here by itself, but its description has to be added to
    // this title by hand.
    addSheetRow(host, ui,
                QStringLiteral("Share button icon: idle; host connected, listener connecting, "
                               "controller failed, disconnected"),
                iconViews);
}

} // namespace lirva::app::screens::gallery
