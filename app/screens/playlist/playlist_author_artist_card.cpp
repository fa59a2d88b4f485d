/*
 * Draws one artist row with its checkbox and its like and dislike buttons, and passes presses on
 * without changing what it shows. The constructor builds the widgets, draws them from the owner's
 * data and then starts a catalogue lookup, whose answer replaces the name and picture through
 * renderArtist(). Rating and selection come in through update(), which stores the rate handler and
 * rebuilds the buttons through renderRating(). A press calls a handler, and the row changes when
 * the owner calls update() again.
 */
#include "app/screens/playlist/playlist_author_artist_card.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/base_icon_button.h"
#include "app/components/glyph.h"
#include "app/components/images/music_image.h"
#include "app/components/lirva_icon.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/playlist/playlist_start_label.h"
#include "app/screens/playlist/playlist_style.h"
#include "app/ui/focus_rings.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"
#include "app/ui/widget_palette.h"
#include "app/ui/x_theme.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::playlist {
namespace {

QColor authorCardAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

PlaylistAuthorCheckbox::PlaylistAuthorCheckbox(ui::UiContext ui, std::optional<bool> value,
                                               const QString &semanticLabel,
                                               std::function<void(bool)> onChanged,
                                               const QString &key, QWidget *parent)
    : QWidget(parent), m_ui(ui), m_value(value) {
    setObjectName(key);
    setAccessibleName(semanticLabel);
    setToolTip(semanticLabel);
    setFixedSize(kPlaylist.checkboxBox, kPlaylist.checkboxBox);
    setOnChanged(std::move(onChanged));
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { update(); });
}

void PlaylistAuthorCheckbox::setValue(std::optional<bool> value) {
    if (value != m_value) {
        m_value = value;
        update();
    }
}

// Passing an empty function disables the box, takes it out of the focus chain and restores the
// arrow cursor; passing a handler later brings all three back.
void PlaylistAuthorCheckbox::setOnChanged(std::function<void(bool)> onChanged) {
    m_onChanged = std::move(onChanged);
    setEnabled(static_cast<bool>(m_onChanged));
    setFocusPolicy(m_onChanged ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_onChanged ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize PlaylistAuthorCheckbox::sizeHint() const {
    return {kPlaylist.checkboxBox, kPlaylist.checkboxBox};
}

// Only reports the wanted value and leaves m_value alone; the box shows the new state once the
// owner calls setValue().
void PlaylistAuthorCheckbox::toggle() {
    if (!m_onChanged) {
        return;
    }
    // A mixed box ticks; a ticked one unticks.
    const bool next = m_value != true;
    m_onChanged(next);
}

void PlaylistAuthorCheckbox::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // A release outside the box does nothing, so a press can be called off by dragging away.
    if (rect().contains(event->position().toPoint())) {
        toggle();
    }
}

void PlaylistAuthorCheckbox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlaylistAuthorCheckbox::paintEvent(QPaintEvent *) {
    const auto &theme = m_ui.theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal edge = kPlaylist.checkboxEdge;
    // The drawn square sits in the middle of the larger hit area: an edge of 20 in a box of 44
    // would start at 12.
    const QRectF box((width() - edge) / 2.0, (height() - edge) / 2.0, edge, edge);
    // An absent value differs from false, so mixed counts as ticked here and gets the filled box.
    const bool ticked = m_value != false;
    if (ticked) {
        QColor fill = isEnabled() ? theme.colors.primary : theme.disabled;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, kPlaylist.checkboxRadius, kPlaylist.checkboxRadius);
        QPen mark(theme.colors.onPrimary, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(mark);
        painter.setBrush(Qt::NoBrush);
        // This asks whether a value is present, not whether it is true: false was ruled out above,
        // so a present value is a tick and an absent one is the bar.
        if (m_value) {
            QPainterPath check;
            // The tick's points are shares of the edge, so it scales with the box; with an edge of
            // 20 they lie at (4.8, 10.4), (8.4, 14) and (15.2, 6.4).
            check.moveTo(box.left() + edge * 0.24, box.top() + edge * 0.52);
            check.lineTo(box.left() + edge * 0.42, box.top() + edge * 0.70);
            check.lineTo(box.left() + edge * 0.76, box.top() + edge * 0.32);
            painter.drawPath(check);
        } else {
            painter.drawLine(QPointF(box.left() + edge * 0.26, box.center().y()),
                             QPointF(box.right() - edge * 0.26, box.center().y()));
        }
    } else {
        const double alpha =
            isEnabled() ? kPlaylist.checkboxBorderAlpha : kPlaylist.checkboxDisabledAlpha;
        painter.setPen(
            QPen(authorCardAlpha(theme.colors.onSurface, alpha), kPlaylist.checkboxBorder));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving in by half its width keeps the whole border
        // inside the square.
        const qreal inset = kPlaylist.checkboxBorder / 2.0;
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset),
                                kPlaylist.checkboxRadius, kPlaylist.checkboxRadius);
    }
    if (ui::FocusRings::shownOn(this)) {
        painter.setPen(QPen(theme.focusRing, 2.0));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel ring is centred 3 pixels out, which leaves a gap of 2 pixels between it and
        // the box.
        painter.drawRoundedRect(box.adjusted(-3, -3, 3, 3), kPlaylist.checkboxRadius + 2,
                                kPlaylist.checkboxRadius + 2);
    }
}

