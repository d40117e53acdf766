// A replaced file takes its place whole or not at all, keeps its permissions and its links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/file.h"
#include "store/support.h"

namespace vorn::test {
namespace {

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The iterator skips . and .., so a temporary file left behind raises the count.
size_t entries(const std::string& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(ReplacingFile, CommitReplacesAndKeepsModeAndLink) {
  ScratchDir dir;
  const std::string target = dir.file("target");
  const std::string link = dir.file("link");
  std::ofstream(target) << "earlier";
  ::chmod(target.c_str(), 0640);
  ::symlink(target.c_str(), link.c_str());
  {
    ReplacingFile file(link);
    ASSERT_TRUE(file);
    ASSERT_TRUE(writeAll(file.fd(), "new", 3, 0));
    EXPECT_EQ(contents(target), "earlier");  // nothing changes before the commit
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(contents(target), "new");
  struct stat info {};
  // lstat looks at the link itself and shows that it was not replaced by a regular file; the stat
  // below follows it to the target.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file type and keeps the permission bits together with set-id and sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Just the target and its link: the commit left no working file.
  EXPECT_EQ(entries(dir.file(".")), 2u);
}

TEST(ReplacingFile, WithoutCommitNothingIsLeft) {
  ScratchDir dir;
  const std::string target = dir.file("target");
  std::ofstream(target) << "earlier";
  {
    ReplacingFile file(target);
    ASSERT_TRUE(writeAll(file.fd(), "half", 4, 0));
  }
  EXPECT_EQ(contents(target), "earlier");
  {
    ReplacingFile file(dir.file("fresh"));
    ASSERT_TRUE(file);
  }
  // Only the target is there, so the uncommitted "fresh" did not appear either.
  EXPECT_EQ(entries(dir.file(".")), 1u);
}

TEST(ReplacingFile, ASharedFileIsWrittenInPlace) {
  ScratchDir dir;
  const std::string target = dir.file("target");
  const std::string other = dir.file("other");
  std::ofstream(target) << "earlier";
  // A second hard link. Renaming a new file over target would leave other with the earlier
  // contents, so here the data has to go into the existing file.
  ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
  ReplacingFile file(target);
  ASSERT_TRUE(writeAll(file.fd(), "new", 3, 0));
  ASSERT_TRUE(file.commit());
  // "new" is shorter than "earlier", so the comparison also shows that the old tail was cut off.
  EXPECT_EQ(contents(other), "new");  // both names still show one file
}

TEST(ReplacingFile, DevicesAreWrittenInPlace) {
  // This Linux device opens normally and fails writes with "no space left", which separates a
  // write error from an open or close error.
  ReplacingFile file("/dev/full");
  ASSERT_TRUE(file);
  EXPECT_FALSE(writeAll(file.fd(), "x", 1, 0));
  EXPECT_TRUE(file.commit());  // closing a device succeeds; the write had failed
}

TEST(ReadExactly, AShortFileEndsEarlyWithNoSystemError) {
  ScratchDir dir;
  const std::string path = dir.file("short");
  std::ofstream(path) << "abc";
  const UniqueFd fd(::open(path.c_str(), O_RDONLY));
  char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  errno = ENOTTY;  // a stale error of an earlier call must not become the reason
  EXPECT_FALSE(readExactly(fd.get(), buffer, sizeof buffer, 0));
  EXPECT_STREQ(ioReason(errno), "file ends early");
  // The three bytes that were there are followed by zeros in place of the x's. The explicit length
  // is needed, as a C string would stop at the first zero.
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("abc\0\0\0", 6));
  // Two bytes from offset 1 end exactly at the end of the file, which still counts as a full read.
  EXPECT_TRUE(readExactly(fd.get(), buffer, 2, 1));
  EXPECT_FALSE(readExactly(-1, buffer, 2, 0));
  EXPECT_STREQ(ioReason(errno), std::strerror(EBADF));
}

}  // namespace
}  // namespace vorn::test
