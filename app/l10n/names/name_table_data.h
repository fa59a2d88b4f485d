#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The name catalogue's data, made at build time from the data files in tables/
// (see codegen/README.md): the keys in code-unit order and, per locale, the
// text of each key at the key's index. UTF-8, constant-initialised, never
// copied.
namespace lirva::app::l10n::names::data {

inline constexpr std::size_t kNameCount = 884;
using NameTexts = std::array<std::string_view, kNameCount>;

extern const NameTexts kNameKeys;

extern const NameTexts kEnNames;
extern const NameTexts kDeNames;
extern const NameTexts kFrNames;
extern const NameTexts kEsNames;
extern const NameTexts kItNames;
extern const NameTexts kPtNames;
extern const NameTexts kNlNames;
extern const NameTexts kCaNames;
extern const NameTexts kDaNames;
extern const NameTexts kNoNames;
extern const NameTexts kSvNames;
extern const NameTexts kFiNames;
extern const NameTexts kPlNames;
extern const NameTexts kCsNames;
extern const NameTexts kSkNames;
extern const NameTexts kHuNames;
extern const NameTexts kHrNames;
extern const NameTexts kRoNames;
extern const NameTexts kTrNames;
extern const NameTexts kRuNames;
extern const NameTexts kUkNames;
extern const NameTexts kElNames;
extern const NameTexts kHiNames;
extern const NameTexts kThNames;
extern const NameTexts kViNames;
extern const NameTexts kHeNames;
extern const NameTexts kArNames;
// One table, in Traditional characters, for both Chinese scripts.
extern const NameTexts kZhHantNames;
extern const NameTexts kJaNames;
extern const NameTexts kKoNames;
extern const NameTexts kIdNames;
extern const NameTexts kMsNames;

} // namespace lirva::app::l10n::names::data