PlaylistAuthorArtistCard::PlaylistAuthorArtistCard(PlaylistAuthorArtistCardDeps deps,
                                                   catalogue::PlaylistAuthorArtist artist,
                                                   QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_artist(std::move(artist)) {
    setObjectName(QStringLiteral("author_artist_") + m_artist.key());
    const auto &theme = m_deps.ui.theme.theme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, kPlaylist.authorRowPadding, 0,
                              kPlaylist.authorRowPadding + kPlaylist.gap);
    auto *surface = new components::AppleInteractiveSurface(m_deps.ui, this);
    // renderArtist() finds the surface by this name, so both places must build it alike.
    surface->setObjectName(QStringLiteral("author_artist_open_") + m_artist.id);
    surface->setCursor(Qt::PointingHandCursor);
    surface->setOnTap([this]() {
        if (m_deps.openArtist) {
            m_deps.openArtist(shownArtist(), m_artist.storeFront);
        }
    });
    auto *content = new QWidget(surface);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kPlaylist.gap, 0, kPlaylist.gap, 0);
    row->setSpacing(0);
    // Starts without a handler and so disabled; update() supplies one.
    m_checkbox =
        new PlaylistAuthorCheckbox(m_deps.ui, false, shownName(), {},
                                   QStringLiteral("author_select_") + m_artist.key(), content);
    row->addWidget(m_checkbox);
    row->addSpacing(kPlaylist.gap);
    m_image = new components::images::MusicImage(m_deps.ui.theme, content);
    if (m_deps.loader != nullptr) {
        m_image->setLoader(m_deps.loader);
    }
    m_image->setCornerRadius(kPlaylist.authorArtwork / 2.0);
    m_image->setImageWidth(kPlaylist.authorArtwork);
    m_image->setFixedSize(kPlaylist.authorArtwork, kPlaylist.authorArtwork);
    row->addWidget(m_image);
    row->addSpacing(kPlaylist.gap);
    auto *texts = new QWidget(content);
    texts->setFixedHeight(int(ui::XTheme(theme).songCardHeight(1.0)));
    auto *lines = ui::marginlessColumn(texts, 2);
    lines->addStretch(1);
    m_name = new PlaylistStartLabel(QString(), texts);
    m_name->setObjectName(QStringLiteral("author_artist_name_") + m_artist.id);
    m_name->setFont(theme.font(theme.text.titleSmall));
    lines->addWidget(m_name);
    m_status = new PlaylistStartLabel(QString(), texts);
    m_status->setObjectName(QStringLiteral("author_rating_status_") + m_artist.id);
    m_status->setFont(theme.font(theme.text.bodySmall));
    lines->addWidget(m_status);
    lines->addStretch(1);
    row->addWidget(texts, 1);
    auto *buttons = new QWidget(content);
    // renderRating() looks this box up by name and fills its layout, so both the name and the
    // layout must be in place before the first call below.
    buttons->setObjectName(QStringLiteral("author_rating_buttons"));
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, kPlaylist.gap, 0);
    buttonRow->setSpacing(kPlaylist.authorRatingGap);
    row->addWidget(buttons);
    surface->setChild(content);
    // The row fills the surface rather than sitting in its middle.
    surface->layout()->setAlignment(content, Qt::Alignment());
    outer->addWidget(surface);
    // Drawn first from the owner's data, so the row is complete before the catalogue lookup
    // answers.
    renderArtist();
    renderRating();
    utils::spawn(loadArtwork());
}

// Falls back from the catalogue name to the owner's name to the id, skipping empty names, so the
// result is blank only when the id is too.
QString PlaylistAuthorArtistCard::shownName() const {
    if (m_catalogArtist && m_catalogArtist->attributes && m_catalogArtist->attributes->name &&
        !m_catalogArtist->attributes->name->isEmpty()) {
        return *m_catalogArtist->attributes->name;
    }
    return m_artist.name && !m_artist.name->isEmpty() ? *m_artist.name : m_artist.id;
}

// Until the lookup succeeds, a tap still opens the artist page with a minimal artist made of the
// id, the type and the shown name.
apple::Artist PlaylistAuthorArtistCard::shownArtist() const {
    if (m_catalogArtist) {
        return *m_catalogArtist;
    }
    apple::Artist placeholder;
    placeholder.id = m_artist.id;
    placeholder.type = QStringLiteral("artists");
    placeholder.attributes.emplace();
    placeholder.attributes->name = shownName();
    return placeholder;
}

