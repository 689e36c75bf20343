// Little-endian fields and whole-file helpers.
#include "platform/binary_io.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(BinaryIo, WritesFieldsLittleEndianAndReadsThemBack)
{
    CBinaryWriter w;
    w.U8(0xAB);
    w.I16(-2);
    w.I32(1000);
    w.F32(1.0f);
    w.F64(-2.5);
    w.FixedText("top", 6);
    const std::vector<std::uint8_t> expected = {
        0xAB, 0xFE, 0xFF, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0, 't', 'o', 'p', 0, 0, 0};
    EXPECT_EQ(w.Data(), expected);

    CBinaryReader r(w.Data());
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    float f = 0;
    double d = 0;
    std::string text;
    EXPECT_TRUE(r.U8(u8) && r.I16(i16) && r.I32(i32) && r.F32(f) && r.F64(d) &&
                r.FixedText(text, 6));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(i32, 1000);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(text, "top");
    EXPECT_TRUE(r.AtEnd());
}

TEST(BinaryIo, FixedTextIsCutToLeaveItsZero)
{
    CBinaryWriter w;
    w.FixedText("abcdefgh", 4);
    EXPECT_EQ(w.Data(), (std::vector<std::uint8_t>{'a', 'b', 'c', 0}));
}

TEST(BinaryIo, ShortReadFailsLeavesTargetAndStaysFailed)
{
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    CBinaryReader r(bytes);
    std::int32_t v = 77;
    EXPECT_FALSE(r.I32(v));
    EXPECT_EQ(v, 77);
    std::uint8_t b = 0;
    EXPECT_FALSE(r.U8(b));  // sticky, though a byte is there
    EXPECT_FALSE(r.Ok());
}

TEST(BinaryIo, AtomicWriteReplacesAndFailureKeepsTheOldFile)
{
    std::string path = TestDir() + "/f.bin";
    ASSERT_TRUE(WriteFileAtomically(path, std::vector<std::uint8_t>{1, 2}));
    ASSERT_TRUE(WriteFileAtomically(path, std::vector<std::uint8_t>{3}));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(path, back));
    EXPECT_EQ(back, std::vector<std::uint8_t>{3});

    std::string error;
    EXPECT_FALSE(WriteFileAtomically(TestDir() + "/missing/dir/f.bin",
                                     std::vector<std::uint8_t>{1}, &error));
    EXPECT_NE(error.find("missing/dir"), std::string::npos);
    std::vector<std::uint8_t> untouched = {9};
    EXPECT_FALSE(ReadWholeFile(TestDir() + "/nope", untouched));
    EXPECT_EQ(untouched, std::vector<std::uint8_t>{9});
}

// A file of pieces: bytes and other files copied in; a copied file whose
// size is no longer the one told (or that is gone) fails the write and
// leaves the old file as it was.
TEST(BinaryIo, AFileOfPiecesCopiesFilesInAndRefusesOneOfAnotherSize)
{
    const std::string part = TestDir() + "/part.bin", target = TestDir() + "/whole.bin";
    ASSERT_TRUE(WriteFileAtomically(part, std::vector<std::uint8_t>{7, 8, 9}));
    ASSERT_TRUE(WriteFileAtomically(target, std::vector<std::uint8_t>{0}));
    ASSERT_TRUE(WriteFileAtomically(target, {{{1, 2}, {}, 0}, {{}, part, 3}, {{3}, {}, 0}}));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_EQ(back, (std::vector<std::uint8_t>{1, 2, 7, 8, 9, 3}));

    // A part larger than what a copy hands the disk at a time comes whole,
    // and one a byte longer than told is still refused.
    std::vector<std::uint8_t> large((9u << 20) + 5);
    for (std::size_t k = 0; k < large.size(); ++k)
        large[k] = std::uint8_t(k * 7 + k / 4096);
    const std::string largePart = TestDir() + "/large.bin";
    ASSERT_TRUE(WriteFileAtomically(largePart, large));
    ASSERT_TRUE(WriteFileAtomically(target + ".large", {{{1}, {}, 0}, {{}, largePart, large.size()}, {{2}, {}, 0}}));
    ASSERT_TRUE(ReadWholeFile(target + ".large", back));
    ASSERT_EQ(back.size(), large.size() + 2);
    EXPECT_TRUE(back.front() == 1 && back.back() == 2 && std::equal(large.begin(), large.end(), back.begin() + 1));
    EXPECT_FALSE(WriteFileAtomically(target + ".large", {{{}, largePart, large.size() - 1}}));

    for (const CFilePiece& wrong : {CFilePiece{{}, part, 2}, CFilePiece{{}, part, 4},
                                    CFilePiece{{}, TestDir() + "/gone.bin", 1}}) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(target, {{{5}, {}, 0}, wrong}, &error)) << wrong.copySize;
        EXPECT_NE(error.find(wrong.copyOf), std::string::npos) << error;
        ASSERT_TRUE(ReadWholeFile(target, back));
        EXPECT_EQ(back, (std::vector<std::uint8_t>{1, 2, 7, 8, 9, 3}));
    }
}

