/*
 * Builds the property editor over a reflected object. onConstruct copies the args, makes the
 * single list box and calls rebuildAttributes. That method releases every row's item, destroys the
 * list box's children, and makes one UIAttributeWidget per field, holding the field's address
 * inside the object. Each row is placed in the list directly in flat mode, or otherwise in the
 * group named by its "group" metadata. forEachRow walks all descendants of the list box with an
 * explicit stack, so row operations also reach rows of nested editors. Change and held-value
 * reports climb the m_parent chain. Expanded states are kept by group name and survive rebuilds
 * until a different object is set.
 */
#include "app/propertyeditor/UIAttributeObject.h"

#include "app/propertyeditor/UIAttributeGroup.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "app/propertyeditor/ValueItem.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SControlWidget_Style.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIAttributeObject, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIAttributeObject) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

UIAttributeObject::UIAttributeObject() = default;

UIAttributeObject::~UIAttributeObject() = default;

UIAttributeObject::ConstructArgs UIAttributeObject::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIAttributeObject::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UIAttributeObject::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_object = own->object;
        m_flat = own->flat;
        m_field_changed = own->fieldChanged;
        m_value_held = own->valueHeld;
        m_parent = own->parent;
    }
    Orv::SStackBox::ConstructArgs listArgs = Orv::SVerticalBox::MakeConstructArgs();
    m_list_box = Make<Orv::SVerticalBox>(listArgs);
    addWidget(m_list_box);
    rebuildAttributes();
}

void UIAttributeObject::setObject(Orv::SDynamicObject* object) {
    // Setting the same pointer again is a no-op, so rows, controls and group states stay as they
    // are.
    if (object == m_object) {
        return;
    }
    m_object = object;
    // Cleared before the rebuild, so every group of the new object starts expanded.
    m_expanded_statuses.clear();
    rebuildAttributes();
}

void UIAttributeObject::rebuildAttributes() {
    // Before onConstruct there is no list box; an object set that early is only stored, and
    // onConstruct builds its rows.
    if (m_list_box == nullptr) {
        return;
    }
    // Must come before the destroy loop below; see releaseRows.
    releaseRows();
    // The loop runs over a copy of the child list, so it does not depend on how destroying a child
    // changes the live list.
    const Orv::SArray<Orv::SWidget*> children = m_list_box->getChildren();
    for (Orv::SWidget* child : children) {
        child->destroyAll(false);
    }
    // A null object leaves the editor empty.
    if (m_object == nullptr) {
        return;
    }
    const Orv::SArray<Orv::SField*> fields = m_object->getClass()->getFields();
    for (Orv::SField* field : fields) {
        UIAttributeWidget::ConstructArgs rowArgs = UIAttributeWidget::MakeConstructArgs();
        // The row gets a raw address into the object, and its value item writes through it.
        rowArgs.valueAddress = field->getAddr(m_object);
        rowArgs.field = field;
        rowArgs.owner = this;
        auto* row = Make<UIAttributeWidget>(rowArgs);
        if (m_flat) {
            m_list_box->addWidget(row);
            continue;
        }
        const char* group = field->getMetadata("group");
        // A field without "group" metadata goes to the group named "", whose heading is "常规".
        // Groups appear in the order of the first field that names each one.
        findOrCreateGroup(Orv::U8String(group != nullptr ? group : ""))->addWidget(row);
    }
}

void UIAttributeObject::onDestruct() {
    releaseRows();
    // Cleared before the base destruct, so nothing reached from it touches the object any more.
    m_object = nullptr;
    Orv::SControlWidget::onDestruct();
}

