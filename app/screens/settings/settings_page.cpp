#include "app/screens/settings/settings_page.h"

#include "app/components/apple_interactive_surface.h"
#include "app/components/icon_buttons.h"
#include "app/components/kit_button.h"
#include "app/components/settings_list.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/components/state_panels.h"
#include "app/components/streaming_account_row.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/change_lang.h"
#include "app/screens/settings/settings_style.h"
#include "app/screens/settings/storefront_picker.h"
#include "app/services/settings/settings_store.h"
#include "app/settings/language_choices.h"
#include "app/settings/settings_bloc.h"
#include "app/ui/adaptive_modal.h"
#include "app/ui/overlay_scroll_bar.h"
#include "app/ui/page_frame.h"
#include "app/ui/skeleton_base.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/theme/ui_kit_colors.h"
#include "app/ui/theme/ui_kit_styles.h"
#include "utils/logger_di.h"
#include "utils/scheduler.h"
#include "utils/spawn.h"

#include <QtCore/QEvent>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

namespace {

namespace kit = ui::theme::kit;
using app::settings::SettingsState;
using components::Glyph;
using components::SettingsListRow;
using components::SettingsListSection;
using components::SettingsSwitchRow;

constexpr auto kSettingsTag = "SettingsPage";

utils::Logger &settingsPageLogger() {
    return utils::LoggerDi::logger(QStringLiteral("flowSettings"));
}

void settingsTextColor(QLabel *label, const QColor &color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The page's own bar: the back arrow and the title.
class SettingsBar final : public QWidget {
public:
    SettingsBar(ui::UiContext ui, std::function<void()> back, QWidget *parent)
        : QWidget(parent), ui_(ui) {
        setObjectName(QStringLiteral("settings_app_bar"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(SettingsStyle::kBarSide, 0, SettingsStyle::kBarSide, 0);
        row->setSpacing(SettingsStyle::kBarSide);
        auto *arrow = new components::BackIconButton(ui, std::move(back), false, false, this);
        arrow->setObjectName(QStringLiteral("settings_back"));
        row->addWidget(arrow, 0, Qt::AlignVCenter);
        title_ = new QLabel(l10n::CustomLocalization().settingTitle(), this);
        title_->setObjectName(QStringLiteral("settings_title"));
        row->addWidget(title_, 1, Qt::AlignVCenter);
        setFixedHeight(SettingsStyle::kBarHeight);
        connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this,
                [this]() { applyTheme(); });
        applyTheme();
    }

private:
    void applyTheme() {
        const auto &t = ui_.theme.theme();
        title_->setFont(SettingsStyle::titleFont(t));
        settingsTextColor(title_, t.colors.onSurface);
    }
    ui::UiContext ui_;
    QLabel *title_ = nullptr;
};

// A line of text that may be tapped (the web site, the version).
class SettingsTextLine final : public components::AppleInteractiveSurface {
public:
    SettingsTextLine(ui::UiContext ui, const QString &text, bool link, QWidget *parent)
        : AppleInteractiveSurface(ui, parent), link_(link) {
        label_ = new QLabel(text, this);
        label_->setAlignment(Qt::AlignCenter);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setChild(label_);
        // A screen reader names the tappable line by the text it shows.
        setAccessibleName(text);
        setCornerRadius(SettingsStyle::kEntryRadius);
        connect(&ui.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { applyTheme(); });
        applyTheme();
    }
    [[nodiscard]] QString text() const { return label_->text(); }

private:
    void applyTheme() {
        const auto &t = ui().theme.theme();
        QFont font = SettingsStyle::smallFont(t);
        font.setUnderline(link_);
        label_->setFont(font);
        settingsTextColor(label_, link_ ? t.primaryText : t.hint);
    }
    QLabel *label_ = nullptr;
    bool link_;
};

// The trailing action text of the account row.
QLabel *settingsActionLabel(ui::UiContext ui, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setFont(components::SettingsListRow::actionFont(ui.theme.theme()));
    settingsTextColor(label, ui.theme.colors().primary);
    return label;
}

// The wording of the host's sound format.
QString settingsAudioQualityLabel(const QString &name) {
    const l10n::CustomLocalization texts;
    if (name == QLatin1String("notPlaying")) {
        return texts.audioQualityNotPlaying();
    }
    if (name == QLatin1String("lossyStereo")) {
        return texts.audioQualityLossyStereo();
    }
    if (name == QLatin1String("lossless")) {
        return QStringLiteral("Lossless");
    }
    if (name == QLatin1String("highResolutionLossless")) {
        return QStringLiteral("Hi-Res Lossless");
    }
    if (name == QLatin1String("dolbyAtmos")) {
        return QStringLiteral("Dolby Atmos");
    }
    if (name == QLatin1String("dolbyAudio")) {
        return QStringLiteral("Dolby Audio");
    }
    if (name == QLatin1String("spatialAudio")) {
        return texts.audioQualitySpatial();
    }
    return texts.audioQualityUnknown();
}

// The question before the account link goes: "Cancel" (the default, also on
// Escape or a click beside it) or the destructive action.
QCoro::Task<bool> settingsConfirm(QWidget *host, ui::UiContext ui, QString title, QString action) {
    ui::AdaptiveModalOptions options;
    options.background = ui.theme.colors().surface;
    options.expand = false;
    const ui::AdaptiveModalBuilder builder = [ui, title, action](ui::AdaptiveModal &modal) {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("settings_confirm"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(SettingsStyle::kSheetPadding, SettingsStyle::kSheetPadding,
                                   SettingsStyle::kSheetPadding, SettingsStyle::kSheetPadding);
        column->setSpacing(SettingsStyle::kSheetGap);
        auto *heading = new QLabel(title, content);
        heading->setFont(SettingsStyle::sheetTitleFont(ui.theme.theme()));
        settingsTextColor(heading, ui.theme.colors().onSurface);
        column->addWidget(heading);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPointer<ui::AdaptiveModal> sheet(&modal);
        auto *cancel = new components::KitButton(
            ui, l10n::CustomLocalization().cancel(), components::KitButton::Kind::outlined,
            [sheet]() {
                if (sheet) {
                    sheet->close(false);
                }
            },
            content);
        cancel->setObjectName(QStringLiteral("settings_confirm_cancel"));
        auto *yes = new components::KitButton(
            ui, action, components::KitButton::Kind::filled,
            [sheet]() {
                if (sheet) {
                    sheet->close(true);
                }
            },
            content);
        yes->setObjectName(QStringLiteral("settings_confirm_yes"));
        buttons->addWidget(cancel);
        buttons->addWidget(yes);
        column->addLayout(buttons);
        cancel->setFocus();
        return content;
    };
    const QVariant answer = co_await ui::showAdaptiveModalPageAsync(host, ui, options, builder);
    co_return answer.isValid() && answer.toBool();
}

// A switch row that shows what it wrote: the kit's switch is driven by its
// owner.
SettingsSwitchRow *settingsSwitch(ui::UiContext ui, const QString &title, const QString &subtitle,
                                  Glyph glyph, bool value, std::function<void(bool)> write) {
    auto holder = std::make_shared<QPointer<SettingsSwitchRow>>();
    auto *row = new SettingsSwitchRow(ui, title, subtitle, glyph, std::nullopt, value,
                                      [holder, write = std::move(write)](bool on) {
                                          write(on);
                                          if (*holder) {
                                              (*holder)->setValue(on);
                                          }
                                      });
    *holder = row;
    return row;
}

} // namespace

struct SettingsPage::Views {
    explicit Views(utils::Scheduler &scheduler) : soundTimer(scheduler) {}

    QVBoxLayout *column = nullptr;
    // Language and region.
    QWidget *storefrontSlot = nullptr;
    SettingsListRow *storefrontPlaceholder = nullptr;
    QWidget *storefrontError = nullptr;
    // Playback.
    SettingsSwitchRow *rotate = nullptr;
    SettingsSwitchRow *miniPlayer = nullptr;
    // Sound.
    SettingsListRow *sound = nullptr;
    components::skeletons::LoadingHeart *soundBusy = nullptr;
    std::optional<QString> soundName;
    bool soundRefreshing = false;
    utils::Timer soundTimer;
    // Media keys.
    SettingsListRow *mediaKeys = nullptr;
    components::skeletons::LoadingHeart *mediaKeysBusy = nullptr;
    components::KitButton *mediaKeysCheck = nullptr;
    bool mediaKeysChecking = false;
    // Filter.
    QWidget *filterBody = nullptr;
    bool filterExpanded = false;
    // Artist privacy.
    SettingsSwitchRow *hideLikes = nullptr;
    SettingsSwitchRow *hideDislikes = nullptr;
    components::skeletons::LoadingHeart *privacyBusy = nullptr;
    components::KitButton *privacyRetry = nullptr;
    QWidget *privacyStatus = nullptr;
    QWidget *privacySwitches = nullptr;
    ArtistPrivacy privacy;
    bool privacyLoading = true;
    bool privacySaving = false;
    bool privacyFailed = false;
    // Account.
    SettingsListRow *account = nullptr;
    QLabel *accountAction = nullptr;
    components::skeletons::LoadingHeart *accountBusy = nullptr;
    std::optional<QString> accountUserId;
    bool accountBusyFlag = false;
};

SettingsPage::SettingsPage(ui::UiContext ui, SettingsPageDeps deps, QWidget *parent)
    : QWidget(parent), ui_(ui), deps_(std::move(deps)), v_(std::make_unique<Views>(ui.scheduler)) {
    setObjectName(QStringLiteral("SettingsPage"));
    setupFrame();
    setupContent();
    if (deps_.bloc) {
        deps_.bloc->listen(this, [this](const SettingsState &state) { render(state); });
        render(deps_.bloc->state());
        deps_.bloc->add(std::make_shared<app::settings::LoadSettingsEvent>());
    }
    utils::spawn(loadAccount());
    utils::spawn(loadArtistPrivacy());
    utils::spawn(checkMediaKeys());
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::setupFrame() {
    ui::PageFrame frame;
    frame.scaffoldKey = QStringLiteral("settings_scaffold");
    frame.showPlayControl = false;
    const QPointer<SettingsPage> self(this);
    frame.customAppBarBuilder = [self](bool, std::function<void()>, QWidget *parent) -> QWidget * {
        if (!self) {
            return nullptr;
        }
        return new SettingsBar(
            self->ui_,
            [self]() {
                if (self && self->deps_.onBack) {
                    self->deps_.onBack();
                }
            },
            parent);
    };
    ui::PageFrame::attach(*this, std::move(frame));
}

void SettingsPage::setupContent() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settings_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::OverlayScrollBar::install(ui_.theme, scroll);
    auto *body = new QWidget(scroll);
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(SettingsStyle::kSide, SettingsStyle::kTop, SettingsStyle::kSide,
                               SettingsStyle::kBottom);
    auto *columnHost = new QWidget(body);
    columnHost->setMaximumWidth(SettingsStyle::kMaxWidth);
    v_->column = new QVBoxLayout(columnHost);
    v_->column->setContentsMargins(0, 0, 0, 0);
    v_->column->setSpacing(0);
    centre->addStretch(0);
    centre->addWidget(columnHost, 1);
    centre->addStretch(0);
    v_->column->addWidget(setupLanguageRegion());
    v_->column->addWidget(setupPlayback());
    v_->column->addWidget(setupSound());
    v_->column->addWidget(setupMediaKeys());
    v_->column->addWidget(setupFilter());
    v_->column->addWidget(setupArtistPrivacy());
    v_->column->addWidget(setupAccount());
    v_->column->addWidget(setupSupport());
    v_->column->addWidget(setupLastLines());
    v_->column->addStretch(1);
    scroll->setWidget(body);
    // The scroll area paints its widget's background; the page's shows.
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
}

QWidget *SettingsPage::setupLanguageRegion() {
    const l10n::CustomLocalization texts;
    const QColor indigo = ui::theme::UiKitColors::of(ui_.theme.brightness()).accentViolet;
    const QColor blue = ui::theme::UiKitColors::of(ui_.theme.brightness()).accentBlue;
    // The storefront row takes one of three forms; they share one slot.
    v_->storefrontSlot = new QWidget(this);
    auto *slot = new QVBoxLayout(v_->storefrontSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    auto *skeleton = ui::SkeletonBase::line(ui_.theme, ui_.theme.text().bodySmall.size, 0.25);
    v_->storefrontPlaceholder = new SettingsListRow(ui_, {.title = texts.settingChooseCountry(),
                                                          .extra = skeleton,
                                                          .glyph = Glyph::language,
                                                          .tint = blue});
    storefrontRow_ = new SettingsListRow(ui_, {.title = texts.settingChooseCountry(),
                                               .subtitle = QStringLiteral(" "),
                                               .glyph = Glyph::language,
                                               .tint = blue,
                                               .chevron = true,
                                               .onTap = [this]() { openStorefronts(); }});
    storefrontRow_->setObjectName(QStringLiteral("getStores"));
    v_->storefrontError = components::errorStatePanel(
        ui_, texts.errorControl(),
        [this]() {
            if (deps_.bloc) {
                deps_.bloc->add(std::make_shared<app::settings::LoadSettingsEvent>());
            }
        },
        v_->storefrontSlot);
    v_->storefrontError->setObjectName(QStringLiteral("settings_storefront_error"));
    slot->addWidget(v_->storefrontPlaceholder);
    slot->addWidget(storefrontRow_);
    slot->addWidget(v_->storefrontError);
    storefrontRow_->hide();
    v_->storefrontError->hide();

    const std::optional<l10n::LocaleId> locale =
        deps_.currentLocale ? std::optional(deps_.currentLocale()) : std::nullopt;
    languageRow_ = new SettingsListRow(
        ui_, {.title = texts.settingChooseLang(),
              .subtitle = locale ? app::settings::langLabel(*locale, false) : QString(),
              .glyph = Glyph::language,
              .tint = indigo,
              .chevron = true,
              .onTap = [this]() { openLanguages(); }});
    languageRow_->setObjectName(QStringLiteral("settings_language"));
    return new SettingsListSection(ui_, {v_->storefrontSlot, languageRow_},
                                   texts.settingsLanguageRegion(),
                                   QMargins(0, kit::page.sectionGap, 0, 0));
}

QWidget *SettingsPage::setupPlayback() {
    const l10n::CustomLocalization texts;
    const QColor indigo = ui::theme::UiKitColors::of(ui_.theme.brightness()).accentViolet;
    services::settings::SettingsStore *store = deps_.store;
    themeRow_ = new SettingsSwitchRow(
        ui_, texts.settingTheme(), {}, Glyph::darkMode, indigo,
        ui_.theme.brightness() == services::settings::Brightness::dark, [this](bool on) {
            // The theme answers a moment later; the switch moves at once.
            themeRow_->setValue(on);
            if (deps_.bloc) {
                deps_.bloc->add(
                    std::make_shared<app::settings::UpdateBrightnessSettingsEvent>(!on));
            }
        });
    themeRow_->setObjectName(QStringLiteral("settings_dark_mode"));
    // The switch shows the theme on screen, also in the system mode.
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, themeRow_, [this]() {
        themeRow_->setValue(ui_.theme.brightness() == services::settings::Brightness::dark);
    });
    v_->rotate = settingsSwitch(ui_, texts.rotate(), {}, Glyph::rotate,
                                store != nullptr && store->isRotated(), [store](bool on) {
                                    if (store != nullptr) {
                                        store->setIsRotated(on);
                                    }
                                });
    v_->rotate->setObjectName(QStringLiteral("settings_rotate"));
    v_->miniPlayer =
        settingsSwitch(ui_, texts.settingCurrentPlay(), {}, Glyph::queueMusic,
                       deps_.showControlPanel ? deps_.showControlPanel() : true, [this](bool on) {
                           if (deps_.setShowControlPanel) {
                               deps_.setShowControlPanel(on);
                           }
                       });
    v_->miniPlayer->setObjectName(QStringLiteral("settings_mini_player"));
    auto *love = settingsSwitch(ui_, texts.setting_loveToLibrary(), {}, Glyph::favorite,
                                store == nullptr || store->loveToLibrary(), [store](bool on) {
                                    if (store != nullptr) {
                                        store->setLoveToLibrary(on);
                                    }
                                });
    love->setObjectName(QStringLiteral("settings_love_to_library"));
    auto *autoPlay = settingsSwitch(ui_, texts.autoPlay(), {}, Glyph::play,
                                    store == nullptr || store->autoPlay(), [store](bool on) {
                                        if (store != nullptr) {
                                            store->setAutoPlay(on);
                                        }
                                    });
    autoPlay->setObjectName(QStringLiteral("settings_auto_play"));
    return new SettingsListSection(ui_, {themeRow_, v_->rotate, v_->miniPlayer, love, autoPlay},
                                   texts.settingsPlayback(),
                                   QMargins(0, kit::page.sectionGap, 0, 0));
}

QWidget *SettingsPage::setupSound() {
    const l10n::CustomLocalization texts;
    v_->soundBusy = new components::skeletons::LoadingHeart(SettingsStyle::kBusyMark);
    v_->sound = new SettingsListRow(ui_, {.title = texts.audioQualityCurrent(),
                                          .glyph = Glyph::musicNote,
                                          .trailing = v_->soundBusy});
    v_->sound->setObjectName(QStringLiteral("settings_sound_format"));
    return new SettingsListSection(ui_, {v_->sound}, texts.audioQualityTitleComputer(),
                                   QMargins(0, kit::page.sectionGap, 0, 0));
}

QWidget *SettingsPage::setupMediaKeys() {
    const l10n::CustomLocalization texts;
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    v_->mediaKeysBusy =
        new components::skeletons::LoadingHeart(SettingsStyle::kBusyMark, std::nullopt, trailing);
    v_->mediaKeysCheck = new components::KitButton(
        ui_, texts.remoteKeysCheckAgain(), components::KitButton::Kind::outlined,
        [this]() { utils::spawn(checkMediaKeys()); }, trailing);
    v_->mediaKeysCheck->setObjectName(QStringLiteral("settings_media_keys_check"));
    row->addWidget(v_->mediaKeysBusy);
    row->addWidget(v_->mediaKeysCheck);
    v_->mediaKeys = new SettingsListRow(
        ui_, {.title = texts.remoteKeysDesktop(), .glyph = Glyph::devices, .trailing = trailing});
    v_->mediaKeys->setObjectName(QStringLiteral("settings_media_keys"));
    return new SettingsListSection(ui_, {v_->mediaKeys}, texts.remoteKeysTitle(),
                                   QMargins(0, kit::page.sectionGap, 0, 0));
}

QWidget *SettingsPage::setupFilter() {
    const l10n::CustomLocalization texts;
    services::settings::SettingsStore *store = deps_.store;
    auto *host = new QWidget(this);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toggle = new SettingsListRow(
        ui_, {.title = texts.filter_title(),
              .subtitle = isRussian() ? QStringLiteral("Новые треки, контент, годы и жанры")
                                      : QStringLiteral("New tracks, content, years and genres"),
              .glyph = Glyph::filter,
              .chevron = true,
              .onTap = [this]() {
                  v_->filterExpanded = !v_->filterExpanded;
                  v_->filterBody->setVisible(v_->filterExpanded);
              }});
    toggle->setObjectName(QStringLiteral("settings_filter"));
    if (deps_.filterScreen) {
        // The listening filter screen, embedded: the page scrolls it.
        v_->filterBody = deps_.filterScreen(host);
        v_->filterBody->setObjectName(QStringLiteral("settings_filter_body"));
        v_->filterBody->setContentsMargins(0, kit::page.labelGap, 0, 0);
        v_->filterBody->hide();
        column->addWidget(new SettingsListSection(ui_, {toggle}, texts.filter_title(),
                                                  QMargins(0, kit::page.sectionGap, 0, 0), host));
        column->addWidget(v_->filterBody);
        return host;
    }
    auto *explicitRow =
        settingsSwitch(ui_, texts.skipExplicit(), {}, Glyph::explicitMark,
                       store != nullptr && store->skipExplicit(), [this, store](bool on) {
                           if (deps_.setSkipExplicit) {
                               deps_.setSkipExplicit(on);
                           } else if (store != nullptr) {
                               store->setSkipExplicit(on);
                           }
                       });
    explicitRow->setObjectName(QStringLiteral("settings_skip_explicit"));
    auto *cyrillicRow = settingsSwitch(ui_, texts.skipCyrillic(), {}, Glyph::language,
                                       store != nullptr && store->skipRu(), [this, store](bool on) {
                                           if (deps_.setSkipCyrillic) {
                                               deps_.setSkipCyrillic(on);
                                           } else if (store != nullptr) {
                                               store->setSkipRu(on);
                                           }
                                       });
    cyrillicRow->setObjectName(QStringLiteral("settings_skip_cyrillic"));
    auto *onlyNewRow =
        settingsSwitch(ui_, texts.onlyNew(), texts.onlyNewDescription(), Glyph::newspaper,
                       store != nullptr && store->onlyNew(), [store](bool on) {
                           if (store != nullptr) {
                               store->setOnlyNew(on);
                           }
                       });
    onlyNewRow->setObjectName(QStringLiteral("settings_only_new"));
    v_->filterBody = new SettingsListSection(ui_, {explicitRow, cyrillicRow, onlyNewRow}, {},
                                             QMargins(0, kit::page.labelGap, 0, 0), host);
    v_->filterBody->setObjectName(QStringLiteral("settings_filter_body"));
    v_->filterBody->hide();
    column->addWidget(new SettingsListSection(ui_, {toggle}, texts.filter_title(),
                                              QMargins(0, kit::page.sectionGap, 0, 0), host));
    column->addWidget(v_->filterBody);
    return host;
}

QWidget *SettingsPage::setupArtistPrivacy() {
    const l10n::CustomLocalization texts;
    auto *status = new QWidget;
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(kit::settings.side, kit::settings.vertical, kit::settings.side,
                                  kit::settings.vertical);
    v_->privacyBusy =
        new components::skeletons::LoadingHeart(SettingsStyle::kBusyMark, std::nullopt, status);
    // Shown only when reading the settings failed: its text says so, and
    // pressing it reads them again.
    v_->privacyRetry = new components::KitButton(
        ui_, texts.artistPrivacyLoadFailed(), components::KitButton::Kind::outlined,
        [this]() {
            v_->privacyLoading = true;
            renderArtistPrivacy();
            utils::spawn(loadArtistPrivacy());
        },
        status);
    v_->privacyRetry->setObjectName(QStringLiteral("settings_privacy_retry"));
    statusRow->addWidget(v_->privacyBusy, 0, Qt::AlignCenter);
    statusRow->addWidget(v_->privacyRetry, 0, Qt::AlignCenter);
    v_->hideLikes =
        new SettingsSwitchRow(ui_, texts.hideArtistLikes(), texts.hideArtistLikesDescription(),
                              Glyph::thumbUp, std::nullopt, false, [this](bool on) {
                                  v_->hideLikes->setValue(v_->privacy.hideLikes);
                                  utils::spawn(saveArtistPrivacy({on, v_->privacy.hideDislikes}));
                              });
    v_->hideLikes->setObjectName(QStringLiteral("settings_hide_likes"));
    v_->hideDislikes = new SettingsSwitchRow(
        ui_, texts.hideArtistDislikes(), texts.hideArtistDislikesDescription(), Glyph::thumbDown,
        std::nullopt, false, [this](bool on) {
            v_->hideDislikes->setValue(v_->privacy.hideDislikes);
            utils::spawn(saveArtistPrivacy({v_->privacy.hideLikes, on}));
        });
    v_->hideDislikes->setObjectName(QStringLiteral("settings_hide_dislikes"));
    // The spinner or the retry on a card of their own, the switches on
    // another: a hidden row would still leave its hairline behind.
    auto *host = new QWidget(this);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    v_->privacyStatus = new SettingsListSection(ui_, {status}, texts.artistPrivacySettings(),
                                                QMargins(0, kit::page.sectionGap, 0, 0), host);
    v_->privacySwitches = new SettingsListSection(ui_, {v_->hideLikes, v_->hideDislikes},
                                                  texts.artistPrivacySettings(),
                                                  QMargins(0, kit::page.sectionGap, 0, 0), host);
    column->addWidget(v_->privacyStatus);
    column->addWidget(v_->privacySwitches);
    renderArtistPrivacy();
    return host;
}

QWidget *SettingsPage::setupAccount() {
    const l10n::CustomLocalization texts;
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    v_->accountBusy =
        new components::skeletons::LoadingHeart(SettingsStyle::kBusyMark, std::nullopt, trailing);
    v_->accountAction = settingsActionLabel(ui_, trailing);
    v_->accountAction->setObjectName(QStringLiteral("settings_account_action"));
    row->addWidget(v_->accountBusy);
    row->addWidget(v_->accountAction);
    v_->account = new SettingsListRow(ui_, {.title = QStringLiteral("Apple ID"),
                                            .subtitle = texts.spotifyAuthStatusNotConnected(),
                                            .glyph = Glyph::person,
                                            .trailing = trailing,
                                            .onTap = [this]() { utils::spawn(tapAccount()); }});
    v_->account->setObjectName(QStringLiteral("settings_account"));
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, v_->accountAction,
            [this]() { settingsTextColor(v_->accountAction, ui_.theme.colors().primary); });
    renderAccount();
    std::vector<QWidget *> rows{v_->account};
    // The second streaming service's account, where it can be connected
    // (the build names the app's client id with that service).
    if (deps_.streamingAccount.connect) {
        rows.push_back(new components::StreamingAccountRow(ui_, deps_.streamingAccount));
    }
    return new SettingsListSection(ui_, std::move(rows), texts.settingsAccount(),
                                   QMargins(0, kit::page.sectionGap, 0, 0));
}

QWidget *SettingsPage::setupSupport() {
    const l10n::CustomLocalization texts;
    auto *mail = new SettingsListRow(ui_, {.title = deps_.supportAddress,
                                           .glyph = Glyph::mail,
                                           .onTap = [this]() { mailSupport(); }});
    mail->setObjectName(QStringLiteral("settings_support_mail"));
    auto *review = new SettingsListRow(
        ui_, {.title = isRussian() ? QStringLiteral("Оценить Lirva") : QStringLiteral("Rate Lirva"),
              .glyph = Glyph::star,
              .chevron = true,
              .onTap = [this]() {
                  if (deps_.review) {
                      deps_.review();
                  }
              }});
    review->setObjectName(QStringLiteral("settings_review"));
    return new SettingsListSection(ui_, {mail, review}, texts.settingsSupport(),
                                   QMargins(0, kit::page.sectionGap, 0, 0));
}

QWidget *SettingsPage::setupLastLines() {
    auto *host = new QWidget(this);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, kit::page.sectionGap, 0, 0);
    column->setSpacing(SettingsStyle::kVersionGap);
    auto *site = new SettingsTextLine(ui_, deps_.website.toString(), true, host);
    site->setObjectName(QStringLiteral("settings_website"));
    site->setOnTap([this]() {
        if (deps_.openUrl) {
            deps_.openUrl(deps_.website);
        }
    });
    site->setOnDoubleTap([this]() {
        if (deps_.copyToClipboard) {
            deps_.copyToClipboard(deps_.website.toString());
        }
    });
    auto *version =
        new SettingsTextLine(ui_, QStringLiteral("version: ") + deps_.version, false, host);
    version->setObjectName(QStringLiteral("settings_version"));
    column->addWidget(site, 0, Qt::AlignHCenter);
    column->addWidget(version, 0, Qt::AlignHCenter);
    return host;
}

void SettingsPage::render(const SettingsState &state) {
    const bool hasData = state.data().has_value();
    const bool failed = !hasData && state.error() != nullptr;
    const bool placeholder = !hasData && !failed;
    const bool row = hasData && state.data()->storefronts.has_value();
    v_->storefrontPlaceholder->setVisible(placeholder);
    v_->storefrontError->setVisible(failed);
    storefrontRow_->setVisible(row);
    v_->storefrontSlot->setVisible(placeholder || failed || row);
    if (row && state.data()->storeFront) {
        QString id = deps_.selection.selectedId ? deps_.selection.selectedId() : QString();
        std::optional<app::settings::StorefrontData> current = state.data()->storeFront;
        for (const auto &storefront : *state.data()->storefronts) {
            if (!id.isEmpty() && storefront.id.toLower() == id.toLower()) {
                current = storefront;
            }
        }
        storefrontRow_->setSubtitle(app::settings::storefrontSubtitle(*current));
    }
    if (deps_.currentLocale) {
        languageRow_->setSubtitle(app::settings::langLabel(deps_.currentLocale(), false));
    }
    if (deps_.store != nullptr) {
        v_->rotate->setValue(deps_.store->isRotated());
    }
}

void SettingsPage::openStorefronts() {
    if (!deps_.bloc || !deps_.bloc->state().data() || !deps_.bloc->state().data()->storefronts) {
        return;
    }
    const app::settings::SettingsViewModel model = *deps_.bloc->state().data();
    QString currentId = deps_.selection.selectedId ? deps_.selection.selectedId() : QString();
    if (currentId.isEmpty() && model.storeFront) {
        currentId = model.storeFront->id;
    }
    const QPointer<SettingsPage> self(this);
    ui::AdaptiveModalOptions options;
    options.background = ui_.theme.colors().surface;
    options.expand = false;
    auto *modal = new ui::AdaptiveModal(
        window(), ui_, options, [self, model, currentId](ui::AdaptiveModal &sheet) -> QWidget * {
            const QPointer<QWidget> sheetRef(&sheet);
            return new StorefrontPicker(
                self->ui_, *model.storefronts, currentId,
                [self, sheetRef](const app::settings::StorefrontData &storefront) {
                    if (self) {
                        utils::spawn(self->selectStorefront(storefront, sheetRef));
                    }
                });
        });
    modal->setObjectName(QStringLiteral("store_front_sheet"));
    modal->show();
}

void SettingsPage::openLanguages() {
    const std::optional<l10n::LocaleId> current =
        deps_.store != nullptr ? deps_.store->locale() : std::nullopt;
    const QPointer<SettingsPage> self(this);
    ui::AdaptiveModalOptions options;
    options.background = ui_.theme.colors().surface;
    options.expand = false;
    auto *modal = new ui::AdaptiveModal(
        window(), ui_, options, [self, current](ui::AdaptiveModal &sheet) -> QWidget * {
            const QPointer<QWidget> sheetRef(&sheet);
            return new ChangeLang(self->ui_, current,
                                  [self, sheetRef](const l10n::LocaleId &locale) {
                                      if (self) {
                                          utils::spawn(self->chooseLanguage(locale, sheetRef));
                                      }
                                  });
        });
    modal->setObjectName(QStringLiteral("language_sheet"));
    modal->show();
}

QCoro::Task<void> SettingsPage::chooseLanguage(l10n::LocaleId locale, QPointer<QWidget> sheet) {
    // Copies: a new language builds the app's pages again, this one too, so
    // what the rest needs must outlive the page.
    const std::shared_ptr<app::settings::SettingsBloc> bloc = deps_.bloc;
    utils::Scheduler &scheduler = ui_.scheduler;
    if (deps_.changeLocale) {
        co_await deps_.changeLocale(locale);
    }
    // A turn of the loop later, so the new locale's redraw comes first.
    co_await scheduler.sleepAsync(0);
    if (!sheet) {
        co_return;
    }
    if (bloc) {
        bloc->add(std::make_shared<app::settings::LoadSettingsEvent>());
    }
    if (auto *modal = qobject_cast<ui::AdaptiveModal *>(sheet.data())) {
        modal->close();
    }
}

QCoro::Task<void> SettingsPage::selectStorefront(app::settings::StorefrontData storefront,
                                                 QPointer<QWidget> sheet) {
    const QPointer<SettingsPage> self(this);
    app::settings::StorefrontSelectionDeps selection = deps_.selection;
    selection.scheduler = &ui_.scheduler;
    const bool done = co_await app::settings::StorefrontSelection::select(std::move(selection),
                                                                          std::move(storefront));
    if (!self || !done || !sheet) {
        co_return;
    }
    if (auto *modal = qobject_cast<ui::AdaptiveModal *>(sheet.data())) {
        modal->close();
    }
}

void SettingsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The host is asked every 2 s while the page is on screen.
    if (!v_->soundTimer.isActive()) {
        utils::spawn(refreshSound());
        v_->soundTimer.startPeriodic(kSoundPollMs, this,
                                     [this]() { utils::spawn(refreshSound()); });
    }
}

