/*
 * Lays out a row of plain-text words and icons once, at construction, then paints a pill-shaped
 * card and its shadow behind them. The rating picks the icons and the accent picks the colour of
 * two of them, independently of each other. The layout margins, the placement and the painting
 * share one measure, half the snack bar's shadow blur, and have to change together. The row's
 * colours are read at construction, while the card reads the theme at each paint.
 */
#include "app/screens/now_playing/rating_hint_toast.h"

#include "app/components/glyph.h"
#include "app/components/lirva_icon.h"
#include "app/screens/now_playing/now_playing_style.h"
#include "app/ui/box_shadow.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "app/ui/widget_palette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::screens::now_playing {

namespace {

namespace kit = ui::theme::kit;
using components::Glyph;

QLabel *ratingHintWord(const QString &text, const ui::theme::AppTheme &theme, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // Plain text keeps Qt from guessing whether the string is rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(NowPlayingStyle::hintFont(theme));
    ui::setTextColor(*label, theme.colors.onSurface);
    return label;
}

} // namespace

RatingHintToast::RatingHintToast(ui::UiContext ui, int rating, Accent accent, QWidget *window)
    : QWidget(window), ui_(ui) {
    setObjectName(QStringLiteral("rating_hint_toast"));
    // Clicks fall through to whatever the toast covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const auto &theme = ui_.theme.theme();
    switch (accent) {
    case Accent::like:
        // Marks, not text: the brand pink of every loved heart.
        accent_ = ui::theme::UiKitColors::of(theme.brightness).brand;
        break;
    case Accent::dislike:
        accent_ = theme.colors.onSurface;
        break;
    case Accent::neutral:
        accent_ = theme.hint;
        break;
    }
    // Only -1 gives the dislike row; 1, 0 or another value gives the like row.
    const bool dislike = rating == -1;
    const int glyph = NowPlayingStyle::kHintGlyph;
    auto *row = new QHBoxLayout(this);
    // Room around the card for its shadow, matching the inset in paintEvent: with a blur of 24, m
    // is 12, so 12 is kept at the sides and bottom and 6 at the top.
    const int m = kit::snackBar.shadowBlur / 2;
    row->setContentsMargins(m + kit::snackBar.padding, m / 2 + NowPlayingStyle::kHintPadding,
                            m + kit::snackBar.padding, m + NowPlayingStyle::kHintPadding);
    row->setSpacing(NowPlayingStyle::kHintGap);
    row->addWidget(ratingHintWord(QStringLiteral("x2"), theme, this));
    row->addWidget(new components::LirvaIcon(Glyph::touchApp, glyph, theme.hint, this));
    row->addWidget(ratingHintWord(QStringLiteral("+"), theme, this));
    row->addWidget(new components::LirvaIcon(dislike ? Glyph::thumbDownFill : Glyph::favorite,
                                             glyph, accent_, this));
    row->addWidget(ratingHintWord(QStringLiteral("="), theme, this));
    row->addWidget(new components::LirvaIcon(Glyph::person, glyph, theme.hint, this));
    row->addWidget(new components::LirvaIcon(dislike ? Glyph::unfollowArtist : Glyph::followArtist,
                                             glyph, accent_, this));
    text_ = dislike ? QStringLiteral("x2 tap + dislike = artist disliked")
                    : QStringLiteral("x2 tap + like = artist liked");
    setAccessibleName(text_);
}

// Positions from the window's size at the time of the call, so it has to be called again when that
// size changes.
void RatingHintToast::place() {
    QWidget *window = parentWidget();
    if (window == nullptr) {
        return;
    }
    const int m = kit::snackBar.shadowBlur / 2;
    const QSize hint = sizeHint();
    // The widget is wider than the visible card by m on each side, so the cap gives that back. In
    // a window 400 wide with a margin of 16 and m of 12 it is 392, which puts the widget at x 4
    // and the card at 16.
    const int width = std::min(hint.width(), window->width() - 2 * (kit::snackBar.margin - m));
    setGeometry((window->width() - width) / 2,
                window->height() - hint.height() - kit::snackBar.margin + m, width, hint.height());
}

void RatingHintToast::paintEvent(QPaintEvent *) {
    const auto &t = ui_.theme.theme();
    const auto &k = ui::theme::UiKitColors::of(t.brightness);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int m = kit::snackBar.shadowBlur / 2;
    const QRectF box = QRectF(rect()).adjusted(m, m / 2.0, -m, -m);
    ui::paintBoxShadow(p, box, box.height() / 2,
                       {.color = ui::theme::faded(k.black, kit::snackBar.shadowOpacity),
                        .offset = {0, 4},
                        .blur = static_cast<double>(m)});
    QPainterPath path;
    // A pill: the hint is one short row.
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(path, t.snackBar);
    p.setPen(QPen(t.colors.outlineVariant, 1));
    p.drawPath(path);
}

} // namespace lirva::app::screens::now_playing
