/*
 * Shows a reflected object field as a nested attribute editor placed in the row's content box;
 * build creates it once and opens the row.
 */
#include "app/propertyeditor/CommonObjectItem.h"

#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/widget/SBox.h"

namespace Qvk {

CommonObjectItem::~CommonObjectItem() = default;

UIAttributeObject* CommonObjectItem::BuildNestedEditor(UIAttributeWidget* row) {
    UIAttributeObject::ConstructArgs args = UIAttributeObject::MakeConstructArgs();
    // Reflected objects begin with their SDynamicObject part, so the field's address is the object's.
    args.object = static_cast<Orv::SDynamicObject*>(row->getValueAddress());
    args.flat = true;
    // The row's owner as parent ties the nested editor's change reports to the outer editor.
    args.parent = row->getOwner();
    auto* editor = Orv::ControlParts::Make<UIAttributeObject>(args);
    row->getContentBox()->addWidget(editor);
    // The expand button is made visible so that the nested fields can be folded away.
    row->getExpandButton()->getStyle()->setVisibility(Orv::EVisibility::Visible);
    return editor;
}

void CommonObjectItem::build() {
    m_editor = BuildNestedEditor(getRow());
    getRow()->setExpanded(true);
}

void CommonObjectItem::refresh(float) {}

} // namespace Qvk