void SettingsPage::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    v_->soundTimer.stop();
}

QCoro::Task<void> SettingsPage::refreshSound() {
    if (v_->soundRefreshing) {
        co_return;
    }
    const QPointer<SettingsPage> self(this);
    v_->soundRefreshing = true;
    QString name = QStringLiteral("unknown");
    if (deps_.audioQuality) {
        try {
            name = co_await deps_.audioQuality();
        } catch (const std::exception &error) {
            settingsPageLogger().w(QStringLiteral("Sound format unavailable: ") +
                                       QString::fromUtf8(error.what()),
                                   QString::fromLatin1(kSettingsTag));
            name = QStringLiteral("unknown");
        }
    }
    if (!self) {
        co_return;
    }
    v_->soundRefreshing = false;
    if (v_->soundName != name) {
        v_->soundName = name;
        v_->soundBusy->hide();
        v_->sound->setSubtitle(settingsAudioQualityLabel(name));
    }
}

QCoro::Task<void> SettingsPage::checkMediaKeys() {
    if (v_->mediaKeysChecking) {
        co_return;
    }
    const QPointer<SettingsPage> self(this);
    v_->mediaKeysChecking = true;
    v_->mediaKeysBusy->show();
    v_->mediaKeysCheck->hide();
    v_->mediaKeys->setSubtitle(QString());
    std::optional<bool> granted;
    if (deps_.mediaKeyAccess) {
        try {
            granted = co_await deps_.mediaKeyAccess();
        } catch (const std::exception &) {
            granted.reset();
        }
    }
    if (!self) {
        co_return;
    }
    v_->mediaKeysChecking = false;
    v_->mediaKeysBusy->hide();
    v_->mediaKeysCheck->show();
    const l10n::CustomLocalization texts;
    // This desktop gives the keys to whoever asks through its media player
    // interface: there is no permission to grant, and no settings to open.
    v_->mediaKeys->setSubtitle(!granted   ? texts.remoteKeysCheckFailed()
                               : *granted ? texts.remoteKeysNoPermissionNeeded()
                                          : texts.remoteKeysNotGranted());
}

