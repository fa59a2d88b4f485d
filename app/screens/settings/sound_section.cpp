/*
 * Shows the host's sound format in one row and asks for it again when a change is reported. The
 * constructor builds the row with a busy mark, connects the watcher and starts the first query,
 * with refresh() as the entry for both. `asking_` keeps it to one query at a time, and `askAgain_`
 * folds the changes that arrive meanwhile into a single further query.
 */
#include "app/screens/settings/sound_section.h"

#include "app/components/settings_list.h"
#include "app/components/skeletons/loading_heart.h"
#include "app/l10n/custom_localization.h"
#include "app/screens/settings/settings_rows.h"
#include "app/screens/settings/settings_style.h"
#include "utils/logger.h"
#include "utils/spawn.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace lirva::app::screens::settings {

SoundSection::SoundSection(ui::UiContext ui, const SettingsPageDeps &deps, QWidget *parent)
    : QWidget(parent), audioQuality_(deps.audioQuality) {
    const l10n::CustomLocalization texts;
    busy_ = new components::skeletons::LoadingHeart(SettingsStyle::kBusyMark);
    row_ = new components::SettingsListRow(ui, {.title = texts.audioQualityCurrent(),
                                                .glyph = components::Glyph::musicNote,
                                                .trailing = busy_});
    row_->setObjectName(QStringLiteral("settings_sound_format"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new components::SettingsListSection(
        ui, {row_}, texts.audioQualityTitleComputer(), settingsSectionMargins(), this));
    // Connected only after the row exists, because a refresh can run straight through to
    // setSubtitle(). Passing `this` ties the watch to the section's life.
    if (deps.watchSound) {
        deps.watchSound(this, [this]() { refresh(); });
    }
    refresh();
}

// Names are matched exactly, case included. Four of the wordings are fixed text, the same in each
// language; the others come from the localisation.
QString SoundSection::label(const QString &name) {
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

void SoundSection::refresh() {
    // Three changes during one query set the flag three times but lead to one more query, not
    // three.
    if (asking_) {
        askAgain_ = true;
        return;
    }
    utils::spawn(refreshAsync());
}

QCoro::Task<void> SoundSection::refreshAsync() {
    // The section may be destroyed while the query is awaited, so members may be touched again
    // only after this pointer has been checked.
    const QPointer<SoundSection> self(this);
    asking_ = true;
    QString name = QStringLiteral("unknown");
    // With no query function the name stays "unknown", and the row says so instead of staying
    // busy.
    if (audioQuality_) {
        try {
            name = co_await audioQuality_();
        } catch (const std::exception &error) {
            // Uses no member of the section, which may be gone by now.
            settingsPageLogger().w(QStringLiteral("Sound format unavailable: ") +
                                       QString::fromUtf8(error.what()),
                                   QString::fromLatin1(kSettingsTag));
            name = QStringLiteral("unknown");
        }
    }
    if (!self) {
        co_return;
    }
    asking_ = false;
    // `shown_` starts empty, so the first answer always counts as new, even "unknown", and hides
    // the busy mark. Later equal answers leave the row alone.
    if (shown_ != name) {
        shown_ = name;
        busy_->hide();
        row_->setSubtitle(label(name));
    }
    // `asking_` is already false here, so this refresh() starts a query; clearing the flag first
    // keeps it from repeating without a new change.
    if (askAgain_) {
        askAgain_ = false;
        refresh();
    }
}

} // namespace lirva::app::screens::settings
