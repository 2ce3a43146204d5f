#pragma once

#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SSize.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace Orv {

// Rectangle packer for one square atlas page: a guillotine binary tree. Every claim cuts a free leaf into
// the claimed rectangle and at most two free remainders; space is never given back or merged while the
// atlas lives (the caches throw whole pages away). User-interface thread only.
class SAtlas {
public:
    struct Node {
        SRect rect;             // right and bottom exclusive
        Node* first = nullptr;  // null in a leaf
        Node* second = nullptr; // null in a leaf
        uint8_t occupied = 0;   // a split node or a claimed rectangle; a free leaf otherwise
        int32_t width() const { return rect.right - rect.left; }
        int32_t height() const { return rect.bottom - rect.top; }
        bool isFreeLeaf() const { return occupied == 0; }
    };

    // The root covers [0, 0, width, height] and is free.
    explicit SAtlas(const SSize& size);
    virtual ~SAtlas() = default;
    SAtlas(const SAtlas&) = delete;
    SAtlas& operator=(const SAtlas&) = delete;

    // Claims a width x height rectangle at the top-left of a free leaf at least that large and returns the
    // node that stands for it. The remainder that keeps the leaf's full extent runs along its longer side;
    // the root is always cut into a column first.
    Node* splitNode(Node* node, int32_t width, int32_t height);
    // first = the left `width` columns (occupied), second = the rest (free); returns first.
    Node* splitAtWidth(Node* node, int32_t width);
    // first = the top `height` rows (occupied), second = the rest (free); returns first.
    Node* splitAtHeight(Node* node, int32_t height);

    Node* getRoot() { return &m_root; }
    const Node* getRoot() const { return &m_root; }
    // Every node made by splitting, in creation order (the root is not among them).
    const std::deque<Node>& getNodes() const { return m_nodes; }
    // The free leaves in visiting order (a node, then its first subtree, then its second).
    std::vector<const Node*> freeLeaves() const;

protected:
    // The packing pass shared by the glyph and icon pages. Walks the tree depth first; every free leaf takes
    // the first item of `pending` (in list order) that waits for a place and whose padded size fits, and the
    // remainders of that claim are offered to the items after it. A placed item is removed from the list.
    // `Items` is a std::list-like container; `Adapter` gives, for an item: waiting(item) -> bool,
    // width(item) and height(item) in pixels, and place(item, x, y) with the top-left of the unpadded
    // rectangle in the page. Returns the number of items placed.
    template <typename Items, typename Adapter> int packPass(Items& pending, const SRect& padding, Adapter& adapter) {
        int placed = 0;
        std::vector<Node*> stack;
        stack.reserve(64);
        stack.push_back(&m_root);
        while (!stack.empty()) {
            Node* const node = stack.back();
            stack.pop_back();
            if (node == nullptr) {
                continue;
            }
            if (node->isFreeLeaf() && !pending.empty()) {
                for (auto item = pending.begin(); item != pending.end(); ++item) {
                    if (!adapter.waiting(*item)) {
                        continue;
                    }
                    // 64-bit so that a size near the limits of int cannot wrap into a fit.
                    const int64_t paddedWidth = int64_t{adapter.width(*item)} + padding.left + padding.right;
                    const int64_t paddedHeight = int64_t{adapter.height(*item)} + padding.top + padding.bottom;
                    if (paddedWidth < 0 || paddedHeight < 0 || paddedWidth > node->width() ||
                        paddedHeight > node->height()) {
                        continue;
                    }
                    const Node* const cell =
                        splitNode(node, static_cast<int32_t>(paddedWidth), static_cast<int32_t>(paddedHeight));
                    adapter.place(*item, cell->rect.left + padding.left, cell->rect.top + padding.top);
                    pending.erase(item);
                    ++placed;
                    break;
                }
            }
            stack.push_back(node->second);
            stack.push_back(node->first);
        }
        return placed;
    }

private:
    Node m_root;
    std::deque<Node> m_nodes; // a deque keeps node addresses stable as it grows
};

} // namespace Orv
