#include "app/screens/intro/intro_screen.h"

#include "app/components/onboarding/action_button.h"
#include "app/components/onboarding/page_dots.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/intro/intro_feature_page.h"
#include "app/screens/intro/intro_style.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_roles_d.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace lirva::app::screens::intro {

using components::Glyph;
using components::onboarding::ActionButton;
using components::onboarding::FeatureArtwork;
using Roles = ui::theme::UiKitRolesD;

std::vector<IntroFeatureDef> IntroScreen::pageDefs() {
    const l10n::CustomLocalization texts;
    std::vector<IntroFeatureDef> defs;
    defs.push_back({QStringLiteral("intro_love_page"),
                    QStringLiteral("intro_love_artwork"),
                    texts.introLoveTitle(),
                    texts.introLove(),
                    Roles::accentPink(),
                    {FeatureArtwork::Tile{Glyph::favorite, Roles::accentPink()}},
                    std::nullopt,
                    std::nullopt,
                    std::nullopt,
                    std::nullopt});
    defs.push_back({QStringLiteral("intro_dislike_page"),
                    QStringLiteral("intro_dislike_artwork"),
                    texts.dislikeTitle(),
                    texts.introDislike(),
                    Roles::accentPurple(),
                    {FeatureArtwork::Tile{Glyph::thumbDown, Roles::accentPurple()}},
                    std::nullopt,
                    std::nullopt,
                    std::nullopt,
                    std::nullopt});
    defs.push_back({QStringLiteral("intro_devices_page"),
                    QStringLiteral("intro_devices_artwork"),
                    texts.introDevicesTitle(),
                    texts.introDevicesDescription(),
                    Roles::accentPurple(),
                    {FeatureArtwork::Tile{Glyph::devices, Roles::accentPurple()}},
                    std::nullopt,
                    std::nullopt,
                    std::nullopt,
                    std::nullopt});
    defs.push_back({QStringLiteral("intro_together_page"),
                    QStringLiteral("intro_together_artwork"),
                    texts.introTogetherTitle(),
                    texts.introTogetherDescription(),
                    Roles::accentPink(),
                    {FeatureArtwork::Tile{Glyph::group, Roles::accentPink()}},
                    std::nullopt,
                    std::nullopt,
                    std::nullopt,
                    std::nullopt});
    defs.push_back({QStringLiteral("intro_spotify_page"),
                    QStringLiteral("intro_spotify_artwork"),
                    texts.introSpotifyTitle(),
                    texts.introSpotifyDescription(),
                    Roles::accentGreen(),
                    {FeatureArtwork::Tile{Glyph::musicNotes, Roles::accentGreen()},
                     FeatureArtwork::Tile{Glyph::musicNote, Roles::accentPink()}},
                    Glyph::arrowForward,
                    texts.introSpotifyTagline(),
                    std::nullopt,
                    std::nullopt});
    defs.push_back({QStringLiteral("intro_apple_music_page"),
                    QStringLiteral("intro_apple_music_artwork"),
                    texts.introApple(),
                    texts.loginUse(),
                    Roles::accentPink(),
                    {FeatureArtwork::Tile{Glyph::brandMark, Roles::accentPurple()},
                     FeatureArtwork::Tile{Glyph::musicNote, Roles::accentPink()}},
                    Glyph::link,
                    std::nullopt,
                    texts.errorAuthCode7(),
                    texts.errorAuthCode7trial()});
    return defs;
}

IntroScreen::IntroScreen(ui::UiContext ui, IntroScreenActions actions, QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("intro_screen"));
    setAutoFillBackground(true);
    // The arrow keys move the pager from wherever the keyboard is in it, but
    // the screen is no stop of Tab's own: a screen reader read it as a
    // filler named after the page. Tab stops at the shown page's tab.
    setFocusPolicy(Qt::NoFocus);
    ui::marginlessColumn(this);
    setupPages();
    setupControls();
    applyTheme();
    render(state_);
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this] { applyTheme(); });
}

IntroScreen::~IntroScreen() = default;

void IntroScreen::setupPages() {
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("intro_pager"));
    for (IntroFeatureDef &def : pageDefs()) {
        auto *page = new IntroFeaturePage(ui_, std::move(def), [this]() {
            if (actions_.trial) {
                actions_.trial();
            }
        });
        pages_->addWidget(page);
        pageWidgets_.push_back(page);
    }
    static_cast<QVBoxLayout *>(layout())->addWidget(pages_, 1);
}

void IntroScreen::setupControls() {
    const l10n::CustomLocalization texts;
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("intro_controls"));
    // Three equal columns: the dots stay centred whatever the buttons say.
    auto *row = new QGridLayout(bar);
    controlsRow_ = row;
    row->setContentsMargins(IntroStyle::kMargin, 0, IntroStyle::kMargin, IntroStyle::kMargin);
    row->setHorizontalSpacing(IntroStyle::kControlsGap);
    for (int column = 0; column < 3; ++column) {
        row->setColumnStretch(column, 1);
    }
    skip_ = new ActionButton(ui_, texts.skip(), ActionButton::Variant::plain,
                             ActionButton::Size::medium, bar);
    skip_->setObjectName(QStringLiteral("intro_skip_button"));
    skip_->setHandler([this]() {
        if (actions_.skip) {
            actions_.skip();
        }
    });
    dots_ = new components::onboarding::PageDots(ui_, auth::sign_in::IntroFlow::kFeaturePages, bar);
    dots_->setObjectName(QStringLiteral("intro_page_dots"));
    // A screen reader finds each page's tab by its title and shows it by
    // pressing it; the shown page's tab is a stop of Tab, where the arrow
    // keys move the pager as anywhere on the screen.
    dots_->setOnSelect([this](int index) { goTo(index); });
    next_ = new ActionButton(ui_, texts.next(), ActionButton::Variant::tonal,
                             ActionButton::Size::medium, bar);
    next_->setObjectName(QStringLiteral("intro_next_button"));
    next_->setHandler([this]() { goTo(pageIndex() + 1); });
    done_ = new ActionButton(ui_, texts.done(), ActionButton::Variant::filled,
                             ActionButton::Size::medium, bar);
    done_->setObjectName(QStringLiteral("intro_done_button"));
    row->addWidget(skip_, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(dots_, 0, 1, Qt::AlignCenter);
    auto *trailing = new QHBoxLayout;
    trailing->setSpacing(0);
    trailing->addStretch(1);
    trailing->addWidget(next_);
    trailing->addWidget(done_);
    row->addLayout(trailing, 0, 2);
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);
}

