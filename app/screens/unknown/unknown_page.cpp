/*
 * Builds the page shown when a route has no screen: a centred panel with a button, under a bar of
 * the page's own. The constructor logs the requested route, then hands the frame a builder for the
 * bar and fills the page with the panel. The bar's arrow and the panel's button both end in
 * goHome(), which runs the callback given to the constructor. The bar follows theme changes by
 * itself, and takes its height and hairline from the width of the window.
 */
#include "app/screens/unknown/unknown_page.h"

#include "app/components/icon_buttons.h"
#include "app/components/modern_action_button.h"
#include "app/components/state_panels.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/unknown/unknown_style.h"
#include "app/ui/page_frame.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/widget_palette.h"
#include "utils/logger_di.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::unknown {

namespace {

// The page's own bar: the back arrow at the leading edge and the title
// centred over the page, as tall as the standard bar in the same window.
class UnknownPageBar final : public QWidget {
public:
    UnknownPageBar(ui::UiContext ui, std::function<void()> back, QWidget *parent)
        : QWidget(parent), ui_(ui) {
        setObjectName(QStringLiteral("unknown_page_app_bar"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(kUnknownPage.barSide, 0, kUnknownPage.barSide, 0);
        row->setSpacing(0);
        // `back` is moved into the arrow, so it must not be used after this line.
        auto *arrow = new components::BackIconButton(ui, std::move(back), false, false, this);
        arrow->setObjectName(QStringLiteral("unknown_page_back"));
        row->addWidget(arrow, 0, Qt::AlignVCenter);
        title_ = new QLabel(l10n::CustomLocalization().unknownPageTitle(), this);
        title_->setObjectName(QStringLiteral("unknown_page_title"));
        title_->setAlignment(Qt::AlignCenter);
        row->addWidget(title_, 1, Qt::AlignVCenter);
        // As wide as the arrow, so that the title stands in the middle.
        auto *balance = new QWidget(this);
        // The arrow's width is read once, while the bar is built; if the arrow changed its width
        // later, the title would drift off the centre.
        balance->setFixedSize(arrow->width(), 1);
        row->addWidget(balance);
        setFixedHeight(kUnknownPage.barHeight);
        applyTheme();
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
    }

    [[nodiscard]] QString title() const { return title_->text(); }

protected:
    void resizeEvent(QResizeEvent *event) override {
        // Setting the height here can cause one more resize event. It ends there, because the
        // height depends on the window's width alone and the second call sets the same value.
        QWidget::resizeEvent(event);
        // Like the standard bar: taller, with a hairline, in windows from
        // 600 pixels wide.
        setFixedHeight(isWide() ? kUnknownPage.wideBarHeight : kUnknownPage.barHeight);
    }

    void paintEvent(QPaintEvent *) override {
        if (!isWide()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on y, so y sits half a hairline above the bottom edge and the full
        // stroke stays inside the bar. With a hairline of 1 and a height of 64, y is 63.5 and the
        // stroke covers 63 to 64.
        const double y = height() - kUnknownPage.hairline / 2;
        painter.setPen(
            QPen(ui::theme::faded(ui_.theme.colors().onSurface, kUnknownPage.hairlineOpacity),
                 kUnknownPage.hairline));
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }

private:
    // Measures the whole window and not the bar, which may be narrower when something stands
    // beside it.
    [[nodiscard]] bool isWide() const { return window()->width() >= kUnknownPage.wideFrom; }

    void applyTheme() {
        const auto &t = ui_.theme.theme();
        // A copy, so that making it bold leaves the theme's own title style as it is.
        ui::theme::TextStyle style = t.text.titleLarge;
        style.weight = QFont::Bold;
        title_->setFont(t.font(style));
        ui::setTextColor(*title_, t.colors.onSurface);
        // The hairline's colour is read from the theme only in paintEvent, so a theme change needs
        // a repaint.
        update();
    }

    ui::UiContext ui_;
    QLabel *title_ = nullptr;
};

} // namespace

UnknownPage::UnknownPage(ui::UiContext ui, std::function<void()> onHome, const QString &route,
                         QWidget *parent)
    : QWidget(parent), m_ui(ui), m_onHome(std::move(onHome)) {
    setObjectName(QStringLiteral("unknownPage"));
    // What was asked for is for whoever reads the log, not for the user.
    utils::LoggerDi::logger(QStringLiteral("UnknownPage"))
        .w(QStringLiteral("No page for the route ") + route, QStringLiteral("UnknownPage"));
    setupFrame();
    setupContent();
}

QString UnknownPage::title() const {
    return l10n::CustomLocalization().unknownPageTitle();
}

void UnknownPage::goHome() {
    if (m_onHome) {
        // The callback replaces this page and may destroy it, and m_onHome with it, while the call
        // is still running. The local copy keeps the function and its captures alive until it
        // returns.
        const std::function<void()> home = m_onHome;
        home();
    }
}

void UnknownPage::setupFrame() {
    ui::PageFrame frame;
    frame.showPlayControl = false;
    frame.insetExpandedContent = false;
    const ui::UiContext ui = m_ui;
    // The frame keeps the builder, and the bar keeps the callback made in it, so neither may rely
    // on the page still being there. The guarded pointer turns null when the page is destroyed,
    // and a press on the arrow then does nothing.
    const QPointer<UnknownPage> self(this);
    // The two unnamed arguments, a flag and a callback offered by the frame, are ignored: the
    // arrow always leads home.
    frame.customAppBarBuilder = [ui, self](bool, std::function<void()>,
                                           QWidget *parent) -> QWidget * {
        return new UnknownPageBar(
            ui,
            [self] {
                if (self) {
                    self->goHome();
                }
            },
            parent);
    };
    ui::PageFrame::attach(*this, std::move(frame));
}

void UnknownPage::setupContent() {
    l10n::CustomLocalization texts;
    auto *home = new components::ModernActionButton(
        m_ui, texts.main_page(), components::Glyph::home, [this] { goHome(); },
        QStringLiteral("unknown_page_home"));
    auto *panel = new components::ModernStatePanel(m_ui, components::Glyph::searchOff,
                                                   texts.unknownPageHeadline(),
                                                   texts.unknownPageText(), nullptr, {home}, false);
    panel->setObjectName(QStringLiteral("unknown_page_panel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new components::ModernStateView(m_ui.theme, panel, this));
}

} // namespace lirva::app::screens::unknown
