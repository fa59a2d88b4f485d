/*
 * Builds the chooser for existing invitations of one mode as a column: a head with the back button
 * and title, a scrolling list with one row per link, and the button that creates a new invitation.
 * The caller's callbacks are copied into the rows and the create button, and both run `close`
 * before their own action, so the chooser is already asked to go when the next step starts. The
 * opener supplies that `close`, which dismisses the bottom sheet holding the widget. Only the
 * theme is followed after construction; the links are laid out once and not updated.
 */
#include "app/screens/share_link/existing_links_sheet.h"

#include "app/components/icon_buttons.h"
#include "app/components/sheet/bottom_sheet.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/share_link/link_item.h"
#include "app/screens/share_link/share_sheet_parts.h"
#include "app/screens/share_link/share_sheet_style.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/theme/custom_theme.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::share_link {

using app::share_link::ShareJoinMode;
using app::share_link::ShareLinkMode;
using app::share_link::ShareLinkView;

ExistingLinksSheet::ExistingLinksSheet(ui::UiContext ui, std::vector<ShareLinkView> links,
                                       ShareLinkMode mode, const QString &webHost, Open onOpen,
                                       std::function<void()> onCreateNew,
                                       std::function<void()> close, QWidget *parent)
    : QWidget(parent), ui_(ui) {
    setObjectName(QStringLiteral("share_existing_links_sheet"));
    const l10n::CustomLocalization texts;
    auto *column = new QVBoxLayout(this);
    // The top margin stays 0, so the head starts at the very top of the space the sheet gives.
    column->setContentsMargins(kShareSheet.sheetSide, 0, kShareSheet.sheetSide,
                               kShareSheet.sheetBottom);
    column->setSpacing(kShareSheet.sheetGap);

    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    auto *back = new components::BackIconButton(ui_, close, false, false, this);
    back->setObjectName(QStringLiteral("share_existing_links_back"));
    title_ = new QLabel(titleText(mode), this);
    title_->setObjectName(QStringLiteral("share_existing_links_title"));
    title_->setAlignment(Qt::AlignCenter);
    auto *balance = new QWidget(this);
    // An empty twin of the back button keeps the title centred on the sheet, not on the space
    // right of the button. With a 40 px button in a 400 px row, the title spans 40 to 360 and its
    // middle falls on 200. This relies on the row's zero spacing and on the title alone having a
    // stretch.
    balance->setFixedWidth(back->sizeHint().width());
    head->addWidget(back);
    head->addWidget(title_, 1);
    head->addWidget(balance);
    column->addLayout(head);

    // The chooser's mode decides how a link is opened, not the link's own.
    const ShareJoinMode joinMode =
        mode == ShareLinkMode::control ? ShareJoinMode::remoteControl : ShareJoinMode::listen;
    // Created without a parent because the scroll area takes ownership in setWidget(); the rows
    // belong to this widget and go with it.
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kShareSheet.sectionGap);
    for (const ShareLinkView &link : links) {
        // A link without a short id still gets its row; its action then passes on an empty string.
        const QString shortId = link.shortId.value_or(QString());
        rows->addWidget(new LinkItem(
            ui_, link, webHost,
            [close, onOpen, shortId, joinMode]() {
                const Open open = onOpen;
                if (close) {
                    close();
                }
                if (open) {
                    open(shortId, joinMode);
                }
            },
            list));
    }
    // Takes up the spare height, so a few rows stay packed at the top instead of spreading over
    // the list.
    rows->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("share_existing_links_list"));
    // The list follows the viewport's width, which is why no horizontal scroll bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    // The sheet's own surface shows through (setWidget turns filling on).
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    ui::OverlayScrollBar::install(ui_.theme, scroll);
    // Only the list stretches, so the head and the create button stay visible however many links
    // there are.
    column->addWidget(scroll, 1);

    auto *create =
        new ShareActionButton(ui_, components::Glyph::add, texts.shareCreateNewInvite(),
                              ShareActionButton::Kind::outlined, kShareSheet.actionMinHeight, this);
    create->setObjectName(QStringLiteral("share_existing_links_create"));
    create->setAction([close, onCreateNew]() {
        // Copied to the stack first: `close` may lead to the button being destroyed, and its
        // handler's captures with it.
        const std::function<void()> createNew = onCreateNew;
        if (close) {
            close();
        }
        if (createNew) {
            createNew();
        }
    });
    column->addWidget(create);
    // The signal reports changes only, so the first colours need the direct call below. With
    // `this` as context, the connection ends with the widget.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// Static so that the opener can name the sheet for screen readers with the same words as the
// visible title. Any mode other than `control` reads as listening.
QString ExistingLinksSheet::titleText(ShareLinkMode mode) {
    const l10n::CustomLocalization texts;
    return texts.shareLinksModeTitle(mode == ShareLinkMode::control ? texts.shareControlMode()
                                                                    : texts.shareListenMode());
}

void ExistingLinksSheet::applyTheme() {
    const auto &t = ui_.theme.theme();
    // Works on a copy, so the bold weight stays with this title and the theme's shared style is
    // unchanged.
    ui::theme::TextStyle style = t.text.titleMedium;
    style.weight = QFont::Bold;
    title_->setFont(t.font(style));
    paintShareLabel(title_, t.colors.onSurface);
}

void openExistingLinksSheet(QWidget *opener, ui::UiContext ui, std::vector<ShareLinkView> links,
                            ShareLinkMode mode, QString webHost, ExistingLinksSheet::Open onOpen,
                            std::function<void()> onCreateNew) {
    components::sheet::BottomSheetOptions options;
    options.heightFraction = kShareSheet.chooserHeightFraction;
    options.accessibleName = ExistingLinksSheet::titleText(mode);
    // The builder owns its links, host and callbacks, so it does not depend on this function's
    // arguments still existing when it runs.
    components::sheet::BottomSheetBuilder builder =
        [ui, links = std::move(links), mode, webHost = std::move(webHost),
         onOpen = std::move(onOpen),
         onCreateNew = std::move(onCreateNew)](components::sheet::BottomSheet &sheet) -> QWidget * {
        // Turns null once the sheet is destroyed, so a late `close` does nothing.
        QPointer<components::sheet::BottomSheet> owner(&sheet);
        return new ExistingLinksSheet(ui, links, mode, webHost, onOpen, onCreateNew, [owner]() {
            if (owner) {
                owner->dismiss();
            }
        });
    };
    // Nothing waits for the chooser: its actions carry on by themselves.
    utils::spawn(
        components::sheet::openBottomSheet(opener, ui, std::move(options), std::move(builder)));
}

} // namespace lirva::app::screens::share_link
