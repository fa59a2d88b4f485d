#include "host/audio/pexa_volume_frames.h"

#include <QtCore/QByteArray>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace companion_line_reader_bench {

using lirva::host::audio::PexaVolumeFrames;

constexpr qsizetype kReadBytes = 8192;

// `count` state messages the size the companion sends unasked, one a line.
QByteArray smallLines(qsizetype count) {
    const QByteArray line =
        R"({"version":1,"state":{"outputId":"o1","coreAudioDeviceId":73,"outputName":"iD14",)"
        R"("volume":0.5,"muted":false,"canSetVolume":true,"canMute":true}})"
        "\n";
    QByteArray stream;
    stream.reserve(line.size() * count);
    for (qsizetype index = 0; index < count; ++index) {
        stream.append(line);
    }
    return stream;
}

// Feeds `stream` in socket-sized reads; returns the lines cut and records
// the largest buffer the reader held.
qsizetype feed(PexaVolumeFrames &frames, const QByteArray &stream, qsizetype &largestBuffer) {
    qsizetype lines = 0;
    for (qsizetype start = 0; start < stream.size(); start += kReadBytes) {
        const auto cut = frames.append(
            QByteArrayView(stream).sliced(start, std::min(kReadBytes, stream.size() - start)));
        lines += cut.lines.size();
        largestBuffer = std::max(largestBuffer, frames.bufferCapacity());
    }
    return lines;
}

// Throughput: one million small lines.
void BM_CompanionLineReaderMillionSmallLines(benchmark::State &state) {
    const QByteArray stream = smallLines(1'000'000);
    qsizetype largest = 0;
    for (auto _ : state) {
        PexaVolumeFrames frames;
        benchmark::DoNotOptimize(feed(frames, stream, largest));
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["largest_buffer_bytes"] = static_cast<double>(largest);
}
BENCHMARK(BM_CompanionLineReaderMillionSmallLines)->Unit(benchmark::kMillisecond);

// Memory: whatever the input (one endless line, or lines just past the
// limit), the reader holds at most one line's limit besides the read it is
// given; "largest_buffer_bytes" must stay at or below 8192.
void BM_CompanionLineReaderHostileInput(benchmark::State &state) {
    const qsizetype megabytes = state.range(0);
    QByteArray stream(megabytes * 1024 * 1024, 'x');
    if (state.range(1) != 0) {
        // A line feed every 8193 bytes: every line is one byte too long.
        for (qsizetype index = 8193; index < stream.size(); index += 8194) {
            stream[index] = '\n';
        }
    }
    qsizetype largest = 0;
    for (auto _ : state) {
        PexaVolumeFrames frames;
        benchmark::DoNotOptimize(feed(frames, stream, largest));
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["largest_buffer_bytes"] = static_cast<double>(largest);
    if (largest > 8192) {
        state.SkipWithError("the line reader held more than one line");
    }
}
BENCHMARK(BM_CompanionLineReaderHostileInput)
    ->ArgsProduct({{16, 64}, {0, 1}})
    ->ArgNames({"MiB", "overlong_lines"})
    ->Unit(benchmark::kMillisecond);

} // namespace companion_line_reader_bench
