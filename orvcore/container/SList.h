#pragma once

#include "orvcore/memory/SMemory.h"

#include <cassert>
#include <cstdint>
#include <new>

namespace Orv {

// Doubly linked list on the shared heap with a count and two sentinel nodes, each node (sentinels
// included) a separate heap block. While the list is empty and was never filled (or after clear) the
// sentinels are not linked to each other; once an element was added they stay linked through the
// chain, also after removeLast empties the list. The list owns its nodes, never what a pointer value
// points to. Not thread-safe: one thread at a time, or the owner's lock.
template <typename T> class SList {
public:
    struct Node {
        T value;
        Node* prev;
        Node* next;
    };

    // Walks from the first element to the tail sentinel.
    class Iterator {
    public:
        explicit Iterator(Node* node) : m_node(node) {}
        T& operator*() const { return m_node->value; }
        T* operator->() const { return &m_node->value; }
        Iterator& operator++() {
            m_node = m_node->next;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }
        Node* node() const { return m_node; }

    private:
        Node* m_node;
    };

    SList() { makeSentinels(); }
    SList(const SList&) = delete;
    SList& operator=(const SList&) = delete;
    ~SList() { freeAll(); }

    // A new node holding a copy of `value`, before the tail sentinel.
    void append(const T& value) {
        Node* const node = newNode(value);
        if (m_count == 0) {
            node->prev = m_head;
            node->next = m_tail;
            m_head->next = node;
            m_tail->prev = node;
        } else {
            node->next = m_tail;
            node->prev = m_tail->prev;
            m_tail->prev->next = node;
            m_tail->prev = node;
        }
        ++m_count;
    }

    // A new node holding a copy of `value`, after the head sentinel.
    void prepend(const T& value) {
        Node* const node = newNode(value);
        Node* const following = m_count != 0 ? m_head->next : m_tail;
        node->prev = m_head;
        node->next = following;
        following->prev = node;
        m_head->next = node;
        ++m_count;
    }

    // Unlinks and frees the last node; the list must not be empty.
    void removeLast() {
        assert(m_count > 0);
        Node* const node = m_tail->prev;
        Node* const before = node->prev;
        deleteNode(node);
        before->next = m_tail;
        m_tail->prev = before;
        --m_count;
    }

    // Unlinks and frees `node` (an element node of this list, not a sentinel); returns the node that
    // followed it.
    Node* erase(Node* node) {
        assert(m_count > 0 && node != m_head && node != m_tail);
        Node* const before = node->prev;
        Node* const after = node->next;
        before->next = after;
        after->prev = before;
        deleteNode(node);
        --m_count;
        return after;
    }

    // Frees every node including the sentinels, then starts again with two fresh unlinked sentinels.
    void clear() {
        freeAll();
        makeSentinels();
    }

    int32_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    Node* head() const { return m_head; }
    Node* tail() const { return m_tail; }

    Iterator begin() const { return Iterator(m_count != 0 ? m_head->next : m_tail); }
    Iterator end() const { return Iterator(m_tail); }

private:
    static Node* allocateNode() {
        void* const block = SMemory::Malloc(sizeof(Node));
        if (block == nullptr) {
            // Out of memory: stop here rather than write through a null block.
            __builtin_trap();
        }
        return static_cast<Node*>(block);
    }

    static Node* newNode(const T& value) {
        Node* const node = allocateNode();
        ::new (static_cast<void*>(&node->value)) T(value);
        node->prev = nullptr;
        node->next = nullptr;
        return node;
    }

    static Node* newSentinel() {
        Node* const node = allocateNode();
        ::new (static_cast<void*>(&node->value)) T();
        node->prev = nullptr;
        node->next = nullptr;
        return node;
    }

    static void deleteNode(Node* node) {
        node->value.~T();
        SMemory::Free(node);
    }

    void makeSentinels() {
        m_head = newSentinel();
        m_tail = newSentinel();
        m_count = 0;
    }

    // Frees the chain from the head sentinel (the tail sentinel's next is null). Once linked the
    // sentinels stay linked even when the count drops to 0, so the walk is also taken then.
    void freeAll() {
        if (m_head->next == nullptr) {
            deleteNode(m_head);
            deleteNode(m_tail);
        } else {
            for (Node* node = m_head; node != nullptr;) {
                Node* const next = node->next;
                deleteNode(node);
                node = next;
            }
        }
        m_head = nullptr;
        m_tail = nullptr;
        m_count = 0;
    }

    int32_t m_count = 0;
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
};

} // namespace Orv
