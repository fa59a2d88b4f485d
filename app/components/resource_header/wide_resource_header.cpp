/*
 * Lays out and paints a header with artwork beside a column of title, description and actions,
 * over a blurred copy of that artwork. Setting an artwork clears the old backdrop and hands the
 * source to the image widget; when that reports a loaded picture, the backdrop is built from it
 * and a repaint follows. Painting stacks the ground colour, the backdrop and a translucent tinted
 * gradient, while child widgets show the sharp artwork and the content. Geometry is worked out in
 * one place, on resizes and when the content is replaced, and is mirrored for right-to-left
 * layouts.
 */
#include "app/components/resource_header/wide_resource_header.h"

#include "app/components/images/music_image.h"
#include "app/components/resource_header/resource_header_rules.h"
#include "app/components/resource_header/resource_header_style.h"
#include "app/ui/box_shadow.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtCore/QEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::components::resource_header {
namespace {

// Mixes two colours into an opaque one: at alpha 0.3, a red of 255 over 7 gives 76.5 + 4.9, about
// 81.
QColor wideHeaderBlend(const QColor &over, double alpha, const QColor &under) {
    return QColor::fromRgbF(float(over.redF() * alpha + under.redF() * (1 - alpha)),
                            float(over.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(over.blueF() * alpha + under.blueF() * (1 - alpha)));
}

QColor wideHeaderWithAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The artwork in its rounded box with one soft shadow.
class WideHeaderArtworkBox final : public QWidget {
public:
    explicit WideHeaderArtworkBox(QWidget *parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (width() <= 0) {
            return;
        }
        QPainter painter(this);
        // Undoes the padding that layoutParts adds around the artwork: 28 left and right, 14 above
        // and 42 below. For an edge of 264 the widget is 320 square and this rectangle is again
        // 264 square, exactly behind the image. The lower margin is the larger one because the
        // shadow is shifted down by 14.
        const QRectF box = QRectF(rect()).adjusted(
            kResourceHeader.artworkShadowBlur, kResourceHeader.artworkShadowBlur / 2,
            -kResourceHeader.artworkShadowBlur, -kResourceHeader.artworkShadowBlur * 1.5);
        ui::paintBoxShadow(
            painter, box, kResourceHeader.artworkRadius,
            ui::BoxShadow{QColor::fromRgbF(0, 0, 0, float(kResourceHeader.artworkShadowAlpha)),
                          QPointF(0, kResourceHeader.artworkShadowY),
                          kResourceHeader.artworkShadowBlur, 0});
    }
};

} // namespace

WideResourceHeaderContent::WideResourceHeaderContent(ui::UiContext ui, const QString &titleKey,
                                                     QWidget *parent)
    : QWidget(parent), m_ui(ui) {
    auto *column = ui::marginlessColumn(this);
    // Equal stretches here and at the end keep the column vertically centred in whatever height it
    // is given.
    column->addStretch(1);
    m_title = new QLabel(this);
    m_title->setObjectName(titleKey);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    column->addWidget(m_title);
    column->addSpacing(kResourceHeader.titleGap);
    m_description = new QVBoxLayout();
    m_description->setSpacing(0);
    column->addLayout(m_description);
    column->addSpacing(kResourceHeader.actionsGap);
    m_actions = new QWidget(this);
    m_actions->setMaximumWidth(kResourceHeader.maxActionsWidth);
    column->addWidget(m_actions);
    column->addStretch(1);
    // The theme signal reports only later changes, so the first styling is done by hand, once the
    // title it works on exists.
    applyTheme();
    applyDirection();
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

void WideResourceHeaderContent::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyDirection();
    }
}

