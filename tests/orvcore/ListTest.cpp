/*
 * Tests SList, a doubly linked list framed by a head and a tail sentinel node that iteration
 * skips. The checks cover order after append, prepend and removeLast, walking in both directions,
 * and the two empty states: sentinels unlinked when the list is new or cleared, linked once
 * removeLast empties it. They also check that destruction and clear free every node, sentinels
 * included, counted through a type that tallies its live instances.
 */
#include "orvcore/container/SList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orv::SList;

// Copies the values the range-for yields, which never include a sentinel, so a list in either
// empty state gives an empty vector.
template <typename T> std::vector<T> Items(const SList<T>& list) {
    std::vector<T> items;
    for (const T& item : list) {
        items.push_back(item);
    }
    return items;
}

// Counts live values, sentinels included: every node holds one.
struct Counted {
    static int alive;
    Counted() { ++alive; }
    // No move constructor is declared, so append(Counted()) copies the temporary. That adds one
    // for the temporary and one for the node's copy, then loses one when the temporary dies, a net
    // of one per element: two sentinels plus two appends give 4.
    Counted(const Counted&) { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

TEST(ListTest, AppendPrependAndRemoveLastKeepTheOrder) {
    SList<std::string> list;
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(Items(list).empty());
    EXPECT_EQ(list.head()->next, nullptr) << "an empty list's sentinels are not linked";
    EXPECT_EQ(list.tail()->prev, nullptr);

    list.append("a");
    list.append("b");
    list.prepend("c");
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"c", "a", "b"}));
    list.removeLast();
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"c", "a"}));

    // Walking backwards sees the same chain.
    std::vector<std::string> backwards;
    // Starts at the node before the tail sentinel and stops on reaching the head sentinel, so
    // neither sentinel's value is collected.
    for (auto* node = list.tail()->prev; node != list.head(); node = node->prev) {
        backwards.push_back(node->value);
    }
    EXPECT_EQ(backwards, (std::vector<std::string>{"a", "c"}));
}

TEST(ListTest, EmptiedByRemoveLastTheSentinelsStayLinked) {
    SList<int*> list;
    int x = 0;
    list.prepend(&x);
    list.removeLast();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.head()->next, list.tail());
    EXPECT_EQ(list.tail()->prev, list.head());
    EXPECT_TRUE(Items(list).empty());

    list.prepend(&x);
    list.append(nullptr);
    EXPECT_EQ(Items(list), (std::vector<int*>{&x, nullptr}));
}

TEST(ListTest, DestructionAndClearFreeEveryNodeIncludingTheSentinels) {
    Counted::alive = 0;
    {
        SList<Counted> empty;
        EXPECT_EQ(Counted::alive, 2);
    }
    EXPECT_EQ(Counted::alive, 0) << "an empty list frees its two sentinels";
    {
        SList<Counted> two;
        two.append(Counted());
        two.append(Counted());
        EXPECT_EQ(Counted::alive, 4);
    }
    EXPECT_EQ(Counted::alive, 0) << "a list of two frees four nodes";
    {
        SList<Counted> emptied;
        emptied.append(Counted());
        emptied.removeLast();
        EXPECT_EQ(Counted::alive, 2);
    }
    EXPECT_EQ(Counted::alive, 0);

    SList<Counted> list;
    list.append(Counted());
    list.prepend(Counted());
    list.clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(Counted::alive, 2) << "clear leaves two fresh sentinels";
    // This is the same unlinked state as a new list, not the linked state removeLast leaves, and
    // append still works from it.
    EXPECT_EQ(list.head()->next, nullptr);
    list.append(Counted());
    EXPECT_EQ(list.size(), 1);
}

} // namespace
