#pragma once

#include "orvgui/widget/SControlWidget.h"

#include <memory>

namespace Orv {
class SBox;
class SButtonBox;
class SField;
class SSvgIcon;
} // namespace Orv

namespace Qvk {

class UIAttributeObject;
class ValueItem;

// One row of the property editor: the field's label ("display-name" metadata, else the field's name) and, at
// its right, the value item the field's type calls for; a nested area below it for items that nest an editor.
// The item reads the field again every half second. GUI thread only.
class UIAttributeWidget : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIAttributeWidget);

public:
    class ConstructArgs;

    // Seconds between two reads of the field.
    static constexpr float RefreshInterval = 0.5f;

    UIAttributeWidget();
    UIAttributeWidget(const UIAttributeWidget&) = delete;
    UIAttributeWidget& operator=(const UIAttributeWidget&) = delete;
    ~UIAttributeWidget() override;
    static ConstructArgs MakeConstructArgs();

    // The item for a field of that type, not built; null for the types shown by their label only.
    static std::unique_ptr<ValueItem> MakeValueItem(UIAttributeWidget* row, const Orv::SField* field);

    void* getValueAddress() const { return m_value_address; }
    Orv::SField* getField() const { return m_field; }
    UIAttributeObject* getOwner() const { return m_owner; }
    ValueItem* getValueItem() const { return m_value_item.get(); }
    Orv::SBox* getValueBox() const { return m_value_box; }
    Orv::SBox* getContentBox() const { return m_content_box; }
    Orv::SButtonBox* getExpandButton() const { return m_expand_button; }
    Orv::SSvgIcon* getExpandIcon() const { return m_expand_icon; }
    bool isExpanded() const { return m_expanded; }
    // Opens or closes the nested area.
    void setExpanded(bool expanded);
    // What a click on the expand button does.
    void toggle() { setExpanded(!m_expanded); }
    // Deletes the item, so that the row's controls no longer reach the field (the row is going).
    void releaseValueItem();

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Deletes the item (which closes the windows it opened) while the controls are still there.
    void onDestruct() override;
    void onTick(float seconds) override;

private:
    Orv::SBox* m_value_box = nullptr;
    Orv::SBox* m_content_box = nullptr;
    Orv::SSvgIcon* m_expand_icon = nullptr;
    Orv::SButtonBox* m_expand_button = nullptr;
    void* m_value_address = nullptr; // the field's storage inside the shown object
    Orv::SField* m_field = nullptr;
    bool m_expanded = false;
    std::unique_ptr<ValueItem> m_value_item;
    float m_refresh_timer = 0.0f; // seconds since the last read
    UIAttributeObject* m_owner = nullptr;
};

class UIAttributeWidget::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    void* valueAddress = nullptr;
    Orv::SField* field = nullptr;
    UIAttributeObject* owner = nullptr;
};

} // namespace Qvk
