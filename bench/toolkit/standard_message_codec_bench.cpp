#include "toolkit/standard_message_codec.h"

#include <benchmark/benchmark.h>

namespace {

using lirva::toolkit::StandardMessageCodec;
using lirva::toolkit::Value;

// About 1 MB once encoded: a map of lists mixing short texts and integers,
// the shape of a queue or catalogue page crossing the channel.
Value makePayload() {
    Value map = Value::object();
    for (int list = 0; list < 720; ++list) {
        Value items = Value::array();
        for (int i = 0; i < 160; ++i) {
            if (i % 2 == 0) {
                items.push_back("song-" + std::to_string(list * 1000 + i));
            } else {
                items.push_back(static_cast<std::int64_t>(list) * 100'000 + i);
            }
        }
        map["list-" + std::to_string(list)] = std::move(items);
    }
    return map;
}

void BM_Encode(benchmark::State &state) {
    const Value payload = makePayload();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray encoded = StandardMessageCodec::encode(payload);
        bytes += encoded.size();
        benchmark::DoNotOptimize(encoded.constData());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State &state) {
    const QByteArray encoded = StandardMessageCodec::encode(makePayload());
    state.counters["message_bytes"] = static_cast<double>(encoded.size());
    for (auto _ : state) {
        Value decoded = StandardMessageCodec::decode(encoded);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * encoded.size());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// The peer: the JSON library's own CBOR coder on the same value. CBOR is a
// binary format of the same kind, so the ratio to it shows whether our codec
// spends its time on the wire form or on overhead of its own.
void BM_CborEncode(benchmark::State &state) {
    const Value payload = makePayload();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> encoded = Value::to_cbor(payload);
        bytes += static_cast<std::int64_t>(encoded.size());
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CborEncode)->Unit(benchmark::kMillisecond);

void BM_CborDecode(benchmark::State &state) {
    const std::vector<std::uint8_t> encoded = Value::to_cbor(makePayload());
    state.counters["message_bytes"] = static_cast<double>(encoded.size());
    for (auto _ : state) {
        Value decoded = Value::from_cbor(encoded);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(encoded.size()));
}
BENCHMARK(BM_CborDecode)->Unit(benchmark::kMillisecond);

} // namespace
