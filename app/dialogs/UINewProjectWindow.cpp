#include "app/dialogs/UINewProjectWindow.h"

#include "app/dialogs/InstrumentClassText.h"
#include "app/dialogs/UIInstrumentItem.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/services/AppHost.h"
#include "app/services/ProgramHost.h"
#include "app/ui/DialogLook.h"
#include "app/ui/UIDividingLine.h"
#include "app/ui/UiParts.h"
#include "app/ui/WindowLook.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButton.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SScrollBox.h"
#include "orvgui/controls/STextEdit.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/controls/SWarpBox.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SScrollBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/STextEdit_Style.h"
#include "orvgui/style/SWarpBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/widget/SBorder.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SGuiApplication.h"
#include "orvgui/widget/SKeyboardEvent.h"
#include "orvgui/widget/SLabel.h"
#include "orvgui/widget/SPointerEvent.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/instrument/Instrument.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UINewProjectWindow, Orv::SWindow);
ORV_REFLECT_FIELDS(UINewProjectWindow) {}

namespace {

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

const Orv::U8String ItemBoxId("instrument-box");
const Orv::U8String MarkerId("bottom-hover");
const Orv::SColorF LineColour(1.0f, 1.0f, 1.0f, 0.1f);

int32_t SortId(const Orv::SClass& instrumentClass) {
    const char* value = instrumentClass.getMetadata("sort-id");
    return value != nullptr ? Orv::U8String(value).toInt32() : 0;
}

UIDividingLine* MakeLine() {
    UIDividingLine::ConstructArgs args = UIDividingLine::MakeConstructArgs();
    args.color = LineColour;
    return Make<UIDividingLine>(args);
}

Orv::STextEdit* MakeTextEdit(bool multiLine, const char* hint, float fillRatio) {
    Orv::STextEdit::ConstructArgs args = Orv::STextEdit::MakeConstructArgs();
    if (hint != nullptr) {
        args.m_hint_text = Orv::U8String(hint);
    }
    StyleOf<Orv::STextEdit_Style>(args).MultiLine(multiLine, false).Fill(true, false).FillRatio(fillRatio, false);
    return Make<Orv::STextEdit>(args);
}

Orv::SHorizontalBox* MakeFormRow(std::initializer_list<Orv::SWidget*> children, float bottomMargin) {
    Orv::SStackBox::ConstructArgs args = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(args).Margin(Orv::SRectF(0.0f, 0.0f, 0.0f, bottomMargin), false);
    for (Orv::SWidget* child : children) {
        args[child];
    }
    return Make<Orv::SHorizontalBox>(args);
}

void SetVisibility(Orv::SWidget* widget, Orv::EVisibility visibility) {
    if (widget == nullptr || widget->getStyle()->getVisibility() == visibility) {
        return;
    }
    widget->getStyle()->setVisibility(visibility);
    widget->invalidate(Orv::EInvalidFlag::Layout | Orv::EInvalidFlag::Paint);
}

} // namespace

void UINewProjectWindow::ConstructArgs::construct() {
    Orv::SWindow::ConstructArgs::construct();
    WindowLook::Apply("UINewProjectWindow", *this);
}

UINewProjectWindow::UINewProjectWindow() = default;

UINewProjectWindow::~UINewProjectWindow() {
    for (Page* page : m_pages) {
        delete page;
    }
}

UINewProjectWindow::ConstructArgs UINewProjectWindow::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UINewProjectWindow::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void UINewProjectWindow::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SWindow::onConstruct(args);
    m_opened_project = AppHost::Get().getProject();
    m_modified_at_open = m_opened_project != nullptr && m_opened_project->isModified();

    for (const auto& [id, title] : {std::pair{"preset", "预设"}, std::pair{"custom", "自定义"}}) {
        auto* page = new Page();
        page->id = Orv::U8String(id);
        page->title = Orv::U8String(title);
        Orv::SWarpBox::ConstructArgs boxArgs = Orv::SWarpBox::MakeConstructArgs();
        boxArgs.idName = ItemBoxId;
        StyleOf<Orv::SWarpBox_Style>(boxArgs).Fill(true, false);
        page->itemBox = Make<Orv::SWarpBox>(boxArgs);
        m_pages.append(page);
    }
    buildTiles();

    Orv::SStackBox::ConstructArgs tabRowArgs = Orv::SHorizontalBox::MakeConstructArgs();
    m_tab_row = Make<Orv::SHorizontalBox>(tabRowArgs);
    Orv::SWidget* form = buildForm();
    Orv::SWidget* middle = buildMiddle();

    Orv::SStackBox::ConstructArgs rootArgs = Orv::SVerticalBox::MakeConstructArgs();
    rootArgs.PushChild(0)[m_tab_row].PushChild(0)[MakeLine()].PushChild(0)[middle].PushChild(0)[MakeLine()].PushChild(
        0)[form];
    addWidget(Make<Orv::SVerticalBox>(rootArgs), INT_MAX, 0);

    buildTabs();
    selectPage(m_pages[0]);
    updateItemBorders();
}

