#include "orvapp/image/SImage.h"
#include "orvapp/image/SResourceObject.h"

#include "orvcore/math/SColor.h"
#include "orvcore/reflect/SClassFactory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

Orv::SImage FilledImage(unsigned width, unsigned height, uint8_t value) {
    Orv::SImage image;
    image.resize(width, height);
    std::memset(image.data(), value, image.size());
    image.updateTexture();
    return image;
}

TEST(SImage, StartsEmptyWithoutATexture) {
    Orv::SImage image;
    EXPECT_EQ(image.getWidth(), 0u);
    EXPECT_EQ(image.getHeight(), 0u);
    EXPECT_EQ(image.data(), nullptr);
    EXPECT_FALSE(image.isLoadedFormResourceManager());
    image.updateTexture();
    EXPECT_EQ(image.getTexture(), nullptr);
}

TEST(SImage, FilledPixelsKeepTheirSizeWithoutARenderer) {
    const Orv::SImage image = FilledImage(3, 2, 0x7F);
    EXPECT_EQ(image.getWidth(), 3u);
    EXPECT_EQ(image.getHeight(), 2u);
    EXPECT_EQ(image.size(), 24u);
    EXPECT_EQ(image.getTexture(), nullptr); // no renderer exists here
}

TEST(SImage, CopiesOwnTheirPixels) {
    Orv::SImage source = FilledImage(2, 2, 10);
    Orv::SImage copy(source);
    ASSERT_EQ(copy.size(), source.size());
    EXPECT_NE(copy.data(), source.data());
    copy.data()[0] = 99;
    EXPECT_EQ(source.data()[0], 10);
}

TEST(SImage, AssignmentTakesPixelsOnlyFromAnImageThatHasThem) {
    Orv::SImage target = FilledImage(4, 1, 1);
    const Orv::SImage bigger = FilledImage(2, 3, 7);
    target = bigger;
    EXPECT_EQ(target.getWidth(), 2u);
    EXPECT_EQ(target.getHeight(), 3u);
    EXPECT_EQ(std::memcmp(target.data(), bigger.data(), bigger.size()), 0);

    const Orv::SImage empty;
    target = empty; // keeps its pixels
    EXPECT_EQ(target.getWidth(), 2u);
    EXPECT_EQ(target.data()[5], 7);
    EXPECT_EQ(target.getTexture(), nullptr);

    const Orv::SImage& same = target;
    target = same;
    EXPECT_EQ(target.getWidth(), 2u);
}

TEST(SImage, ReflectionRecordsAreRegistered) {
    Orv::SClass* image = nullptr;
    Orv::SClass* resource = nullptr;
    ASSERT_TRUE(Orv::SClassFactory::IsClassExist("SImage", &image));
    ASSERT_TRUE(Orv::SClassFactory::IsClassExist("SResourceObject", &resource));
    EXPECT_EQ(image, Orv::SImage::StaticClass());
    EXPECT_EQ(resource, Orv::SResourceObject::StaticClass());
    EXPECT_EQ(image->getParent(), resource);
    EXPECT_EQ(resource->getParent(), Orv::SDynamicObject::StaticClass());

    Orv::SDynamicObject* made = image->newInstance();
    ASSERT_NE(made, nullptr);
    auto* asImage = dynamic_cast<Orv::SImage*>(made);
    ASSERT_NE(asImage, nullptr);
    EXPECT_EQ(made->getClass(), image);
    asImage->resize(8, 8); // released with its pixels by the class record
    made->destroy();
}

} // namespace
