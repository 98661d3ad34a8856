// pak_builder build FOLDER ARCHIVE   writes ARCHIVE from every file under FOLDER
// pak_builder list ARCHIVE           prints the size and name of every entry

#include "tools/pak_builder/pak_builder.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    std::string error;
    if (command == "build" && argc == 4) {
        if (pak_builder::BuildArchive(argv[2], argv[3], error)) return 0;
    } else if (command == "list" && argc == 3) {
        if (pak_builder::ListArchive(argv[2], std::cout, error)) return 0;
    } else {
        std::fprintf(stderr, "usage: pak_builder build FOLDER ARCHIVE\n       pak_builder list ARCHIVE\n");
        return 2;
    }
    std::fprintf(stderr, "pak_builder: %s\n", error.c_str());
    return 1;
}