void UINewProjectWindow::buildTiles() {
    struct Listed {
        int32_t sortId;
        Orv::SClass* instrumentClass;
    };
    std::vector<Listed> preset;
    std::vector<Listed> custom;
    // The factory lists the classes by name, and the stable sort keeps that order among equal sort ids.
    for (Orv::SClass* instrumentClass : Orv::SClassFactory::GetClasses()) {
        if (instrumentClass == nullptr || !instrumentClass->isDescendantOf(Instrument::StaticClass()) ||
            instrumentClass->getMetadata("group") == nullptr) {
            continue;
        }
        (InstrumentInGroup(*instrumentClass, "preset") ? preset : custom)
            .push_back(Listed{SortId(*instrumentClass), instrumentClass});
    }
    const auto bySortId = [](const Listed& a, const Listed& b) { return a.sortId < b.sortId; };
    std::stable_sort(preset.begin(), preset.end(), bySortId);
    std::stable_sort(custom.begin(), custom.end(), bySortId);

    const auto fill = [this](Page& page, const std::vector<Listed>& listed) {
        for (const Listed& entry : listed) {
            UIInstrumentItem::ConstructArgs itemArgs = UIInstrumentItem::MakeConstructArgs();
            itemArgs.window = this;
            itemArgs.instrumentClass = entry.instrumentClass;
            auto* item = Make<UIInstrumentItem>(itemArgs);
            page.itemBox->addWidget(item, INT_MAX, 0);
            if (page.defaultItem == nullptr) {
                page.defaultItem = item;
            }
        }
    };
    fill(*m_pages[0], preset);
    fill(*m_pages[1], custom);
}

Orv::SWidget* UINewProjectWindow::buildForm() {
    m_title_edit = MakeTextEdit(false, nullptr, 1.0f);
    m_subtitle_edit = MakeTextEdit(false, nullptr, 0.7f);
    m_remarks_edit = MakeTextEdit(true, "支持多行", 1.0f);

    Orv::SLabel* laterNote = UiParts::MakeLabel(
        "(稍后可于：\"编辑>工程设置\" 中配置)",
        {.margin = Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f), .vAlign = Orv::EVAlign::Center, .fill = true});

    Orv::SButton::ConstructArgs createArgs = Orv::SButton::MakeConstructArgs();
    createArgs.Text(Orv::U8String("创建"));
    StyleOf<Orv::SButton_Style>(createArgs)
        .Border(Orv::SRectF(1.0f), false)
        .BorderColor(Orv::SColorF(0.35f, 0.54f, 0.73f), false)
        .HAlign(Orv::EHAlign::Right, false)
        .Width(50.0f, false)
        .Height(23.0f, false);
    const Orv::SWidgetRef<UINewProjectWindow> self(this);
    createArgs.MouseClick(Orv::SButton::ClickDelegate([self](const Orv::SPointerEvent&) {
        UINewProjectWindow* window = self.get();
        if (window != nullptr && !window->isDestroyed()) {
            window->createProject();
        }
    }));
    m_create_button = Make<Orv::SButton>(createArgs);

    Orv::SStackBox::ConstructArgs formArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(formArgs).Margin(Orv::SRectF(5.0f), false);
    formArgs
        .PushChild(0)[MakeFormRow({UiParts::MakeLabel("标题：", {.margin = Orv::SRectF(0.0f, 0.0f, 0.0f, 0.0f),
                                                                 .vAlign = Orv::EVAlign::Center,
                                                                 .fill = false}),
                                   m_title_edit,
                                   UiParts::MakeLabel("副标题：", {.margin = Orv::SRectF(4.0f, 0.0f, 0.0f, 0.0f),
                                                                   .vAlign = Orv::EVAlign::Center,
                                                                   .fill = false}),
                                   m_subtitle_edit},
                                  2.0f)]
        .PushChild(0)[MakeFormRow({UiParts::MakeLabel("备注：", {.margin = Orv::SRectF(0.0f, 0.0f, 0.0f, 0.0f),
                                                                 .vAlign = Orv::EVAlign::Center,
                                                                 .fill = false}),
                                   m_remarks_edit},
                                  2.0f)]
        .PushChild(0)[MakeFormRow({laterNote, m_create_button}, 0.0f)];
    return Make<Orv::SVerticalBox>(formArgs);
}