void WideResourceHeaderContent::applyDirection() {
    // A plain-text label follows its text's own direction; the title starts
    // at the column's leading edge in any language (a Latin title in a
    // right-to-left page stands beside the artwork).
    m_title->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                          (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

void WideResourceHeaderContent::setTitle(const QString &title) {
    // Two lines at most: the text is cut before it would need a third.
    const QFontMetrics metrics(m_title->font());
    m_title->setMaximumHeight(metrics.lineSpacing() * 2);
    m_title->setText(title);
}

void WideResourceHeaderContent::applyTheme() {
    const auto &theme = m_ui.theme.theme();
    ui::theme::TextStyle style = theme.text.headlineMedium;
    style.weight = QFont::Bold;
    QFont font = theme.font(style);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kResourceHeader.titleLetterSpacing);
    m_title->setFont(font);
    ui::setTextColor(*m_title, Qt::white);
    // The two-line limit is in pixels and follows from the font, so it has to be renewed whenever
    // the font changes.
    m_title->setMaximumHeight(QFontMetrics(font).lineSpacing() * 2);
}

WideResourceHeader::WideResourceHeader(ui::UiContext ui, const QString &artworkBoxKey,
                                       QWidget *parent)
    : QWidget(parent), m_ui(ui) {
    setObjectName(QStringLiteral("wide_resource_header"));
    m_box = new WideHeaderArtworkBox(this);
    m_box->setObjectName(artworkBoxKey);
    // A child of the shadow box, so it moves with the box and is painted over the shadow.
    m_image = new images::MusicImage(ui.theme, m_box);
    m_image->setCornerRadius(kResourceHeader.artworkRadius);
    // The backdrop is made from the picture the image widget has already loaded, without a request
    // of its own.
    connect(m_image, &images::MusicImage::phaseChanged, this,
            [this](images::MusicImage::Phase phase) {
                if (phase == images::MusicImage::Phase::loaded) {
                    makeAmbient();
                }
            });
    // The tint is read from the theme while painting, so a repaint is enough.
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { update(); });
}

void WideResourceHeader::setArtwork(std::optional<QString> urlTemplate,
                                    std::optional<apple::Artwork> artwork) {
    // Setting the same artwork again keeps the finished backdrop and leaves the image widget
    // alone.
    if (m_url == urlTemplate && m_artwork == artwork) {
        return;
    }
    m_url = std::move(urlTemplate);
    m_artwork = std::move(artwork);
    // Cleared before the image gets its new source, so a load reported during the calls below
    // would not have its backdrop wiped. An empty backdrop also makes makeAmbient accept the first
    // picture of the new artwork, however small.
    m_ambient = QImage();
    m_image->setArtwork(m_artwork);
    m_image->setUrlTemplate(m_url);
    update();
}

void WideResourceHeader::setContent(QWidget *content) {
    if (m_content) {
        m_content->deleteLater();
    }
    m_content = content;
    content->setParent(this);
    // Setting a parent hides a widget, so it has to be shown again.
    content->show();
    layoutParts();
}

void WideResourceHeader::setLoader(images::ImageLoader *loader) {
    m_image->setLoader(loader);
}

// The top inset is 56 + 14 = 70, the same value layoutParts uses as the top of the row; the two
// must stay equal for the artwork to fit its row.
int WideResourceHeader::artworkEdge() const {
    return wideResourceArtworkEdge(height(),
                                   kResourceHeader.toolbarHeight + kResourceHeader.topGap);
}

QWidget *WideResourceHeader::artworkBox() const {
    return m_box;
}

// Takes the artwork's own background colour if it has one, else the theme's primary colour, and
// mixes a small share of it into the dark ground.
QColor WideResourceHeader::tint() const {
    const auto &theme = m_ui.theme.theme();
    const QColor base =
        m_artwork && m_artwork->bgColor ? *m_artwork->bgColor : theme.colors.primary;
    return wideHeaderBlend(
        base, theme.isDark() ? kResourceHeader.tintAlphaDark : kResourceHeader.tintAlphaLight,
        kResourceHeader.ground);
}

