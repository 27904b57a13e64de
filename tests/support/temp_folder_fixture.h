#pragma once

// A fresh folder for each test of files, removed with everything in it afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_file.h"

namespace stravo {

class TTempFolderTest : public ::testing::Test {
  protected:
    using Lines = std::vector<std::string>;

    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stravo-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // A test may have taken the folder's permissions away.
        std::filesystem::permissions(dir_, std::filesystem::perms::all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir_);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    /// Names in the folder, `hidden_` left out, so that a stray file shows.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            if (entry.path().filename() != hidden_) names.push_back(entry.path().filename());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static void Save(const std::string& path, const Lines& lines) {
        WriteTextFile(path, lines.size(),
                      [&](std::size_t i) { return std::string_view(lines[i]); });
    }

    std::filesystem::path dir_;
    /// A name in the folder that Entries leaves out (none when empty).
    std::string hidden_;
};

}  // namespace stravo
