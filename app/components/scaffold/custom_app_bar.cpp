/*
 * Builds and paints the bar at the top of a page: an optional Back button, a title or page pill,
 * an optional view after it, and a box of action buttons. The setters store their value, and those
 * that change what is shown call rebuild(), which takes the row apart and fills it again from the
 * stored state. The buttons come from actionsAppBar(), which chooses them by the destination's
 * key. Views handed in by the screen survive a rebuild, while the title, the Back button and the
 * bar's own action buttons are made anew. Colours are read from the theme at paint time, so a
 * theme change needs only a repaint of the bar.
 */
#include "app/components/scaffold/custom_app_bar.h"

#include "app/components/app_bar_buttons.h"
#include "app/components/apple_interactive_surface.h"
#include "app/components/icon_buttons.h"
#include "app/components/lirva_icon.h"
#include "app/components/play_buttons/random_icon_button.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/box_shadow.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/navigation_styles.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "utils/spawn.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::components::scaffold {

namespace kit = ui::theme::kit;
using components::Glyph;
using ui::theme::faded;

namespace {

// A fixed gap in a row of actions.
QWidget *appBarGap(int width, QWidget *parent) {
    // The gap ignores the mouse, so a press on it reaches the widget behind instead of stopping
    // here.
    auto *gap = new QWidget(parent);
    gap->setFixedWidth(width);
    gap->setAttribute(Qt::WA_TransparentForMouseEvents);
    return gap;
}

// Hidden at once and deleted once the event that dropped it is over.
void appBarDrop(QWidget *view) {
    if (view != nullptr) {
        view->hide();
        // Leaving the parent also takes the view out of that parent's child list, so deleting the
        // parent before the deferred delete runs cannot destroy it a second time.
        view->setParent(nullptr);
        view->deleteLater();
    }
}

// The page title in large type; elided to the room it gets.
class AppBarPageTitle final : public QLabel {
public:
    AppBarPageTitle(ui::UiContext ui, QString text, QWidget *parent)
        : QLabel(parent), ui_(ui), full_(std::move(text)) {
        // With an ignored horizontal policy the label takes whatever width the row has, whatever
        // its hint says. rebuild() changes this to Maximum when a trailing view shares the row,
        // and then the hint becomes the upper limit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        applyTheme();
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    }

    // Measured from the full text, not from the elided text on show. Otherwise a title once cut
    // short would ask for the short width and could not grow back. The two extra pixels leave room
    // to spare at the hinted width.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(full_) + 2, fontMetrics().height()};
    }
    // Any width down to nothing: the title is elided to the room it gets.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        // Elides from full_ each time, so a bar that gets wider brings back the letters a narrower
        // one had cut.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

    void changeEvent(QEvent *event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange) {
            applyDirection();
        }
    }

    // The constructor sets no alignment, so the first show does it, with the layout direction the
    // label has by then. Later changes of direction arrive through changeEvent().
    void showEvent(QShowEvent *event) override {
        QLabel::showEvent(event);
        applyDirection();
    }

private:
    // A plain-text label follows its text's own direction; the title starts
    // at the bar's leading edge in any language.
    void applyDirection() {
        // AlignAbsolute stops Qt from swapping left and right once more in a right-to-left layout;
        // without it the side chosen here would be turned back.
        setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute |
                     (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }

    void applyTheme() {
        const auto &t = ui_.theme.theme();
        ui::theme::TextStyle style = t.text.headlineSmall;
        style.size = kit::appBar.titleSize;
        style.weight = QFont::ExtraBold;
        style.letterSpacing = kit::appBar.titleLetterSpacing;
        // The font must be set before the text is elided below, because fontMetrics() measures
        // with the label's current font.
        setFont(t.font(style));
        QPalette p = palette();
        p.setColor(QPalette::WindowText, t.colors.onSurface);
        setPalette(p);
        // A width of zero is raised to 1. The next resize elides again for the real width.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(width(), 1)));
    }

    ui::UiContext ui_;
    QString full_;
};

} // namespace

// ---- the page pill ----

