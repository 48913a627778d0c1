// Reading an open file whole or in part: a file is taken only when it ends
// exactly where its size, taken before, says it does.
#include "whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An open, unlinked file holding Bytes, read from its start.
class TFile {
 public:
  explicit TFile(const std::vector<std::uint8_t>& Bytes) : file(std::tmpfile()) {
    std::fwrite(Bytes.data(), 1, Bytes.size(), file);
    std::fflush(file);
  }
  ~TFile() { std::fclose(file); }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  int Fd() const {
    ::lseek(::fileno(file), 0, SEEK_SET);
    return ::fileno(file);
  }

 private:
  std::FILE* file;
};

TEST(WholeFile, TakenOnlyWhenItEndsWhereItsSizeSays) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const TFile file(bytes);
  std::string why;
  EXPECT_EQ(files::ReadWhole(file.Fd(), 10, why), bytes);
  EXPECT_TRUE(why.empty());
  // A file that grew, or shrank, after its size was taken.
  for (const std::size_t size : {std::size_t{9}, std::size_t{11}, std::size_t{0}}) {
    SCOPED_TRACE(size);
    why.clear();
    EXPECT_FALSE(files::ReadWhole(file.Fd(), size, why));
    EXPECT_EQ(why, "changed while it was read");
  }
  why.clear();
  EXPECT_FALSE(files::ReadWhole(-1, 10, why));
  EXPECT_EQ(why, "Bad file descriptor");
}

TEST(WholeFile, PartsAtAnOffset) {
  const TFile file({1, 2, 3, 4, 5, 6});
  std::vector<std::uint8_t> part(3);
  std::string why;
  ASSERT_TRUE(files::ReadAt(file.Fd(), 2, part, why)) << why;
  EXPECT_EQ(part, (std::vector<std::uint8_t>{3, 4, 5}));
  EXPECT_FALSE(files::ReadAt(file.Fd(), 4, part, why));
  EXPECT_EQ(why, "changed while it was read");
}

}  // namespace