QCoro::Task<void> SettingsPage::loadArtistPrivacy() {
    const QPointer<SettingsPage> self(this);
    std::optional<ArtistPrivacy> loaded;
    bool threw = false;
    if (deps_.loadArtistPrivacy) {
        try {
            loaded = co_await deps_.loadArtistPrivacy();
        } catch (const std::exception &) {
            threw = true;
        }
    }
    if (!self) {
        co_return;
    }
    v_->privacyLoading = false;
    v_->privacyFailed = threw || !loaded;
    if (loaded) {
        v_->privacy = *loaded;
    }
    renderArtistPrivacy();
}

QCoro::Task<void> SettingsPage::saveArtistPrivacy(ArtistPrivacy wanted) {
    if (v_->privacySaving || !deps_.saveArtistPrivacy) {
        co_return;
    }
    const QPointer<SettingsPage> self(this);
    v_->privacySaving = true;
    bool saved = false;
    try {
        saved = co_await deps_.saveArtistPrivacy(wanted);
    } catch (const std::exception &) {
        saved = false;
    }
    if (!self) {
        co_return;
    }
    v_->privacySaving = false;
    if (saved) {
        v_->privacy = wanted;
        renderArtistPrivacy();
    } else if (deps_.showMessage) {
        deps_.showMessage(l10n::CustomLocalization().artistPrivacySaveFailed());
    }
}

