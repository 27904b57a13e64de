// kill_mid_save FILE BYTES [linked]: saves BYTES bytes of 'n' over FILE and is killed by
// SIGKILL once they are written, before the save ends, or with "linked" once the new file
// has its temporary name, before it is renamed over FILE; for the tests of what the next
// start does.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "document/safe_replace.h"

int main(int argc, char** argv) {
    const bool linked = argc == 4 && std::string(argv[3]) == "linked";
    if (argc != 3 && !linked) {
        std::fprintf(stderr, "usage: kill_mid_save FILE BYTES [linked]\n");
        return 2;
    }
    const std::string bytes(std::stoul(argv[2]), 'n');
    if (linked) stravo::SetLinkedFaultForTests([] { ::raise(SIGKILL); });
    try {
        stravo::ReplaceFile(argv[1], [&](int fd, const std::string&) {
            if (::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                !linked) {
                ::raise(SIGKILL);
            }
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kill_mid_save: %s\n", e.what());
    }
    return 1;  // not killed: the test fails
}
