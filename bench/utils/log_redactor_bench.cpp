#include "utils/log_redactor.h"

#include <QtCore/QString>

#include <benchmark/benchmark.h>

namespace log_redactor_bench {

using lirva::utils::LogRedactor;

// A log record of `chars` UTF-16 units in the shapes the redactor looks
// for: a JSON body with token fields, request headers and a callback link,
// between plain text that it must copy unchanged.
QString recordOfSize(qsizetype chars) {
    const QString block = QStringLiteral(
        "request GET https://api.example.test/v1/me/library?offset=40&limit=20 failed\n"
        "Authorization: Bearer eyJhbGciOiJFUzI1NiJ9.eyJpc3MiOiJhYmMifQ.c2lnbmF0dXJl\n"
        "Music-User-Token: AkzR+9/xyz=\n"
        R"({"data":[{"id":"i.123","type":"library-songs","attributes":{"name":"Song"}}],)"
        R"("refresh_token":"r-1","accessToken":"abc","errorCode":40015,"hostLeaseId":"l-7"})"
        "\ncallback lirvaapp://auth?code=abc123&state=ok session=42, generation=3\n");
    QString record;
    record.reserve(chars + block.size());
    while (record.size() < chars) {
        record += block;
    }
    record.truncate(chars);
    return record;
}

// Redacts `text` once per iteration; N is the benchmark's argument.
void redactRepeatedly(benchmark::State &state, const QString &text) {
    for (auto _ : state) {
        QString redacted = LogRedactor::redact(text);
        benchmark::DoNotOptimize(redacted.constData());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.size() * 2);
}

void BM_RedactRecord(benchmark::State &state) {
    redactRepeatedly(state, recordOfSize(state.range(0)));
}
BENCHMARK(BM_RedactRecord)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// "eyJ" repeated (100,000 times is the case that once took a minute): every
// repetition starts a token candidate, and none of them has its dots.
void BM_RedactJwtPrefixes(benchmark::State &state) {
    redactRepeatedly(state, QStringLiteral("eyJ").repeated(state.range(0)));
}
BENCHMARK(BM_RedactJwtPrefixes)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace log_redactor_bench
