// The platform locale chooses Portuguese, Dutch, Catalan, Danish, Norwegian,
// Swedish and Finnish by language, whatever the country; the Bokmål and
// Nynorsk codes are none of the catalogue's languages and give English until
// Norwegian is picked.
#include "app/services/translate_service.h"

#include <gtest/gtest.h>

namespace lirva::app::services {
namespace {

struct PlatformTranslatedCase {
    const char *name;
    QString platform;
    QString expected;
};

void PrintTo(const PlatformTranslatedCase &c, std::ostream *os) {
    *os << c.name;
}

class PlatformTranslatedLocaleTest : public ::testing::TestWithParam<PlatformTranslatedCase> {};

TEST_P(PlatformTranslatedLocaleTest, ChoosesByLanguage) {
    EXPECT_EQ(TranslateService::chooseLocale(GetParam().platform).toString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, PlatformTranslatedLocaleTest,
    ::testing::Values(PlatformTranslatedCase{"portugal", "pt_PT", "pt"},
                      PlatformTranslatedCase{"brazil", "pt_BR", "pt"},
                      PlatformTranslatedCase{"belgium", "nl_BE", "nl"},
                      PlatformTranslatedCase{"catalan_spain", "ca_ES", "ca"},
                      PlatformTranslatedCase{"denmark", "da_DK", "da"},
                      PlatformTranslatedCase{"norwegian_norway", "no_NO", "no"},
                      PlatformTranslatedCase{"bokmal_norway", "nb_NO", "en"},
                      PlatformTranslatedCase{"nynorsk_norway", "nn_NO", "en"},
                      PlatformTranslatedCase{"swedish_of_finland", "sv_FI", "sv"},
                      PlatformTranslatedCase{"finnish", "fi_FI", "fi"},
                      PlatformTranslatedCase{"finnish_alone", "fi", "fi"}),
    [](const ::testing::TestParamInfo<PlatformTranslatedCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
} // namespace lirva::app::services
