// The fuzz entries the replay program knows, by the name of their folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lirva::fuzz {

using FuzzEntry = int (*)(const std::uint8_t *data, std::size_t size);

struct ReplayEntry {
    std::string_view name;
    FuzzEntry run;
};

// Generated with the program: every entry of tests/fuzz.
std::span<const ReplayEntry> replayEntries();

} // namespace lirva::fuzz
