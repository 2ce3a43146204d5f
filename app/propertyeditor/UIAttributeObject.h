#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "orvgui/widget/SControlWidget.h"
#include "orvgui/widget/SDelegate.h"

#include <functional>

namespace Orv {
class SDynamicObject;
class SField;
class SVerticalBox;
} // namespace Orv

namespace Qvk {

class UIAttributeGroup;
class UIAttributeWidget;

// The property editor: a form over any reflected object, one row per reflected field (the class's own fields
// first, then its parents'), under collapsible headings named by the fields' "group" metadata ("常规" for
// fields without one), or all in one list in flat mode. An edit is written straight into the object's memory,
// then reported through the field-changed delegate; every row reads its field again twice a second, so values
// written by other code show without a call.
//
// Rows (and the pop-ups they open) keep raw addresses into the shown object: a host that replaces or deletes
// the object calls setObject(nullptr) first, or destroys the editor. GUI thread only.
class UIAttributeObject : public Orv::SControlWidget {
    ORV_REFLECT_BODY(UIAttributeObject);

public:
    class ConstructArgs;
    // The field that was written, right after the write.
    using FieldChangedDelegate = Orv::SDelegate<void(Orv::SField*)>;
    // An entry a row's control could not take as typed, in a sentence for the user ("音符大小已提高到0.10mm").
    using ValueHeldDelegate = Orv::SDelegate<void(const Orv::U8String&)>;

    // The state the user last gave a group, by group name; lives as long as the shown object.
    struct ExpandedStatus {
        Orv::U8String name;
        bool expanded = true;
    };

    UIAttributeObject();
    UIAttributeObject(const UIAttributeObject&) = delete;
    UIAttributeObject& operator=(const UIAttributeObject&) = delete;
    ~UIAttributeObject() override;
    static ConstructArgs MakeConstructArgs();

    // Shows `object` (not owned; null empties the editor). The object already shown changes nothing, so rows,
    // controls and expanded states stay; another one forgets the expanded states and builds the rows anew.
    void setObject(Orv::SDynamicObject* object);
    Orv::SDynamicObject* getObject() const { return m_object; }
    // Drops every row and group and builds them again for the shown object.
    void rebuildAttributes();
    // What the value items call after a write: the delegate, then the parent editor with the same field, so a
    // change deep inside nested editors reaches the host once, with the innermost field.
    void notifyFieldChanged(Orv::SField* field);
    // What a value item calls when its control raised (or lowered) an entry to its range: the delegate hears
    // "<label>已提高到<shown>" (or "已降低到"), then the parent editor the same.
    void notifyValueHeld(Orv::SField* field, bool raised, const Orv::U8String& shown);
    // The sentence notifyValueHeld gives.
    static Orv::U8String HeldText(const Orv::U8String& label, bool raised, const Orv::U8String& shown);
    // Every row reads its field again now (nested editors' rows too), so that values the host changed after
    // an edit show at once rather than at the next read.
    void refreshRows();
    // The list box's group of that name, made (appended, with the recorded expanded state) when missing.
    UIAttributeGroup* findOrCreateGroup(const Orv::U8String& name);
    // Records the state the user gave the group `name`.
    void setExpandedStatus(const Orv::U8String& name, bool expanded);

    bool isFlat() const { return m_flat; }
    UIAttributeObject* getParentEditor() const { return m_parent; }
    Orv::SVerticalBox* getListBox() const { return m_list_box; }
    const Orv::SArray<ExpandedStatus>& getExpandedStatuses() const { return m_expanded_statuses; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    // Lets go of the object before the rows go (see releaseRows).
    void onDestruct() override;

private:
    // Deletes the items of every row below the list box, nested editors' included. Taking the rows out of
    // the tree moves the keyboard focus, and an edit losing it confirms its text: with the items gone that
    // reaches neither the object, which the host may be about to delete, nor the host in mid-rebuild.
    void releaseRows();
    // Calls `visit` for every row below the list box, also inside groups.
    void forEachRow(const std::function<void(UIAttributeWidget&)>& visit);

    Orv::SArray<ExpandedStatus> m_expanded_statuses;
    Orv::SDynamicObject* m_object = nullptr; // not owned
    Orv::SVerticalBox* m_list_box = nullptr; // the only child
    bool m_flat = false;
    FieldChangedDelegate m_field_changed;
    ValueHeldDelegate m_value_held;
    UIAttributeObject* m_parent = nullptr; // not owned: the editor whose row holds this one
};

class UIAttributeObject::ConstructArgs : public Orv::SControlWidget::ConstructArgs {
public:
    Orv::SDynamicObject* object = nullptr;
    bool flat = false;
    FieldChangedDelegate fieldChanged;
    ValueHeldDelegate valueHeld;
    // Only for editors nested in a row: the row's editor, which hears every change made here.
    UIAttributeObject* parent = nullptr;
};

} // namespace Qvk
