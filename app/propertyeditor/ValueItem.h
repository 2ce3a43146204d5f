#pragma once

#include <memory>

namespace Orv {
class U8String;
class SField;
class SWidget;
} // namespace Orv

namespace Qvk {

class UIAttributeObject;
class UIAttributeWidget;

// The part of a property-editor row that shows and edits one field: build makes the controls, an edit writes
// the field's storage and then tells the row's editor (notify, always the handler's last step: the host may
// rebuild the rows, this item included, in reply), refresh reads the field again and updates the controls
// through setters that call no handler. A control that reports the value the field already holds (a text
// confirmed as the focus leaves, a step at a limit, the same entry picked again) writes and reports nothing,
// so that looking at a form never marks a project modified. GUI thread only.
class ValueItem {
public:
    explicit ValueItem(UIAttributeWidget* row);
    ValueItem(const ValueItem&) = delete;
    ValueItem& operator=(const ValueItem&) = delete;
    virtual ~ValueItem();

    virtual void build() = 0;
    // seconds: the frame step, or 0; unused.
    virtual void refresh(float seconds) = 0;

    UIAttributeWidget* getRow() const { return m_row; }

protected:
    // A handle for the controls' and windows' delegates: it gives the item while the item lives and null
    // afterwards, so a control or window that outlives the item never calls into it.
    template <typename Item> class Ref {
    public:
        Ref() = default;
        explicit Ref(const std::shared_ptr<ValueItem*>& alive) : m_alive(alive) {}
        Item* get() const {
            const std::shared_ptr<ValueItem*> alive = m_alive.lock();
            return alive != nullptr ? static_cast<Item*>(*alive) : nullptr;
        }

    private:
        std::weak_ptr<ValueItem*> m_alive;
    };
    template <typename Item> Ref<Item> ref() const { return Ref<Item>(m_alive); }

    void* address() const;
    Orv::SField* field() const;
    UIAttributeObject* owner() const;
    // The field's metadata for `key`, or null.
    const char* metadata(const char* key) const;
    // Tells the row's editor that the field was written.
    void notify();
    // Tells the row's editor that the control raised (or lowered) the entry to its range and shows `shown`.
    void reportHeld(bool raised, const Orv::U8String& shown);
    // Appends `control` to the row's value box and shows the box.
    void addToValueBox(Orv::SWidget* control);

private:
    UIAttributeWidget* m_row = nullptr;
    std::shared_ptr<ValueItem*> m_alive;
};

} // namespace Qvk
