#include "orvapp/text/SAtlas.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

using Orv::SAtlas;
using Orv::SRect;

std::string Text(const SRect& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

std::vector<std::string> FreeLeaves(const SAtlas& atlas) {
    std::vector<std::string> leaves;
    for (const SAtlas::Node* leaf : atlas.freeLeaves()) {
        leaves.push_back(Text(leaf->rect));
    }
    return leaves;
}

// Claims from a leaf of a given shape: the root itself, or a free leaf cut out of a larger page first.
TEST(Atlas, SplitNodeCutsAlongTheLongerSide) {
    struct Case {
        const char* name;
        int pageWidth, pageHeight; // the page
        bool fromRoot;             // claim from the root, else from a leaf [0,0,leafW,leafH] made first
        int leafWidth, leafHeight;
        int width, height; // the claim
        const char* claimed;
        std::vector<std::string> freeLeaves; // in visiting order
    };
    const std::vector<Case> cases = {
        {"root is cut into a column first",
         1024,
         1024,
         true,
         0,
         0,
         30,
         20,
         "[0,0,30,20]",
         {"[0,20,30,1024]", "[30,0,1024,1024]"}},
        {"taller leaf: a full-width row first",
         100,
         1000,
         false,
         100,
         300,
         40,
         40,
         "[0,0,40,40]",
         {"[40,0,100,40]", "[0,40,100,300]"}},
        {"wider leaf: a full-height column first",
         1000,
         100,
         false,
         300,
         100,
         40,
         40,
         "[0,0,40,40]",
         {"[0,40,40,100]", "[40,0,300,100]"}},
        {"square leaf counts as wide",
         1000,
         100,
         false,
         100,
         100,
         40,
         40,
         "[0,0,40,40]",
         {"[0,40,40,100]", "[40,0,100,100]"}},
        {"exact width: only cut across", 1000, 100, false, 50, 100, 50, 30, "[0,0,50,30]", {"[0,30,50,100]"}},
        {"exact height: only cut down", 1000, 100, false, 300, 100, 40, 100, "[0,0,40,100]", {"[40,0,300,100]"}},
        {"exact fit leaves an empty leaf", 1000, 100, false, 50, 100, 50, 100, "[0,0,50,100]", {"[0,100,50,100]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SAtlas atlas(Orv::SSize(c.pageWidth, c.pageHeight));
        SAtlas::Node* leaf = atlas.getRoot();
        std::vector<std::string> expected = c.freeLeaves;
        if (!c.fromRoot) {
            // A full-height column of the leaf's width (and height, below it) comes out of the root first.
            SAtlas::Node* column = atlas.splitAtWidth(atlas.getRoot(), c.leafWidth);
            column->occupied = 0;
            leaf = column;
            if (c.leafHeight < c.pageHeight) {
                leaf = atlas.splitAtHeight(column, c.leafHeight);
                column->occupied = 1;
                leaf->occupied = 0;
                expected.push_back("[0," + std::to_string(c.leafHeight) + "," + std::to_string(c.leafWidth) + "," +
                                   std::to_string(c.pageHeight) + "]");
            }
            atlas.getRoot()->occupied = 1;
            expected.push_back("[" + std::to_string(c.leafWidth) + ",0," + std::to_string(c.pageWidth) + "," +
                               std::to_string(c.pageHeight) + "]");
        }
        const SAtlas::Node* claimed = atlas.splitNode(leaf, c.width, c.height);
        EXPECT_EQ(Text(claimed->rect), c.claimed);
        EXPECT_TRUE(claimed->occupied);
        EXPECT_EQ(FreeLeaves(atlas), expected);
    }
}

// A minimal pending item and the packing pass as the pages run it.
struct Item {
    std::string name;
    int width = 0;
    int height = 0;
    bool packed = false;
    int x = -1;
    int y = -1;
};

class TestAtlas : public SAtlas {
public:
    explicit TestAtlas(int size) : SAtlas(Orv::SSize(size, size)) {}
    int pack(std::list<Item*>& pending) {
        struct Adapter {
            bool waiting(const Item* item) const { return !item->packed; }
            int width(const Item* item) const { return item->width; }
            int height(const Item* item) const { return item->height; }
            void place(Item* item, int x, int y) const {
                item->x = x;
                item->y = y;
                item->packed = true;
            }
        } adapter;
        return packPass(pending, SRect(1, 1, 1, 1), adapter);
    }
};

TEST(Atlas, PackingPassPlacesFirstFittingItemsColumnFirst) {
    TestAtlas atlas(100);
    Item a{"A", 120, 10}; // fits nowhere
    Item b{"B", 28, 18};
    Item c{"C", 20, 10};
    Item d{"D", 60, 30};
    std::list<Item*> pending{&a, &b, &c, &d};
    EXPECT_EQ(atlas.pack(pending), 3);
    // B takes the top-left corner inside its padding; C fits the column below B; D goes right of B's column.
    EXPECT_EQ(b.x, 1);
    EXPECT_EQ(b.y, 1);
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.y, 21);
    EXPECT_EQ(d.x, 31);
    EXPECT_EQ(d.y, 1);
    // A stays pending, in its place.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front(), &a);
    EXPECT_FALSE(a.packed);

    // Later items only take the free space left; nothing placed before moves.
    Item e{"E", 10, 10};
    pending.push_back(&e);
    EXPECT_EQ(atlas.pack(pending), 1);
    EXPECT_EQ(c.y, 21);
    EXPECT_EQ(e.x, 1);
    EXPECT_EQ(e.y, 33);
}

TEST(Atlas, PaddingCountsOnBothSides) {
    struct Case {
        int size;
        int width, height;
        bool fits;
    };
    for (const Case& c : std::vector<Case>{{10, 8, 8, true},
                                           {10, 9, 8, false},
                                           {10, 8, 9, false},
                                           {10, 0, 0, true},
                                           {2, 0, 0, true},
                                           {1, 0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.size));
        TestAtlas atlas(c.size);
        Item item{"X", c.width, c.height};
        std::list<Item*> pending{&item};
        EXPECT_EQ(atlas.pack(pending), c.fits ? 1 : 0);
        EXPECT_EQ(item.packed, c.fits);
    }
}

TEST(Atlas, AFullPageTakesNoMore) {
    TestAtlas atlas(64);
    std::vector<Item> items(200, Item{"cell", 6, 6});
    std::list<Item*> pending;
    for (Item& item : items) {
        pending.push_back(&item);
    }
    const int placed = atlas.pack(pending);
    EXPECT_EQ(placed, 64); // 8 x 8 padded cells of 8 x 8
    EXPECT_EQ(pending.size(), items.size() - 64);
    for (const Item& item : items) {
        if (item.packed) {
            EXPECT_EQ((item.x - 1) % 8, 0);
            EXPECT_EQ((item.y - 1) % 8, 0);
        }
    }
    EXPECT_EQ(atlas.pack(pending), 0);
}

} // namespace
