// Field paths, reset from a source or the default object, and the modified test.

#include "orvcore/error/SException.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "orvcore/reflect/SResetFilter.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Orv::SArray;
using testing::HasSubstr;
using testing::Not;

namespace AccessTest {

// Every Border constructor adds one to this count and the destructor takes one away. Comparing it
// before and after a scope therefore shows that reset neither leaked nor freed an object twice.
int g_liveBorders = 0;

class Border : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Border);

public:
    Border() { ++g_liveBorders; }
    explicit Border(int32_t width) : m_width(width) { ++g_liveBorders; }
    Border(const Border& other) : Orv::SDynamicObject(other), m_width(other.m_width) { ++g_liveBorders; }
    // Assignment creates no object, so it leaves the count alone.
    Border& operator=(const Border&) = default;
    ~Border() override { --g_liveBorders; }

    // These initial values, together with the widths the Style constructor passes, are what reset
    // restores and what isModified compares against.
    int32_t m_width = 1;
    uint8_t m_color = 7;
};

class FancyBorder : public Border {
    ORV_REFLECT_BODY(FancyBorder);

public:
    // FancyBorder has a field Border lacks, which lets the tests tell a pointer's runtime class
    // from its declared class in paths and resets.
    int32_t m_glow = 5;
};

enum class EMode : int8_t { Off = 0, On = 1 };

class StyleBase : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(StyleBase);

public:
    int32_t m_baseValue = 10;
};

class Style : public StyleBase {
    ORV_REFLECT_BODY(Style);

public:
    // The default object holds the same contents built here: a list 1..5, a grid {{1, 2}, {3}} and
    // two borders of width 11 and 12. Those are what resets restore.
    Style() {
        for (int32_t value = 1; value <= 5; ++value) {
            m_list.append(value);
        }
        m_grid.append(SArray<int32_t>{1, 2});
        m_grid.append(SArray<int32_t>{3});
        m_borders.append(new Border(11));
        m_borders.append(new Border(12));
    }
    // Copying is deleted because the destructor frees m_owned and the m_borders elements; a copy
    // would free them a second time.
    Style(const Style&) = delete;
    Style& operator=(const Style&) = delete;
    // Only m_owned and the elements of m_borders are destroyed. m_shared and m_plain are never
    // freed here, so the tests point them at stack objects.
    ~Style() override {
        if (m_owned != nullptr) {
            m_owned->destroy();
        }
        for (Border* border : m_borders) {
            if (border != nullptr) {
                border->destroy();
            }
        }
    }

    int32_t m_count = 3;
    float m_scale = 1.5f;
    Border m_border;
    Border* m_owned = nullptr;  // owned (flag 2)
    Border* m_shared = nullptr; // shared (flag 4)
    Border* m_plain = nullptr;  // neither
    SArray<int32_t> m_list;
    SArray<SArray<int32_t>> m_grid;
    SArray<Border*> m_borders; // elements owned by the style
    EMode m_mode = EMode::Off;
    EMode* m_modePtr = nullptr;
    char* m_text = nullptr;
};

ORV_REFLECT_CLASS(Border, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Border) {
    // The fourth argument adds the name width, which paths may use in place of m_width, as in
    // border.width and m_border..width. The second argument is the flag mask, 0 here.
    ORV_FIELD(m_width, 0, nullptr, "width");
    ORV_FIELD(m_color);
}

ORV_REFLECT_CLASS(FancyBorder, Border)
ORV_REFLECT_FIELDS(FancyBorder) {
    ORV_FIELD(m_glow);
}

