// Any text goes through the redactor, which must return, and redacting what
// came out must change nothing. The first byte picks a secret field that is
// planted on a line of its own after the text and before a copy of it;
// whatever the text around it, the planted value must not come out.
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/log_redactor.h"
#include "utils/logger.h"

#include <array>
#include <cstdlib>

namespace log_redactor_fuzz {

using lirva::utils::LogRecord;
using lirva::utils::LogRedactor;

// A value no rule keeps and no fuzzer input is likely to hold.
const QString kPlanted = QStringLiteral("Zq7PlantedSecret9Xw");

// Each field as it is written before its value; %1 is the value.
constexpr std::array<const char *, 9> kFields{
    "Music-User-Token: %1",
    "Authorization: Bearer %1",
    "Authorization: %1",
    R"({"refresh_token": "%1"})",
    "code=%1",
    "hostLeaseId=%1",
    "api_key=%1&state=ok",
    "header bearer %1",
    "password: '%1'",
};

void requireIdempotent(const QString &text) {
    const QString once = LogRedactor::redact(text);
    if (LogRedactor::redact(once) != once) {
        std::abort();
    }
}

void run(const std::uint8_t *data, std::size_t size) {
    const std::size_t field = size > 0 ? data[0] % kFields.size() : 0;
    const QString text = lirva::fuzz::toText(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);

    requireIdempotent(text);

    if (text.contains(kPlanted, Qt::CaseInsensitive)) {
        return;
    }
    const QString planted = QString::fromLatin1(kFields.at(field)).arg(kPlanted);
    const QString input = text + u'\n' + planted + u'\n' + text;
    if (LogRedactor::redact(input).contains(kPlanted)) {
        std::abort();
    }
    requireIdempotent(input);

    LogRecord record;
    record.message = text;
    record.tag = planted;
    record.errorText = input;
    record.stackTrace = text;
    LogRedactor::redact(record);
    for (const QString *redacted : {&record.tag, &record.errorText}) {
        if (redacted->contains(kPlanted)) {
            std::abort();
        }
    }
}

} // namespace log_redactor_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    log_redactor_fuzz::run(data, size);
    return 0;
}
