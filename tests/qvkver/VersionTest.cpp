#include "qvkver/Version.h"
#include "qvkver/ApplicationVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qvk::Version;

std::string text(const Version& version) {
    return version.toString().data();
}

TEST(Version, ParsesAndPrintsThreeNumbers) {
    struct Case {
        const char* input;
        Version expected;
    };
    const Case cases[] = {
        {"3.1.3", Version(3, 1, 3)},
        {"3.1", Version()}, // fewer than three parts
        {"", Version()},
        {"3.1.3.7", Version(3, 1, 3)},      // further parts ignored
        {"3..1.3", Version(3, 1, 3)},       // the empty piece is dropped
        {"r3.1.3", Version(0, 1, 3)},       // a part that is no number reads as 0
        {"70000.1.2", Version(4464, 1, 2)}, // low 16 bits
        {"-2.0.1", Version(-2, 0, 1)},
    };
    for (const Case& c : cases) {
        const Version parsed = Version::fromString(c.input);
        EXPECT_EQ(parsed, c.expected) << c.input << " read as " << text(parsed);
    }
    EXPECT_EQ(text(Version(3, 1, 3)), "3.1.3");
    EXPECT_EQ(text(Version(-1, 0, 32767)), "-1.0.32767");
    EXPECT_EQ(text(Version()), "0.0.0");
}

TEST(Version, OrdersByMajorThenMinorThenPatch) {
    const Version v313(3, 1, 3);
    EXPECT_LT(v313, Version(3, 2, 0));
    EXPECT_LT(v313, Version(3, 1, 4));
    EXPECT_GT(v313, Version(2, 9, 9));
    EXPECT_LE(v313, Version(3, 1, 3));
    EXPECT_GE(v313, Version(3, 1, 3));
    EXPECT_FALSE(v313 < Version(3, 1, 3));
    EXPECT_FALSE(v313 > Version(3, 1, 3));
    EXPECT_NE(v313, Version(3, 1, 2));
    // Signed parts: a negative major is older than 0.
    EXPECT_LT(Version(-1, 9, 9), Version(0, 0, 0));
    // Text with fewer than three parts compares lower than any real version.
    EXPECT_LT(Version::fromString("3.1"), Version(0, 0, 1));
}

TEST(ApplicationVersion, Is313) {
    EXPECT_EQ(Qvk::ApplicationVersion::GetVersion(), Version(3, 1, 3));
    EXPECT_EQ(text(Qvk::ApplicationVersion::GetVersion()), "3.1.3");
}

} // namespace
