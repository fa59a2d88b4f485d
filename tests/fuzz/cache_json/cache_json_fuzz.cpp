// A stored cache value. The cache's reader must read every text as the
// bounded reader does: the same value (written out the same, so that the
// kinds of numbers and the order of members count) or the same kind of
// error. What the codec makes of the text follows from that. Read with a
// list taker, the rest with the elements put back is that value again.
#include "cache/cache_json_reader.h"
#include "cache/cache_value_codec.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "utils/bounded_json.h"

#include <QtCore/QByteArray>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

std::string written(const Json &value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The list at `path` taken as the text is read, then put back.
void requireTakenAsRead(std::string_view text, std::vector<std::string> path,
                        CacheJsonOutcome readOutcome, const Json &read) {
    std::vector<Json> elements;
    lirva::cache::CacheJsonReader::ListTaker taker;
    taker.path = path;
    taker.take = [&elements](Json &element) { elements.push_back(std::move(element)); };
    Json rest;
    const CacheJsonOutcome outcome = cacheJsonOutcome(
        [text, &taker] { return lirva::cache::CacheJsonReader::read(text, taker); }, rest);
    require(outcome == readOutcome);
    if (outcome != CacheJsonOutcome::value) {
        return;
    }
    require(!taker.error);
    if (taker.taken) {
        Json *list = &rest;
        for (const std::string &name : path) {
            list = &(*list)[name];
        }
        require(list->is_array() && list->empty());
        for (Json &element : elements) {
            list->push_back(std::move(element));
        }
    }
    require(written(rest) == written(read));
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
        require(written(read) == written(bounded));
    }
    requireTakenAsRead(text, {"data"}, readOutcome, read);
    requireTakenAsRead(text, {"relationships", "tracks", "data"}, readOutcome, read);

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
