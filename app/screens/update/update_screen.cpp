/*
 * Shows why an update is needed and how far it has come. The constructor builds all the widgets
 * once; after that render() only changes their texts, values and visibility to match the state it
 * is given. The buttons call the actions handed in by the owner, and the screen changes no state
 * by itself: what follows a press appears with the next render(). The detail line wraps, so its
 * height is worked out again after each render() and each resize of the body.
 */
#include "app/screens/update/update_screen.h"

#include "app/components/kit_button.h"
#include "app/components/linear_progress.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/update/update_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::screens::update {

namespace {

using Phase = UpdateScreenState::Phase;

void updateScreenColor(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

QLabel *centredLabel(const QString &objectName, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    // Wrapping makes a label's height depend on its width, which is why fitDetail() has to measure
    // the detail line.
    label->setWordWrap(true);
    return label;
}

} // namespace

UpdateScreen::UpdateScreen(ui::UiContext ui, const std::optional<QString> &message, Actions actions,
                           QWidget *parent)
    : QWidget(parent), m_ui(ui), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("updateScreen"));
    setAutoFillBackground(true);
    // The widgets must exist before applyTheme() and render(), which use them without null checks.
    // The empty state rendered last hides the status block until the owner reports a phase.
    setupContent(message);
    connect(&m_ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
    render(UpdateScreenState{});
}

