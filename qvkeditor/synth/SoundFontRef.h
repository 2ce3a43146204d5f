#pragma once

#include <memory>

namespace Qvk {

class SoundFont;

// A weak reference to a sound font owned by the sound-font manager: it never keeps the font alive and
// tests false once the font is gone. Copies may be made and dropped on any thread.
class SoundFontRef {
public:
    SoundFontRef() = default;
    explicit SoundFontRef(const std::shared_ptr<SoundFont>& font) : m_font(font) {}
    SoundFontRef(const SoundFontRef&) = default;
    SoundFontRef& operator=(const SoundFontRef&) = default;
    ~SoundFontRef() = default;

    // True while the font exists.
    explicit operator bool() const { return !m_font.expired(); }
    // Same font; two empty or expired references are equal.
    bool operator==(const SoundFontRef& other) const { return get() == other.get(); }
    bool operator!=(const SoundFontRef& other) const { return !(*this == other); }
    // The font, or null when the reference is empty or expired. The manager keeps the font alive.
    SoundFont* operator->() const { return get(); }
    SoundFont* get() const { return m_font.lock().get(); }

private:
    std::weak_ptr<SoundFont> m_font;
};

} // namespace Qvk