Orv::SWidget* UINewProjectWindow::buildMiddle() {
    Orv::SScrollBox::ConstructArgs areaArgs = Orv::SScrollBox::MakeConstructArgs();
    StyleOf<Orv::SScrollBox_Style>(areaArgs).Fill(true, false).Margin(Orv::SRectF(4.0f), false);
    m_page_area = Make<Orv::SScrollBox>(areaArgs);

    UIAttributeObject::ConstructArgs editorArgs = UIAttributeObject::MakeConstructArgs();
    StyleOf<Orv::SWidget_Style>(editorArgs).Margin(Orv::SRectF(4.0f), false);
    // A value a row held to its range is said under the rows for a few seconds.
    editorArgs.valueHeld = UIAttributeObject::ValueHeldDelegate(
        this, [](UINewProjectWindow* window, const Orv::U8String& text) { window->showHeld(text); });
    m_property_editor = Make<UIAttributeObject>(editorArgs);
    Orv::SLabel::ConstructArgs heldArgs = Orv::SLabel::MakeConstructArgs();
    StyleOf<Orv::SLabel_Style>(heldArgs)
        .AutoWarp(true, false)
        .Color(Orv::SColorF("#FFB040"), false)
        .Margin(Orv::SRectF(8.0f, 4.0f, 8.0f, 4.0f), false)
        .Visibility(Orv::EVisibility::Collapsed, false);
    m_held_label = Make<Orv::SLabel>(heldArgs);
    Orv::SStackBox::ConstructArgs editorColumnArgs = Orv::SVerticalBox::MakeConstructArgs();
    editorColumnArgs.PushChild(0)[m_property_editor].PushChild(0)[m_held_label];

    Orv::SScrollBox::ConstructArgs editorAreaArgs = Orv::SScrollBox::MakeConstructArgs();
    StyleOf<Orv::SScrollBox_Style>(editorAreaArgs).Fill(true, false);
    editorAreaArgs.PushChild(0)[Make<Orv::SVerticalBox>(editorColumnArgs)];

    Orv::SStackBox::ConstructArgs sideArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(sideArgs).Fill(true, false).Visibility(Orv::EVisibility::Collapsed, false);
    sideArgs.PushChild(0)[MakeLine()].PushChild(0)[Make<Orv::SScrollBox>(editorAreaArgs)];
    m_side_panel = Make<Orv::SHorizontalBox>(sideArgs);

    Orv::SStackBox::ConstructArgs middleArgs = Orv::SHorizontalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(middleArgs).Fill(true, false);
    middleArgs.PushChild(0)[m_page_area].PushChild(0)[m_side_panel];
    return Make<Orv::SHorizontalBox>(middleArgs);
}

