// The texts this desktop app shows speak of the computer it runs on: none
// names another maker's computer or phone, and the English ones say
// "click" where a touch screen would say "tap".
#include "app/l10n/custom_localization.h"
#include "app/l10n/message_catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace lirva::app::l10n {
namespace {

// The keys of texts shown on this desktop that once named the other
// platform's devices or gestures.
constexpr const char *kDesktopKeys[] = {"introDevicesTitle", "introDevicesDescription",
                                        "outputVolumeLabel", "outputVolumeSystemHint",
                                        "home_help_nav_desc"};

// The parameter is a table name such as "zh_Hans", passed whole to LocaleId.
class DesktopWordingTest : public ::testing::TestWithParam<QString> {};

// Builds a new catalogue for each table, with no test source, so the texts examined are the
// application's own and no table loaded by another case can affect the result.
TEST_P(DesktopWordingTest, NamesNoOtherPlatformsDevices) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(GetParam()), catalogue);
    for (const char *key : kDesktopKeys) {
        const std::optional<QString> text = catalogue.findMessage(QString::fromLatin1(key), {});
        // Has to be an ASSERT because the loop below dereferences the optional. A missing key
        // therefore ends the test for this table, and the keys after it are not examined.
        ASSERT_TRUE(text) << key;
        for (const QString &device : {QStringLiteral("Mac"), QStringLiteral("iPhone"),
                                      QStringLiteral("iPad"), QStringLiteral("iOS")}) {
            // The match is a case-sensitive substring search, so "Mac" is also found inside a
            // longer word such as "Machine". Being an EXPECT, it lets one run report every device
            // name found in every key.
            EXPECT_FALSE(text->contains(device)) << key << ": " << text->toStdString();
        }
    }
}

// The list is written by hand: a table whose name is not added here gets no wording test. Names
// must stay distinct, since each one becomes the suffix of a test name.
std::vector<QString> desktopWordingTables() {
    std::vector<QString> names;
    for (const QString &name :
         {QStringLiteral("ar"),      QStringLiteral("be"),     QStringLiteral("ca"),
          QStringLiteral("cs"),      QStringLiteral("da"),     QStringLiteral("de"),
          QStringLiteral("el"),      QStringLiteral("en"),     QStringLiteral("es"),
          QStringLiteral("fi"),      QStringLiteral("fr"),     QStringLiteral("he"),
          QStringLiteral("hi"),      QStringLiteral("hr"),     QStringLiteral("hu"),
          QStringLiteral("id"),      QStringLiteral("it"),     QStringLiteral("ja"),
          QStringLiteral("ka"),      QStringLiteral("kk"),     QStringLiteral("ko"),
          QStringLiteral("lt"),      QStringLiteral("ms"),     QStringLiteral("nl"),
          QStringLiteral("no"),      QStringLiteral("pl"),     QStringLiteral("pt"),
          QStringLiteral("ro"),      QStringLiteral("ru"),     QStringLiteral("sk"),
          QStringLiteral("sr"),      QStringLiteral("sv"),     QStringLiteral("th"),
          QStringLiteral("tr"),      QStringLiteral("uk"),     QStringLiteral("vi"),
          QStringLiteral("zh_Hans"), QStringLiteral("zh_Hant")}) {
        names.push_back(name);
    }
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryTable, DesktopWordingTest,
                         ::testing::ValuesIn(desktopWordingTables()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name. "zh_Hans" qualifies as it stands, while a spelling
                             // with a hyphen, "zh-Hans", would be rejected.
                             return info.param.toStdString();
                         });

// One exact wording in one language. The name must be unique among the cases and limited to
// letters, digits and underscores, because it becomes the test's suffix; the pointers are expected
// to refer to string literals, which outlive the registered tests.
struct DesktopTextCase {
    const char *name;
    const char *language;
    const char *key;
    QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as the struct. Without it, a failing case would be printed as raw bytes instead of by
// its name.
void PrintTo(const DesktopTextCase &c, std::ostream *os) {
    *os << c.name;
}

class DesktopTextTest : public ::testing::TestWithParam<DesktopTextCase> {};

// Compares whole strings, so any rewording of a table entry needs the same change here. The
// expected text is wrapped in an optional so that a missing message fails as a mismatch with
// nullopt and nothing is dereferenced.
TEST_P(DesktopTextTest, SaysThisComputerAndClick) {
    MessageCatalogue catalogue;
    (void)CustomLocalization::load(LocaleId(QString::fromLatin1(GetParam().language)), catalogue);
    EXPECT_EQ(catalogue.findMessage(QString::fromLatin1(GetParam().key), {}),
              std::optional<QString>(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DesktopTextTest,
    ::testing::Values(
        DesktopTextCase{"en_volume", "en", "outputVolumeLabel",
                        QStringLiteral("Volume on this computer")},
        DesktopTextCase{"en_volume_hint", "en", "outputVolumeSystemHint",
                        QStringLiteral("Changes all sound on this computer\u2019s audio output")},
        DesktopTextCase{"en_click", "en", "home_help_nav_desc",
                        QStringLiteral("Click to change page")},
        DesktopTextCase{"en_devices", "en", "introDevicesDescription",
                        QStringLiteral("Music plays on this computer \u2014 control it from your "
                                       "phone or let the family DJ.")},
        DesktopTextCase{"ru_devices", "ru", "introDevicesDescription",
                        QStringLiteral("Музыка играет на этом компьютере \u2014 переключай с "
                                       "телефона или дай семье подиджеить.")},
        DesktopTextCase{"de_volume", "de", "outputVolumeLabel",
                        QStringLiteral("Lautstärke auf diesem Computer")},
        DesktopTextCase{"de_click", "de", "home_help_nav_desc",
                        QStringLiteral("Klicke, um die Seite zu wechseln")},
        DesktopTextCase{
            "de_devices", "de", "introDevicesTitle",
            QStringLiteral("Dieser Computer spielt. Dein Handy ist die Fernbedienung.")},
        DesktopTextCase{"ar_volume", "ar", "outputVolumeLabel",
                        QStringLiteral("مستوى الصوت على هذا الكمبيوتر")},
        DesktopTextCase{"ja_click", "ja", "home_help_nav_desc",
                        QStringLiteral("クリックしてページを切り替え")}),
    [](const ::testing::TestParamInfo<DesktopTextCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::l10n