void UIAttributeObject::forEachRow(const std::function<void(UIAttributeWidget&)>& visit) {
    if (m_list_box == nullptr) {
        return;
    }
    // Depth-first with an explicit stack. Children are pushed in order and popped last first, so
    // with groups G1 and G2 under the list box, G2's rows are visited before G1's.
    Orv::SArray<Orv::SWidget*> pending;
    pending.append(m_list_box);
    while (!pending.empty()) {
        Orv::SWidget* widget = pending[static_cast<unsigned>(pending.size() - 1)];
        pending.erase(pending.end() - 1, pending.end());
        if (auto* row = dynamic_cast<UIAttributeWidget*>(widget)) {
            visit(*row);
        }
        // Walking into a row's own children is what reaches the rows of nested editors.
        for (Orv::SWidget* child : widget->getChildren()) {
            pending.append(child);
        }
    }
}

void UIAttributeObject::releaseRows() {
    // Only the value items are deleted; the rows themselves stay in the tree.
    forEachRow([](UIAttributeWidget& row) { row.releaseValueItem(); });
}

UIAttributeGroup* UIAttributeObject::findOrCreateGroup(const Orv::U8String& name) {
    for (Orv::SWidget* child : m_list_box->getChildren()) {
        auto* group = dynamic_cast<UIAttributeGroup*>(child);
        // Groups already destroyed in this rebuild may still be listed; skipping them makes the
        // rows go into a fresh group.
        if (group != nullptr && !group->isDestroyed() && group->getName() == name) {
            return group;
        }
    }
    bool expanded = true;
    // Linear search; there is at most one entry per name, because setExpandedStatus updates an
    // existing entry rather than adding another.
    for (const ExpandedStatus& status : m_expanded_statuses) {
        if (status.name == name) {
            expanded = status.expanded;
            break;
        }
    }
    UIAttributeGroup::ConstructArgs groupArgs = UIAttributeGroup::MakeConstructArgs();
    groupArgs.name = name;
    groupArgs.expanded = expanded;
    groupArgs.owner = this;
    StyleOf<Orv::SControlWidget_Style>(groupArgs).Margin(Orv::SRectF(0.0f, 2.0f, 0.0f, 0.0f), false);
    auto* group = Make<UIAttributeGroup>(groupArgs);
    // New groups are appended after those that already exist.
    m_list_box->addWidget(group);
    return group;
}

void UIAttributeObject::setExpandedStatus(const Orv::U8String& name, bool expanded) {
    for (ExpandedStatus& status : m_expanded_statuses) {
        if (status.name == name) {
            status.expanded = expanded;
            return;
        }
    }
    m_expanded_statuses.append(ExpandedStatus{name, expanded});
}

Orv::U8String UIAttributeObject::HeldText(const Orv::U8String& label, bool raised, const Orv::U8String& shown) {
    return label + Orv::U8String(raised ? "已提高到" : "已降低到") + shown;
}

void UIAttributeObject::notifyValueHeld(Orv::SField* field, bool raised, const Orv::U8String& shown) {
    // The label is the field's "display-name" metadata, else its name, else empty for a null
    // field.
    const char* const name = field != nullptr ? field->getMetadata("display-name") : nullptr;
    const Orv::U8String label(name != nullptr ? name : (field != nullptr ? field->getName() : ""));
    const Orv::U8String text = HeldText(label, raised, shown);
    // The delegate of each editor from this one up to the outermost hears the same text, innermost
    // first.
    for (UIAttributeObject* editor = this; editor != nullptr; editor = editor->m_parent) {
        Orv::FireDelegate(editor->m_value_held, text);
    }
}

void UIAttributeObject::refreshRows() {
    forEachRow([](UIAttributeWidget& row) {
        // Skips destroyed rows and rows whose item was released or never made.
        if (ValueItem* item = row.isDestroyed() ? nullptr : row.getValueItem()) {
            item->refresh(0.0f);
        }
    });
}

void UIAttributeObject::notifyFieldChanged(Orv::SField* field) {
    // Read before the call: a host may replace this editor's rows, or the editor itself, in reply.
    UIAttributeObject* parent = m_parent;
    Orv::FireDelegate(m_field_changed, field);
    if (parent != nullptr) {
        parent->notifyFieldChanged(field);
    }
}

} // namespace Qvk
