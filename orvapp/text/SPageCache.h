#pragma once

#include "orvcore/container/SArray.h"

#include <cstddef>
#include <memory>

namespace Orv {

class SGlobalTickObject;

// The frame hooks of a page cache: while an application runs, its frame step calls onTickBegin and
// onTickEnd; a cache made without one (tests, tools) is called by its owner. User-interface thread only.
class SPageCacheFrames {
public:
    SPageCacheFrames(const SPageCacheFrames&) = delete;
    SPageCacheFrames& operator=(const SPageCacheFrames&) = delete;

    // Start of every frame.
    virtual void onTickBegin() {}
    // End of every frame.
    virtual void onTickEnd() {}

protected:
    SPageCacheFrames();
    virtual ~SPageCacheFrames();

private:
    // The cache's place in the application's tick list. A member rather than a base, so that a cache can
    // also live without an application.
    std::unique_ptr<SGlobalTickObject> m_frame_hook;
};

// What the glyph and SVG icon caches share: one instance per process (Init/Get/Close) and an owned list of
// atlas pages whose index is their position. Cache is the derived class, Page its atlas page class.
template <typename Cache, typename Page> class SPageCache : public SPageCacheFrames {
public:
    // Creates the process's cache. A second call does nothing.
    static void Init() {
        if (s_instance == nullptr) {
            s_instance = new Cache();
        }
    }
    // Destroys it.
    static void Close() {
        delete s_instance;
        s_instance = nullptr;
    }
    // The process's cache, null outside Init/Close.
    static Cache* Get() { return s_instance; }

    size_t getPageCount() const { return static_cast<size_t>(m_pages.size()); }
    // The page with that index, null past the end.
    Page* getPage(size_t index) const {
        return index < static_cast<size_t>(m_pages.size()) ? m_pages[static_cast<unsigned>(index)] : nullptr;
    }
    // The pages in index order (the renderer's debug view shows them).
    SArray<Page*>* getPages() { return &m_pages; }

protected:
    SPageCache() { m_pages.setGrowth(150); }
    ~SPageCache() override { deletePages(); }

    void deletePages() {
        for (Page* page : m_pages) {
            delete page;
        }
        m_pages.clear();
    }

    SArray<Page*> m_pages; // owned; index = position

private:
    static inline Cache* s_instance = nullptr;
};

} // namespace Orv
