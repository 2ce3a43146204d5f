/*
 * Tests SArray, a growable array that reallocates by its growth percentage (150 unless set), keeps
 * one slot of each block unused, and sizes copies to exactly their count. Most tests trace the
 * expected capacity after each append, then check where insert and erase leave elements, what
 * copies and moves do with the block and growth, that non-trivial elements are built and destroyed
 * exactly once, and what the type-erased SAbstractArray interface reaches.
 */
#include "orvcore/container/SArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orv::SAbstractArray;
using Orv::SArray;

// Copies the elements into a std::vector so whole contents compare in one assertion and print on
// failure.
std::vector<std::string> Items(const SArray<std::string>& array) {
    return std::vector<std::string>(array.begin(), array.end());
}

// An element that counts how many of its kind are alive, to catch leaked or doubly destroyed elements.
struct Tracked {
    // Counts live Tracked objects, temporaries included; a test resets it to 0 before counting.
    static int alive;
    Tracked() : value(0) { ++alive; }
    explicit Tracked(int v) : value(v) { ++alive; }
    Tracked(const Tracked& other) : value(other.value) { ++alive; }
    Tracked& operator=(const Tracked&) = default;
    virtual ~Tracked() { --alive; }
    int value;
};
int Tracked::alive = 0;

// An array of `count` floats whose capacity is 9: six appends, then the tail erased.
SArray<float> FloatsWithCapacityNine(int count) {
    SArray<float> array;
    for (int i = 0; i < 6; ++i) {
        array.append(float(i));
    }
    // Erasing the tail keeps the block, so the capacity stays 9 (after 1, 2, 3, 4, 6, 9) while the
    // count drops; count must be at most 6.
    array.erase(array.begin() + count, array.end());
    return array;
}

TEST(ArrayTest, AppendsGrowThroughTheDocumentedCapacities) {
    SArray<int*> array;
    // A fresh array owns no block: capacity 0, a null data pointer and the default growth of 150
    // percent.
    EXPECT_EQ(array.size(), 0);
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_EQ(array.growth(), 150);
    EXPECT_EQ(array.data(), nullptr);

    int values[9] = {};
    std::vector<unsigned> capacities;
    for (int& value : values) {
        // Past the first steps the capacity is multiplied by 1.5 and truncated: 4 → 6, 6 → 9, and
        // on the 9th append 9 → 13 (13.5).
        array.append(&value);
        capacities.push_back(array.capacity());
    }
    // The last slot of a block is never filled: count 8 in capacity 9 grows on the next append.
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 3, 4, 6, 9, 9, 9, 13}));
    ASSERT_EQ(array.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(array[i], &values[i]);
    }
}

TEST(ArrayTest, GrowthPercentageIsAppliedInSinglePrecision) {
    SArray<int> array;
    array.setGrowth(250);
    std::vector<unsigned> capacities;
    for (int i = 0; i < 6; ++i) {
        // With 250 percent, 2 × 2.5 = 5; count 4 in capacity 5 then grows to 12.5, truncated to
        // 12; the 4th and 6th appends fit in place.
        array.append(i);
        capacities.push_back(array.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 5, 5, 12, 12}));
}