void SettingsPage::renderArtistPrivacy() {
    const bool ready = !v_->privacyLoading && !v_->privacyFailed;
    v_->privacyBusy->setVisible(v_->privacyLoading);
    v_->privacyRetry->setVisible(!v_->privacyLoading && v_->privacyFailed);
    v_->privacyStatus->setVisible(!ready);
    v_->privacySwitches->setVisible(ready);
    v_->hideLikes->setValue(v_->privacy.hideLikes);
    v_->hideDislikes->setValue(v_->privacy.hideDislikes);
}

QCoro::Task<void> SettingsPage::loadAccount() {
    const QPointer<SettingsPage> self(this);
    std::optional<QString> userId;
    if (deps_.accountUserId) {
        try {
            userId = co_await deps_.accountUserId();
        } catch (const std::exception &error) {
            settingsPageLogger().w(QStringLiteral("Unable to parse Lirva auth token"),
                                   QString::fromLatin1(kSettingsTag));
            Q_UNUSED(error);
        }
    }
    if (!self) {
        co_return;
    }
    v_->accountUserId = userId;
    renderAccount();
}

void SettingsPage::renderAccount() {
    const l10n::CustomLocalization texts;
    const bool connected = v_->accountUserId && !v_->accountUserId->isEmpty();
    v_->account->setSubtitle(connected ? texts.spotifyAuthStatusConnected()
                                       : texts.spotifyAuthStatusNotConnected());
    v_->accountAction->setText(connected ? texts.spotifyDisconnect() : texts.loginStart());
    v_->accountAction->setVisible(!v_->accountBusyFlag);
    v_->accountBusy->setVisible(v_->accountBusyFlag);
    v_->account->setEnabled(!v_->accountBusyFlag);
}

