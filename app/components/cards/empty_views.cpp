#include "app/components/cards/empty_views.h"

#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::cards {

using ui::theme::UiKitRolesB;

Empty::Empty(ui::UiContext ui, const QString &text, Glyph glyph, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("empty_state"));
    auto *layout = new QVBoxLayout(this);
    const int margin = UiKitRolesB::kEmptyMargin;
    layout->setContentsMargins(margin, margin, margin, margin);
    auto *panel = new ModernStatePanel(ui, glyph, text, {}, nullptr, {}, true, this);
    panel->setMaximumWidth(UiKitRolesB::kEmptyMaxWidth);
    // Centred by stretches, not by an alignment flag: an aligned item gets
    // the height of its size hint, measured at the text's own preferred
    // width, so a panel held narrower wraps onto lines that height cannot
    // hold. Between stretches the panel keeps its preferred width (at most
    // 560, at most what there is) and gets the height its text needs at it.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(panel);
    row->addStretch(1);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
}

QString EmptySearchResults::noResultsMessage(const QString &query) {
    const l10n::CustomLocalization texts;
    return texts.searchDidNotFind(query) + QLatin1Char('\n') + texts.searchTry();
}

EmptySearchResults::EmptySearchResults(ui::UiContext ui, const std::optional<QString> &query,
                                       QWidget *parent)
    : QWidget(parent) {
    const l10n::CustomLocalization texts;
    ModernStatePanel *panel = nullptr;
    if (!query || query->isEmpty()) {
        panel = new ModernStatePanel(ui, Glyph::search, texts.navSearch(), texts.searchWait(),
                                     nullptr, {}, true);
        panel->setObjectName(QStringLiteral("search_idle_state"));
    } else {
        panel = new ModernStatePanel(ui, Glyph::searchOff, texts.searchNoResult(),
                                     noResultsMessage(*query), nullptr, {}, true);
        panel->setObjectName(QStringLiteral("search_no_results_state"));
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ModernStateView(ui.theme, panel, this));
}

ErrorControl::ErrorControl(ui::UiContext ui, std::exception_ptr failure, const CrashReport &report,
                           const QString &key, QWidget *parent)
    : QWidget(parent) {
    setObjectName(key.isEmpty() ? QStringLiteral("error_control") : key);
    if (report) {
        try {
            report(failure);
        } catch (...) {
            // The error view is the last resort: a failing report must not
            // take it down too.
        }
    }
    auto *label = new QLabel(l10n::CustomLocalization().errorControl(), this);
    label->setObjectName(QStringLiteral("error_control_text"));
    label->setFont(ui.theme.theme().font(ui.theme.text().bodyMedium));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    const auto applyColour = [label, &theme = ui.theme]() {
        ui::setTextColor(*label, theme.colors().onSurface);
    };
    applyColour();
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, label, applyColour);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

} // namespace lirva::app::components::cards