int IntroScreen::pageIndex() const {
    return pages_->currentIndex();
}

int IntroScreen::pageCount() const {
    return state_.showConnectPage ? auth::sign_in::IntroFlow::kFeaturePages + 1
                                  : auth::sign_in::IntroFlow::kFeaturePages;
}

IntroFeaturePage *IntroScreen::page(int index) const {
    return index >= 0 && index < static_cast<int>(pageWidgets_.size()) ? pageWidgets_[index]
                                                                       : nullptr;
}

void IntroScreen::goTo(int index) {
    const int clamped = std::clamp(index, 0, pageCount() - 1);
    if (clamped != pages_->currentIndex()) {
        pages_->setCurrentIndex(clamped);
        dots_->setCurrent(clamped);
        renderButtons();
        nameAfterPage();
    }
    if (actions_.pageChanged) {
        actions_.pageChanged(clamped);
    }
}

void IntroScreen::render(const auth::sign_in::IntroFlowState &state) {
    state_ = state;
    dots_->setCount(pageCount());
    QStringList names;
    for (int index = 0; index < pageCount(); ++index) {
        const IntroFeaturePage *shown = page(index);
        names << (shown != nullptr ? shown->def().title : QString());
    }
    dots_->setPageNames(names);
    if (pages_->currentIndex() != state.pageIndex && state.pageIndex < pageCount()) {
        pages_->setCurrentIndex(state.pageIndex);
    }
    if (pages_->currentIndex() >= pageCount()) {
        pages_->setCurrentIndex(pageCount() - 1);
    }
    dots_->setCurrent(pages_->currentIndex());
    renderButtons();
    nameAfterPage();
}

void IntroScreen::nameAfterPage() {
    // A screen reader walking the tree finds the page the pager shows and
    // where it is among them, not an empty frame.
    if (auto *page = qobject_cast<IntroFeaturePage *>(pages_->currentWidget())) {
        setAccessibleName(page->def().title);
        setAccessibleDescription(dots_->accessibleValue());
    }
}

void IntroScreen::renderButtons() {
    const l10n::CustomLocalization texts;
    const bool last = pages_->currentIndex() >= pageCount() - 1;
    // Next and Done stand in one place: the keyboard on the one that goes
    // moves to the one that comes, not on to the next control in the chain
    // (a screen reader would say "Skip" after Next on the last page but one).
    ActionButton *going = last ? next_ : done_;
    ActionButton *coming = last ? done_ : next_;
    const bool carryFocus = going->hasFocus();
    coming->setVisible(true);
    if (carryFocus) {
        coming->setFocus(Qt::OtherFocusReason);
    }
    going->setVisible(false);
    done_->setObjectName(state_.showConnectPage ? QStringLiteral("intro_connect_apple_music_button")
                                                : QStringLiteral("intro_done_button"));
    done_->setBusy(state_.isConnecting);
    if (state_.isConnecting) {
        // On a narrow screen the spinner stands alone, its text read out.
        done_->setLabel(texts.connectingAppleMusic());
        done_->setGlyph(std::nullopt);
        done_->setIconOnly(narrow_);
    } else if (state_.showConnectPage) {
        done_->setLabel(texts.loginStart());
        done_->setGlyph(std::optional<Glyph>(Glyph::musicNote));
        done_->setIconOnly(false);
        // A label that leaves no room for the note ("Połącz z Apple Music")
        // drops it before it would be cut short.
        if (narrow_ || done_->sizeHint().width() > controlsSideRoom()) {
            done_->setGlyph(std::nullopt);
        }
    } else {
        done_->setLabel(texts.done());
        done_->setGlyph(std::nullopt);
        done_->setIconOnly(false);
    }
    done_->setHandler(state_.isConnecting ? nullptr : actions_.done);
    // The side columns stay equal, so the dots stay centred, and as wide as
    // the widest button while the window has room: a third of the row is too
    // little for a long label.
    const int widest =
        std::max({skip_->sizeHint().width(), next_->sizeHint().width(), done_->sizeHint().width()});
    const int side = std::min(widest, controlsSideRoom());
    controlsRow_->setColumnMinimumWidth(0, side);
    controlsRow_->setColumnMinimumWidth(2, side);
}

int IntroScreen::controlsSideRoom() const {
    const int row = width() - 2 * IntroStyle::kMargin - 2 * IntroStyle::kControlsGap -
                    dots_->sizeHint().width();
    return std::max(0, row / 2);
}

void IntroScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    narrow_ = width() < IntroStyle::kNarrowBelow;
    renderButtons();
}

void IntroScreen::keyPressEvent(QKeyEvent *event) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left) {
        const bool forward = (event->key() == Qt::Key_Right) != rtl;
        goTo(pageIndex() + (forward ? 1 : -1));
        return;
    }
    QWidget::keyPressEvent(event);
}

void IntroScreen::applyTheme() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ui_.theme.theme().scaffoldBackground);
    setPalette(palette);
}

} // namespace lirva::app::screens::intro