PagePill::PagePill(ui::UiContext ui, MenuModel destination, bool compactStyle, QWidget *parent)
    : QWidget(parent), ui_(ui), destination_(std::move(destination)), compact_(compactStyle) {
    if (compact_) {
        setObjectName(QStringLiteral("mobile_page_menu_surface"));
    }
    // The pill handles no taps itself: presses pass through to the interactive surface that
    // rebuild() wraps around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kit::appBar.pillTile + 2 * kit::appBar.pillVertical);
    // An empty child that paints nothing. placeKey() keeps it over the visible title, or over the
    // icon when that stands alone, so the named widget has the geometry of what is shown.
    key_ = new QWidget(this);
    // Reads the member, not the parameter of nearly the same name, which has already been moved
    // from.
    key_->setObjectName(QStringLiteral("text_menu_") + destination_.key);
    key_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

// Used both for measuring in sizeHint() and for drawing in paintEvent(). The two must use the same
// font, or a pill at its hinted width could cut its own title.
QFont PagePill::titleFont() const {
    const auto &t = ui_.theme.theme();
    ui::theme::TextStyle style = t.text.titleMedium;
    style.size = kit::appBar.pillTitle;
    style.weight = QFont::Bold;
    style.letterSpacing =
        compact_ ? kit::appBar.pillLetterSpacing : kit::appBar.widePillLetterSpacing;
    return t.font(style);
}

int PagePill::iconBlock() const {
    return kit::appBar.pillTile;
}

// The compact style draws a tile behind the chevron, so the block is the tile. The wide style
// draws none, and the block is as large as the glyph itself.
int PagePill::chevronBlock() const {
    return compact_ ? kit::appBar.chevronTile : kit::appBar.wideChevron;
}

// Adds up the parts in the order they are painted: side, icon, gap, title, gap, chevron, side. A
// part added to paintEvent() needs its width here and in placeKey() too.
QSize PagePill::sizeHint() const {
    const auto &s = kit::appBar;
    const int title = QFontMetrics(titleFont()).horizontalAdvance(destination_.title) + 1;
    const int gap = compact_ ? s.chevronGap : s.wideChevronGap;
    return {s.pillSide + iconBlock() + s.pillGap + title + gap + chevronBlock() + s.pillSide,
            height()};
}

// Room for the icon and its two sides only, so a crowded row can squeeze the pill down until
// isIconOnly() holds and the title and chevron are left out.
QSize PagePill::minimumSizeHint() const {
    return {kit::appBar.pillSide * 2 + iconBlock(), height()};
}

// The limit itself still counts as the full pill: at 92 pixels the title and chevron are drawn, at
// 91 only the icon. placeKey() and paintEvent() both ask here, so they switch at the same width.
bool PagePill::isIconOnly() const {
    return width() < kit::appBar.iconOnlyBelow;
}

void PagePill::placeKey() {
    const auto &s = kit::appBar;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect area;
    if (isIconOnly()) {
        // pillVertical is also where the painted tile starts: the height is the tile plus twice
        // that padding, so centring the tile leaves exactly one padding above it.
        area = QRect(s.pillSide, s.pillVertical, iconBlock(), iconBlock());
    } else {
        const int start = s.pillSide + iconBlock() + s.pillGap;
        const int gap = compact_ ? s.chevronGap : s.wideChevronGap;
        // The same span as titleBox in paintEvent(). Say the pill is 200 wide, with sides of 8, a
        // tile of 32, a gap of 8, a chevron gap of 6 and a chevron of 20: the title starts at 48
        // and gets 200 - 48 - 6 - 20 - 8 = 118. A pill too narrow for it gets 0, not a negative
        // width.
        area = QRect(start, 0, std::max(0, width() - start - gap - chevronBlock() - s.pillSide),
                     height());
    }
    if (rtl) {
        // QRect::right() is the last pixel inside, one less than left plus width, hence the extra
        // 1. In a width of 200, an area at 8 that is 32 wide ends at 39 and moves to 200 - 39 - 1
        // = 160, leaving 8 pixels on the right.
        area.moveLeft(width() - area.right() - 1);
    }
    key_->setGeometry(area);
}

void PagePill::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeKey();
}