// A file of pieces large enough to go past the page cache, whose pieces and
// end fall on and off the disk's blocks and the megabytes the writer hands
// the disk: it comes back byte for byte, over a longer file it replaces.
TEST(BinaryIo, ALargeFileOfPiecesComesWholeWhereverItsEndFalls)
{
    constexpr std::size_t kLarge = std::size_t(2) << 20;
    auto pattern = [](std::size_t size, std::size_t seed) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t k = 0; k < size; ++k)
            bytes[k] = std::uint8_t(k * 31 + k / 4096 + seed);
        return bytes;
    };
    const std::string first = TestDir() + "/first.bin", second = TestDir() + "/second.bin";
    const std::string target = TestDir() + "/pieces.bin";
    const std::vector<std::uint8_t> firstBytes = pattern(kLarge + 7, 1);
    ASSERT_TRUE(WriteFileAtomically(first, firstBytes));
    for (const std::size_t extra : {std::size_t(0), std::size_t(1), std::size_t(4095), std::size_t(4096),
                                    std::size_t(4097), kLarge - 1, kLarge + 1}) {
        SCOPED_TRACE("extra " + std::to_string(extra));
        const std::size_t total = 2 * kLarge + extra;
        const std::vector<std::uint8_t> head = pattern(3, 2), middle = pattern(5000, 3), tail = pattern(1, 4);
        const std::vector<std::uint8_t> secondBytes =
            pattern(total - head.size() - firstBytes.size() - middle.size() - tail.size(), 5);
        ASSERT_TRUE(WriteFileAtomically(second, secondBytes));
        ASSERT_TRUE(WriteFileAtomically(target, pattern(total + 9000, 6)));
        ASSERT_TRUE(WriteFileAtomically(target, {{head, {}, 0},
                                                 {{}, first, firstBytes.size()},
                                                 {middle, {}, 0},
                                                 {{}, second, secondBytes.size()},
                                                 {tail, {}, 0}}));
        std::vector<std::uint8_t> expected = head;
        for (const auto* piece : {&firstBytes, &middle, &secondBytes, &tail})
            expected.insert(expected.end(), piece->begin(), piece->end());
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(ReadWholeFile(target, back));
        ASSERT_EQ(back.size(), total);
        EXPECT_TRUE(back == expected);
    }
}

TEST(BinaryIo, AppendingAFileKeepsWhatWasThereAndAFailureAddsNothing)
{
    std::vector<std::uint8_t> big(200000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path = TestDir() + "/big.bin";
    ASSERT_TRUE(WriteFileAtomically(path, big));
    std::vector<std::uint8_t> out = {1, 2, 3};
    ASSERT_TRUE(AppendWholeFile(path, out));
    ASSERT_EQ(out.size(), 3 + big.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), out.begin() + 3));
    EXPECT_FALSE(AppendWholeFile(TestDir() + "/nope", out));
    EXPECT_EQ(out.size(), 3 + big.size());
}

