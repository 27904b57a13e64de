#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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

// An empty file in the test's temporary folder, open for reading and writing, closed and
// removed afterwards.
class OpenTempFile {
  public:
    OpenTempFile() : path_(::testing::TempDir() + "stravo_test_XXXXXX") {
        fd_ = ::mkstemp(path_.data());
        if (fd_ < 0) ADD_FAILURE() << "no temporary file in " << ::testing::TempDir();
    }
    ~OpenTempFile() {
        if (fd_ >= 0) ::close(fd_);
        std::remove(path_.c_str());
    }
    OpenTempFile(const OpenTempFile&) = delete;
    OpenTempFile& operator=(const OpenTempFile&) = delete;
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    /// What the file holds now.
    std::string Bytes() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace stravo::testing_files
