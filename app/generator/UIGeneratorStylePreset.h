#pragma once

#include "orvcore/string/U8String.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {
class SButtonBox;
} // namespace Orv

namespace Qvk {

class UIGeneratorStylePresetsWindow;

// One preset in the presets pop-up: its name (the file name without ".json"); a click applies it, the cross
// that shows while the pointer is over the row deletes its file at once. GUI thread only.
class UIGeneratorStylePreset : public Orv::SBox {
    ORV_REFLECT_BODY(UIGeneratorStylePreset);

public:
    class ConstructArgs;

    UIGeneratorStylePreset();
    ~UIGeneratorStylePreset() override;
    static ConstructArgs MakeConstructArgs();

    // Applies the preset to the open project's style (fields it leaves out go back to their defaults).
    void loadStylePreset();
    // Deletes the preset file and this entry; the pop-up stays open.
    void deleteStylePreset();

    const Orv::U8String& getPath() const { return m_path; }
    Orv::SButtonBox* getRow() const { return m_row; }
    Orv::SButtonBox* getDeleteButton() const { return m_delete_button; }

    Orv::SAbstractConstructArgs* newConstructArgs() override;

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;

private:
    Orv::U8String m_path;
    Orv::SWidgetRef<UIGeneratorStylePresetsWindow> m_owner;
    Orv::SButtonBox* m_row = nullptr;
    Orv::SButtonBox* m_delete_button = nullptr;
};

class UIGeneratorStylePreset::ConstructArgs : public Orv::SBox::ConstructArgs {
public:
    Orv::U8String path;
    UIGeneratorStylePresetsWindow* owner = nullptr;
};

} // namespace Qvk
