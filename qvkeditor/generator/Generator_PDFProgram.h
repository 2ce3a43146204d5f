#pragma once

#include "qvkeditor/generator/GeneratorGraph.h"
#include "qvkeditor/generator/GeneratorProgram.h"

namespace Qvk {

// A program that lays its output out as pages of shapes and writes them as a PDF document. The program
// owns its pages; each generator run replaces the pages of the previous run.
class Generator_PDFProgram : public GeneratorProgram {
    ORV_REFLECT_BODY(Generator_PDFProgram);

public:
    // One page: a graph of shapes and the page size.
    class Page : public GeneratorGraph {
    public:
        explicit Page(const Orv::SVec2& size_) : size(size_) {}

        Orv::SVec2 size; // width and height in mm
    };

    Generator_PDFProgram() = default;
    explicit Generator_PDFProgram(DrawingGenerator* drawingGenerator);
    ~Generator_PDFProgram() override;

    // Destroys the pages of the previous run, then lays out new ones with onGenerator. A run that leaves no
    // page always has a notice (a general one when onGenerator gave none).
    void generator() override;
    Orv::U8String getDisplayName() override; // "PDF"
    Orv::U8String getSuffix() override;      // "pdf"
    // Runs generator, then writes the pages as a PDF document to `path` (UTF-8), one PDF page per page,
    // millimetres converted to points. False when the run was refused or left no page (nothing is written then),
    // the document cannot be made, the file cannot be opened, or writing or closing it fails (a failed write is logged;
    // the file may be left partial).
    bool save(const Orv::U8String& path) override;

    // The TrueType font every PDF text is set in: "resources/NotoSansSC-Regular.ttf" in the program's
    // folder when it is there, else the system's Droid Sans Fallback (Debian package fonts-droid-fallback).
    static Orv::U8String FontFile();

    // Why the last run drew nothing, for the log (names the style's keys), or empty when it was not refused.
    const Orv::U8String& getRefusal() const { return m_refusal; }
    // Why the last run drew nothing, for the user: one short sentence in the program's language naming the
    // value to change; empty when the run drew pages.
    const Orv::U8String& getNotice() const { return m_notice; }

    Orv::SArray<Page*>& getPages() { return m_pages; }
    const Orv::SArray<Page*>& getPages() const { return m_pages; }

protected:
    // Fills the pages (through newPage); the base adds none.
    virtual void onGenerator();
    // Appends an empty page of `size` (mm) and returns it; the program keeps it.
    Page* newPage(const Orv::SVec2& size);
    // For onGenerator, before it draws: the run is refused; `detail` is logged as an error, `notice` is what
    // the user reads. It leaves no pages, and save writes no file.
    void refuse(const Orv::U8String& detail, const Orv::U8String& notice);
    // For onGenerator: the run drew nothing for a reason that is no fault of the style (`detail` is logged as
    // a warning); the user reads `notice`.
    void drawNothing(const Orv::U8String& detail, const Orv::U8String& notice);

private:
    void destroyPages();

    Orv::SArray<Page*> m_pages; // owned
    Orv::U8String m_refusal;
    Orv::U8String m_notice;
};

} // namespace Qvk
