#pragma once

#include "orvgui/style/SStyle.h"

namespace Orv {

// Owning pointer to a style, through which construction arguments hold their styles. Copies hold a clone.
class SStyleAdaper {
public:
    SStyleAdaper() = default;
    // Adopts `style`.
    explicit SStyleAdaper(SStyle* style) : m_style(style) {}
    SStyleAdaper(const SStyleAdaper& other) : m_style(other.m_style != nullptr ? other.m_style->clone() : nullptr) {}
    SStyleAdaper& operator=(const SStyleAdaper& other) {
        if (this != &other) {
            SStyle* copy = other.m_style != nullptr ? other.m_style->clone() : nullptr;
            delete m_style;
            m_style = copy;
        }
        return *this;
    }
    ~SStyleAdaper() { delete m_style; }

    explicit operator bool() const { return m_style != nullptr; }
    SStyle* get() const { return m_style; }
    SStyle* operator->() const { return m_style; }
    SStyle& operator*() const { return *m_style; }

private:
    SStyle* m_style = nullptr;
};

} // namespace Orv
