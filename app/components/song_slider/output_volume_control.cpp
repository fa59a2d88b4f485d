/*
 * Draws the volume controls of one audio output and turns clicks and drags into callbacks. Values
 * come in through setValues(); a mute or volume request changes nothing in values_, so the row
 * shows the outcome only once new values arrive. The exception is drag_, which overrides the
 * incoming volume from the first drag step until endDrag() or setValues() drops it. Changes of
 * values, drag or theme all end in render(), which rebuilds texts, colours, visibility and enabled
 * states from values_ and drag_.
 */
#include "app/components/song_slider/output_volume_control.h"

#include "app/components/base_icon_button.h"
#include "app/components/lirva_icon.h"
#include "app/components/onboarding/busy_indicator.h"
#include "app/components/song_slider/song_slider_track.h"
#include "app/l10n/custom_localization.h"
#include "app/ui/layout_items.h"
#include "app/ui/theme/custom_theme.h"
#include "app/ui/widget_palette.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lirva::app::components::song_slider {

namespace {

// Pixels between the items of a row; the rows themselves sit half of this, 4 px, apart.
constexpr int kRowGap = 8;
constexpr int kSpinnerEdge = 12;
constexpr int kErrorGlyph = 18;
constexpr int kMuteGlyph = 22;
constexpr int kRecheckGlyph = 16;
// Room for "100%".
constexpr int kPercentWidth = 44;

void volumeTint(QLabel *label, const QColor &color) {
    ui::setTextColor(*label, color);
}

// Escapes the text because the label parses it as HTML. The single three-argument arg() call
// substitutes in one pass, so a "%2" inside the text is not replaced again. QColor::name() gives
// #rrggbb, without alpha.
QString volumeLink(const QString &text, const QColor &color) {
    return QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:underline\">%3</a>")
        .arg(QString::fromLatin1(OutputVolumeControl::kCompanionSite), color.name(),
             text.toHtmlEscaped());
}

} // namespace

OutputVolumeControl::OutputVolumeControl(ui::UiContext ui, Actions actions, QWidget *parent)
    : QWidget(parent), ui_(ui), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("output_volume_control"));
    // The widgets must exist before the first render(), which uses their pointers unchecked. With
    // default values_ that first draw shows a disabled slider, a dash as the percentage and the
    // unsupported note.
    setupRows();
    connect(&ui_.theme, &ui::theme::CustomTheme::themeChanged, this, [this]() { render(); });
    render();
}