void PagePill::paintEvent(QPaintEvent *) {
    const auto &s = kit::appBar;
    const auto &t = ui_.theme.theme();
    const auto &colors = ui::theme::UiKitColors::of(t.brightness);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn one pixel inside the widget, so the border, whose pen is centred on the path, is not
    // cut off at the edges.
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = compact_ ? s.pillRadius : s.widePillRadius;
    ui::paintBoxShadow(
        painter, body, radius,
        ui::BoxShadow{faded(colors.black, t.isDark() ? s.shadowOpacityDark : s.shadowOpacityLight),
                      QPointF(0, s.shadowY), s.shadowBlur, 0});
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    if (compact_) {
        // An opaque base goes first, since the tint over it is translucent and would let the
        // shadow show through.
        painter.fillPath(path, t.colors.surface);
        QLinearGradient tint(body.topLeft(), body.bottomRight());
        tint.setColorAt(0, faded(colors.brand, s.tintOpacity));
        tint.setColorAt(1, faded(colors.accentBlue, s.tintOpacity));
        painter.fillPath(path, tint);
    } else {
        painter.fillPath(path, t.isDark() ? kit::navigationColors().raisedDark : colors.white);
    }
    painter.setPen(QPen(t.colors.outlineVariant, 1));
    painter.drawPath(path);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto mirrored = [this, rtl](QRectF r) {
        if (rtl) {
            // QRectF::right() is exactly left plus width, so no 1 is subtracted here, unlike in
            // placeKey().
            r.moveLeft(width() - r.right());
        }
        return r;
    };
    // This and the chevron tile stay in left-to-right coordinates. Everything derived from them is
    // mirrored once, just before it is drawn; mirroring the tile itself as well would turn the
    // glyph back to the wrong side.
    const QRectF tile(s.pillSide, (height() - iconBlock()) / 2.0, iconBlock(), iconBlock());
    if (compact_) {
        QPainterPath tilePath;
        const QRectF shownTile = mirrored(tile);
        tilePath.addRoundedRect(shownTile, s.pillTileRadius, s.pillTileRadius);
        QLinearGradient tileTint(shownTile.topLeft(), shownTile.bottomRight());
        tileTint.setColorAt(0, faded(colors.brand, s.tileTintOpacity));
        tileTint.setColorAt(1, faded(colors.accentBlue, s.tileTintOpacity));
        painter.fillPath(tilePath, tileTint);
        painter.setPen(QPen(faded(colors.brand, s.tileBorderOpacity), 1));
        painter.drawPath(tilePath);
    }
    const int glyph = compact_ ? s.pillGlyph : s.widePillGlyph;
    const QRectF glyphBox = mirrored(
        QRectF(tile.center().x() - glyph / 2.0, tile.center().y() - glyph / 2.0, glyph, glyph));
    components::paintGlyph(painter, glyphBox, destination_.icon, colors.brand);
    // Nothing after this point may be needed by the icon-only pill: there is no room for the
    // chevron and the title.
    if (isIconOnly()) {
        return;
    }
    const int gap = compact_ ? s.chevronGap : s.wideChevronGap;
    const QRectF chevronTile(width() - s.pillSide - chevronBlock(),
                             (height() - chevronBlock()) / 2.0, chevronBlock(), chevronBlock());
    if (compact_) {
        QPainterPath chevronPath;
        chevronPath.addRoundedRect(mirrored(chevronTile), s.chevronTileRadius, s.chevronTileRadius);
        painter.fillPath(chevronPath, faded(t.colors.onSurface, s.hairlineOpacity));
    }
    const int chevron = compact_ ? s.chevron : s.wideChevron;
    const QRectF chevronBox =
        mirrored(QRectF(chevronTile.center().x() - chevron / 2.0,
                        chevronTile.center().y() - chevron / 2.0, chevron, chevron));
    components::paintGlyph(painter, chevronBox, Glyph::chevronDown,
                           faded(t.colors.onSurface, s.chevronOpacity));
    const double titleStart = tile.right() + s.pillGap;
    // The space between icon and chevron, held at zero when the two gaps use it up, so the eliding
    // below never gets a negative width.
    const QRectF titleBox = mirrored(
        QRectF(titleStart, 0, std::max(0.0, chevronTile.left() - gap - titleStart), height()));
    painter.setFont(titleFont());
    painter.setPen(t.colors.onSurface);
    const QString shown = painter.fontMetrics().elidedText(destination_.title, Qt::ElideRight,
                                                           static_cast<int>(titleBox.width()));
    // Absolute: the painter would turn a relative alignment round a second
    // time in a right-to-left layout.
    painter.drawText(titleBox,
                     Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                     shown);
}