TEST(ArrayTest, CopiesHoldExactlyTheCountAndStartAtGrowth150) {
    SArray<std::string> source;
    source.setGrowth(200);
    for (int i = 0; i < 5; ++i) {
        source.append(std::to_string(i));
    }
    // Growth 200 gives 1, 2, 4, 8: the 4th append finds count 3 in capacity 4 and grows.
    ASSERT_EQ(source.capacity(), 8u);

    SArray<std::string> copy(source);
    EXPECT_EQ(copy.size(), 5);
    // The copy allocates exactly the count and takes the default growth, not the source's 200.
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_EQ(copy.growth(), 150);
    EXPECT_EQ(Items(copy), Items(source));
    EXPECT_NE(copy.data(), source.data());

    SArray<std::string> target;
    target.setGrowth(250);
    for (int i = 0; i < 12; ++i) {
        target.append("old");
    }
    // Assignment drops the 12 old strings and leaves a block of exactly 5, whatever the target
    // held.
    target = copy;
    EXPECT_EQ(target.size(), 5);
    EXPECT_EQ(target.capacity(), 5u);
    EXPECT_EQ(target.growth(), 250) << "the target of an assignment keeps its own growth";
    EXPECT_EQ(Items(target), Items(source));

    const std::string* const before = target.data();
    const SArray<std::string>& alias = target;
    // Self-assignment through an alias must not free the block it reads from; the data pointer is
    // unchanged.
    target = alias;
    EXPECT_EQ(target.data(), before);
    EXPECT_EQ(Items(target), Items(source));

    // The first insertion into a fresh copy reallocates: count + 1 is not below the capacity.
    const std::string* const block = copy.data();
    copy.append("5");
    EXPECT_NE(copy.data(), block);
    // 5 × 1.5 = 7.5, truncated to 7.
    EXPECT_EQ(copy.capacity(), 7u);

    SArray<std::string> empty;
    SArray<std::string> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.size(), 0);
    EXPECT_EQ(emptyCopy.capacity(), 0u);
    target = empty;
    EXPECT_EQ(target.size(), 0);
    EXPECT_EQ(target.capacity(), 0u);

    SArray<int> listed{4, 5, 6};
    EXPECT_EQ(listed.size(), 3);
    EXPECT_EQ(listed.capacity(), 3u);
    EXPECT_EQ(listed.growth(), 150);
    EXPECT_EQ(listed[2], 6);
}

TEST(ArrayTest, MovingHandsOverTheBlock) {
    SArray<std::string> source{"a", "b"};
    const std::string* const block = source.data();
    // The move constructor takes the block pointer itself and leaves the source empty with no
    // block.
    SArray<std::string> moved(std::move(source));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(source.size(), 0);
    EXPECT_EQ(source.data(), nullptr);

    SArray<std::string> target{"x"};
    target.setGrowth(300);
    // Move assignment takes the block, but the target keeps its own growth of 300.
    target = std::move(moved);
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(target.growth(), 300);
    EXPECT_EQ(Items(target), (std::vector<std::string>{"a", "b"}));
}

