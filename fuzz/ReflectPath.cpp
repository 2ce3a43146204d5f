// Field paths come from style sheets and property texts: resolve arbitrary path text on a small object
// tree, then reset and compare through it.

#include "orvcore/error/SException.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SReflectSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzReflectPath {

class Leaf : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Leaf);

public:
    int32_t m_value = 1;
    Orv::SArray<int32_t> m_numbers{1, 2, 3};
};

class Node : public Orv::SDynamicObject {
    ORV_REFLECT_BODY(Node);

public:
    // Each node starts with one leaf in m_leaves and one two-element row in m_grid, so indexed
    // paths and nested array indices have elements to resolve to.
    Node() {
        m_leaves.append(new Leaf());
        m_grid.append(Orv::SArray<int32_t>{4, 5});
    }
    // Copying is deleted because the destructor destroys the leaves it holds, and a copy would
    // destroy them a second time.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Only non-null leaves and the owned leaf are destroyed; m_borrowed is left alone, as it
    // points at a stack object in the entry point.
    ~Node() override {
        for (Leaf* leaf : m_leaves) {
            if (leaf != nullptr) {
                leaf->destroy();
            }
        }
        if (m_owned != nullptr) {
            m_owned->destroy();
        }
    }

    int32_t m_count = 0;
    Leaf m_leaf;
    Leaf* m_owned = nullptr;
    Leaf* m_borrowed = nullptr;
    Orv::SArray<Leaf*> m_leaves;
    Orv::SArray<Orv::SArray<int32_t>> m_grid;
};

ORV_REFLECT_CLASS(Leaf, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Leaf) {
    ORV_FIELD(m_value, 0, nullptr, "value");
    ORV_FIELD(m_numbers);
}

ORV_REFLECT_CLASS(Node, Orv::SDynamicObject)
ORV_REFLECT_FIELDS(Node) {
    ORV_FIELD(m_count, 1, nullptr, "count");
    ORV_FIELD(m_leaf);
    // Only m_owned is flagged OwnedObject, matching the destructor, which destroys it but never
    // m_borrowed.
    ORV_FIELD(m_owned, Orv::SField::OwnedObject);
    ORV_FIELD(m_borrowed);
    ORV_FIELD(m_leaves);
    ORV_FIELD(m_grid);
}

} // namespace FuzzReflectPath

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace FuzzReflectPath;
    static const bool initialized = [] {
        Orv::SReflectSystem::Init(false);
        return true;
    }();
    (void)initialized;
    if (size > 256) {
        return 0;
    }
    const std::string path(reinterpret_cast<const char*>(data), size);

    // Target and source differ in shape: source has an owned leaf and a null second entry in
    // m_leaves, target a borrowed leaf.
    Node target;
    Node source;
    Leaf borrowed;
    source.m_owned = new Leaf();
    source.m_leaves.append(nullptr);
    target.m_borrowed = &borrowed;

    Orv::SClass* record = Node::StaticClass();
    Orv::SException error;
    const Orv::SAccessResult result = record->access(path.c_str(), &target, &error);
    // The same path is also resolved with a null object, so the walk must not touch any instance.
    record->access(path.c_str(), nullptr, &error);
    // Only a path that resolved on target is used to compare and reset through it.
    if (result.address != nullptr) {
        record->isModified(path.c_str(), &target);
        record->reset(path.c_str(), &target, &source);
        record->reset(path.c_str(), &target);
    }
    return 0;
}
