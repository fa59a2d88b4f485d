#include "app/components/slide_actions.h"

#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/core/theme/contrast.h"
#include "app/core/theme/custom_theme.h"
#include "app/core/theme/ui_kit_colors.h"
#include "app/core/theme/ui_kit_styles_c.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

#include <cmath>

namespace lirva::app::components {

namespace {

namespace kit = core::theme::kit;

// The glyph above the label, both centred and allowed to shrink when the
// action is narrow.
class SlideActionFace final : public QWidget {
public:
    SlideActionFace(const core::theme::CustomTheme &theme, Glyph glyph, QString label, QColor color,
                    QWidget *parent)
        : QWidget(parent)
        , theme_(theme)
        , glyph_(glyph)
        , label_(std::move(label))
        , color_(std::move(color)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = theme_.theme().font(theme_.text().labelMedium);
        const QFontMetrics metrics(font);
        const int textHeight = metrics.height();
        const int glyphEdge = std::max(
            0, std::min({kit::swipe.glyph, width(), height() - textHeight - kit::swipe.labelGap}));
        const int total = glyphEdge + kit::swipe.labelGap + textHeight;
        const int top = std::max(0, (height() - total) / 2);
        const QRectF glyphBox((width() - glyphEdge) / 2.0, top, glyphEdge, glyphEdge);
        if (LirvaIcon::isArtistPreference(glyph_)) {
            paintArtistPreference(p, glyphBox, glyph_ == Glyph::followArtist, color_);
        } else {
            paintGlyph(p, glyphBox, glyph_, color_);
        }
        p.setFont(font);
        p.setPen(color_);
        const QString text = metrics.elidedText(label_, Qt::ElideRight, width());
        p.drawText(QRect(0, top + glyphEdge + kit::swipe.labelGap, width(), textHeight),
                   Qt::AlignHCenter | Qt::AlignTop, text);
    }

private:
    const core::theme::CustomTheme &theme_;
    Glyph glyph_;
    QString label_;
    QColor color_;
};

} // namespace

BaseSlideAction::BaseSlideAction(core::ui::UiContext ui, Glyph glyph, QString label, QColor color,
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
    setHoverFill(
        core::theme::blendOver(core::theme::faded(foreground_, kit::swipe.hoverVeil), color_));
    setSemanticLabel(label_);
    setOnTap([this] { runTap(); });
}

QColor BaseSlideAction::foregroundFor(const QColor &background,
                                      const core::theme::CustomTheme &theme) {
    // Whichever of ink and white reads better on the pane.
    const auto &fixed = core::theme::UiKitColors::of(theme.brightness());
    return core::theme::contentOn(background, fixed.ink, fixed.white);
}

void BaseSlideAction::runTap() {
    if (IconButtonHooks::shared().tapFeedback) {
        IconButtonHooks::shared().tapFeedback();
    }
    // Copies first: the handler may rebuild the row and delete this action.
    const Handler handler = onTap_;
    const Handler afterTap = afterTap_;
    const QPointer<BaseSlideAction> self(this);
    if (handler) {
        handler();
    }
    if (afterTap && self) {
        afterTap();
    }
}

LikeAction::LikeAction(core::ui::UiContext ui, Handler onTap, QWidget *parent)
    : BaseSlideAction(ui, Glyph::favorite, QStringLiteral("Love"),
                      core::theme::UiKitColors::of(ui.theme.brightness()).brand, std::move(onTap),
                      parent) {
    setObjectName(QStringLiteral("slide_action_like"));
}

FollowAction::FollowAction(core::ui::UiContext ui, Handler onTap, QWidget *parent)
    : BaseSlideAction(ui, Glyph::followArtist, QStringLiteral("Follow"),
                      core::theme::UiKitColors::of(ui.theme.brightness()).brand, std::move(onTap),
                      parent) {
    setObjectName(QStringLiteral("slide_action_follow"));
}

UnFollowAction::UnFollowAction(core::ui::UiContext ui, Handler onTap, QWidget *parent)
    : BaseSlideAction(ui, Glyph::unfollowArtist, QStringLiteral("Unfollow"),
                      ui.theme.theme().destructivePane, std::move(onTap), parent) {
    setObjectName(QStringLiteral("slide_action_unfollow"));
}

DislikeAction::DislikeAction(core::ui::UiContext ui, Handler onTap, QWidget *parent)
    : BaseSlideAction(ui, Glyph::thumbDownFill, QStringLiteral("Dislike"),
                      ui.theme.theme().destructivePane, std::move(onTap), parent) {
    setObjectName(QStringLiteral("slide_action_dislike"));
}

} // namespace lirva::app::components
