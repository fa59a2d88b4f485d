/*
 * Supplies the desktop side of the music features: the player, the link opener, the credential
 * prompt and the bundle of services handed to the music code. Whether a link can be opened is
 * worked out from the XDG association files, going from folders to files to desktop entries that
 * must exist on disk. The player is chosen once, at construction, from an environment variable,
 * while the subscription offer is read from the user settings whenever the bundle is requested.
 */
#include "host/desktop_platform.h"

#include "host/platform/simulated_music_player.h"
#include "host/platform/user_settings.h"
#include "host/preview/loader/deferred_preview_player.h"
#include "host/preview/loader/preview_module.h"
#include "host/sign_in/dialog_credential_prompt.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

namespace lirva::host {

namespace {

// Returns the user's own folder first and the shared ones after it, so callers search in order of
// precedence. An empty variable counts as unset. With neither config variable set, a home of
// /home/u gives /home/u/.config and then /etc/xdg.
QStringList xdgFolders(const char *homeVariable, const QString &homeDefault,
                       const char *dirsVariable, const QString &dirsDefault) {
    QString home = qEnvironmentVariable(homeVariable);
    if (home.isEmpty()) {
        home = QDir::homePath() + homeDefault;
    }
    QString dirs = qEnvironmentVariable(dirsVariable);
    if (dirs.isEmpty()) {
        dirs = dirsDefault;
    }
    QStringList folders{home};
    folders += dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders;
}

// The desktop entries listed for `key` under `section` of one ini-like
// file, in their order ("a.desktop;b.desktop;").
QStringList entriesOf(const QString &path, const QString &section, const QString &key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each header switches reading on or off, so a key of the same name in another section
            // is passed over.
            inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        // Requiring a position above 0 drops lines without "=" and lines with an empty key. For
        // "x-scheme-handler/https=a.desktop;b.desktop;" the position is 22, and the text from 23
        // on splits into two entries, the last ";" adding none. The first matching line ends the
        // search.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inSection && equals > 0 && line.left(equals).trimmed() == key) {
            return line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
    }
    return {};
}

// Tells whether an entry's file exists in one of the folders. Association lists can still name
// programs that have been removed, so being listed is not enough.
bool desktopEntryInstalled(const QStringList &applicationFolders, const QString &entry) {
    // Entry ids never hold a path; one that does is not trusted.
    if (entry.contains(QLatin1Char('/')) || !entry.endsWith(QLatin1String(".desktop"))) {
        return false;
    }
    for (const QString &folder : applicationFolders) {
        if (QFile::exists(QDir(folder).filePath(entry))) {
            return true;
        }
    }
    return false;
}

Q_LOGGING_CATEGORY(lcDesktopPlatform, "lirva.host.platform")

// LIRVA_PLAYER: "simulated" for the silent player of the tests; anything
// else is the player that is heard.
std::unique_ptr<platform::MusicPlayer> makeDesktopPlayer(utils::Scheduler &scheduler) {
    const QString choice = qEnvironmentVariable("LIRVA_PLAYER");
    if (choice == QLatin1String("simulated")) {
        qCInfo(lcDesktopPlatform) << "LIRVA_PLAYER=simulated: playback makes no sound";
        return std::make_unique<platform::SimulatedMusicPlayer>(scheduler);
    }
    // An unset variable and "preview" both select the preview player silently; another value
    // selects it too, but leaves a warning so that a typing error gets noticed.
    if (!choice.isEmpty() && choice != QLatin1String("preview")) {
        qCWarning(lcDesktopPlatform).noquote()
            << "LIRVA_PLAYER=" + choice + " is unknown; the preview player plays";
    }
    // Its module is loaded once something is to be played, not at start.
    return std::make_unique<preview::DeferredPreviewPlayer>([&scheduler](QString *error) {
        // The scheduler is captured by reference and used when the loader runs, after this
        // function has returned, so it must outlive the player.
        return preview::loadPreviewModulePlayer(scheduler, error);
    });
}

} // namespace