ORV_REFLECT_CLASS(StyleBase, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(StyleBase) {
    ORV_FIELD(m_baseValue);
}

ORV_REFLECT_CLASS(Style, StyleBase)
ORV_REFLECT_FIELDS(Style) {
    // m_count and m_list carry flag 1, the mask the filter test selects with.
    ORV_FIELD(m_count, 1);
    ORV_FIELD(m_scale);
    ORV_FIELD(m_border, 0, nullptr, "border");
    // These flags decide how reset treats the pointer, as PointerFieldsFollowTheirFlags checks
    // case by case.
    ORV_FIELD(m_owned, Orv::SField::OwnedObject);
    ORV_FIELD(m_shared, Orv::SField::SharedReference);
    ORV_FIELD(m_plain);
    ORV_FIELD(m_list, 1, nullptr, "list");
    ORV_FIELD(m_grid);
    ORV_FIELD(m_borders);
    ORV_FIELD(m_mode);
    ORV_FIELD(m_modePtr);
    ORV_FIELD(m_text);
}

// Registers a name for each EMode value.
ORV_REFLECT_ENUM(EMode, {EMode::Off, "Off"}, {EMode::On, "On"});

} // namespace AccessTest

using namespace AccessTest;

namespace {

using TestSupport::CapturedLog;

class ReflectAccess : public testing::Test {
protected:
    void SetUp() override { Orv::SReflectSystem::Init(false); }

    static Orv::SClass* style() { return Style::StaticClass(); }
    // Returns the class's default object. Reset copies from it when no source is given and
    // isModified compares against it, so tests that change it restore it before they end.
    static Style* defaults() { return static_cast<Style*>(style()->getDefValueObj()); }
};

} // namespace

TEST_F(ReflectAccess, PathsResolveToAddresses) {
    Style object;
    FancyBorder fancy;
    object.m_plain = &fancy;
    object.m_borders[1]->m_width = 42;

    struct Case {
        const char* path;
        void* address;
        const char* field;
        int depth;
    };
    // The cases show the path rules. An empty path or this names the object itself, empty segments
    // and inner this segments are skipped, and the alias works. A non-numeric index reads as 0,
    // spaces inside brackets are allowed and text between bracket groups is ignored. Depth counts
    // the index levels after the last field and is back to 0 once a dot enters a member.
    const Case cases[] = {
        {"", &object, "this", 0},
        {"this", &object, "this", 0},
        {"m_count", &object.m_count, "m_count", 0},
        {"m_baseValue", &object.m_baseValue, "m_baseValue", 0},
        {"border", &object.m_border, "m_border", 0},
        {"this.m_border", &object.m_border, "m_border", 0},
        {"m_border.m_width", &object.m_border.m_width, "m_width", 0},
        {"m_border..width", &object.m_border.m_width, "m_width", 0},
        {".this.m_border.this.m_width.", &object.m_border.m_width, "m_width", 0},
        {"list[2]", &object.m_list[2], "m_list", 1},
        {"m_list[x]", &object.m_list[0], "m_list", 1},
        {"m_list[ 4 ]", &object.m_list[4], "m_list", 1},
        {"m_grid[1]", &object.m_grid[1], "m_grid", 1},
        {"m_grid[0][1]", &object.m_grid[0][1], "m_grid", 2},
        {"m_grid[0]ignored[1]", &object.m_grid[0][1], "m_grid", 2},
        {"m_borders[1]", &object.m_borders[1], "m_borders", 1},
        {"m_borders[1].m_width", &object.m_borders[1]->m_width, "m_width", 0},
        {"m_plain.m_width", &fancy.m_width, "m_width", 0},
        // The pointer is followed to the object's own class, below the declared one.
        {"m_plain.m_glow", &fancy.m_glow, "m_glow", 0},
        {"m_owned.m_width", nullptr, "m_width", 0}, // null pointer on the way: no address, no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Orv::SException error;
        const Orv::SAccessResult result = style()->access(c.path, &object, &error);
        EXPECT_TRUE(error.success()) << error.message();
        // An index path gives that element's address; for example, m_grid[0][1] is the second int
        // of the first row, with depth 2.
        EXPECT_EQ(result.address, c.address);
        ASSERT_NE(result.field, nullptr);
        EXPECT_STREQ(result.field->getName(), c.field);
        EXPECT_EQ(result.depth, c.depth);
    }
    // The field returned for an empty path is the class's own self field, the one named this
    // above.
    EXPECT_EQ(style()->access("", &object).field, style()->getSelfField());
}