void UINewProjectWindow::buildTabs() {
    Orv::SButtonBox::ConstructArgs prototype = Orv::SButtonBox::MakeConstructArgs();
    StyleOf<Orv::SButtonBox_Style>(prototype).Width(60.0f, false).Height(28.0f, false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(prototype.getState(Orv::U8String("hover")))) {
        hover->BackgroundColor(Orv::SColorF(1.0f, 1.0f, 1.0f, 0.1f), true);
    }
    const Orv::SWidgetRef<UINewProjectWindow> self(this);
    for (Page* page : m_pages) {
        Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
        labelArgs.Text(page->title);
        StyleOf<Orv::SLabel_Style>(labelArgs).HAlign(Orv::EHAlign::Center, false).VAlign(Orv::EVAlign::Center, false);
        Orv::SBox::ConstructArgs captionArgs = Orv::SBox::MakeConstructArgs();
        StyleOf<Orv::SBox_Style>(captionArgs).Fill(true, false);
        captionArgs.PushChild(0)[Make<Orv::SLabel>(labelArgs)];

        Orv::SBorder::ConstructArgs markerArgs = Orv::SBorder::MakeConstructArgs();
        markerArgs.idName = MarkerId;
        StyleOf<Orv::SBorder_Style>(markerArgs)
            .Border(Orv::SRectF(0.0f), false)
            .BorderRadius(Orv::SRectCornerF(8.0f), false)
            .BackgroundColor(Orv::SColorF(0.29f, 0.55f, 0.92f), false)
            .Width(40.0f, false)
            .Height(4.0f, false)
            .HAlign(Orv::EHAlign::Center, false)
            .Visibility(Orv::EVisibility::Hidden, false);

        Orv::SStackBox::ConstructArgs contentArgs = Orv::SVerticalBox::MakeConstructArgs();
        contentArgs.PushChild(0)[Make<Orv::SBox>(captionArgs)].PushChild(0)[Make<Orv::SBorder>(markerArgs)];

        Orv::SButtonBox::ConstructArgs tabArgs = prototype;
        tabArgs.PushChild(0)[Make<Orv::SVerticalBox>(contentArgs)];
        tabArgs.MouseClick(Orv::SButtonBox::ClickDelegate([self](const Orv::SPointerEvent& event) {
            UINewProjectWindow* window = self.get();
            if (window == nullptr || window->isDestroyed()) {
                return;
            }
            for (Page* candidate : window->m_pages) {
                if (candidate->tabButton == event.m_widget) {
                    window->selectPage(candidate);
                    return;
                }
            }
        }));
        page->tabButton = Make<Orv::SButtonBox>(tabArgs);
        m_tab_row->addWidget(page->tabButton, INT_MAX, 0);
    }
}

void UINewProjectWindow::selectPage(Page* page) {
    if (page == nullptr) {
        return;
    }
    m_current_page = page;
    for (Orv::SWidget* tab : m_tab_row->getChildren()) {
        SetVisibility(tab->getWidgetByID(MarkerId),
                      tab == page->tabButton ? Orv::EVisibility::Visible : Orv::EVisibility::Hidden);
    }
    // The item box shown so far only leaves the tree; its page keeps it.
    m_page_area->clearChildren();
    m_page_area->addWidget(page->itemBox, INT_MAX, 0);
    if (page->defaultItem != nullptr) {
        page->defaultItem->select();
    } else {
        // A page without tiles chooses nothing.
        m_selected_item = nullptr;
        setCustomInstrument(nullptr);
    }
    updateItemBorders();
}