// Looks for explicit associations first and falls back to the caches of what installed programs
// declare. The caller only needs a yes or no, so the first installed entry settles it, and an
// entry that isn't installed just moves the search on.
bool desktopHasSchemeHandler(const QString &scheme) {
    static const QRegularExpression kScheme(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    // Schemes are case-insensitive but the keys are compared exactly, so "HTTPS" has to become
    // "https" before the key is built.
    const QString lower = scheme.toLower();
    if (!kScheme.match(lower).hasMatch()) {
        return false;
    }
    const QString key = QStringLiteral("x-scheme-handler/") + lower;
    const QStringList configFolders = xdgFolders("XDG_CONFIG_HOME", QStringLiteral("/.config"),
                                                 "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    QStringList applicationFolders;
    for (const QString &data :
         xdgFolders("XDG_DATA_HOME", QStringLiteral("/.local/share"), "XDG_DATA_DIRS",
                    QStringLiteral("/usr/local/share:/usr/share"))) {
        applicationFolders << QDir(data).filePath(QStringLiteral("applications"));
    }
    QStringList associationFiles;
    // With no XDG variables set this gives five files: two from the config folders, then three
    // from the data folders.
    for (const QString &folder : configFolders + applicationFolders) {
        associationFiles << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    }
    for (const QString &file : associationFiles) {
        for (const char *section : {"Default Applications", "Added Associations"}) {
            for (const QString &entry : entriesOf(file, QString::fromLatin1(section), key)) {
                if (desktopEntryInstalled(applicationFolders, entry.trimmed())) {
                    return true;
                }
            }
        }
    }
    // Without an explicit choice, any installed application that declares the
    // scheme handles it.
    for (const QString &folder : applicationFolders) {
        // The cache sits beside the desktop entries, so only the application folders are searched
        // for it, not the config folders.
        const QString cache = QDir(folder).filePath(QStringLiteral("mimeinfo.cache"));
        for (const QString &entry : entriesOf(cache, QStringLiteral("MIME Cache"), key)) {
            if (desktopEntryInstalled(applicationFolders, entry.trimmed())) {
                return true;
            }
        }
    }
    return false;
}

bool DesktopLinkOpener::canOpenUrl(const QUrl &url) const {
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    return desktopHasSchemeHandler(url.scheme());
}

DesktopPlatform::DesktopPlatform(utils::Scheduler &scheduler)
    : m_scheduler(scheduler)
    , m_player(makeDesktopPlayer(scheduler))
    , m_musicService(scheduler)
    , m_bundleInfo(platform::BundleInfo::desktopDefaults()) {
    // No system prompt on the desktop: the host asks for the credentials
    // itself, over the app's window.
    sign_in::DialogCredentialPrompt::Options prompt;
    prompt.settingsPath = platform::MusicUserSettingsFile::defaultPath();
    prompt.vault = m_musicService.tokenVault();
    prompt.scheduler = &scheduler;
    // Looked up on each call rather than stored, because the window may not exist yet when the
    // platform is built. There is no active window while another program has the focus, so a
    // visible main window is the second choice; null leaves the dialog without a parent.
    prompt.parent = []() -> QWidget * {
        if (QWidget *active = QApplication::activeWindow()) {
            return active;
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && qobject_cast<QMainWindow *>(top) != nullptr) {
                return top;
            }
        }
        return nullptr;
    };
    // These three are passed as functions, not as results, so nothing is read from the desktop at
    // this point.
    prompt.dark = &sign_in::desktopPrefersDark;
    prompt.language = &sign_in::desktopLanguage;
    prompt.storefront = &sign_in::desktopStorefront;
    m_musicService.setCredentialPrompt(
        std::make_shared<sign_in::DialogCredentialPrompt>(std::move(prompt)));
}

DesktopPlatform::~DesktopPlatform() = default;

music::MusicPlatform DesktopPlatform::musicPlatform() {
    // The offer's host and campaign token are settings, not built in.
    const auto settings = platform::openUserSettings();
    // The values are matched by position and all three are strings, so a swapped pair would still
    // compile. A setting that is absent becomes an empty string.
    music::SubscriptionOfferSettings offer{
        settings->value(QStringLiteral("music/subscriptionOfferHost")).toString(),
        settings->value(QStringLiteral("music/subscriptionAffiliateToken")).toString(),
        settings->value(QStringLiteral("music/webPlayerUrl")).toString(),
    };
    return music::MusicPlatform{
        *m_player,
        music::MusicServices{m_musicService.catalog(), m_catalog, m_musicService.authorization()},
        m_urlOpener,
        m_bundleInfo,
        m_scheduler,
        std::move(offer),
    };
}

} // namespace lirva::host
