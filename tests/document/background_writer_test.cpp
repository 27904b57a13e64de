/*
 * Checks that a background writer puts buffers and longer stable runs into a file in the order
 * given, reports a failed write, and ends without hanging. The caller takes a buffer, fills it and
 * hands it back with its size, or passes memory of its own that stays unchanged; Finish completes
 * the file.
 */
#include "document/background_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/file_error.h"
#include "document/file_output.h"
#include "tests/support/temp_file.h"

namespace stravo {
namespace {

class BackgroundWriterTest : public ::testing::Test {
  protected:
    std::string Written() const { return file_.Bytes(); }

    testing_files::OpenTempFile file_;
};

// Many more buffers than the pool holds, between stable runs: all in the order given,
// through the page cache and straight to the disk alike.
TEST_F(BackgroundWriterTest, WritesEveryPieceInOrder) {
    // The letters repeat every 23 bytes, so a run written from a wrong offset shows up as a
    // difference.
    std::string stable;
    for (int i = 0; i < 3 << 20; ++i) stable += static_cast<char>('A' + i % 23);
    for (const std::uint64_t directFrom :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5000}}) {
        // This setting is static and outlasts the writer, so it is put back to 0 after each round.
        TFileOutput::SetDirectFrom(directFrom);
        ASSERT_EQ(::ftruncate(file_.Fd(), 0), 0);
        // Truncating does not move the file offset; without the seek, the next round would begin
        // behind a gap of zero bytes.
        ASSERT_EQ(::lseek(file_.Fd(), 0, SEEK_SET), 0);
        std::string expected;
        {
            TBackgroundWriter writer(file_.Fd(), file_.Path());
            for (int piece = 0; piece < 40; ++piece) {
                char* buffer = writer.TakeBuffer();
                // Every fourth piece fills a buffer whole; the others grow with the piece number,
                // up to 975001 bytes for piece 39.
                const std::size_t size = piece % 4 == 0
                                             ? TBackgroundWriter::kBufferBytes
                                             : 1 + static_cast<std::size_t>(piece) * 25000;
                std::memset(buffer, 'a' + piece % 26, size);
                // Copied before the buffer is handed over, since the writer may reuse it
                // afterwards.
                expected.append(buffer, size);
                writer.WriteBuffer(buffer, size);
                if (piece % 10 == 9) {
                    writer.WriteStable(stable.data() + piece, stable.size() - piece);
                    expected += stable.substr(static_cast<std::size_t>(piece));
                }
            }
            writer.Finish();
        }
        TFileOutput::SetDirectFrom(0);
        // Compared with == inside EXPECT_TRUE, so that a failure does not print megabytes of text.
        EXPECT_TRUE(Written() == expected) << "straight to the disk from " << directFrom;
    }
}

// The descriptor is open for reading only, so writes to it fail. The error may come out of any
// later call, which is why the whole exchange is in the try block. A hundred rounds would get
// stuck in TakeBuffer if buffers were not returned after a failure.
TEST_F(BackgroundWriterTest, AFailedWriteIsReportedAndNothingHangs) {
    const int readOnly = ::open(file_.Path().c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    const std::string bytes(1 << 20, 'x');
    bool failed = false;
    try {
        TBackgroundWriter writer(readOnly, file_.Path());
        for (int piece = 0; piece < 100; ++piece) {
            writer.WriteStable(bytes.data(), bytes.size());
            writer.WriteBuffer(writer.TakeBuffer(), 10);
        }
        writer.Finish();
    } catch (const TFileError&) {
        failed = true;
    }
    ::close(readOnly);
    EXPECT_TRUE(failed);
}

// `bytes` is declared outside the block, so it outlives the writer that reads from it.
TEST_F(BackgroundWriterTest, EndingWithoutFinishStopsTheWriter) {
    const std::string bytes(8 << 20, 'x');
    {
        TBackgroundWriter writer(file_.Fd(), file_.Path());
        for (int piece = 0; piece < 20; ++piece) writer.WriteStable(bytes.data(), bytes.size());
    }  // a failure elsewhere ends the save: the rest of the queue is dropped, not written
    // How much was written is left open, even nothing at all; the file just must not hold any byte
    // other than 'x'.
    EXPECT_EQ(Written().find_first_not_of('x'), std::string::npos);
}

}  // namespace
}  // namespace stravo
