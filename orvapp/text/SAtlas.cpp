/*
 * Carries out the guillotine cuts. splitNode chooses the order of cuts for one claim and hands
 * them to splitAtWidth and splitAtHeight, which append two children to the m_nodes deque and link
 * them under the cut node. freeLeaves walks the resulting tree. Growing a deque at its end never
 * moves its elements, so parent links and returned Node pointers stay valid.
 */
#include "orvapp/text/SAtlas.h"

#include <cassert>

namespace Orv {

SAtlas::SAtlas(const SSize& size) {
    m_root.rect = SRect(0, 0, size.width, size.height);
}

// Example: a node [10, 0, 110, 40) cut at width 30 gives first [10, 0, 40, 40) and second [40, 0,
// 110, 40); the cut node itself is left unmarked.
SAtlas::Node* SAtlas::splitAtWidth(Node* node, int32_t width) {
    const SRect& r = node->rect;
    Node& first = m_nodes.emplace_back();
    first.rect = SRect(r.left, r.top, r.left + width, r.bottom);
    first.occupied = 1;
    Node& second = m_nodes.emplace_back();
    second.rect = SRect(r.left + width, r.top, r.right, r.bottom);
    node->first = &first;
    node->second = &second;
    return &first;
}

SAtlas::Node* SAtlas::splitAtHeight(Node* node, int32_t height) {
    const SRect& r = node->rect;
    Node& first = m_nodes.emplace_back();
    first.rect = SRect(r.left, r.top, r.right, r.top + height);
    first.occupied = 1;
    Node& second = m_nodes.emplace_back();
    second.rect = SRect(r.left, r.top + height, r.right, r.bottom);
    node->first = &first;
    node->second = &second;
    return &first;
}

SAtlas::Node* SAtlas::splitNode(Node* node, int32_t width, int32_t height) {
    assert(node != nullptr && node->isFreeLeaf() && node->first == nullptr);
    assert(width <= node->width() && height <= node->height());
    Node* result = nullptr;
    // A 256 x 256 root claiming 20 x 30 first gets a 20-wide column, then that column's top 30
    // rows; [0, 30, 20, 256) and [20, 0, 256, 256) stay free.
    if (node == &m_root) {
        result = splitAtHeight(splitAtWidth(node, width), height);
    } else if (node->width() == width) {
        result = splitAtHeight(node, height);
    } else if (node->height() == height) {
        result = splitAtWidth(node, width);
    } else if (node->width() >= node->height()) {
        // A full-height column, free space to its right.
        result = splitAtHeight(splitAtWidth(node, width), height);
    } else {
        // A full-width row, free space below it.
        result = splitAtWidth(splitAtHeight(node, height), width);
    }
    // The cut helpers never mark the node they cut, so it is marked here to stop it counting as a
    // free leaf.
    node->occupied = 1;
    node->first->occupied = 1;
    return result;
}

std::vector<const SAtlas::Node*> SAtlas::freeLeaves() const {
    std::vector<const Node*> leaves;
    std::vector<const Node*> stack{&m_root};
    while (!stack.empty()) {
        const Node* const node = stack.back();
        stack.pop_back();
        if (node == nullptr) {
            continue;
        }
        if (node->isFreeLeaf()) {
            leaves.push_back(node);
        }
        // Second is pushed before first so first is popped first; leaves push two nulls, which the
        // check above skips.
        stack.push_back(node->second);
        stack.push_back(node->first);
    }
    return leaves;
}

} // namespace Orv
