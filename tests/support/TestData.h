#pragma once

// The folder of the tests' data files (tests/data in the source tree). The path comes from one generated
// source file, so no other compile command carries the checkout's location and compiled objects are shared
// between checkouts through the compiler cache.
namespace QvkTest {
const char* DataDir();
} // namespace QvkTest

#define QVK_TEST_DATA_DIR (::QvkTest::DataDir())