// ---- the bar ----

CustomAppBar::CustomAppBar(ui::UiContext ui, AppBarEnvironment environment, QWidget *parent)
    : QWidget(parent), ui_(ui), environment_(std::move(environment)) {
    row_ = new QHBoxLayout(this);
    row_->setSpacing(0);
    // Matches the initial wide_ of true. setWide() returns early for an unchanged value, so it
    // would not set this height for a bar that starts and stays wide.
    setFixedHeight(kit::appBar.wideHeight);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
    // Gives a usable bar before any destination is set: no title, but the notifications and
    // settings buttons are there.
    rebuild();
}

void CustomAppBar::setDestination(std::optional<MenuModel> destination) {
    destination_ = std::move(destination);
    rebuild();
}

void CustomAppBar::setScreenActions(std::vector<QWidget *> screenActions) {
    // Later, not now: a tap on one of them may be what changed the page.
    for (QWidget *old : screenActions_) {
        appBarDrop(old);
    }
    // The new views are only stored here. rebuild() moves them into the action box, which makes
    // them children of the bar.
    screenActions_ = std::move(screenActions);
    rebuild();
}

void CustomAppBar::setTitleTrailing(QWidget *trailing) {
    appBarDrop(trailing_);
    trailing_ = trailing;
    if (trailing_ != nullptr) {
        // Parented to the bar, not to anything rebuild() deletes, so the view lives on while the
        // row around it is remade.
        trailing_->setParent(this);
    }
    rebuild();
}

void CustomAppBar::setShowDrawer(bool showDrawer) {
    if (showDrawer == showDrawer_) {
        return;
    }
    showDrawer_ = showDrawer;
    rebuild();
}

void CustomAppBar::setWide(bool wide) {
    // Returning early spares a rebuild, which would replace the title and the buttons even though
    // nothing had changed.
    if (wide == wide_) {
        return;
    }
    wide_ = wide;
    setFixedHeight(wide_ ? kit::appBar.wideHeight : kit::appBar.height);
    // More than the height depends on this: the pill's style, its corner radius, the gaps and the
    // trailing view's width limit are all chosen during a rebuild.
    rebuild();
}

void CustomAppBar::setTitleInset(int inset) {
    if (inset == titleInset_) {
        return;
    }
    titleInset_ = inset;
    // The inset touches only the margins, so the row's widgets can stay as they are.
    applyMargins();
}

void CustomAppBar::applyMargins() {
    // Layout margins do not mirror: the title's inset is on the leading side.
    const int start = kit::appBar.titleStart + titleInset_;
    if (layoutDirection() == Qt::RightToLeft) {
        row_->setContentsMargins(0, 0, start, 0);
    } else {
        row_->setContentsMargins(start, 0, 0, 0);
    }
}

void CustomAppBar::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The row reorders its widgets for the new direction by itself, but the margins have to be
        // swapped by hand.
        applyMargins();
    }
}

void CustomAppBar::openDrawer() {
    // Checked before the focus is touched, so a tap with no handler set does not take the keyboard
    // from a field. The handler is read at tap time, so setting it needs no rebuild.
    if (!openDrawer_) {
        return;
    }
    // A focused field lets go first, as a tap elsewhere would make it.
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    openDrawer_();
}

