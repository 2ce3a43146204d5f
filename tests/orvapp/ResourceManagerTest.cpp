#include "orvapp/resource/SResourceManager.h"

#include "orvapp/image/SImage.h"
#include "orvapp/image/SResourceObject.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/string/U8String.h"

#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <type_traits>
#include <unistd.h>

namespace {

using Orv::SImage;
using Orv::SResourceManager;
using Orv::SResourceObject;
using Orv::U8String;

const std::string ImageData = std::string(QVK_TEST_DATA_DIR) + "/images/";

U8String Text(const std::string& text) {
    return U8String(text.c_str());
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// A manager that lets the tests call the protected hooks.
class TestManager : public SResourceManager {
public:
    using SResourceManager::onResourceFreeProc;
};

static_assert(!std::is_copy_constructible_v<SResourceManager> && !std::is_copy_assignable_v<SResourceManager>,
              "the manager owns its objects: a copy would delete them twice");

TEST(ResourceManager, SameNameTwiceGivesOneObjectAndReadsTheFileOnce) {
    TestSupport::TempDir folder;
    const std::string file = folder.file("rgb.png");
    std::filesystem::copy_file(ImageData + "rgb_2x2.png", file);
    SResourceManager manager;
    SImage* image = manager.loadImage(Text(file));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 2u);
    EXPECT_EQ(image->getHeight(), 2u);
    EXPECT_FALSE(image->isLoadedFormResourceManager());
    std::filesystem::remove(file); // the second request must not need the file
    EXPECT_EQ(manager.loadImage(Text(file)), image);
    EXPECT_EQ(manager.loadResource(Text(file), SImage::StaticClass()), image);
    EXPECT_STREQ(manager.getResourceFilename(image).data(), file.c_str());
}

TEST(ResourceManager, MissingFileIsLoggedOnceAndStaysNull) {
    TestSupport::TempDir folder;
    const std::string file = folder.file("missing.png");
    SResourceManager manager;
    const std::string log = TestSupport::CapturedLog([&] {
        EXPECT_EQ(manager.loadImage(Text(file)), nullptr);
        std::filesystem::copy_file(ImageData + "rgb_2x2.png", file); // too late: the name keeps its result
        EXPECT_EQ(manager.loadImage(Text(file)), nullptr);
    });
    EXPECT_EQ(Count(log, "Error: SResourceManager::onResourceLoadProc: file: \"" + file + "\" dose not exist!"), 1u)
        << log;
}

// Files that exist but hold no usable image give an empty image (no pixels, no texture), never a crash.
TEST(ResourceManager, UnreadableFilesGiveEmptyImages) {
    TestSupport::TempDir folder;
    // A socket exists as a file but cannot be opened for reading.
    const std::string socketPath = folder.file("socket.png");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string emptyFile = folder.file("empty.png");
    std::ofstream{emptyFile};

    struct Case {
        std::string name;
        std::string path;
        bool loggedAsDamaged;
    };
    const std::vector<Case> cases = {
        {"cannot be opened", socketPath, false},
        {"empty file", emptyFile, true},
        {"damaged zlib stream", ImageData + "bad_zlib.png", true},
        {"truncated header", ImageData + "bad_truncated_header.png", true},
        {"chunk longer than the file", ImageData + "bad_chunk_length.png", true},
        {"huge dimensions", ImageData + "bad_huge_dimensions.png", true},
        {"not an image", ImageData + "make_fixtures.py", true},
    };
    SResourceManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SImage* image = nullptr;
        const std::string log = TestSupport::CapturedLog([&] { image = manager.loadImage(Text(c.path)); });
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->data(), nullptr);
        EXPECT_EQ(image->getWidth(), 0u);
        EXPECT_EQ(image->getTexture(), nullptr);
        EXPECT_EQ(log.find("dose not exist"), std::string::npos) << log;
        EXPECT_EQ(log.find("bitmap load failed!") != std::string::npos, c.loggedAsDamaged) << log;
        EXPECT_EQ(manager.loadImage(Text(c.path)), image);
    }
    close(fd);
}

