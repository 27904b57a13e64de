// kill_mid_save FILE BYTES: saves BYTES bytes of 'n' over FILE and is killed by SIGKILL
// once they are written, before the save ends; for the tests of what the next start does.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "document/safe_replace.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kill_mid_save FILE BYTES\n");
        return 2;
    }
    const std::string bytes(std::stoul(argv[2]), 'n');
    try {
        stravo::ReplaceFile(argv[1], [&](int fd, const std::string&) {
            if (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
                ::raise(SIGKILL);
            }
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kill_mid_save: %s\n", e.what());
    }
    return 1;  // not killed: the test fails
}
