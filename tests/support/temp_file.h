#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace stravo::testing_files {

// A file of the given bytes in the test's temporary folder, removed afterwards. Test cases
// run as parallel processes, so the name is made unique by the system.
class TempFile {
  public:
    explicit TempFile(const std::string& bytes) {
        path_ = ::testing::TempDir() + "stravo_test_XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd >= 0) ::close(fd);
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace stravo::testing_files
