/*
 * Stacks the full logo, the loader and the animated logo in a column it sets on the host, which
 * must have no layout yet; the final stretch keeps them at the top.
 */
#include "app/components/branding/lirva_logo.h"
#include "app/components/gallery_pages/ui_kit_b_pages.h"

#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::gallery_pages {

void addBrandingGalleryPage(QWidget *host, const ui::theme::CustomTheme &) {
    auto *column = new QVBoxLayout(host);
    column->addWidget(new branding::LirvaFullLogo(40, Qt::AlignLeft, host));
    column->addWidget(new branding::LirvaLogoLoader(320, true, host), 0, Qt::AlignCenter);
    column->addWidget(new branding::AnimatedLirvaLogo(240, true, host), 0, Qt::AlignCenter);
    column->addStretch(1);
}

} // namespace lirva::app::components::gallery_pages
