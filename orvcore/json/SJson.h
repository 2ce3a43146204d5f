#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

namespace Orv {

class SException;

// A node of a JSON tree: an object, an array or a value. Nodes live on the heap (made by the Create
// functions of the node classes); a parent holds its children by pointer but does not delete them on its
// own: destroyTree releases a whole subtree. Copying a node copies its links (children stay shared).
// A tree is used by one thread at a time.
class SJson {
public:
    SJson() = default;
    SJson(const SJson&) = default;
    SJson& operator=(const SJson&) = default;
    // Releases only this node's own members, never its children.
    virtual ~SJson() = default;

    // The node's own content between its begin and end marks (value nodes only).
    virtual U8String onSerialize() const;
    // Opening and closing text of the node. depth: nesting level, 0 for the root.
    virtual U8String onBeginSerialize(bool pretty, short depth) const;
    virtual U8String onEndSerialize(bool pretty, short depth) const;

    // Sets the child's parent to this node and appends it; a key that exists already is not replaced.
    // Returns this node. A null child is ignored.
    SJson* add(SJson* child);
    // Same as add; returns this node so that appends chain: (*array)[a][b].
    SJson& operator[](SJson* child);

    // The first child whose key name equals `name`, in child order; null when none (or name is null).
    SJson* getKey(const char* name) const;

    void setName(const U8String& name) { m_keyName = name; }
    const U8String& getKeyName() const { return m_keyName; }
    const SArray<SJson*>& getChildren() const { return m_children; }
    SJson* getParent() const { return m_parent; }
    bool isArray() const { return m_isArray; }

    // Deletes this node and every node below it; the caller must not touch the node afterwards.
    // Iterative, so deep trees do not exhaust the call stack.
    void destroyTree();

    // The JSON text of this node and its subtree. A whole document is written with stringify(pretty,
    // false, 0) on its root; isLast and depth serve the walk below the root. Pretty output indents by
    // four spaces per level. Every non-empty scalar is written as a quoted string; an empty one as null.
    U8String stringify(bool pretty, bool isLast, short depth) const;

    // Parses `text` into a new object node named "root" and returns it whatever the outcome: a syntax
    // fault is reported through `error` (or the log when null) and the tree holds what was read before.
    // The caller owns the result and releases it with destroyTree.
    static SJson* CreateFromString(const U8String& text, SException* error);

protected:
    // `text` with line feed, tab, quote and backslash escaped; every other character copied unchanged.
    static U8String Escape(const char* text);

    bool m_isArray = false;    // true only for array nodes
    SJson* m_parent = nullptr; // the node this one was added to; null for a root
    SArray<SJson*> m_children; // in insertion order; not deleted by the destructor
    U8String m_keyName{"key"}; // the member name under which the node sits in its parent object
};

} // namespace Orv