void UINewProjectWindow::setCustomInstrument(Instrument* instrument) {
    if (m_property_editor == nullptr) {
        return;
    }
    // The editor's rows hold addresses inside the instrument: they go before it does.
    m_property_editor->setObject(nullptr);
    if (m_custom_instrument != nullptr && m_custom_instrument != instrument) {
        m_custom_instrument->destroy();
    }
    m_custom_instrument = instrument;
    m_property_editor->setObject(instrument);
    showHeld(Orv::U8String());
    SetVisibility(m_side_panel, instrument != nullptr ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
}

void UINewProjectWindow::updateItemBorders() {
    if (m_current_page == nullptr) {
        return;
    }
    Orv::SWidget* box = m_current_page->itemBox->getWidgetByID(ItemBoxId);
    if (box == nullptr) {
        return;
    }
    for (Orv::SWidget* child : box->getChildren()) {
        if (auto* item = dynamic_cast<UIInstrumentItem*>(child)) {
            item->getStyle()->setBorder(Orv::SRectF(item == m_selected_item ? 1.0f : 0.0f));
            item->invalidate(Orv::EInvalidFlag::Paint);
        }
    }
}

bool UINewProjectWindow::needsSavePrompt() const {
    const Project* project = AppHost::Get().getProject();
    if (project == nullptr || !project->isModified() || project->isExampleProject()) {
        return false;
    }
    // Changes the user already chose to give up (or that were saved) before the window opened are not asked
    // about again.
    return project != m_opened_project || !m_modified_at_open;
}

void UINewProjectWindow::createProject() {
    if (isDestroyed() || m_selected_item == nullptr) {
        return;
    }
    ProgramHost* application = ProgramHost::Get();
    if (!needsSavePrompt() || application == nullptr || application->getMainFrame() == nullptr) {
        replaceProject();
        return;
    }
    // "取消" leaves the project and this window as they are; the prompt runs the action otherwise.
    const Orv::SWidgetRef<UINewProjectWindow> self(this);
    application->promptToSaveThen([self]() {
        UINewProjectWindow* window = self.get();
        if (window != nullptr && !window->isDestroyed()) {
            window->replaceProject();
        }
    });
}

void UINewProjectWindow::replaceProject() {
    Editor* editor = AppHost::Get().getEditor();
    if (editor == nullptr || m_selected_item == nullptr) {
        return;
    }
    Orv::SClass* instrumentClass = m_selected_item->getInstrumentClass();
    const Orv::U8String title = m_title_edit->getText();
    const Orv::U8String subtitle = m_subtitle_edit->getText();
    const Orv::U8String remarks = m_remarks_edit->getText();

    if (ProgramHost* application = ProgramHost::Get()) {
        application->closeProject();
    } else {
        editor->closePorject();
    }
    Project* project = nullptr;
    if (m_custom_instrument != nullptr && instrumentClass != nullptr && InstrumentInGroup(*instrumentClass, "custom")) {
        Instrument* instrument = m_custom_instrument;
        m_property_editor->setObject(nullptr);
        m_custom_instrument = nullptr; // the project owns it from here on
        project = editor->newProject(instrument);
    } else {
        project = editor->newProjectFromInstrumnetClass(instrumentClass);
    }
    if (project != nullptr) {
        project->setTitle(title);
        project->setSubtitle(subtitle);
        project->setComments(remarks);
        if (!title.empty() || !subtitle.empty() || !remarks.empty()) {
            project->setShowInfoOnOpening(true);
        }
        // A new project starts with nothing to save.
        project->clearModified();
    }
    destroyAll(false);
}

void UINewProjectWindow::onDestruct() {
    setCustomInstrument(nullptr);
    for (Page* page : m_pages) {
        if (page->itemBox != nullptr && page->itemBox->getParent() == nullptr && !page->itemBox->isDestroyed()) {
            page->itemBox->destroyAll(false);
        }
    }
    DialogLook::FocusParent(getParentWindow());
    Orv::SWindow::onDestruct();
}

void UINewProjectWindow::showHeld(const Orv::U8String& text) {
    if (m_held_label == nullptr) {
        return;
    }
    m_held_label->setText(text);
    SetVisibility(m_held_label, text.empty() ? Orv::EVisibility::Collapsed : Orv::EVisibility::Visible);
    m_held_seconds = text.empty() ? 0.0f : HeldShownSeconds;
}

void UINewProjectWindow::onTick(float seconds) {
    Orv::SWindow::onTick(seconds);
    if (m_held_seconds > 0.0f) {
        Orv::SApplication::RequestFrame(); // the note goes on time
        m_held_seconds -= seconds;
        if (m_held_seconds <= 0.0f) {
            showHeld(Orv::U8String());
        }
    }
    Orv::SGuiApplication* application = Orv::SGuiApplication::Get();
    if (application == nullptr || isDestroyed() || hasFocused() || hasFocusedDescendants()) {
        return;
    }
    // Another window that takes the input alone (a message) keeps it; so does a pop-up or window of our
    // own with the focus.
    Orv::SWidget* monopoly = application->getMonopolyWindow();
    if (monopoly != nullptr && monopoly != this) {
        return;
    }
    Orv::SWidget* focused = application->getFocusedWidget();
    if (focused == nullptr || focused->isDestroyed() || focused->getRootWindow() == getParentWindow()) {
        focus(false);
    }
}

Orv::SEventReply UINewProjectWindow::onKeyDown(const Orv::SKeyboardEvent& event) {
    if (event.m_key == Orv::SKey::Enter || event.m_key == Orv::SKey::SpaceBar) {
        createProject();
    }
    Orv::SEventReply reply;
    reply.m_handled = true;
    return reply;
}

void UINewProjectWindow::onCloseButtonClick() {
    DialogLook::CloseDialog(*this);
}

} // namespace Qvk
