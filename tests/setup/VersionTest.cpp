#include "setup/installer/Version.h"

#include <gtest/gtest.h>

namespace {

using Setup::CInstallMode;
using Setup::CVersion;

TEST(SetupVersion, Placeholder) {
    EXPECT_GT(Setup::OwnVersion(), CVersion{});
}

} // namespace