QCoro::Task<void> SettingsPage::tapAccount() {
    if (v_->accountBusyFlag) {
        co_return;
    }
    const QPointer<SettingsPage> self(this);
    const bool connected = v_->accountUserId && !v_->accountUserId->isEmpty();
    const l10n::CustomLocalization texts;
    if (connected) {
        const bool yes =
            deps_.confirm
                ? co_await deps_.confirm(QStringLiteral("Apple ID"), texts.spotifyDisconnect())
                : co_await settingsConfirm(window(), ui_, QStringLiteral("Apple ID"),
                                           texts.spotifyDisconnect());
        if (!self || !yes) {
            co_return;
        }
    }
    v_->accountBusyFlag = true;
    renderAccount();
    try {
        if (connected && deps_.unlinkAccount) {
            co_await deps_.unlinkAccount();
        } else if (!connected && deps_.linkAccount) {
            co_await deps_.linkAccount();
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        settingsPageLogger().w(QStringLiteral("Unable to update Apple ID account state"),
                               QString::fromLatin1(kSettingsTag));
        if (self && deps_.showError) {
            deps_.showError(error);
        }
    }
    if (!self) {
        co_return;
    }
    co_await loadAccount();
    if (!self) {
        co_return;
    }
    v_->accountBusyFlag = false;
    renderAccount();
}

void SettingsPage::mailSupport() {
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(deps_.supportAddress);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QString());
    query.addQueryItem(QStringLiteral("body"),
                       QStringLiteral("\r\nLinux\r\n") + deps_.version + QStringLiteral("\r\n"));
    mail.setQuery(query.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    if (deps_.openUrl && deps_.openUrl(mail)) {
        return;
    }
    if (deps_.copyToClipboard) {
        deps_.copyToClipboard(deps_.supportAddress);
    }
    if (deps_.showMessage) {
        deps_.showMessage(isRussian()
                              ? QStringLiteral("Почтовое приложение не найдено. Адрес поддержки "
                                               "скопирован.")
                              : QStringLiteral("No email app found. Support address copied."));
    }
}

bool SettingsPage::isRussian() const {
    return deps_.currentLocale && deps_.currentLocale().languageCode() == QLatin1String("ru");
}

void SettingsPage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
}

} // namespace lirva::app::screens::settings
