// Feeds every file of the given corpus folders (or single files) once to the
// named fuzz entry point, so the ordinary test build guards what fuzzing found
// without running a fuzzer. A crash or sanitizer report fails the test.
// Usage: fuzz_replay <entry> <corpus folder or file>...
#include "tests/fuzz/support/replay/replay_entries.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

bool replayFile(lirva::fuzz::FuzzEntry run, const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    run(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    const std::string_view name = argc > 1 ? argv[1] : "";
    const auto entries = lirva::fuzz::replayEntries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto &entry) { return entry.name == name; });
    if (found == entries.end()) {
        std::fprintf(stderr, "usage: %s <entry> <corpus>...; no entry named \"%.*s\"\n", argv[0],
                     static_cast<int>(name.size()), name.data());
        return 2;
    }
    std::size_t replayed = 0;
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto &entry : std::filesystem::directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
            for (const auto &file : files) {
                ok = replayFile(found->run, file) && ok;
                ++replayed;
            }
        } else {
            ok = replayFile(found->run, arg) && ok;
            ++replayed;
        }
    }
    std::printf("replayed %zu inputs\n", replayed);
    // An empty corpus guards nothing: that is a fault of the checkout.
    return ok && replayed > 0 ? 0 : 1;
}
