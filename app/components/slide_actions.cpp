/*
 * Provides the swipe actions both as painted blocks and as widgets. slideActionDef() turns a kind
 * into glyph, label, colours and object name; paintSlideAction() draws that definition directly,
 * while BaseSlideAction builds an interactive surface from it. Both use the same face painter,
 * inset and hover blend, so painted rows and widget rows match. A tap on a widget runs through
 * runTap(), which calls the handler and then the step set by setAfterTap().
 */
#include "app/components/slide_actions.h"

#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/ui/theme/contrast.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles_c.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

#include <cmath>

namespace lirva::app::components {

namespace {

namespace kit = ui::theme::kit;

// The glyph above the label, both centred and allowed to shrink when the
// action is narrow.
void paintSlideActionFace(QPainter &p, const QRect &box, const ui::theme::CustomTheme &theme,
                          Glyph glyph, const QString &label, const QColor &color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = theme.theme().font(theme.text().labelMedium);
    const QFontMetrics metrics(font);
    const int textHeight = metrics.height();
    // The label keeps its height and the glyph takes what is left. Were the glyph size 24, the gap
    // 4 and the text 16 high, a box 36 high would leave a glyph of 16, and one 60 high the full
    // 24. In a box too low for both, the glyph shrinks to nothing.
    const int glyphEdge = std::max(0, std::min({kit::swipe.glyph, box.width(),
                                                box.height() - textHeight - kit::swipe.labelGap}));
    const int total = glyphEdge + kit::swipe.labelGap + textHeight;
    // The lower bound of 0 keeps the content from starting above the box when it is taller than
    // the box.
    const int top = box.top() + std::max(0, (box.height() - total) / 2);
    const QRectF glyphBox(box.left() + (box.width() - glyphEdge) / 2.0, top, glyphEdge, glyphEdge);
    // The two artist glyphs have a painter of their own, whose flag tells follow from unfollow.
    if (LirvaIcon::isArtistPreference(glyph)) {
        paintArtistPreference(p, glyphBox, glyph == Glyph::followArtist, color);
    } else {
        paintGlyph(p, glyphBox, glyph, color);
    }
    p.setFont(font);
    p.setPen(color);
    const QString text = metrics.elidedText(label, Qt::ElideRight, box.width());
    p.drawText(QRect(box.left(), top + glyphEdge + kit::swipe.labelGap, box.width(), textHeight),
               Qt::AlignHCenter | Qt::AlignTop, text);
    p.restore();
}

// The face of a widget action, painted by the shared face painter.
class SlideActionFace final : public QWidget {
public:
    SlideActionFace(const ui::theme::CustomTheme &theme, Glyph glyph, QString label, QColor color,
                    QWidget *parent)
        : QWidget(parent)
        , theme_(theme)
        , glyph_(glyph)
        , label_(std::move(label))
        , color_(std::move(color)) {
        // Presses and hover pass through the face to the action under it, which handles them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintSlideActionFace(p, rect(), theme_, glyph_, label_, color_);
    }

private:
    // Held by reference, so the theme must outlive the face. The font is read from it at each
    // paint, but color_ stays as given at construction.
    const ui::theme::CustomTheme &theme_;
    Glyph glyph_;
    QString label_;
    QColor color_;
};

} // namespace

// Gathers the look of one action for the current theme. Like and follow share the brand colour,
// unfollow and dislike the destructive pane colour. The result is a snapshot, so callers need a
// new one after a theme change.
SlideActionDef slideActionDef(SlideActionKind kind, const ui::theme::CustomTheme &theme) {
    const QColor brand = ui::theme::UiKitColors::of(theme.brightness()).brand;
    // The destructive panes stand on the scheme's container colour, which
    // stays dark in the dark theme.
    const QColor destructive = theme.theme().destructivePane;
    SlideActionDef def;
    switch (kind) {
    case SlideActionKind::like:
        def = {Glyph::favorite,
               QStringLiteral("Love"),
               brand,
               {},
               QStringLiteral("slide_action_like")};
        break;
    case SlideActionKind::follow:
        def = {Glyph::followArtist,
               QStringLiteral("Follow"),
               brand,
               {},
               QStringLiteral("slide_action_follow")};
        break;
    case SlideActionKind::unfollow:
        def = {Glyph::unfollowArtist,
               QStringLiteral("Unfollow"),
               destructive,
               {},
               QStringLiteral("slide_action_unfollow")};
        break;
    case SlideActionKind::dislike:
        def = {Glyph::thumbDownFill,
               QStringLiteral("Dislike"),
               destructive,
               {},
               QStringLiteral("slide_action_dislike")};
        break;
    }
    // Depends on the background picked above, so it is filled in after the switch; the cases leave
    // it empty.
    def.foreground = BaseSlideAction::foregroundFor(def.color, theme);
    return def;
}

void paintSlideAction(QPainter &painter, const QRect &box, const SlideActionDef &def,
                      const ui::theme::CustomTheme &theme, bool hovered) {
    // Hovering lays a thin veil of the foreground colour over the background, which moves the
    // block towards its own text colour on light and dark panes alike.
    painter.fillRect(
        box, hovered ? ui::theme::blendOver(ui::theme::faded(def.foreground, kit::swipe.hoverVeil),
                                            def.color)
                     : def.color);
    const int inset = kit::swipe.actionInset;
    paintSlideActionFace(painter, box.adjusted(inset, inset, -inset, -inset), theme, def.glyph,
                         def.label, def.foreground);
}

// The definition's foreground is not passed on: the other constructor works it out again from the
// same colour and theme.
BaseSlideAction::BaseSlideAction(ui::UiContext ui, const SlideActionDef &def, Handler onTap,
                                 QWidget *parent)
    : BaseSlideAction(ui, def.glyph, def.label, def.color, std::move(onTap), parent) {
    setObjectName(def.objectName);
}

// foreground_ is computed from color_, so color_ must stay declared before it in the class, as
// members are initialised in declaration order.
BaseSlideAction::BaseSlideAction(ui::UiContext ui, Glyph glyph, QString label, QColor color,
                                 Handler onTap, QWidget *parent)
    : AppleInteractiveSurface(ui, parent)
    , glyph_(glyph)
    , label_(std::move(label))
    , color_(std::move(color))
    , foreground_(foregroundFor(color_, ui.theme))
    , onTap_(std::move(onTap)) {
    auto *face = new SlideActionFace(ui.theme, glyph_, label_, foreground_, this);
    setChild(face);
    // The face fills the action rather than sitting at its natural size.
    layout()->setAlignment(face, Qt::Alignment());
    setInset(QMargins(kit::swipe.actionInset, kit::swipe.actionInset, kit::swipe.actionInset,
                      kit::swipe.actionInset));
    setCornerRadius(0);
    setIdleFill(color_);
    setHoverFill(ui::theme::blendOver(ui::theme::faded(foreground_, kit::swipe.hoverVeil), color_));
    setSemanticLabel(label_);
    // The surface calls runTap() instead of onTap_, so that feedback and the closing step surround
    // the handler.
    setOnTap([this] { runTap(); });
}

QColor BaseSlideAction::foregroundFor(const QColor &background,
                                      const ui::theme::CustomTheme &theme) {
    // Whichever of ink and white reads better on the pane.
    const auto &fixed = ui::theme::UiKitColors::of(theme.brightness());
    return ui::theme::contentOn(background, fixed.ink, fixed.white);
}

// Runs feedback, handler and closing step in that order.
void BaseSlideAction::runTap() {
    if (IconButtonHooks::shared().tapFeedback) {
        IconButtonHooks::shared().tapFeedback();
    }
    // Copies first: the handler may rebuild the row and delete this action.
    const Handler handler = onTap_;
    const Handler afterTap = afterTap_;
    // Becomes null if the handler destroys this action. The closing step holds a pointer to the
    // row, which may have been destroyed together with its actions, so it is then skipped. An
    // action merely marked with deleteLater() still exists here and still closes the row.
    const QPointer<BaseSlideAction> self(this);
    if (handler) {
        handler();
    }
    if (afterTap && self) {
        afterTap();
    }
}

// The four subclasses differ only in the kind they look up; colours are taken from the theme once,
// here.
LikeAction::LikeAction(ui::UiContext ui, Handler onTap, QWidget *parent)
    : BaseSlideAction(ui, slideActionDef(SlideActionKind::like, ui.theme), std::move(onTap),
                      parent) {}

FollowAction::FollowAction(ui::UiContext ui, Handler onTap, QWidget *parent)
    : BaseSlideAction(ui, slideActionDef(SlideActionKind::follow, ui.theme), std::move(onTap),
                      parent) {}

UnFollowAction::UnFollowAction(ui::UiContext ui, Handler onTap, QWidget *parent)
    : BaseSlideAction(ui, slideActionDef(SlideActionKind::unfollow, ui.theme), std::move(onTap),
                      parent) {}

DislikeAction::DislikeAction(ui::UiContext ui, Handler onTap, QWidget *parent)
    : BaseSlideAction(ui, slideActionDef(SlideActionKind::dislike, ui.theme), std::move(onTap),
                      parent) {}

} // namespace lirva::app::components
