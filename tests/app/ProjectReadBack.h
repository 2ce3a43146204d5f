#pragma once

// A project file read back with the engine's reader, as a user's next start would read it.

#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/QvpProjectFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace AppTest {

// The editor holding the project read from `path` (its project is null, with a test failure, when the file
// does not read).
inline std::unique_ptr<Qvk::Editor> ReadProjectBack(const std::string& path) {
    auto reader = std::make_unique<Qvk::Editor>();
    Orv::SFileReadStream stream;
    EXPECT_TRUE(stream.open(Orv::U8String(path.c_str()))) << path;
    Qvk::QvpProjectFile file;
    Orv::SException error;
    EXPECT_TRUE(file.read(&stream, &error)) << error.message();
    EXPECT_NE(reader->loadProject(&file, nullptr, nullptr), nullptr);
    return reader;
}

} // namespace AppTest
