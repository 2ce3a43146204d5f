// Reflected fields of the platform's `long`, `unsigned long` and `wchar_t` (8, 8 and 4 bytes here): their
// values travel whole through JSON and through reflection copies.

#include "orvcore/json/SJson.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvcore/string/U8String.h"

#include <gtest/gtest.h>

#include <memory>

namespace WideFieldTest {

using namespace Orv;

class WideHolder : public SDynamicObject {
    ORV_REFLECT_BODY(WideHolder);

public:
    long m_offset = 0;
    unsigned long m_stamp = 0;
    wchar_t m_glyph = L'a';
    int32_t m_after = 7; // guards the bytes behind the wide fields
};

ORV_REFLECT_CLASS(WideHolder, SDynamicObject);
ORV_REFLECT_FIELDS(WideHolder) {
    ORV_FIELD(m_offset);
    ORV_FIELD(m_stamp);
    ORV_FIELD(m_glyph);
    ORV_FIELD(m_after);
}

namespace {

struct TreeDeleter {
    void operator()(SJson* node) const { node->destroyTree(); }
};
using Tree = std::unique_ptr<SJson, TreeDeleter>;

class ReflectWideField : public testing::Test {
protected:
    void SetUp() override { SReflectSystem::Init(false); }
};

// Values that need every byte of their field: above 32 bits, negative beyond 32 bits, above U+FFFF.
void FillWide(WideHolder& holder) {
    holder.m_offset = -5'000'000'123L;
    holder.m_stamp = 0xF123'4567'89AB'CDEFUL;
    holder.m_glyph = static_cast<wchar_t>(0x1F3B5); // a musical-note emoji, outside the 16-bit range
}

void ExpectWide(const WideHolder& holder) {
    EXPECT_EQ(holder.m_offset, -5'000'000'123L);
    EXPECT_EQ(holder.m_stamp, 0xF123'4567'89ABCDEFUL);
    EXPECT_EQ(static_cast<uint32_t>(holder.m_glyph), 0x1F3B5u);
    EXPECT_EQ(holder.m_after, 7);
}

} // namespace

TEST_F(ReflectWideField, FieldRecordsCarryTheLanguageSize) {
    SClass* record = WideHolder::StaticClass();
    const struct {
        const char* field;
        unsigned short size;
    } cases[] = {{"m_offset", sizeof(long)}, {"m_stamp", sizeof(unsigned long)}, {"m_glyph", sizeof(wchar_t)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        SField* field = record->getField(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type().size(), c.size);
    }
}

TEST_F(ReflectWideField, JsonRoundTripKeepsEveryByte) {
    WideHolder source;
    FillWide(source);
    const Tree tree(source.serialize(false));
    ASSERT_NE(tree, nullptr);

    WideHolder target;
    target.m_offset = 1; // stale high bytes must not survive the read
    target.m_stamp = 0xFFFF'FFFF'0000'0000UL;
    target.unserialize(tree.get());
    ExpectWide(target);
}

TEST_F(ReflectWideField, ResetCopiesTheWholeValue) {
    WideHolder source;
    FillWide(source);
    WideHolder target;
    for (const char* path : {"m_offset", "m_stamp", "m_glyph"}) {
        WideHolder::StaticClass()->reset(path, &target, &source);
    }
    ExpectWide(target);
    EXPECT_FALSE(WideHolder::StaticClass()->isModified("m_after", &target));
    EXPECT_TRUE(WideHolder::StaticClass()->isModified("m_offset", &target));
}

} // namespace WideFieldTest
