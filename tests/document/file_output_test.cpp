#include "document/file_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/temp_file.h"

namespace stravo {
namespace {

class FileOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An aligned source, so that pieces can start on a block or anywhere off it.
        source_ = TFileOutput::AlignedBytes(kSource);
        for (std::size_t i = 0; i < kSource; ++i) {
            source_[i] = static_cast<char>('!' + (i * 7 + i / 4099) % 90);
        }
    }
    void TearDown() override { TFileOutput::SetDirectFrom(0); }
    std::string Written() const { return file_.Bytes(); }
    struct TPiece {
        std::size_t at;  // in the source
        std::size_t size;
    };
    /// Writes the pieces and gives what the file should then hold.
    std::string WritePieces(const std::vector<TPiece>& pieces) {
        std::string expected;
        TFileOutput output(file_.Fd(), file_.Path());
        for (const TPiece& p : pieces) {
            output.Write(source_.get() + p.at, p.size);
            expected.append(source_.get() + p.at, p.size);
        }
        output.Finish();
        return expected;
    }

    static constexpr std::size_t kSource = std::size_t{6} << 20;
    static constexpr std::size_t kBlock = TFileOutput::kAlignment;
    testing_files::OpenTempFile file_;
    TAlignedBytes source_;
};

// Bytes from aligned and unaligned places, in whole blocks and in odd sizes, once the
// file goes straight to the disk, from its first byte or after a few through the cache.
TEST_F(FileOutputTest, WritesEveryByteInOrderWhateverTheAlignment) {
    const std::vector<std::vector<TPiece>> cases = {
        {{0, 4 * kBlock}, {0, 3 << 20}},                             // aligned throughout
        {{5, 100}, {0, 2 * kBlock}, {7, kBlock - 7}, {0, 1 << 20}},  // off, then back on
        {{1, (2 << 20) + 3}, {kBlock, kBlock}, {3, 1}},              // long and unaligned
        {{0, kBlock - 1}, {kBlock - 1, 5 << 20}},                    // continues where it ended
        {{0, 10}},                                                   // only a tail
        {},
    };
    for (const std::uint64_t from :
         {std::uint64_t{1}, std::uint64_t{3000}, std::uint64_t{1} << 20}) {
        TFileOutput::SetDirectFrom(from);
        for (std::size_t c = 0; c < cases.size(); ++c) {
            ASSERT_EQ(::ftruncate(file_.Fd(), 0), 0);
            ASSERT_EQ(::lseek(file_.Fd(), 0, SEEK_SET), 0);
            const std::string expected = WritePieces(cases[c]);
            ASSERT_TRUE(Written() == expected) << "case " << c << " from " << from;
            EXPECT_EQ(::lseek(file_.Fd(), 0, SEEK_CUR), static_cast<off_t>(expected.size()));
            EXPECT_EQ(::fcntl(file_.Fd(), F_GETFL) & O_DIRECT, 0) << "the file is left as opened";
        }
    }
}

// Random pieces against the plain concatenation.
TEST_F(FileOutputTest, RandomPiecesMatchTheirConcatenation) {
    std::mt19937 random(29);
    for (int round = 0; round < 30; ++round) {
        TFileOutput::SetDirectFrom(1 + random() % (2 << 20));
        std::vector<TPiece> pieces;
        for (std::size_t total = 0; total < (std::size_t{8} << 20);) {
            const std::size_t size = random() % 3 == 0 ? random() % (2 << 20) : random() % 9000;
            const std::size_t at = random() % 2 == 0
                                       ? random() % (kSource - size)
                                       : (random() % (kSource - size)) / kBlock * kBlock;
            pieces.push_back({at, size});
            total += size;
        }
        ASSERT_EQ(::ftruncate(file_.Fd(), 0), 0);
        ASSERT_EQ(::lseek(file_.Fd(), 0, SEEK_SET), 0);
        const std::string expected = WritePieces(pieces);
        ASSERT_TRUE(Written() == expected) << "round " << round;
    }
}

// A file already written from an offset that is not on a block goes on from there.
TEST_F(FileOutputTest, StartsFromTheFilesOffset) {
    TFileOutput::SetDirectFrom(1);
    ASSERT_EQ(::write(file_.Fd(), "head", 4), 4);
    const std::string expected = "head" + WritePieces({{0, 3 << 20}, {3, 77}});
    EXPECT_TRUE(Written() == expected);
}

// A pipe takes O_DIRECT to mean packets: its bytes must come as a plain stream.
TEST_F(FileOutputTest, APipeGetsAPlainStream) {
    TFileOutput::SetDirectFrom(1);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        TFileOutput output(ends[1], "pipe");
        output.Write(source_.get(), 1000);
        output.Write(source_.get() + 1, 3000);
        output.Finish();
    }
    ::close(ends[1]);
    std::string got(8000, '\0');
    std::size_t have = 0;
    for (ssize_t n; (n = ::read(ends[0], got.data() + have, got.size() - have)) > 0;) {
        have += static_cast<std::size_t>(n);
    }
    ::close(ends[0]);
    got.resize(have);
    EXPECT_TRUE(got == std::string(source_.get(), 1000) + std::string(source_.get() + 1, 3000));
}

TEST_F(FileOutputTest, AFailedWriteThrows) {
    const int readOnly = ::open(file_.Path().c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    TFileOutput output(readOnly, file_.Path());
    EXPECT_ANY_THROW(output.Write(source_.get(), 100));
    ::close(readOnly);
}

}  // namespace
}  // namespace stravo