QCoro::Task<void> PlaylistAuthorArtistCard::loadArtwork() {
    QPointer<PlaylistAuthorArtistCard> self(this);
    if (!m_deps.lookup) {
        co_return;
    }
    std::optional<apple::Artist> found;
    try {
        found = co_await m_deps.lookup(m_artist.id, m_artist.storeFront);
    } catch (const std::exception &) {
        // The row keeps the owner's name and the picture placeholder.
    }
    // The card may have been deleted during the await. An unknown artist or a failed lookup leaves
    // the row as first drawn, and nothing here asks again.
    if (!self || !found) {
        co_return;
    }
    m_catalogArtist = std::move(found);
    renderArtist();
}

// Sets the same name on the label, the checkbox and the surface, so their accessible names follow
// the visible text when the catalogue name replaces the owner's.
void PlaylistAuthorArtistCard::renderArtist() {
    const QString name = shownName();
    m_name->setText(name);
    m_checkbox->setAccessibleName(name);
    m_checkbox->setToolTip(name);
    const std::optional<apple::Artwork> artwork =
        m_catalogArtist ? m_catalogArtist->artwork() : std::nullopt;
    m_image->setArtwork(artwork);
    m_image->setUrlTemplate(artwork ? artwork->url : std::nullopt);
    if (auto *surface = findChild<components::AppleInteractiveSurface *>(
            QStringLiteral("author_artist_open_") + m_artist.id)) {
        surface->setSemanticLabel(name);
    }
}

// Hides QWidget::update() for callers of this class, so a plain repaint needs the qualified name.
// The page calls this for each artist on every pass over its rows, also to swap the handlers when
// a change starts or ends.
void PlaylistAuthorArtistCard::update(int rating, bool selected,
                                      std::function<void(bool)> onSelected,
                                      std::function<void(int)> onRate) {
    m_rating = rating;
    m_onRate = std::move(onRate);
    m_checkbox->setValue(selected);
    m_checkbox->setOnChanged(std::move(onSelected));
    renderRating();
}

void PlaylistAuthorArtistCard::renderRating() {
    const auto &theme = m_deps.ui.theme.theme();
    const l10n::CustomLocalization texts;
    const QString status = m_rating == 1    ? texts.authorLikeAction()
                           : m_rating == -1 ? texts.authorDislikeAction()
                                            : texts.authorUnrated();
    m_status->setText(status);
    // The colours are set again on every call because these labels have no theme connection here;
    // the page's next update() brings in the colours of a new theme.
    ui::setTextColor(*m_name, theme.colors.onSurface);
    m_status->setAccessibleName(texts.authorYourRating() + QStringLiteral(": ") + status);
    ui::setTextColor(*m_status, theme.hint);
    auto *buttons = findChild<QWidget *>(QStringLiteral("author_rating_buttons"));
    QLayout *row = buttons->layout();
    // The two buttons are made anew each time, since their key, colour, tooltip, action and
    // enabled state are all worked out from the current rating and handler.
    ui::deleteLayoutItems(*row);
    const auto button = [&](int value, components::Glyph glyph, const QString &label) {
        const bool chosen = m_rating == value;
        components::IconButtonOptions options;
        options.key =
            QStringLiteral("author_rating_") + m_artist.id + u'_' + QString::number(value);
        // Only a chosen like gets the accent; a chosen dislike takes the full text colour and an
        // unchosen button a faded one.
        options.color = !chosen ? authorCardAlpha(theme.colors.onSurface, kPlaylist.authorIconAlpha)
                        : value == 1 ? ui::theme::UiKitRolesD::accentPink()
                                     : theme.colors.onSurface;
        options.showShadow = false;
        std::function<void(int)> rate = m_onRate;
        options.action = [rate, chosen, value]() {
            if (rate) {
                // Pressing the chosen button withdraws the rating: at rating 1 the like button
                // sends 0 and the dislike button -1, while at 0 the like button sends 1.
                rate(chosen ? 0 : value);
            }
        };
        const QString tip =
            chosen ? texts.authorRemoveAction() + QStringLiteral(": ") + label : label;
        auto *made = new components::BaseIconButton(m_deps.ui, glyph, tip, options, buttons);
        made->setEnabled(static_cast<bool>(m_onRate));
        made->setAccessibleDescription(chosen ? texts.authorYourRating() : QString());
        made->setProperty("selected", chosen);
        row->addWidget(made);
        return made;
    };
    m_like = button(1, components::Glyph::personCheck, texts.authorLikeAction());
    m_dislike = button(-1, components::Glyph::personCancel, texts.authorDislikeAction());
}

void PlaylistAuthorArtistCard::paintEvent(QPaintEvent *) {
    // The thin divider under the row, indented on both sides.
    const auto &theme = m_deps.ui.theme.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(authorCardAlpha(theme.colors.onSurface, kPlaylist.authorDividerAlpha), 0.5));
    // The line runs through the middle of the extra gap the constructor leaves at the bottom: with
    // a gap of 8 it lies 4 pixels above the lower edge.
    const qreal y = height() - kPlaylist.gap / 2.0;
    painter.drawLine(QPointF(kPlaylist.side, y), QPointF(width() - kPlaylist.side, y));
}

} // namespace lirva::app::screens::playlist
