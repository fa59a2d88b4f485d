#include "host/desktop_platform.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace lirva::host {
namespace {

// XDG folders of a made-up desktop: one user-chosen handler, one installed
// application that declares a scheme, one choice whose entry is gone.
class DesktopSchemeHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        const QString config = m_root.filePath(QStringLiteral("config"));
        const QString data = m_root.filePath(QStringLiteral("data"));
        const QString applications = QDir(data).filePath(QStringLiteral("applications"));
        QDir().mkpath(config);
        QDir().mkpath(applications);
        write(QDir(config).filePath(QStringLiteral("mimeapps.list")),
              "[Added Associations]\nx-scheme-handler/tel=dialer.desktop;\n"
              "[Default Applications]\nx-scheme-handler/https=browser.desktop;\n"
              "x-scheme-handler/ghost=removed.desktop;\n"
              "x-scheme-handler/sneaky=../../bin/sh.desktop;\n");
        write(QDir(applications).filePath(QStringLiteral("mimeinfo.cache")),
              "[MIME Cache]\nx-scheme-handler/magnet=torrent.desktop;\n");
        for (const char *entry : {"browser.desktop", "torrent.desktop", "dialer.desktop"}) {
            write(QDir(applications).filePath(QString::fromLatin1(entry)),
                  "[Desktop Entry]\nType=Application\n");
        }
        for (const auto &[name, value] :
             {std::pair{"XDG_CONFIG_HOME", config}, std::pair{"XDG_CONFIG_DIRS", config},
              std::pair{"XDG_DATA_HOME", data}, std::pair{"XDG_DATA_DIRS", data}}) {
            m_saved.emplace_back(name, qgetenv(name));
            qputenv(name, value.toLocal8Bit());
        }
    }
    void TearDown() override {
        for (const auto &[name, value] : m_saved) {
            if (value.isEmpty()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }
    static void write(const QString &path, const char *text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_root;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

TEST_F(DesktopSchemeHandlers, CheckAnswersWhetherTheSchemeHasAnInstalledHandler) {
    struct Case {
        const char *url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.com", true},         // the user's default
        {"HTTPS://example.com", true},         // schemes ignore letter case
        {"tel:+123", true},                    // an added association
        {"magnet:?xt=urn:btih:abc", true},     // declared by an installed application
        {"ghost://x", false},                  // chosen, but the application is gone
        {"sneaky://x", false},                 // an entry with a path is not trusted
        {"mailto:someone@example.com", false}, // nothing handles mail here
        {"lirvanone://open", false},
        {"not a url", false},
    };
    const DesktopLinkOpener opener;
    for (const Case &c : cases) {
        EXPECT_EQ(opener.canOpenUrl(QUrl(QString::fromLatin1(c.url))), c.openable) << c.url;
    }
}

TEST_F(DesktopSchemeHandlers, OpeningStaysLimitedToWebAndMail) {
    DesktopLinkOpener opener;
    // The check says yes, but a custom scheme is still never launched.
    ASSERT_TRUE(opener.canOpenUrl(QUrl(QStringLiteral("magnet:?xt=urn:btih:abc"))));
    EXPECT_FALSE(opener.openUrl(QUrl(QStringLiteral("magnet:?xt=urn:btih:abc"))));
}

} // namespace
} // namespace lirva::host
