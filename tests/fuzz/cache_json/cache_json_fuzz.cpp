// A stored cache value. The cache's reader must read every text as the
// bounded reader does: the same value (written out the same, so that the
// kinds of numbers and the order of members count) or the same kind of
// error. What the codec makes of the text follows from that.
#include "cache/cache_json_reader.h"
#include "cache/cache_value_codec.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/bounded_json.h"

#include <QtCore/QByteArray>

#include <cstdlib>
#include <string_view>

namespace cache_json_fuzz {

using Json = nlohmann::ordered_json;

enum class CacheJsonOutcome {
    value,
    parseError,
    outOfRange,
    tooDeep,
    other,
};

template <class Read>
CacheJsonOutcome cacheJsonOutcome(Read read, Json &value) {
    try {
        value = read();
        return CacheJsonOutcome::value;
    } catch (const lirva::utils::JsonTooDeepError &) {
        return CacheJsonOutcome::tooDeep;
    } catch (const Json::parse_error &) {
        return CacheJsonOutcome::parseError;
    } catch (const Json::out_of_range &) {
        return CacheJsonOutcome::outOfRange;
    } catch (const Json::exception &) {
        return CacheJsonOutcome::other;
    }
}

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace cache_json_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace cache_json_fuzz;
    const QByteArray stored = lirva::fuzz::toBytes(data, size);
    const std::string_view text(stored.constData(), static_cast<std::size_t>(stored.size()));

    Json read;
    const CacheJsonOutcome readOutcome =
        cacheJsonOutcome([text] { return lirva::cache::CacheJsonReader::read(text); }, read);
    Json bounded;
    const CacheJsonOutcome boundedOutcome =
        cacheJsonOutcome([text] { return lirva::utils::BoundedJson::parse(text); }, bounded);
    require(readOutcome != CacheJsonOutcome::other);
    require(readOutcome == boundedOutcome);
    if (readOutcome == CacheJsonOutcome::value) {
        require(read.dump(-1, ' ', false, Json::error_handler_t::replace) ==
                bounded.dump(-1, ' ', false, Json::error_handler_t::replace));
    }

    using lirva::cache::CacheValueCodec;
    const CacheValueCodec::Decoded decoded =
        CacheValueCodec::decode(stored, CacheValueCodec::JsonShape::object);
    if (stored.isEmpty()) {
        require(decoded.status == CacheValueCodec::DecodeStatus::empty);
    } else if (readOutcome != CacheJsonOutcome::value) {
        require(decoded.status == CacheValueCodec::DecodeStatus::invalid);
    } else {
        require(decoded.status == (read.is_object() ? CacheValueCodec::DecodeStatus::ok
                                                    : CacheValueCodec::DecodeStatus::wrongShape));
    }
    return 0;
}