// A project is read into memory of its own: all of a file, also of one
// whose size the system does not tell beforehand (a pipe), which is read on
// past the first room to its end.
TEST(BinaryIo, AFileReadWholeIntoItsOwnMemoryIsAllOfIt)
{
    std::vector<std::uint8_t> big(200000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    auto holds = [](const CFileBytes& read, const std::vector<std::uint8_t>& bytes) {
        return read.Size() == bytes.size() && std::equal(bytes.begin(), bytes.end(), read.Data());
    };
    const std::string path = TestDir() + "/whole.bin";
    ASSERT_TRUE(WriteFileAtomically(path, big));
    CFileBytes read;
    ASSERT_TRUE(ReadWholeFile(path, read));
    EXPECT_TRUE(holds(read, big));

    std::string error;
    EXPECT_FALSE(ReadWholeFile(TestDir() + "/nope", read, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_TRUE(holds(read, big));   // a failed read leaves what was read before

    ASSERT_TRUE(WriteFileAtomically(path, std::vector<std::uint8_t>()));
    ASSERT_TRUE(ReadWholeFile(path, read));
    EXPECT_EQ(read.Size(), 0u);

    const std::string pipe = TestDir() + "/whole.pipe";
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        for (std::size_t at = 0; at < big.size();) {
            const ssize_t n = ::write(fd, big.data() + at, big.size() - at);
            if (n <= 0)
                break;
            at += std::size_t(n);
        }
        ::close(fd);
    });
    const bool piped = ReadWholeFile(pipe, read);
    writer.join();
    ASSERT_TRUE(piped);
    EXPECT_TRUE(holds(read, big));
}

// Saving keeps what the user set up around a file: its permissions, and a
// symbolic link to it (also a relative one through a second link).
TEST(BinaryIo, AtomicWriteKeepsTheModeAndWritesThroughLinks)
{
    namespace fs = std::filesystem;
    const std::string dir = TestDir();
    const std::string job = dir + "/job.prj";
    ASSERT_TRUE(WriteFileAtomically(job, std::vector<std::uint8_t>{1}));
    ::chmod(job.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomically(job, std::vector<std::uint8_t>{2}));
    struct stat st;
    ASSERT_EQ(::stat(job.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    fs::create_directories(dir + "/links");
    fs::create_symlink("../job.prj", dir + "/links/one");
    fs::create_symlink(dir + "/links/one", dir + "/two");
    ASSERT_TRUE(WriteFileAtomically(dir + "/two", std::vector<std::uint8_t>{3}));
    EXPECT_TRUE(fs::is_symlink(dir + "/two"));
    EXPECT_TRUE(fs::is_symlink(dir + "/links/one"));
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWholeFile(job, back));
    EXPECT_EQ(back, std::vector<std::uint8_t>{3});
    ASSERT_EQ(::stat(job.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A new file is an ordinary one: what the umask leaves of 0666.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(dir + "/new.bin", std::vector<std::uint8_t>{4}));
    ::umask(mask);
    ASSERT_EQ(::stat((dir + "/new.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Any name the file system takes is written, up to its longest: the
// temporary file the write goes through beside it must not make the name
// too long (80 Chinese letters are 240 bytes, a name of 255 the most a
// name may be).
TEST(BinaryIo, AtomicWriteTakesTheLongestNamesAFolderTakes)
{
    std::string chinese;
    for (int i = 0; i < 80; ++i)
        chinese += "板";
    for (const std::string& name : {chinese + ".prj", std::string(255, 'n'), std::string(251, 'n') + ".prj"}) {
        SCOPED_TRACE(name.size());
        const std::string path = TestDir() + "/" + name;
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(path, std::vector<std::uint8_t>{1, 2}, &error)) << error;
        ASSERT_TRUE(WriteFileAtomically(path, std::vector<std::uint8_t>{3}, &error)) << error;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(ReadWholeFile(path, back));
        EXPECT_EQ(back, std::vector<std::uint8_t>{3});
    }
    // No temporary file left beside them.
    for (const auto& entry : std::filesystem::directory_iterator(TestDir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}
