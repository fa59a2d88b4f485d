/*
 * Pins the exact mailto address that LoginPage::supportMail builds from a recipient, a platform
 * name and an optional error message, and the platform name itself, expected here to be linux.
 */
#include "app/screens/login/login_page.h"

#include <gtest/gtest.h>

namespace lirva::app::screens::login {
namespace {

TEST(LoginPageSupportMail, WithoutAnErrorTheBodyIsTheProductAndThePlatform) {
    const QUrl mail =
        LoginPage::supportMail(QStringLiteral("help@example.com"), QStringLiteral("linux"), {});
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:help@example.com?subject=Apple%20Music%20connection"
                             "&body=Lirva%20%2F%20linux%0A"));
}

TEST(LoginPageSupportMail, TheErrorMessageIsOneEncodedValue) {
    const QUrl mail = LoginPage::supportMail(
        QStringLiteral("help@example.com"), QStringLiteral("linux"), QStringLiteral("5: a&b=c #d"));
    // The message follows the line feed, %0A. Its & becomes %26 and its # becomes %23, so the
    // first cannot start another mail field and the second cannot cut the body off as a fragment.
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:help@example.com?subject=Apple%20Music%20connection"
                             "&body=Lirva%20%2F%20linux%0A5%3A%20a%26b%3Dc%20%23d"));
}

TEST(LoginPageSupportMail, ThePlatformIsThisDesktops) {
    EXPECT_EQ(LoginPage::platformName(), QStringLiteral("linux"));
}

} // namespace
} // namespace lirva::app::screens::login