void WideResourceHeader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void WideResourceHeader::layoutParts() {
    const int top = kResourceHeader.toolbarHeight + kResourceHeader.topGap;
    // The row is centred and limited in width: a header 1,400 wide gets 1,240 with 80 left on each
    // side, one 1,200 wide gets 1,152 with 24.
    const int available =
        std::min(width() - 2 * kResourceHeader.side, kResourceHeader.maxContentWidth);
    const int left = (width() - available) / 2;
    const int bottom = height() - kResourceHeader.bottom;
    const int edge = artworkEdge();
    const int rowHeight = std::max(0, bottom - top);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int boxX = rtl ? left + available - edge : left;
    // The artwork edge is capped, so the row can be taller: at a height of 380 the row is 288, the
    // edge 264, and the box starts 12 lower, at 82.
    const int boxY = top + (rowHeight - edge) / 2;
    // The box leaves room around the artwork for its shadow.
    const int pad = int(kResourceHeader.artworkShadowBlur);
    m_box->setGeometry(boxX - pad, boxY - pad / 2, edge + 2 * pad, edge + 2 * pad);
    // Given along with the geometry because the picture is loaded for this edge.
    m_image->setImageWidth(edge);
    m_image->setGeometry(pad, pad / 2, edge, edge);
    if (m_content) {
        // The content takes what the artwork and the gap leave: 1,240 - 264 - 30 = 946. The limit
        // at 0 keeps a narrow header from giving it a negative width.
        const int contentWidth = std::max(0, available - edge - kResourceHeader.artworkGap);
        const int contentX = rtl ? left : left + edge + kResourceHeader.artworkGap;
        m_content->setGeometry(contentX, top, contentWidth, rowHeight);
    }
}

void WideResourceHeader::makeAmbient() {
    const QImage &source = m_image->image();
    if (source.isNull()) {
        return;
    }
    // Resizing the header loads the artwork again at the artwork's new edge;
    // the ambient of the same artwork stays unless the new picture is the
    // first one to carry all the detail the blur keeps. A new artwork drops
    // the ambient (setArtwork).
    const int sourceEdge =
        std::min(std::max(source.width(), source.height()), kResourceHeader.ambientDetailEdge);
    // With the edge capped at 160, a first picture of 120 makes a backdrop, a later one of 264
    // counts as 160 and replaces it, and one of 300 also counts as 160 and is skipped.
    if (!m_ambient.isNull() && sourceEdge <= m_ambientSourceEdge) {
        return;
    }
    const int edge = kResourceHeader.ambientEdge;
    // Every picture is stretched to the same square, so the blur covers the same share of it
    // whatever size was loaded.
    QImage ambient = source.scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ui::blurImage(ambient, kResourceHeader.ambientSigma);
    m_ambient = std::move(ambient);
    m_ambientSourceEdge = sourceEdge;
    update();
}

void WideResourceHeader::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), kResourceHeader.ground);
    if (m_url && !m_ambient.isNull()) {
        // Cover the header: the 640-pixel copy scaled to the longer side.
        const double scale = std::max(width(), height()) / double(m_ambient.width());
        const QSizeF size(m_ambient.width() * scale, m_ambient.height() * scale);
        const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2,
                            size.width(), size.height());
        painter.setOpacity(kResourceHeader.ambientOpacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_ambient);
        // Restored because the painter's opacity would otherwise thin the gradient too.
        painter.setOpacity(1);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Runs from the top leading corner to the opposite bottom one, so the tint is strongest on the
    // artwork's side in both directions.
    QLinearGradient gradient(rtl ? QPointF(width(), 0) : QPointF(0, 0),
                             rtl ? QPointF(0, height()) : QPointF(width(), height()));
    gradient.setColorAt(0, wideHeaderWithAlpha(tint(), kResourceHeader.gradientStartAlpha));
    gradient.setColorAt(
        1, wideHeaderWithAlpha(kResourceHeader.gradientEnd, kResourceHeader.gradientEndAlpha));
    // Both ends are translucent, so the backdrop, or the plain ground when there is none, shows
    // through.
    painter.fillRect(rect(), gradient);
}

} // namespace lirva::app::components::resource_header
