#pragma once

// Finding widgets in a window's tree, and the property editor's rows and the controls in them.

#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/UIAttributeWidget.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/widget/SWidget.h"

#include <string>

namespace TestSupport {

// The first widget of type W under `root` (itself included, depth first) that `accept` takes, or null.
template <typename W, typename Accept> W* FindWidget(Orv::SWidget* root, const Accept& accept) {
    if (root == nullptr) {
        return nullptr;
    }
    if (auto* found = dynamic_cast<W*>(root); found != nullptr && accept(found)) {
        return found;
    }
    for (Orv::SWidget* child : root->getChildren()) {
        if (W* found = FindWidget<W>(child, accept)) {
            return found;
        }
    }
    return nullptr;
}

template <typename W> W* FindWidget(Orv::SWidget* root) {
    return FindWidget<W>(root, [](W*) { return true; });
}

// The row for `field` under `editor`; with `ownOnly` only a row of that editor, not of one nested in it.
inline Qvk::UIAttributeWidget* AttributeRow(Qvk::UIAttributeObject* editor, const char* field, bool ownOnly = true) {
    return FindWidget<Qvk::UIAttributeWidget>(editor, [&](Qvk::UIAttributeWidget* row) {
        return (!ownOnly || row->getOwner() == editor) && std::string(row->getField()->getName()) == field;
    });
}

// The control of type Box in the editor's own row for `field`, or null.
template <typename Box> Box* RowBox(Qvk::UIAttributeObject* editor, const char* field) {
    Qvk::UIAttributeWidget* row = AttributeRow(editor, field);
    return row != nullptr ? FindWidget<Box>(row->getValueBox()) : nullptr;
}

} // namespace TestSupport
