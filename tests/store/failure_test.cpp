// Full disks, read-only files, truncated and nonsensical files, files beyond 4 GiB and the
// write-back at exit: each ends in correct data or a clear, recorded error.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>
#include <vector>

#include "core/file.h"
#include "formats/own/own.h"
#include "store/cache.h"
#include "store/store.h"
#include "support.h"

namespace vorn::test {
namespace {

// Fixture for tests on real files. TearDown runs before the members are destroyed, so the images
// are closed while the folder behind dir is still there.
class Failures : public ::testing::Test {
 protected:
  void TearDown() override { closeAll(); }

  // Creates an image file in the scratch folder and returns its path. The check is an EXPECT
  // because an ASSERT cannot be used in a function that returns a value, so a failed creation
  // still returns the path.
  std::string ownFile(const std::string& name, int rows, int columns, int bands = 1, int pixel = PIXEL_BYTE) {
    ImageHead head = describe(dir.file(name), IMG_BSQ, pixel, rows, columns, bands);
    EXPECT_GE(createImage(&head), 0);
    return head.path;
  }

  ScratchDir dir;
};

// Every write to /dev/full fails with ENOSPC, which gives a full disk without filling one. The put
// only changes the line in memory, so the failure can first show at the flush.
TEST_F(Failures, AFullDiskIsReportedAndRecorded) {
  ImageHead head = describe("/dev/full", IMG_BIL, PIXEL_BYTE, 4, 8, 1);
  int err = -1;
  RAMImage* image = createRAMImage("/dev/full", &head, nullptr, &err);
  ASSERT_NE(image, nullptr) << ramimgError(err);
  linkRAMImage("full", image);
  const std::vector<unsigned char> ones(8, 1);
  putByteBILData(image, 2, 0, 8, 0, ones.data());
  EXPECT_FALSE(hasWriteFailure(image));
  flushRAMImage(image);
  EXPECT_TRUE(hasWriteFailure(image));
  // Fails when the flush reports success while the image still has a failure on record.
  EXPECT_FALSE(flushAllImages() && hasWriteFailure(image));
  const std::string failure = takeWriteFailure(image);
  EXPECT_NE(failure.find("/dev/full"), std::string::npos) << failure;
  EXPECT_NE(failure.find("No space left"), std::string::npos) << failure;
  // Taking the failure also clears it, so a second take has nothing to give.
  EXPECT_TRUE(takeWriteFailure(image).empty());
  // createImage never removes what it did not make.
  EXPECT_EQ(createImage(&head), -1);
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// The limit holds for a whole process, and an unprivileged one cannot raise its hard limit again,
// so a forked child takes it on. The child's checks reach the parent only through its exit status.
TEST_F(Failures, AFileSizeLimitFailsTheCreationAndLeavesNoFile) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ ends the process at the first write past the limit. Ignored, it lets that
    // write fail with an error that createImage can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // 512 * 512 FLOAT pixels need 1048576 bytes, far above the limit of 65536.
    ImageHead head = describe(dir.file("big.img"), IMG_BSQ, PIXEL_FLOAT, 512, 512, 1);
    const bool failed = createImage(&head) == -1 && !std::filesystem::exists(head.path);
    ImageHead small = describe(dir.file("small.img"), IMG_BSQ, PIXEL_BYTE, 16, 16, 1);
    // 860 header bytes and 16 * 16 pixels make 1116 bytes, well under the limit. The value
    // returned is the offset of the first pixel.
    const bool fits = createImage(&small) == 860;
    ::_exit(failed && fits ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // WIFEXITED comes first because the exit status means nothing if a signal ended the child.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The file gets its pixels before it turns read-only, and its folder is opened to other users so
// that the child can still reach it after giving up its rights.
TEST_F(Failures, ReadOnlyFilesOpenAndRefuseWritesClearly) {
  const std::string path = ownFile("ro.img", 4, 8);
  {
    const UniqueFd fd(::open(path.c_str(), O_RDWR));
    const std::vector<uint8_t> sixes(32, 6);
    // 4 rows of 8 bytes are 32 pixels, written directly behind the 860 header bytes.
    writeAll(fd.get(), sixes.data(), sixes.size(), 860);
  }
  ::chmod(path.c_str(), 0444);
  ::chmod(std::filesystem::path(path).parent_path().c_str(), 0755);
  // Root opens anything read-write; an unprivileged child sees the file as it is.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: once the user id is dropped, the process has no right left to
    // change its group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    int err = -1;
    RAMImage* image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
    if (image == nullptr) ::_exit(4);
    unsigned char value = 0;
    getByteBILData(image, 3, 7, 1, 0, &value);
    if (value != 6) ::_exit(5);
    const unsigned char one = 1;
    // The put returns no error. The refusal is looked up after the flush, in the recorded failure.
    putByteBILData(image, 0, 0, 1, 0, &one);
    flushRAMImage(image);
    // The write is refused for the reason the file opened read-only, not for its descriptor.
    ::_exit(takeWriteFailure(image) == path + ": " + std::strerror(EACCES) ? 0 : 6);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // Each exit code names the step that failed: 3 for changing the ids, 4 for the open, 5 for the
  // pixel read and 6 for the recorded message.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// storeBoundary turns exceptions into store codes. The caller's ioError applies to failIo only;
// bad_alloc gives RAMERR_MEMORY and the other exceptions RAMERR_HANDLE, although those rows pass
// RAMERR_OPEN.
TEST_F(Failures, EachKindOfFailureGivesItsStoreCode) {
  struct Case {
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*thrower)();
    int ioError;
    int code;
    // The text expected from storeFailureReason, empty where no system call failed. An errno of 0
    // stands for a file that ended too soon.
    const char* reason;
  };
  const Case cases[] = {
      {[] { failIo("in.img", EIO); }, RAMERR_OPEN, RAMERR_OPEN, "Input/output error"},
      {[] { failIo("out.img", ENOSPC); }, RAMERR_CREATE, RAMERR_CREATE, "No space left on device"},
      {[] { failIo("cut.img", 0); }, RAMERR_OPEN, RAMERR_OPEN, "file ends early"},
      {[] { throw std::bad_alloc(); }, RAMERR_OPEN, RAMERR_MEMORY, ""},
      {[] { throw Failure("damaged", FailureKind::format); }, RAMERR_OPEN, RAMERR_HANDLE, ""},
      {[] { throw std::runtime_error("foreign"); }, RAMERR_OPEN, RAMERR_HANDLE, ""},
  };
  for (const Case& c : cases) {
    int err = 0;
    // The return type is spelled out because a lambda returning only nullptr would have the type
    // std::nullptr_t.
    const RAMImage* image = storeBoundary(&err, c.ioError, [&]() -> RAMImage* {
      c.thrower();
      return nullptr;
    });
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(err, c.code) << c.reason;
    // The rows with a reason come before those without, so a text left over from an earlier row
    // would show up here.
    EXPECT_STREQ(storeFailureReason(err), c.reason);
  }
}

TEST_F(Failures, OpensAndCreationsThatFailKeepTheSystemsReason) {
  // As root every permission is granted: a missing folder, /proc and a folder fail for anyone.
  struct Case {
    std::string path;
    // Also selects the call under test: RAMERR_OPEN rows open the path, RAMERR_CREATE rows create
    // it.
    int code;
    int errnum;
  };
  const Case cases[] = {
      {dir.file("missing.img"), RAMERR_OPEN, ENOENT},
      {dir.file("."), RAMERR_OPEN, EISDIR},
      {dir.file("no/such/folder/new.img"), RAMERR_CREATE, ENOENT},
      {"/proc/new.img", RAMERR_CREATE, ENOENT},
  };
  for (const Case& c : cases) {
    int err = 0;
    ImageHead head = describe(c.path, IMG_BSQ, PIXEL_BYTE, 4, 8, 1);
    const RAMImage* image = c.code == RAMERR_OPEN
                                ? openRAMImage(nullptr, c.path.c_str(), nullptr, nullptr, &err)
                                : openRAMImageNew(&head, nullptr, 1, &err);
    EXPECT_EQ(image, nullptr) << c.path;
    EXPECT_EQ(err, c.code) << c.path;
    EXPECT_STREQ(storeFailureReason(err), std::strerror(c.errnum)) << c.path;
  }
  // A later failure without a failing call gives no reason of an earlier one.
  int err = 0;
  ImageHead existing = describe(ownFile("there.img", 4, 8), IMG_BSQ, PIXEL_BYTE, 4, 8, 1);
  // With 0 as the overwrite argument the existing file alone is the cause of the refusal, while
  // the last case of the loop has just left ENOENT behind.
  EXPECT_EQ(openRAMImageNew(&existing, nullptr, 0, &err), nullptr);
  EXPECT_EQ(err, RAMERR_EXISTS);
  EXPECT_STREQ(storeFailureReason(err), "");
}

TEST_F(Failures, ATruncatedFileReadsZerosPastItsEnd) {
  const std::string path = ownFile("short.img", 300, 1000);
  {
    const UniqueFd fd(::open(path.c_str(), O_RDWR));
    const std::vector<uint8_t> filled(300 * 1000, 0x33);
    writeAll(fd.get(), filled.data(), filled.size(), 860);
    ASSERT_EQ(::ftruncate(fd.get(), 860 + 150 * 1000 + 10), 0);
  }
  int err = -1;
  RAMImage* image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  std::vector<unsigned char> line(1000);
  for (int l = 0; l < 300; ++l) {
    getByteBILData(image, l, 0, 1000, 0, line.data());
    for (int j = 0; j < 1000; ++j) {
      const int expected = l < 150 || (l == 150 && j < 10) ? 0x33 : 0;
      ASSERT_EQ(line[j], expected) << "line " << l << " column " << j;
    }
  }
}

// Each round overwrites one 4-byte field of a good header, so the refusal can only come from that
// field. The bad value at offset 20 has to give RAMERR_TYPE, the others RAMERR_HANDLE.
TEST_F(Failures, NonsensicalHeadersAreRefused) {
  struct Field {
    size_t offset;
    int32_t value;
  } fields[] = {{36, 0}, {40, -5}, {44, 0}, {32, 12}, {32, 0}, {28, -1}, {20, 7}, {36, 1 << 30}};
  for (const Field& f : fields) {
    // Offsets 32 and 36 occur twice. Their second round creates the file again over the damaged
    // one, which restores the other fields.
    const std::string path = ownFile("bad" + std::to_string(f.offset) + ".img", 4, 4);
    {
      const UniqueFd fd(::open(path.c_str(), O_RDWR));
      writeAll(fd.get(), &f.value, 4, static_cast<int64_t>(f.offset));
    }
    int err = -1;
    EXPECT_EQ(openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err), nullptr) << f.offset;
    EXPECT_EQ(err, f.offset == 20 ? RAMERR_TYPE : RAMERR_HANDLE) << f.offset;
  }
  // A header cut short is no own file at all.
  const std::string cut = ownFile("cut.img", 4, 4);
  // 500 bytes are less than the 860 of a full header.
  ASSERT_EQ(::truncate(cut.c_str(), 500), 0);
  int err = -1;
  EXPECT_EQ(openRAMImage(nullptr, cut.c_str(), nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_TYPE);
}

// 70000 * 65536 is 4587520000, above the 4294967296 that 32 bits can count, so an offset cut to 32
// bits would miss the far end.
TEST_F(Failures, ASparseFileBeyondFourGibibytesIsReadAndWrittenAtItsFarEnd) {
  const int rows = 70000, columns = 65536;  // 4.27 GiB of bytes
  ImageHead head = describe(dir.file("sparse.img"), IMG_BSQ, PIXEL_BYTE, rows, columns, 1);
  {
    const UniqueFd fd(::open(head.path, O_RDWR | O_CREAT, 0600));
    ASSERT_GE(writeOwnHeader(fd.get(), 0, &head), 0);
    // The cast comes before the product, which would overflow an int. ftruncate extends the file
    // with a hole that reads as zeros and takes up hardly any disk space.
    ASSERT_EQ(::ftruncate(fd.get(), 860 + static_cast<off_t>(rows) * columns), 0);
    const uint8_t marks[2] = {0xAB, 0xCD};
    // Marks the last two pixels of the last line.
    writeAll(fd.get(), marks, 2, 860 + static_cast<int64_t>(rows - 1) * columns + columns - 2);
  }
  int err = -1;
  RAMImage* image = openRAMImage(nullptr, head.path, nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr) << ramimgError(err);
  unsigned char end[2];
  getByteBILData(image, rows - 1, columns - 2, 2, 0, end);
  EXPECT_EQ(end[0], 0xAB);
  EXPECT_EQ(end[1], 0xCD);
  const unsigned char seven = 7;
  putByteBILData(image, rows - 2, columns - 1, 1, 0, &seven);
  // Closing the last hold has to write the changed line, which is then checked through a separate
  // descriptor.
  EXPECT_EQ(closeRAMImage(image, nullptr), 0);
  const UniqueFd fd(::open(head.path, O_RDONLY));
  uint8_t stored = 0;
  // The last pixel of line rows - 2 lies one byte before the start of line rows - 1, hence the -
  // 1.
  ASSERT_TRUE(readExactly(fd.get(), &stored, 1, 860 + static_cast<int64_t>(rows - 1) * columns - 1));
  EXPECT_EQ(stored, 7);
}

// Headers of random fields over short files: every open either fails with a code or gives an
// image whose every band-line can be read and written without touching memory outside it.
TEST_F(Failures, RandomHeadersNeverReachOutsideTheImage) {
  // The fixed seed repeats the same headers on each run, so a failing round can be reproduced.
  std::mt19937 random(11);
  auto pick = [&](std::initializer_list<int32_t> values) {
    return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(random));
  };
  for (int round = 0; round < 200; ++round) {
    // Between 860 and 3860 bytes: the header is always complete, but the pixels it promises are
    // often missing.
    std::vector<uint8_t> header(860 + std::uniform_int_distribution<int>(0, 3000)(random), 0);
    std::memcpy(header.data(), "IMAGEDEF_MSBL", 13);
    // A braced list is evaluated from left to right, so the draws keep their order and the seed
    // their meaning.
    const int32_t fields[] = {pick({0, 1, -1, 7}),
                              pick({1, 2, 3}),
                              pick({0, 1, 63, 99}),
                              pick({0, 860, 900, -5, 1 << 30}),
                              pick({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                              pick({1, 2, 3, 0, -1, 700}),
                              pick({1, 3, 17, 0, -2, 1 << 20}),
                              pick({1, 5, 31, 0, 1 << 12}),
                              0,
                              0};
    for (size_t i = 0; i < 10; ++i) std::memcpy(header.data() + 16 + 4 * i, &fields[i], 4);
    const int32_t palette = pick({0, 3, 256, 257, -9});
    std::memcpy(header.data() + 88, &palette, 4);
    const std::string path = dir.file("random.img");
    {
      const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
      writeAll(fd.get(), header.data(), header.size(), 0);
    }
    int err = -1;
    RAMImage* image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
    if (image == nullptr) {
      EXPECT_NE(err, 0);
      continue;
    }
    const ImageHead& head = image->imageHead;
    EXPECT_LE(head.paletteSize, 256);
    // 8 samples more than the columns, up to the cap of 4096, so that the calls below run over the
    // right edge. The reads also begin at column -2, before the left one.
    std::vector<float> line(static_cast<size_t>(std::min(head.columns, 4096)) + 8, 3.0f);
    const int lines = std::min(head.rows, 40);
    // Starts one band before the first and, below the cap, ends one past the last. The lines do
    // the same, and the caps keep huge headers quick to test.
    for (int band = -1; band <= std::min(head.bands, 4); ++band) {
      for (int l = -1; l <= lines; ++l) {
        getFloatBILData(image, l, -2, static_cast<int>(line.size()), band, line.data());
        putFloatBILData(image, l, 0, static_cast<int>(line.size()), band, line.data());
      }
    }
    // The product is formed in 64 bits because rows and columns come from the random header.
    // Larger images are left out of the full count.
    if (static_cast<int64_t>(head.rows) * head.columns < 1 << 20) ramImageHist(image, 2, 1, 7);
    // The next round uses the same path again. An image left open would be found by that path, and
    // the new header would not be read.
    closeRAMImage(image, nullptr);
  }
}

TEST_F(Failures, ExitWritesBackEveryHeldImage) {
  const std::string path = ownFile("held.img", 4, 4);
  int err = -1;
  RAMImage* image = openRAMImage("held", path.c_str(), nullptr, nullptr, &err);
  image->lockCount = 1;  // held by a script that never closes it
  const unsigned char nine = 9;
  putByteBILData(image, 1, 1, 1, 0, &nine);
  // Writes the changed line although the image is neither closed nor unlocked.
  EXPECT_TRUE(flushAllImages());
  const UniqueFd fd(::open(path.c_str(), O_RDONLY));
  uint8_t stored = 0;
  ASSERT_TRUE(readExactly(fd.get(), &stored, 1, 860 + 5));
  EXPECT_EQ(stored, 9);
}

}  // namespace
}  // namespace vorn::test