void UpdateScreen::setupContent(const std::optional<QString> &message) {
    const l10n::CustomLocalization texts;
    auto *body = new QWidget(this);
    // The body's width is settled by the layouts around it, so the screen watches the body's own
    // resize events to measure the detail line again.
    body->installEventFilter(this);
    m_body = body;
    auto *column = ui::marginlessColumn(body);
    m_message = centredLabel(QStringLiteral("update_message"), body);
    // A missing message, an empty one and one of blanks only all give the standard text; any other
    // is shown without its outer blanks.
    m_message->setText(message && !message->trimmed().isEmpty() ? message->trimmed()
                                                                : texts.updateDesc());
    column->addWidget(m_message);

    m_status = new QWidget(body);
    m_status->setObjectName(QStringLiteral("update_status"));
    auto *status = new QVBoxLayout(m_status);
    // The gap above the status belongs to the status widget, so it disappears together with it and
    // leaves no empty space under the message.
    status->setContentsMargins(0, kUpdateScreen.sectionGap, 0, 0);
    status->setSpacing(kUpdateScreen.statusGap);
    m_statusLine = centredLabel(QStringLiteral("update_status_line"), m_status);
    status->addWidget(m_statusLine);
    m_progress = new components::LinearProgress(m_ui, components::kLinearProgress, m_status);
    m_progress->setObjectName(QStringLiteral("update_progress"));
    status->addWidget(m_progress);
    m_detail = centredLabel(QStringLiteral("update_detail"), m_status);
    status->addWidget(m_detail);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_install = new components::KitButton(m_ui, texts.updaterInstall(),
                                          components::KitButton::Kind::filled, [this] {
                                              if (m_actions.install) {
                                                  m_actions.install();
                                              }
                                          });
    m_install->setObjectName(QStringLiteral("update_install_button"));
    buttons->addWidget(m_install);
    m_retry = new components::KitButton(m_ui, texts.errorWidgetLoad(),
                                        components::KitButton::Kind::outlined, [this] {
                                            if (m_actions.checkAgain) {
                                                m_actions.checkAgain();
                                            }
                                        });
    m_retry->setObjectName(QStringLiteral("update_retry_button"));
    buttons->addWidget(m_retry);
    buttons->addStretch();
    status->addSpacing(kUpdateScreen.statusGap);
    status->addLayout(buttons);
    column->addWidget(m_status);

    auto *panel = new components::ModernStatePanel(m_ui, components::Glyph::brandMark,
                                                   texts.updateTitle(), {}, body, {}, false);
    panel->setObjectName(QStringLiteral("update_panel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new components::ModernStateView(m_ui.theme, panel, this));
}

void UpdateScreen::applyTheme() {
    const auto &t = m_ui.theme.theme();
    // Starts from the current palette, so that only the window colour changes. The background is
    // filled with it because autoFillBackground is set.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, t.scaffoldBackground);
    setPalette(palette);
    m_message->setFont(t.font(t.text.bodyMedium));
    updateScreenColor(m_message, t.colors.onSurface);
    m_statusLine->setFont(t.font(t.text.titleSmall));
    updateScreenColor(m_statusLine, t.colors.onSurface);
    m_detail->setFont(t.font(t.text.bodySmall));
    updateScreenColor(m_detail, t.colors.onSurfaceVariant);
}

// Each call sets everything that depends on the state, so phases may come in any order and nothing
// of the previous one remains.
void UpdateScreen::render(const UpdateScreenState &state) {
    const l10n::CustomLocalization texts;
    // Stays empty without a version, so that the detail line can leave out the separator too.
    const QString version =
        state.version.isEmpty() ? QString() : texts.updaterNewVersion(state.version);
    QString line;
    QString detail;
    switch (state.phase) {
    case Phase::none:
        break;
    case Phase::checking:
        line = texts.updaterChecking();
        break;
    case Phase::available:
    case Phase::downloading:
        line = texts.updaterDownloading();
        // The fraction runs from 0 to 1 and is rounded to a whole percent: 0.426 gives 43, shown
        // as "43 %", or after the version's text and a dot when the version is known.
        detail = version.isEmpty()
                     ? QLocale().toString(qRound(state.fraction * 100)) + QStringLiteral(" %")
                     : version + QStringLiteral(" · ") +
                           QLocale().toString(qRound(state.fraction * 100)) + QStringLiteral(" %");
        break;
    case Phase::verified:
        line = texts.updaterDownloadedTitle();
        detail = version;
        break;
    case Phase::failed:
        line = texts.updaterErrorTitle();
        // A failure without a reason still gets a text, so the detail line is never blank in this
        // phase.
        detail = state.message.isEmpty() ? texts.updaterUnknownError() : state.message;
        break;
    }
    m_status->setVisible(state.phase != Phase::none);
    m_statusLine->setText(line);
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    // Also true once the package is verified, so that the bar stays in place, full, above the
    // install button.
    const bool downloading = state.phase == Phase::available || state.phase == Phase::downloading ||
                             state.phase == Phase::verified;
    m_progress->setVisible(downloading);
    // A verified package shows a full bar whatever the fraction says, even if the state left it at
    // its default of 0.
    m_progress->setValue(state.phase == Phase::verified ? 1.0 : state.fraction);
    // Comparing a std::function with nullptr tells whether it holds a callable. Without one the
    // button stays hidden, as it could do nothing.
    m_install->setVisible(state.phase == Phase::verified && m_actions.install != nullptr);
    m_retry->setVisible(state.phase == Phase::failed && m_actions.checkAgain != nullptr);
    // Comes after the detail text is set, because the height is measured from that text.
    fitDetail();
}

bool UpdateScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_body && event->type() == QEvent::Resize) {
        fitDetail();
    }
    // The resize is only observed; the event goes on to the body as usual.
    return QWidget::eventFilter(watched, event);
}

void UpdateScreen::fitDetail() {
    // The card takes its height from its parts' hints, and a wrapping line
    // gives one for a width of its own: the reason of a failure, which may
    // be long, asks for what it needs at the card's real width.
    // Never narrower than the card's comfortable width: a passing narrow
    // width while the window lays out would leave the line too tall.
    const int width = std::max(m_body->width(), kUpdateScreen.narrowestText);
    // An empty text resets the minimum to 0; otherwise the height of an earlier long reason would
    // stay reserved.
    m_detail->setMinimumHeight(m_detail->text().isEmpty() ? 0 : m_detail->heightForWidth(width));
}

QString UpdateScreen::message() const {
    return m_message->text();
}

QString UpdateScreen::statusText() const {
    // isVisibleTo() asks whether the status would show if the screen did, so the text is right
    // even before the screen itself is on display. isVisible() would be false until then.
    return m_status->isVisibleTo(this) ? m_statusLine->text() : QString();
}

} // namespace lirva::app::screens::update
