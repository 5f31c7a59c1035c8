// Writes a synthetic script for timing whole commands: generatescript LINES FILE
#include "scriptgenerator.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LINES FILE\n", argv[0]);
        return 2;
    }
    const auto lines = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
    std::ofstream out(argv[2], std::ios::binary);
    const std::string text = vexlor::bench::generateScript(lines);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out ? 0 : 1;
}
