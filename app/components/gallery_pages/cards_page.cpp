/*
 * Puts badges for a one-digit, a two-digit and a four-digit count beside a song length label, in a
 * row it sets on the host, which must have no layout yet; the stretch keeps them together.
 */
#include "app/components/cards/card_texts.h"
#include "app/components/cards/content_count_badge.h"
#include "app/components/gallery_pages/ui_kit_b_pages.h"
#include "app/core/theme/custom_theme.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace lirva::app::components::gallery_pages {

void addCardsGalleryPage(QWidget *host, const core::theme::CustomTheme &theme) {
    auto *row = new QHBoxLayout(host);
    for (const qint64 count : {3, 42, 1500}) {
        row->addWidget(new cards::ContentCountBadge(theme, count, host));
    }
    auto *length = new QLabel(cards::songLengthText(12, 40), host);
    length->setFont(theme.theme().font(theme.text().bodySmall));
    row->addWidget(length);
    row->addStretch(1);
}

} // namespace lirva::app::components::gallery_pages