// The order in the row is the order of the pushes: the screen's views, then copy, share, random,
// notifications and settings as they apply. For "love" that gives the screen's views, copy, share,
// notifications and settings; for "/notifications" the screen's views and settings only. Settings
// is added for every destination, so the result is never empty, which rebuild() relies on.
std::vector<QWidget *> CustomAppBar::actionsAppBar(ui::UiContext ui, const AppBarEnvironment &env,
                                                   const std::optional<MenuModel> &destination,
                                                   std::vector<QWidget *> screenActions,
                                                   QWidget *parent) {
    std::vector<QWidget *> actions = std::move(screenActions);
    const QString key = destination ? destination->key : QString();
    const l10n::CustomLocalization texts;
    if (key == QStringLiteral("love")) {
        auto *copy = new components::CopyResourceButton(ui, env.copyLiked, false, parent);
        if (!env.copyLiked) {
            // The library's copy flow is not there: the button says so
            // instead of doing nothing.
            copy->setUnavailable(texts.appBarCopyUnavailable());
        }
        actions.push_back(copy);
    }
    if (key == QStringLiteral("love") || key == QStringLiteral("disliked")) {
        const bool liked = key == QStringLiteral("love");
        components::ShareLinkRequest request;
        request.text = components::ratedListShareText(liked, env.siteName);
        request.width = parent != nullptr ? parent->width() : 0;
        // Captures copies and not env, because the request outlives this call. The source is a
        // plain pointer, so it has to live as long as the button can be tapped. The storefront is
        // asked for at each share, not fixed when the button is built.
        request.urlAsync = [source = env.shareSource, origin = env.siteOrigin,
                            storefront = env.storefront,
                            liked]() -> QCoro::Task<std::optional<QString>> {
            return components::ratedListShareUrlAsync(source, origin,
                                                      storefront ? storefront() : QString(), liked);
        };
        auto action = [report = env.sharedOpenRating, storefront = env.storefront, liked] {
            if (report) {
                report(liked ? 1 : 0, storefront ? storefront() : QString());
            }
        };
        auto *share = new components::ShareIconButton(ui, std::move(request), std::move(action),
                                                      false, parent);
        if (env.shareSource == nullptr) {
            // Without the source of share ids a tap could only fail.
            share->setUnavailable(texts.appBarShareUnavailable());
        }
        actions.push_back(share);
    }
    if (key == QStringLiteral("/allPlaylist") && env.randomPlaylists) {
        // The source is asked for while the buttons are built, so one that appears later shows its
        // button only after another rebuild.
        if (play_buttons::RandomPlaylistSource *source = env.randomPlaylists()) {
            actions.push_back(new play_buttons::RandomIconButton(ui, source, false, parent));
        }
    }
    if (key != QStringLiteral("/notifications")) {
        actions.push_back(
            new components::NotificationsIconButton(ui, env.openNotifications, parent));
    }
    actions.push_back(new components::SettingsIconButton(ui, env.openSettings, parent));
    return actions;
}

void CustomAppBar::setBack(std::function<void()> back) {
    const bool changed = static_cast<bool>(back) != static_cast<bool>(back_);
    // Stored before the rebuild, which reads it. The button also needs a destination: without one,
    // none is shown even with a handler set.
    back_ = std::move(back);
    if (changed) {
        rebuild();
    }
}