TEST_F(ReflectAccess, PathErrorsGoToTheErrorRecord) {
    Style object;
    struct Case {
        const char* path;
        int code;
        const char* message;
    };
    // The codes seen here are 1 for an unknown field, 2 for a missing ], 3 for an index outside
    // the array (negatives included) and 4 for more indices than the array has levels. m_border is
    // a Border, which has no m_glow, and an int element has no fields at all.
    const Case cases[] = {
        {"m_list[5]", 3, "SClass::access() index [5] out of array range!. array size:5"},
        {"m_list[-1]", 3, "SClass::access() index [-1] out of array range!. array size:5"},
        {"m_grid[1][1]", 3, "SClass::access() index [1] out of array range!. array size:1"},
        {"m_list[1][0]", 4, "SClass::access() multidimensional array overflow! depth: 2 maxdepth: 1"},
        {"m_list[1", 2, "SClass::access() array ] Not matched "},
        {"m_list[1][2", 2, "SClass::access() array ] Not matched "},
        {"m_count.x", 1, "SClass::access() field: \"x\" does not exist! "},
        {"m_count.x[3]", 1, "SClass::access() field: \"x[3]\" does not exist! "},
        {"nothing", 1, "SClass::access() field: \"nothing\" does not exist! "},
        {"m_border.m_glow", 1, "SClass::access() field: \"m_glow\" does not exist! "},
        {"m_list[0].m_width", 1, "SClass::access() field: \"m_width\" does not exist! "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Orv::SException error;
        Orv::SAccessResult result;
        // When a record is passed, the error goes into it, nothing is logged and the result is
        // invalid.
        const std::string log = CapturedLog([&] { result = style()->access(c.path, &object, &error); });
        EXPECT_EQ(error.code(), c.code);
        EXPECT_STREQ(error.message(), c.message);
        EXPECT_FALSE(result.is_valid());
        EXPECT_THAT(log, Not(HasSubstr("SClass::access()")));
    }

    // Without a record the message is logged.
    Orv::SAccessResult result;
    // With a null record the same message is logged, prefixed with Error:.
    const std::string log = CapturedLog([&] { result = style()->access("m_list[9]", &object, nullptr); });
    EXPECT_THAT(log, HasSubstr("Error: SClass::access() index [9] out of array range!. array size:5"));
    EXPECT_FALSE(result.is_valid());
}

TEST_F(ReflectAccess, WithoutObjectOnlyTypesAreFollowed) {
    struct Case {
        const char* path;
        const char* field;
        int depth;
    };
    // Without an object there is no array to measure, so index and depth checks are skipped, and a
    // pointer is followed only to its declared class.
    const Case cases[] = {
        {"m_list[99]", "m_list", 1},       // no index check without an address
        {"m_list[1][0]", "m_list", 2},     // nor a depth check
        {"m_plain.m_width", "m_width", 0}, // the declared class
        {"m_borders[0].m_color", "m_color", 0},
        {"this", "this", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Orv::SException error;
        const Orv::SAccessResult result = style()->access(c.path, nullptr, &error);
        EXPECT_TRUE(error.success()) << error.message();
        EXPECT_EQ(result.address, nullptr);
        ASSERT_NE(result.field, nullptr);
        EXPECT_STREQ(result.field->getName(), c.field);
        EXPECT_EQ(result.depth, c.depth);
    }
    Orv::SException error;
    // m_glow exists only in FancyBorder, so with no object to inspect, the declared class Border
    // fails the lookup with code 1.
    style()->access("m_plain.m_glow", nullptr, &error);
    EXPECT_EQ(error.code(), 1);
}

TEST_F(ReflectAccess, ResetThisCopiesEverythingFromTheDefaultObject) {
    const int liveBefore = g_liveBorders;
    {
        Style object;
        object.m_count = 9;
        object.m_scale = 4.0f;
        object.m_baseValue = 99;
        object.m_border.m_width = 9;
        object.m_list.clear();
        object.m_list.append(7);
        object.m_grid[0][0] = 100;
        object.m_borders.append(new FancyBorder());
        object.m_mode = EMode::On;

        // With only the path this and the object, every field is copied from the default object,
        // inherited ones such as m_baseValue included.
        style()->reset("this", &object);

        EXPECT_EQ(object.m_count, 3);
        EXPECT_EQ(object.m_scale, 1.5f);
        EXPECT_EQ(object.m_baseValue, 10);
        EXPECT_EQ(object.m_border.m_width, 1);
        EXPECT_EQ(object.m_list.size(), 5);
        EXPECT_EQ(object.m_list[4], 5);
        ASSERT_EQ(object.m_grid.size(), 2);
        EXPECT_EQ(object.m_grid[0][0], 1);
        EXPECT_EQ(object.m_grid[1].size(), 1);
        EXPECT_EQ(object.m_mode, EMode::Off);
        // Pointer elements are new instances of the declared class, not the default's objects.
        ASSERT_EQ(object.m_borders.size(), 2);
        EXPECT_NE(object.m_borders[0], defaults()->m_borders[0]);
        EXPECT_EQ(object.m_borders[0]->getClass(), Border::StaticClass());
        EXPECT_EQ(object.m_borders[1]->m_width, 12);
        EXPECT_FALSE(style()->isModified("this", &object));
    }
    // Equal counts show that the appended FancyBorder and the replaced elements were freed, not
    // leaked.
    EXPECT_EQ(g_liveBorders, liveBefore);
}

TEST_F(ReflectAccess, ResetSinglePathsFromASource) {
    Style target;
    Style source;
    source.m_border.m_width = 30;
    source.m_list.append(6);
    source.m_borders[1]->m_width = 77;
    source.m_count = 8;

    // The alias path resets just that leaf from the source; m_count keeps 3 although the source
    // holds 8.
    style()->reset("border.width", &target, &source);
    EXPECT_EQ(target.m_border.m_width, 30);
    EXPECT_EQ(target.m_count, 3);

    Border* kept = target.m_borders[1];
    style()->reset("m_borders[1]", &target, &source);
    // An indexed element takes the field's flags: m_borders is not flagged owned, so the element the
    // target holds is filled in place.
    EXPECT_EQ(target.m_borders[1], kept);
    EXPECT_EQ(target.m_borders[1]->m_width, 77);

    // The whole array is copied, growing the target's list from 5 to 6.
    style()->reset("m_list", &target, &source);
    EXPECT_EQ(target.m_list.size(), 6);

    // Paths that do not resolve change nothing (and say so).
    const std::string log = CapturedLog([&] { style()->reset("m_count.x", &target, &source); });
    EXPECT_THAT(log, HasSubstr("SClass::access() field: \"x\" does not exist! "));
    EXPECT_EQ(target.m_count, 3);
    // An out-of-range index also resolves to nothing, so the list keeps 6 elements.
    style()->reset("m_list[9]", &target, &source);
    EXPECT_EQ(target.m_list.size(), 6);
}

TEST_F(ReflectAccess, FilterLimitsResetToFlaggedFieldsBelowTheScope) {
    Style object;
    object.m_count = 9;      // flag 1, declared on Style
    object.m_scale = 4.0f;   // no flag, declared on Style
    object.m_baseValue = 99; // no flag, inherited from above the scope
    object.m_list.clear();   // flag 1

    // With Style as the scope, mask 1 applies to the fields Style declares: m_count and m_list are
    // reset and the unflagged m_scale is kept. m_baseValue, declared in StyleBase, is reset
    // whatever its flags.
    const Orv::SResetFilter scoped(1, style());
    style()->reset("this", &object, nullptr, &scoped);
    EXPECT_EQ(object.m_count, 3);
    EXPECT_EQ(object.m_scale, 4.0f);
    EXPECT_EQ(object.m_baseValue, 10);
    EXPECT_EQ(object.m_list.size(), 5);

    // Without a scope the mask applies everywhere; a named field must pass it too.
    object.m_count = 9;
    object.m_baseValue = 99;
    const Orv::SResetFilter unscoped(1, nullptr);
    // Now m_baseValue must pass the mask too, and having no flag 1 it keeps 99.
    style()->reset("this", &object, nullptr, &unscoped);
    EXPECT_EQ(object.m_count, 3);
    EXPECT_EQ(object.m_baseValue, 99);
    style()->reset("m_scale", &object, nullptr, &unscoped);
    EXPECT_EQ(object.m_scale, 4.0f);
    // With no filter, the unflagged field resets to its default of 1.5.
    style()->reset("m_scale", &object, nullptr, nullptr);
    EXPECT_EQ(object.m_scale, 1.5f);
}

TEST_F(ReflectAccess, PointerFieldsFollowTheirFlags) {
    const int liveBefore = g_liveBorders;
    {
        Style target;
        Style source;
        Border sharedBorder(5);

        // Shared: the pointer itself is copied.
        source.m_shared = &sharedBorder;
        style()->reset("m_shared", &target, &source);
        EXPECT_EQ(target.m_shared, &sharedBorder);

        // Owned with a null source: the target's object is deleted.
        target.m_owned = new Border(3);
        // The count is taken after new Border(3), so a drop of one shows that reset destroyed that
        // object.
        const int withOwned = g_liveBorders;
        style()->reset("m_owned", &target, &source);
        EXPECT_EQ(target.m_owned, nullptr);
        EXPECT_EQ(g_liveBorders, withOwned - 1);

        // Owned with a source object: a new object of the declared class, filled from the source.
        source.m_owned = new FancyBorder();
        source.m_owned->m_width = 21;
        target.m_owned = new Border(2);
        style()->reset("m_owned", &target, &source);
        ASSERT_NE(target.m_owned, nullptr);
        EXPECT_NE(target.m_owned, source.m_owned);
        EXPECT_EQ(target.m_owned->getClass(), Border::StaticClass());
        EXPECT_EQ(target.m_owned->m_width, 21);

        // Owned, both already holding one object: nothing to copy and nothing is freed.
        Border* both = new Border(8);
        target.m_owned->destroy();
        target.m_owned = both;
        source.m_owned->destroy();
        source.m_owned = both;
        style()->reset("m_owned", &target, &source);
        EXPECT_EQ(target.m_owned, both);
        EXPECT_EQ(both->m_width, 8);
        // Cleared so that only the target's destructor destroys the common object; the source's
        // destructor would otherwise destroy it a second time.
        source.m_owned = nullptr;

        // Neither flag: the pointed-to object is filled in place; a null target stays null.
        Border plainTarget(1);
        Border plainSource(60);
        source.m_plain = &plainSource;
        // A plain pointer that is null in the target gets no new object, so it stays null.
        style()->reset("m_plain", &target, &source);
        EXPECT_EQ(target.m_plain, nullptr);
        target.m_plain = &plainTarget;
        style()->reset("m_plain", &target, &source);
        EXPECT_EQ(target.m_plain, &plainTarget);
        EXPECT_EQ(plainTarget.m_width, 60);
        source.m_plain = nullptr;
        // A null source pointer nulls the target's plain pointer but leaves the object it pointed
        // at unchanged.
        style()->reset("m_plain", &target, &source);
        EXPECT_EQ(target.m_plain, nullptr);
        EXPECT_EQ(plainTarget.m_width, 60);

        // Pointers to enums copy the value; text pointers are left alone.
        EMode targetMode = EMode::Off;
        EMode sourceMode = EMode::On;
        target.m_modePtr = &targetMode;
        source.m_modePtr = &sourceMode;
        char targetText[] = "abc";
        char sourceText[] = "xyz";
        target.m_text = targetText;
        source.m_text = sourceText;
        style()->reset("this", &target, &source);
        EXPECT_EQ(targetMode, EMode::On);
        EXPECT_EQ(target.m_modePtr, &targetMode);
        EXPECT_EQ(target.m_text, targetText);
        EXPECT_STREQ(targetText, "abc");
        target.m_shared = nullptr;
    }
    // Equal counts confirm that the owned-pointer cases freed exactly what they replaced and
    // nothing more.
    EXPECT_EQ(g_liveBorders, liveBefore);
}

TEST_F(ReflectAccess, ResetOfAnObjectFromItselfChangesNothing) {
    Style object;
    object.m_count = 4;
    // Resetting from the object itself leaves the values and the border pointers in place.
    style()->reset("this", &object, &object);
    style()->reset("m_borders", &object, &object);
    EXPECT_EQ(object.m_count, 4);
    ASSERT_EQ(object.m_borders.size(), 2);
    EXPECT_EQ(object.m_borders[1]->m_width, 12);

    // The default object reset from the default object (source null).
    style()->reset("this", defaults());
    EXPECT_EQ(defaults()->m_borders.size(), 2);
}

TEST_F(ReflectAccess, ModifiedTest) {
    Style object;
    // isModified compares the value at the path with the same path in the default object.
    EXPECT_FALSE(style()->isModified("this", &object));
    EXPECT_FALSE(style()->isModified("m_count", &object));

    object.m_border.m_color = 1;
    // A change in a nested member shows at that member, at the leaf and at this, but not at its
    // unchanged sibling.
    EXPECT_TRUE(style()->isModified("m_border", &object));
    EXPECT_TRUE(style()->isModified("m_border.m_color", &object));
    EXPECT_FALSE(style()->isModified("m_border.m_width", &object));
    EXPECT_TRUE(style()->isModified("this", &object));
    object.m_border.m_color = 7;

    object.m_list.append(6);
    // An extra element marks the array modified, while the untouched element at index 2 is not.
    EXPECT_TRUE(style()->isModified("m_list", &object));
    EXPECT_FALSE(style()->isModified("m_list[2]", &object));
    // Trimmed back to five elements so that only the changed first value differs.
    object.m_list.erase(object.m_list.begin() + 5, object.m_list.end());
    object.m_list[0] = 50;
    EXPECT_TRUE(style()->isModified("m_list", &object));
    EXPECT_TRUE(style()->isModified("m_list[0]", &object));
    object.m_list[0] = 1;

    object.m_borders[0]->m_width = 1;
    // Pointer elements compare the objects they point to, so the width change shows at m_borders
    // and m_borders[0] only.
    EXPECT_TRUE(style()->isModified("m_borders", &object));
    EXPECT_TRUE(style()->isModified("m_borders[0]", &object));
    EXPECT_FALSE(style()->isModified("m_borders[1]", &object));
    object.m_borders[0]->m_width = 11;

    // A null pointer is never modified, even when the default's is set; a set one against a null
    // default is.
    Border defaultPlain(4);
    // The default object is changed here and set back to null below, since later checks read it.
    defaults()->m_plain = &defaultPlain;
    EXPECT_FALSE(style()->isModified("m_plain", &object));
    Border plain(4);
    object.m_plain = &plain;
    // Pointers are compared through their objects: both borders have width 4, so the different
    // addresses do not count.
    EXPECT_FALSE(style()->isModified("m_plain", &object));
    plain.m_width = 5;
    EXPECT_TRUE(style()->isModified("m_plain", &object));
    defaults()->m_plain = nullptr;
    plain.m_width = 4;
    EXPECT_TRUE(style()->isModified("m_plain", &object));
    object.m_plain = nullptr;

    // Text pointers compare their texts.
    char defaultText[] = "same";
    char text[] = "same";
    defaults()->m_text = defaultText;
    object.m_text = text;
    EXPECT_FALSE(style()->isModified("m_text", &object));
    text[0] = 'S';
    EXPECT_TRUE(style()->isModified("m_text", &object));
    defaults()->m_text = nullptr;
    EXPECT_TRUE(style()->isModified("m_text", &object));
    object.m_text = nullptr;

    EXPECT_FALSE(style()->isModified("this", &object));

    // A path that does not resolve logs the access error and counts as not modified.
    const std::string log = CapturedLog([&] { EXPECT_FALSE(style()->isModified("nothing", &object)); });
    EXPECT_THAT(log, HasSubstr("SClass::access() field: \"nothing\" does not exist! "));
}