TEST(ResourceManager, NamesAreBytesAndClassesAreNotConverted) {
    TestSupport::TempDir folder;
    std::filesystem::copy_file(ImageData + "rgb_2x2.png", folder.file("a.png"));
    std::filesystem::copy_file(ImageData + "rgb_2x2.png", folder.file("A.png"));
    SResourceManager manager;
    const std::string plain = folder.file("a.png");
    const std::string upper = folder.file("A.png");
    const std::string backslash = folder.path().string() + "\\a.png";
    SImage* first = manager.loadImage(Text(plain));
    SImage* second = manager.loadImage(Text(upper));
    SImage* third = manager.loadImage(Text(backslash));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, third);
    EXPECT_EQ(third->getWidth(), 2u); // "\" separates folders too

    // An image asked for with another class is returned as it is; an unsupported class stores null.
    EXPECT_EQ(manager.loadResource(Text(plain), SResourceObject::StaticClass()), first);
    const std::string other = folder.file("other.png");
    std::filesystem::copy_file(ImageData + "rgb_2x2.png", other);
    const std::string log = TestSupport::CapturedLog(
        [&] { EXPECT_EQ(manager.loadResource(Text(other), SResourceObject::StaticClass()), nullptr); });
    EXPECT_EQ(log, "");
    EXPECT_EQ(manager.loadImage(Text(other)), nullptr);

    SImage foreign;
    EXPECT_STREQ(manager.getResourceFilename(&foreign).data(), "");
    EXPECT_STREQ(manager.getResourceFilename(nullptr).data(), "");
}

TEST(ResourceManager, FreeProcDeletesAnObject) {
    TestManager manager;
    manager.onResourceFreeProc(new SImage(nullptr, 1, 1)); // ASan reports a leak or a bad free here
    manager.onResourceFreeProc(nullptr);
}

TEST(ImageSources, EveryConstructorHoldsThePixels) {
    const std::string file = ImageData + "rgb_2x2.png";
    const SImage fromFile{Text(file)};
    ASSERT_EQ(fromFile.getWidth(), 2u);

    Orv::SFileReadStream stream;
    ASSERT_TRUE(stream.open(Text(file)));
    const SImage fromStream(&stream);
    const SImage fromBitmap(static_cast<const Orv::SBitmap&>(fromFile));
    const SImage fromPixels(fromFile.data(), 2, 2);
    for (const SImage* image : {&fromStream, &fromBitmap, &fromPixels}) {
        ASSERT_EQ(image->getWidth(), 2u);
        ASSERT_EQ(image->getHeight(), 2u);
        EXPECT_NE(image->data(), fromFile.data());
        EXPECT_EQ(std::memcmp(image->data(), fromFile.data(), 16), 0);
    }
    const SImage fromNothing(static_cast<Orv::SReadStream*>(nullptr));
    EXPECT_EQ(fromNothing.data(), nullptr);

    // A stream whose file could not be opened reports an all-ones size: refused, nothing read.
    Orv::SFileReadStream unopened;
    EXPECT_FALSE(unopened.open(Text(ImageData + "no-such-file.png")));
    const std::string log = TestSupport::CapturedLog([&] {
        const SImage fromUnopened(&unopened);
        EXPECT_EQ(fromUnopened.data(), nullptr);
        EXPECT_EQ(fromUnopened.getTexture(), nullptr);
    });
    EXPECT_NE(log.find("Error: bitmap load failed!"), std::string::npos) << log;
}

} // namespace

#include "orvapp/svg/SSvgImage.h"

namespace {

TEST(ResourceManager, SvgImagesLoadOnceAndKeepTheirClass) {
    TestSupport::TempDir folder;
    const std::string icon = folder.file("icon.svg");
    std::ofstream(icon) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"16\">"
                           "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";
    const std::string png = folder.file("picture.png");
    std::filesystem::copy_file(ImageData + "rgb_2x2.png", png);

    SResourceManager manager;
    Orv::SSvgImage* svg = manager.loadSvg(Text(icon));
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->getWidth(), 24.0f);
    EXPECT_EQ(svg->getHeight(), 16.0f);
    EXPECT_EQ(manager.loadSvg(Text(icon)), svg);
    // A name keeps the class it was first loaded as.
    EXPECT_EQ(manager.loadImage(Text(icon)), nullptr);
    EXPECT_EQ(manager.loadResource(Text(icon), SImage::StaticClass()), svg);
    ASSERT_NE(manager.loadImage(Text(png)), nullptr);
    EXPECT_EQ(manager.loadSvg(Text(png)), nullptr);
    EXPECT_STREQ(manager.getResourceFilename(svg).data(), icon.c_str());

    const std::string missing = folder.file("missing.svg");
    const std::string log = TestSupport::CapturedLog([&] { EXPECT_EQ(manager.loadSvg(Text(missing)), nullptr); });
    EXPECT_NE(log.find("SResourceManager::onResourceLoadProc: file: \"" + missing + "\" dose not exist!"),
              std::string::npos)
        << log;
}

} // namespace