// Order matters here: the layout is emptied, the old widgets are deleted, the screen's views are
// moved to safety, and only then does the old action box go. The row is filled from the leading
// edge afterwards, with the action box last.
void CustomAppBar::rebuild() {
    setObjectName(QStringLiteral("app_bar_menu_") + (destination_ ? destination_->key : QString()));
    while (QLayoutItem *item = row_->takeAt(0)) {
        // Deletes only the layout's item. The widget it held stays alive as a child of the bar and
        // is dealt with below.
        delete item;
    }
    delete title_;
    title_ = nullptr;
    delete backButton_;
    backButton_ = nullptr;
    // In the drawer mode this is the same widget as title_, already deleted above, so it is only
    // cleared.
    pillSurface_ = nullptr;
    for (QWidget *action : actions_) {
        // Views found in screenActions_ are spared, as they go into the next box; the buttons made
        // by actionsAppBar() are made again there.
        if (std::find(screenActions_.begin(), screenActions_.end(), action) ==
            screenActions_.end()) {
            delete action;
        }
    }
    actions_.clear();
    // The screen's own actions outlive a rebuild; only the box goes.
    for (QWidget *own : screenActions_) {
        // Must come before the box is deleted, because a widget deletes its children with it. On
        // the first run there is no box yet, and deleting null does nothing.
        own->setParent(this);
    }
    delete actionBox_;
    applyMargins();
    const auto addTrailing = [this] {
        if (trailing_ == nullptr) {
            // With no trailing view an empty stretch takes the spare width and pushes the actions
            // to the far edge.
            row_->addStretch(1);
            return;
        }
        row_->addWidget(
            appBarGap(wide_ ? kit::appBar.trailingGap : kit::appBar.compactTrailingGap, this));
        // The view is kept between rebuilds, so the narrow case has to lift the limit that an
        // earlier wide one may have set.
        trailing_->setMaximumWidth(wide_ ? kit::appBar.trailingMaxWidth : QWIDGETSIZE_MAX);
        trailing_->setSizePolicy(QSizePolicy::Expanding, trailing_->sizePolicy().verticalPolicy());
        row_->addWidget(trailing_, 1, Qt::AlignVCenter | Qt::AlignLeading);
        // Qt hides a widget when its parent is set, so the view is shown explicitly.
        trailing_->show();
        if (wide_) {
            // Past its 560 pixels the rest of the row stays empty.
            row_->addStretch(0);
        }
    };

    if (destination_ && back_) {
        auto *back = new components::BackIconButton(ui_, back_, false, false, this);
        back->setObjectName(QStringLiteral("app_bar_back"));
        backButton_ = back;
        row_->addWidget(back, 0, Qt::AlignVCenter);
        row_->addWidget(
            appBarGap(wide_ ? kit::appBar.trailingGap : kit::appBar.compactTrailingGap, this));
    }
    if (destination_) {
        if (showDrawer_) {
            auto *surface = new components::AppleInteractiveSurface(ui_, this);
            surface->setObjectName(QStringLiteral("app_bar_page_pill"));
            surface->setMinimumExtent(QSize(kit::appBar.minTarget, kit::appBar.minTarget));
            surface->setCornerRadius(wide_ ? kit::appBar.wideRadius : kit::appBar.compactRadius);
            // The full title, so the label stays complete even when the pill elides it or shows
            // the icon alone.
            surface->setSemanticLabel(destination_->title);
            surface->setTooltipText(l10n::CustomLocalization().home_help_nav());
            // A child of the surface, so deleting title_ on the next rebuild removes the pill too.
            surface->setChild(new PagePill(ui_, *destination_, !wide_, surface));
            surface->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            surface->setOnTap([this] { openDrawer(); });
            pillSurface_ = surface;
            title_ = surface;
            row_->addWidget(surface, 0, Qt::AlignVCenter);
            addTrailing();
        } else {
            title_ = new AppBarPageTitle(ui_, destination_->title, this);
            // The same name that the pill gives its inner widget, so the title is found by one
            // name in both modes.
            title_->setObjectName(QStringLiteral("text_menu_") + destination_->key);
            if (trailing_ != nullptr) {
                // The title takes its own width (elided when the row is
                // short); the trailing view the rest.
                title_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
                row_->addWidget(title_, 0, Qt::AlignVCenter);
                addTrailing();
            } else {
                row_->addWidget(title_, 1, Qt::AlignVCenter);
            }
        }
    } else {
        addTrailing();
    }
    actionBox_ = new QWidget(this);
    auto *actionRow = ui::marginlessRow(actionBox_);
    // Passes a copy of the list of pointers, so screenActions_ still knows afterwards which views
    // belong to the screen.
    actions_ = actionsAppBar(ui_, environment_, destination_, screenActions_, actionBox_);
    for (QWidget *action : actions_) {
        // Needed for the screen's views, which were moved to the bar above; the built buttons
        // already have this parent.
        action->setParent(actionBox_);
        actionRow->addWidget(action);
        const bool screenOwn =
            std::find(screenActions_.begin(), screenActions_.end(), action) != screenActions_.end();
        const bool last = action == actions_.back();
        // The screen's views get no gap after them, and the last button gets its gap after the
        // loop. With one screen view A on "love" the row is A, copy, gap, share, gap,
        // notifications, gap, settings, gap.
        if (!screenOwn && !last) {
            actionRow->addWidget(appBarGap(kit::appBar.actionGap, actionBox_));
        }
    }
    actionRow->addWidget(appBarGap(kit::appBar.actionGap, actionBox_));
    row_->addWidget(actionBox_, 0, Qt::AlignVCenter);
}

void CustomAppBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const auto &t = ui_.theme.theme();
    painter.fillRect(rect(), t.scaffoldBackground);
    if (wide_) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the line's thickness above the bottom edge: the pen is centred on its path, so the
        // whole line falls inside the bar.
        const double y = height() - kit::appBar.hairline / 2;
        painter.setPen(
            QPen(faded(t.colors.onSurface, kit::appBar.hairlineOpacity), kit::appBar.hairline));
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
}

} // namespace lirva::app::components::scaffold
