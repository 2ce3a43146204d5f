// A named pipe where a file is read whole is refused at once, never waited on (opening a pipe for reading
// blocks until a writer comes, which once hung the program's start for ever).
#include "orvcore/io/SFile.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

TEST(WholeFilePipe, APipeIsNoRegularFileAndIsNotWaitedOn) {
    TestSupport::TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::vector<uint8_t> content = {1, 2};
    EXPECT_EQ(Orv::SFile::ReadAll(pipe.c_str(), content), Orv::SFile::ReadResult::NotRegularFile);
    EXPECT_TRUE(content.empty());
}

} // namespace