void OutputVolumeControl::setupRows() {
    const auto &theme = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    auto *column = ui::marginlessColumn(this, kRowGap / 2);

    auto *first = new QHBoxLayout;
    first->setSpacing(kRowGap);
    label_ = new QLabel(texts.outputVolumeLabel(), this);
    label_->setObjectName(QStringLiteral("output_volume_label"));
    label_->setToolTip(texts.outputVolumeSystemHint());
    label_->setFont(theme.font(theme.text.labelLarge));
    first->addWidget(label_);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("output_volume_name"));
    // Output names come from the caller; plain text keeps any markup in them literal.
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(theme.font(theme.text.bodySmall));
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    first->addWidget(name_);
    companion_ = new QLabel(this);
    companion_->setObjectName(QStringLiteral("output_volume_companion"));
    companion_->setTextFormat(Qt::RichText);
    companion_->setFont(theme.font(theme.text.bodySmall));
    companion_->setAccessibleDescription(QStringLiteral("link"));
    connect(companion_, &QLabel::linkActivated, this, [this](const QString &url) {
        if (actions_.openUrl) {
            actions_.openUrl(url);
        }
    });
    first->addWidget(companion_);
    first->addStretch(1);
    spinner_ = new onboarding::BusyIndicator(ui_, this);
    spinner_->setFixedSize(kSpinnerEdge, kSpinnerEdge);
    first->addWidget(spinner_);
    error_ = new LirvaIcon(Glyph::error, kErrorGlyph, theme.colors.error, this);
    error_->setObjectName(QStringLiteral("output_volume_error"));
    error_->setToolTip(texts.outputVolumeError());
    first->addWidget(error_);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(kRowGap);
    // Builds one of two buttons that differ only in glyph and key; render() shows one at a time.
    // The action reads values_.muted when pressed, so both ask for the opposite of the latest
    // known state.
    const auto muteButton = [this](Glyph glyph, const QString &key) {
        return new BaseIconButton(ui_, glyph, QString(),
                                  {.action =
                                       [this]() {
                                           if (actions_.mutedChanged) {
                                               actions_.mutedChanged(!values_.muted);
                                           }
                                       },
                                   .color = ui_.theme.theme().colors.onSurface,
                                   .key = key,
                                   .showShadow = false,
                                   .size = kMuteGlyph},
                                  this);
    };
    mute_ = muteButton(Glyph::volumeUp, QStringLiteral("output_volume_mute"));
    unmute_ = muteButton(Glyph::volumeOff, QStringLiteral("output_volume_unmute"));
    second->addWidget(mute_);
    second->addWidget(unmute_);
    // A key press moves the volume by 5 %.
    slider_ = new SongSliderTrack(ui_, {.compact = true, .showTimes = false, .step = 0.05}, this);
    slider_->setObjectName(QStringLiteral("output_volume_slider"));
    slider_->setAccessibleName(texts.outputVolumeLabel());
    connect(slider_, &SongSliderTrack::dragged, this, [this](double value) { dragTo(value); });
    // A key step emits dragged and dragFinished back to back, so it takes the same path as a mouse
    // drag: dragTo() sets drag_, then endDrag() clears it.
    connect(slider_, &SongSliderTrack::dragFinished, this, [this]() { endDrag(); });
    second->addWidget(slider_, 1);
    percent_ = new QLabel(this);
    percent_->setObjectName(QStringLiteral("output_volume_percent"));
    percent_->setFont(theme.font(theme.text.labelMedium));
    // A fixed width keeps the slider from changing length between "5%" and "100%".
    percent_->setFixedWidth(kPercentWidth);
    percent_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    second->addWidget(percent_);
    column->addLayout(second);

    // A widget rather than a bare layout, so that render() can hide the notes and the button
    // together.
    unsupportedRow_ = new QWidget(this);
    auto *third = ui::marginlessRow(unsupportedRow_, kRowGap);
    auto *notes = new QVBoxLayout;
    notes->setSpacing(0);
    unsupported_ = new QLabel(texts.outputVolumeUnsupported(), unsupportedRow_);
    unsupported_->setObjectName(QStringLiteral("output_volume_unsupported"));
    unsupported_->setWordWrap(true);
    unsupported_->setFont(theme.font(theme.text.bodySmall));
    notes->addWidget(unsupported_);
    install_ = new QLabel(unsupportedRow_);
    install_->setObjectName(QStringLiteral("output_volume_install"));
    install_->setTextFormat(Qt::RichText);
    install_->setFont(theme.font(theme.text.bodySmall));
    install_->setAccessibleDescription(QStringLiteral("link"));
    connect(install_, &QLabel::linkActivated, this, [this](const QString &url) {
        if (actions_.openUrl) {
            actions_.openUrl(url);
        }
    });
    notes->addWidget(install_);
    third->addLayout(notes, 1);
    recheck_ = new BaseIconButton(ui_, Glyph::refresh, texts.outputVolumeCheckPexa(),
                                  {.action =
                                       [this]() {
                                           if (actions_.refresh) {
                                               actions_.refresh();
                                           }
                                       },
                                   .color = theme.colors.onSurface,
                                   .key = QStringLiteral("output_volume_recheck"),
                                   .showShadow = false,
                                   .size = kRecheckGlyph},
                                  unsupportedRow_);
    third->addWidget(recheck_, 0, Qt::AlignTop);
    column->addWidget(unsupportedRow_);
}

void OutputVolumeControl::setValues(const OutputVolumeValues &values) {
    // A new output, or control taken away, ends the drag.
    if (values.outputId != values_.outputId || !values.canControl) {
        drag_.reset();
    }
    // Stored only after the check above, which needs the old output id. A drag in progress
    // survives updates for the same output, so incoming volumes don't pull the thumb away from the
    // pointer.
    values_ = values;
    render();
}

// Takes the first value present. With a volume of 0.3 and a desired 0.5 it gives 0.5, and during a
// drag to 0.7 it gives 0.7. The finite check is needed because std::clamp passes NaN through;
// infinity also becomes 0, not 1.
double OutputVolumeControl::displayedVolume() const {
    const double volume =
        drag_.value_or(values_.desiredVolume.value_or(values_.volume.value_or(0)));
    return std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
}

// The dash depends on the output's own volume alone, so it stays even while a drag or desired
// value exists. Otherwise the shown volume is rounded: 0.456 gives "46%".
QString OutputVolumeControl::percentText() const {
    if (!values_.volume) {
        return QStringLiteral("—");
    }
    return QString::number(std::lround(displayedVolume() * 100)) + QLatin1Char('%');
}

