// mod_gen: writes a small demo tracker module with our own MOD writer.
//
//   mod_gen OUT.mod [ORDERS]

#include "tools/sound_gen/mod_writer.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: mod_gen OUT.mod [ORDERS]\n");
        return 2;
    }
    const int orders = argc == 3 ? std::atoi(argv[2]) : 2;
    const std::vector<std::uint8_t> bytes = sound_gen::WriteMod(sound_gen::DemoSong(orders < 1 ? 1 : orders));
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        std::fprintf(stderr, "mod_gen: cannot write %s\n", argv[1]);
        return 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