TEST(ArrayTest, InsertPlacesTheValueBeforeThePosition) {
    SArray<std::string> array;
    // Each insert here meets a full block and grows it: capacities 1, 2, 3.
    array.insert(array.end(), "c");
    array.insert(array.begin(), "a");
    array.insert(array.begin() + 1, "b");
    EXPECT_EQ(Items(array), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(array.capacity(), 3u);

    // In place (count + 1 below the capacity) and growing, with the value taken from the array itself.
    array.append(array[0]); // grows to 4
    // array[3] lies in the block this insert replaces (count 4 in capacity 4 grows to 6), yet the
    // inserted value must still be "a".
    array.insert(array.begin(), array[3]);
    EXPECT_EQ(Items(array), (std::vector<std::string>{"a", "a", "b", "c", "a"}));
    array.erase(array.begin(), array.begin() + 2);
    ASSERT_LT(array.size() + 1, int(array.capacity()));
    // Count 3 in capacity 6 inserts in place, shifting the tail over the slot array[2] names; the
    // copy must still be "a".
    array.insert(array.begin(), array[2]);
    EXPECT_EQ(Items(array), (std::vector<std::string>{"a", "b", "c", "a"}));

    SArray<int> numbers{1, 2, 3};
    numbers.append(0);
    // Count 4 in capacity 4 takes the growing path: the 3 read from slot 2 lands at index 1 while
    // the old 2 and 3 shift up.
    numbers.insert(numbers.begin() + 1, numbers[2]);
    EXPECT_EQ(std::vector<int>(numbers.begin(), numbers.end()), (std::vector<int>{1, 3, 2, 3, 0}));
}

TEST(ArrayTest, EraseMovesTheTailDownAndKeepsTheBlock) {
    int a = 0, b = 0, c = 0, d = 0;
    SArray<int*> array{&a, &b, &c, &d};
    const unsigned capacity = array.capacity();
    int** const block = array.data();
    // Erasing one element shifts &c and &d down without touching capacity or block.
    array.erase(array.begin() + 1, array.begin() + 2);
    EXPECT_EQ(array.size(), 3);
    EXPECT_EQ(array.capacity(), capacity);
    EXPECT_EQ(array.data(), block);
    EXPECT_EQ(std::vector<int*>(array.begin(), array.end()), (std::vector<int*>{&a, &c, &d}));

    // An empty range changes nothing, and erasing everything still keeps the block for reuse.
    array.erase(array.begin(), array.begin());
    EXPECT_EQ(array.size(), 3);
    array.erase(array.begin(), array.end());
    EXPECT_EQ(array.size(), 0);
    EXPECT_EQ(array.data(), block);
}

TEST(ArrayTest, ElementsAreConstructedAndDestroyedOnceEach) {
    Tracked::alive = 0;
    {
        SArray<Tracked> array;
        for (int i = 0; i < 10; ++i) {
            // Each temporary is destroyed after append, so only the 10 stored copies stay alive.
            array.append(Tracked(i));
        }
        EXPECT_EQ(Tracked::alive, 10);
        array.insert(array.begin() + 3, Tracked(99));
        // Before the erase the values are 0, 1, 2, 99, 3 … 9; dropping four leaves 3 to 9, seven
        // alive.
        array.erase(array.begin(), array.begin() + 4);
        EXPECT_EQ(Tracked::alive, 7) << "the vacated slots are destroyed";
        EXPECT_EQ(array[0].value, 3);
        EXPECT_EQ(array[6].value, 9);

        SArray<Tracked> copy(array);
        EXPECT_EQ(Tracked::alive, 14);
        // The copy's seven are destroyed and one is kept: 7 + 1 = 8 once the temporary is gone.
        copy = SArray<Tracked>{Tracked(1)};
        EXPECT_EQ(Tracked::alive, 8);

        const unsigned capacity = array.capacity();
        const Tracked* const block = array.data();
        SAbstractArray& base = array;
        // clear() through the base reference destroys all seven yet keeps capacity and block; only
        // copy's element survives.
        base.clear();
        EXPECT_EQ(Tracked::alive, 1);
        EXPECT_EQ(array.size(), 0);
        EXPECT_EQ(array.capacity(), capacity);
        EXPECT_EQ(array.data(), block);
        // Left in place so that the destructor at scope end must destroy it.
        array.append(Tracked(5));
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(ArrayTest, AbstractOperationsReachTheElements) {
    SArray<int*> pointers;
    int x = 0;
    pointers.append(&x);
    SAbstractArray& base = pointers;
    // appendDefault() adds one value-initialised element and returns its slot as void*: a null
    // pointer here, an empty string below.
    void* const slot = base.appendDefault();
    ASSERT_EQ(pointers.size(), 2);
    EXPECT_EQ(slot, pointers.data() + 1);
    EXPECT_EQ(pointers[1], nullptr);
    EXPECT_EQ(base.size(), 2);
    EXPECT_EQ(base.elementAt(0), pointers.data());

    SArray<std::string> strings;
    SAbstractArray& stringBase = strings;
    auto* text = static_cast<std::string*>(stringBase.appendDefault());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->empty());
    *text = "filled";
    EXPECT_EQ(strings[0], "filled");
}

TEST(ArrayTest, IndexPastTheCountExtendsItWithinTheCapacity) {
    SArray<float> floats = FloatsWithCapacityNine(3);
    ASSERT_EQ(floats.size(), 3);
    ASSERT_EQ(floats.capacity(), 9u);
    // Index 7 is past count 3 but inside capacity 9, so the count becomes 8 and a reference into
    // the block comes back.
    float& slot = floats[7];
    EXPECT_EQ(floats.size(), 8);
    EXPECT_EQ(&slot, floats.data() + 7);
    slot = 7.5f;
    EXPECT_EQ(floats[7], 7.5f);
    EXPECT_EQ(floats[0], 0.0f);
    EXPECT_EQ(floats[2], 2.0f);

    floats[1] = 1.5f;
    EXPECT_EQ(floats.size(), 8) << "an index inside the count changes nothing";
}

} // namespace