bool OutputVolumeControl::sliderEnabled() const {
    return values_.canControl && values_.canSetVolume;
}

bool OutputVolumeControl::muteEnabled() const {
    return values_.canControl && values_.canMute;
}

// Cuts the mark by its length in QChars, 7, not by its 8 UTF-8 bytes, hence the conversion first.
// render() puts the separator and the link back as a label of their own.
QString OutputVolumeControl::shownName() const {
    const QString mark = QString::fromUtf8(kCompanionMark);
    return showsCompanionLink() ? values_.outputName.chopped(mark.size()) : values_.outputName;
}

bool OutputVolumeControl::showsCompanionLink() const {
    return values_.outputName.endsWith(QString::fromUtf8(kCompanionMark));
}

bool OutputVolumeControl::showsUnsupported() const {
    return !values_.canSetVolume;
}

bool OutputVolumeControl::showsInstallLink() const {
    return showsUnsupported() &&
           values_.outputName.toLower().contains(QStringLiteral("audient id14"));
}

// Tests for exactly zero, not for the rounded percentage: 0.004 reads "0%" but still shows the
// volume-on glyph.
bool OutputVolumeControl::muteShowsOff() const {
    return values_.muted || displayedVolume() == 0.0;
}

// Follows the muted flag rather than the glyph, so at zero volume without mute it still names what
// a press asks for.
QString OutputVolumeControl::muteTooltip() const {
    const l10n::CustomLocalization texts;
    return values_.muted ? texts.unmuteOutput() : texts.muteOutput();
}

// Sets and draws the drag value before the callback, so a callback that calls setValues() at once
// finds drag_ in place and the thumb stays put.
void OutputVolumeControl::dragTo(double volume) {
    if (!sliderEnabled()) {
        return;
    }
    drag_ = std::clamp(volume, 0.0, 1.0);
    render();
    if (actions_.volumeChanged) {
        actions_.volumeChanged(*drag_);
    }
}

// Sends the final volume once more, then lets go of it. The copy is needed because the callback
// may reach setValues(), which can reset drag_. Clearing comes after the callback, so a desired
// volume set during it takes over without a jump; with none set, the row falls back to the
// output's volume.
void OutputVolumeControl::endDrag() {
    if (!drag_) {
        return;
    }
    const double last = *drag_;
    if (actions_.volumeChanged) {
        actions_.volumeChanged(last);
    }
    drag_.reset();
    render();
}

void OutputVolumeControl::render() {
    const auto &theme = ui_.theme.theme();
    const l10n::CustomLocalization texts;
    volumeTint(label_, theme.colors.onSurface);
    volumeTint(name_, theme.hint);
    volumeTint(unsupported_, theme.hint);
    name_->setText(shownName());
    name_->setToolTip(values_.outputName);
    companion_->setVisible(showsCompanionLink());
    companion_->setText(
        QStringLiteral("<span style=\"color:%1\"> · </span>").arg(theme.hint.name()) +
        volumeLink(QStringLiteral("Pexa"), theme.colors.primary));
    spinner_->setVisible(values_.syncing);
    error_->setVisible(values_.hasError);
    error_->setColor(theme.colors.error);
    const bool off = muteShowsOff();
    mute_->setVisible(!off);
    unmute_->setVisible(off);
    for (BaseIconButton *button : {mute_, unmute_}) {
        button->setToolTip(muteTooltip());
        button->setAccessibleName(muteTooltip());
        button->setEnabled(muteEnabled());
        button->setGlyphColor(muteEnabled() ? theme.colors.onSurface : theme.disabled);
    }
    const QString spoken = QString::number(std::lround(displayedVolume() * 100)) + QLatin1Char('%');
    // A duration of 1.0 makes the slider's positions volume fractions, so its step of 0.05 is 5 %.
    // The spoken text replaces the clock a screen reader would otherwise get.
    slider_->setValues(SongSliderValues{displayedVolume(), 1.0, {}, {}, spoken});
    // Must follow setValues(), which enables the slider whenever it is given values.
    slider_->setEnabled(sliderEnabled());
    slider_->setAccessibleDescription(spoken);
    percent_->setText(percentText());
    volumeTint(percent_, theme.hint);
    unsupportedRow_->setVisible(showsUnsupported());
    install_->setVisible(showsInstallLink());
    install_->setText(volumeLink(texts.outputVolumeInstallPexa(), theme.colors.primary));
    recheck_->setVisible(showsInstallLink());
}

} // namespace lirva::app::components::song_slider
