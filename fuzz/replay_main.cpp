// Replays a fuzz corpus through a harness's entry point, so that every input a fuzzer ever
// kept (and every crash it found) runs in the normal test suite under the sanitizers. The run
// fails when it read no input at all (a wrong or empty corpus folder) and when an input never
// reached the harness's reader (fuzz/reader_probe.h): a replay that stops short of the reader
// would pass whatever the reader does.
#include "fuzz/reader_probe.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Every path is made absolute first: a harness may change the working folder on its first
    // input (to load the sample data), and relative paths would then point elsewhere.
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = fs::absolute(argv[i]);
        if (fs::is_directory(arg)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) found.push_back(entry.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(arg)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "no such corpus file or folder: %s\n", arg.string().c_str());
            return 1;
        }
    }
    fuzz::gReplayingCorpus = true;
    std::size_t count = 0;
    std::vector<std::string> shortOfReader;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
            return 1;
        }
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t before = fuzz::gReaderEntries;
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (fuzz::gReaderEntries == before) shortOfReader.push_back(file.string());
        ++count;
    }
    std::printf("replayed %zu inputs\n", count);
    if (count == 0) {
        std::fprintf(stderr, "no corpus input was read\n");
        return 1;
    }
    for (const std::string& name : shortOfReader)
        std::fprintf(stderr, "the harness returned before its reader on %s\n", name.c_str());
    return shortOfReader.empty() ? 0 : 1;
}
