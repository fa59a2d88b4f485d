/*
 * Shows a ProgressBloc's state as either one centred label or an error panel. Bloc states and
 * theme changes both lead to render(), which reads the bloc's current state afresh and restyles
 * the label. The label lives as long as the screen, while the panel exists only from a failed
 * state until a later state stops counting as failed.
 */
#include "app/components/skeletons/progress_screen.h"

#include "app/components/skeletons/progress_bloc.h"
#include "app/components/state_panels.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_b.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::components::skeletons {

using ui::theme::UiKitRolesB;

ProgressScreen::ProgressScreen(ui::UiContext ui, ProgressBloc &bloc, ErrorPanel errorPanel,
                               QWidget *parent)
    : QWidget(parent), m_ui(ui), m_bloc(bloc), m_errorPanel(std::move(errorPanel)) {
    setObjectName(QStringLiteral("progress_screen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("progress_text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    const int pad = UiKitRolesB::kProgressPadding;
    m_text->setContentsMargins(pad, pad, pad, pad);
    layout->addWidget(m_text);
    m_bloc.listen(this, [this](const ProgressState &) { render(); });
    connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { render(); });
    // Paints the state the bloc already holds, without waiting for the next one.
    render();
}

QString ProgressScreen::shownText() const {
    // isHidden() reads the label's own flag, so the text counts as shown even before the screen
    // itself is visible.
    return m_text->isHidden() ? QString() : m_text->text();
}

void ProgressScreen::render() {
    const ProgressState &state = m_bloc.state();
    m_text->setFont(m_ui.theme.theme().font(m_ui.theme.text().bodyMedium));
    ui::setTextColor(*m_text, m_ui.theme.colors().onSurface);
    // An error in a state that is loading again counts as progress, so the text branch below runs
    // and removes the panel.
    if (state.error() && !state.isLoading()) {
        m_text->clear();
        m_text->hide();
        // A theme change also comes through here during a failure; the standing panel is kept, not
        // doubled.
        if (m_error == nullptr) {
            m_error =
                m_errorPanel
                    ? m_errorPanel(state.error(), this)
                    : new ModernInlineNotice(m_ui, bloc::state_detail::describeError(state.error()),
                                             Glyph::error, true, this);
            m_error->setObjectName(QStringLiteral("progress_error"));
            layout()->addWidget(m_error);
        }
        return;
    }
    if (m_error != nullptr) {
        // Deleting the widget also takes it out of the layout, and the null pointer lets the next
        // failure build a new panel.
        delete m_error;
        m_error = nullptr;
    }
    const QString text = state.data().value_or(QString());
    m_text->setText(text);
    m_text->setHidden(text.isEmpty());
}

} // namespace lirva::app::components::skeletons
