/*
 * Binds the rich edit block to the widget. Documents arrive as XML from the construct arguments,
 * from a layout file's element body or from setDocument, and leave through getDocument. Restyling
 * calls pass straight to the block. Before each measure and each arrange, updateInfo resets the
 * block's minimum font size and fits the block to the style.
 */
#include "orvgui/controls/SRichTextEditBox.h"

#include "orvapp/text/SFontCollection.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SRichTextEditBox_Style.h"

#include <tinyxml2.h>

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SRichTextEditBox, SAbstractTextEdit);
ORV_REFLECT_FIELDS(SRichTextEditBox) {}

SRichTextEditBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SRichTextEditBox_Style());
}

SRichTextEditBox::SRichTextEditBox() = default;

SRichTextEditBox::ConstructArgs SRichTextEditBox::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

SRichTextEditBox::~SRichTextEditBox() = default;

SRichTextEditBox_Style* SRichTextEditBox::getStyle() const {
    return dynamic_cast<SRichTextEditBox_Style*>(getStyleRaw());
}

SRichTextEditBox_Style* SRichTextEditBox::getState(const U8String& name) {
    return dynamic_cast<SRichTextEditBox_Style*>(getStateRaw(name));
}

SStyle* SRichTextEditBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SRichTextEditBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SRichTextEditBox_Style>(source);
}

SAbstractConstructArgs* SRichTextEditBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

bool SRichTextEditBox::setDocument(const U8String& xml) {
    // Layout and paint are invalidated whether or not the XML parsed, because the block's content
    // was replaced either way.
    const bool read = m_text_block->deserialize(xml);
    invalidate(EInvalidFlag::Layout | EInvalidFlag::Paint);
    return read;
}

U8String SRichTextEditBox::getDocument() const {
    return m_text_block->serialize();
}

void SRichTextEditBox::fillStyle(STextEditBlock::FillStyle flags) {
    m_text_block->fillStyle(flags);
}

bool SRichTextEditBox::hasStyle(STextEditBlock::FillStyle flags) {
    return m_text_block->hasStyle(flags);
}

void SRichTextEditBox::increaseFontSize(uint16_t step) {
    m_text_block->increaseFontSize(step);
}

void SRichTextEditBox::decreaseFontSize(uint16_t step) {
    m_text_block->decreaseFontSize(step);
}

void SRichTextEditBox::onConstruct(SAbstractConstructArgs* args) {
    SAbstractTextEdit::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        setDocument(own->m_document);
    }
}

void SRichTextEditBox::updateInfo() {
    const SRichTextEditBox_Style* style = getStyle();
    // With no style of this class there is nothing to fit, and the block keeps its last fit.
    if (style == nullptr) {
        return;
    }
    m_text_block->setMinimumFontSize(SFontCollection::GetDefautFontSize());
    fitTextBlock(*style);
}

void SRichTextEditBox::onArrange(SArray<SWidget*>&) {
    updateInfo();
}

SVec2 SRichTextEditBox::onMeasure(SArray<SWidget*>& children) {
    // The block is refreshed before the base measure, so the size that measure reports reflects
    // the current style.
    updateInfo();
    return SAbstractTextEdit::onMeasure(children);
}

bool SRichTextEditBox::onProcessXMLChildren(tinyxml2::XMLElement* element) {
    if (element == nullptr) {
        return true;
    }
    // The widget's own attributes (id, style, class) are not part of the text.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLNode* copy = element->DeepClone(&document);
    document.InsertEndChild(copy);
    if (tinyxml2::XMLElement* root = copy->ToElement()) {
        root->SetName("document");
        // The first attribute is fetched again on each pass, because deleting an attribute frees
        // it.
        while (const tinyxml2::XMLAttribute* attribute = root->FirstAttribute()) {
            root->DeleteAttribute(attribute->Name());
        }
    }
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    setDocument(U8String(printer.CStr()));
    // The element is reported as handled even when setDocument could not parse the XML.
    return true;
}

} // namespace Orv
