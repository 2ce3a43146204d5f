#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace {

using Orv::SException;

std::string printed(const SException& record) {
    ::testing::internal::CaptureStdout();
    record.print();
    return ::testing::internal::GetCapturedStdout();
}

TEST(ExceptionTest, DefaultRecordIsASuccessAndPrintsNothing) {
    const SException record;
    EXPECT_TRUE(record.success());
    EXPECT_EQ(record.code(), 0u);
    EXPECT_EQ(record.message(), nullptr);
    EXPECT_EQ(printed(record), "");

    // A message alone does not make a failure.
    const SException quiet(0, "not shown");
    EXPECT_TRUE(quiet.success());
    EXPECT_EQ(printed(quiet), "");
}

TEST(ExceptionTest, FailedRecordPrintsOneErrorLineAndResets) {
    const char text[] = "bad token";
    SException record(3, text);
    EXPECT_FALSE(record.success());
    EXPECT_EQ(record.code(), 3u);
    ASSERT_NE(record.message(), nullptr);
    EXPECT_STREQ(record.message(), "bad token");
    EXPECT_NE(record.message(), text) << "the record keeps its own copy";

    // The message is inserted as it is, also when it holds format characters.
    const SException percent(7, "value 100% %s %n");
    EXPECT_TRUE(std::regex_match(printed(percent), std::regex(R"(\[[^\]]+\]Error: value 100% %s %n\n)")))
        << printed(percent);
    EXPECT_TRUE(std::regex_match(printed(record), std::regex(R"(\[[^\]]+\]Error: bad token\n)")));

    record.reset();
    EXPECT_TRUE(record.success());
    EXPECT_EQ(record.message(), nullptr);
    EXPECT_EQ(printed(record), "");

    // A failure without message still prints its (empty) line.
    EXPECT_TRUE(std::regex_match(printed(SException(2, nullptr)), std::regex(R"(\[[^\]]+\]Error: \n)")));
}

TEST(ExceptionTest, CopiesAreIndependent) {
    auto source = std::make_unique<SException>(5, "first");
    SException copy(*source);
    SException target(9, "old message");
    target = *source;
    source.reset(); // freeing the source must leave both copies intact

    for (const SException* record : {&copy, &target}) {
        EXPECT_EQ(record->code(), 5u);
        EXPECT_STREQ(record->message(), "first");
    }
    EXPECT_NE(copy.message(), target.message());

    // Self-assignment keeps the message.
    const SException& alias = target;
    target = alias;
    EXPECT_STREQ(target.message(), "first");

    // A record without message copies as one without message.
    target = SException(1, nullptr);
    EXPECT_EQ(target.code(), 1u);
    EXPECT_EQ(target.message(), nullptr);
}

} // namespace
