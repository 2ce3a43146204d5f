#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/generator/Generator_PDFProgram.h"

#include <memory>

namespace Orv {
class SImage;
}

namespace Qvk {

class Channel;
class GS_PaperStripMusicBox_Style;
class Track;

// Lays a paper-strip project out as printable pages: each participating channel becomes one strip, cut
// into pieces that stand side by side as columns on the pages, with a header on the first piece, the time
// grid, pitch, beat and bar lines, markers, and a hole for every note. Lengths are millimetres; time runs
// down the page, the lowest key is on the left. User-interface thread only.
class GP_PaperStripMusicBox_PDFProgram : public Generator_PDFProgram {
    ORV_REFLECT_BODY(GP_PaperStripMusicBox_PDFProgram);

public:
    // Host name printed on every page.
    static constexpr const char* WebAddress = "quavertonwick.example";

    // Safety limits against style or project values that would make the layout endless or unbounded.
    static constexpr float MaxLength = 1.0e6f;     // mm: any page side, margin, strip length or width
    static constexpr int MaxGridSteps = 200000;    // grid steps along one strip
    static constexpr int MaxPages = 5000;          // pages of one run
    static constexpr int MaxShapes = 1000000;      // shapes of one run (checked after each piece)
    static constexpr int MaxLinesPerKind = 400000; // beat or bar lines of one strip

    // No styles, no generator (creation by class name).
    GP_PaperStripMusicBox_PDFProgram() = default;
    explicit GP_PaperStripMusicBox_PDFProgram(DrawingGenerator* drawingGenerator);
    // Releases the arrow image.
    ~GP_PaperStripMusicBox_PDFProgram() override;

    // Why a drawing cannot be made: the log line (naming the style's keys) and the user's notice (naming the
    // value as the editors show it). Both empty when nothing stands in the way.
    struct Fault {
        Orv::U8String detail;
        Orv::U8String notice;

        bool none() const { return detail.empty() && notice.empty(); }
    };

    // True when the last run drew more than one channel.
    bool isMultiChannel() const { return m_multiChannel; }
    // The key span of a channel: (hole columns - 1) x the ratchet spacing; 0 without a paper-strip
    // instrument.
    float getKeySpan(const Channel* channel) const;

    // Reflected: override the project's title and subtitle when not empty.
    Orv::U8String title;
    Orv::U8String subtitle;

protected:
    // A new default paper-strip style; the caller owns it.
    GeneratorStyle* onCreateStyle() override;
    // Fills the pages for the current project and style.
    void onGenerator() override;

private:
    struct Strip;

    // Works out a channel's strip; the fault when its values cannot be laid out.
    Fault layOutStrip(Strip& strip, Channel* channel, const Orv::SArray<Track*>& tracks);
    // Why the strip cannot print on the style's pages (the field to change and its largest printable value),
    // or none when it can.
    Fault checkFits(const Strip& strip) const;
    // The same for the single page of auto_size, which has the strip's measure.
    Fault checkSinglePage(const Strip& strip) const;
    // Draws the strip's pieces onto pages.
    void drawStrip(Strip& strip);
    void startPage(Page* page, const Orv::SSize& size) const;
    // The cuts of a spliced piece: where it takes over from the previous piece and, when the strip continues,
    // where the next takes over.
    void drawSpliceCuts(const Strip& strip, Page* page, const Orv::SVec2& origin, float drawn, int piece,
                        bool continues) const;
    void drawCropMarks(Page* page, const Orv::SSize& size) const;
    void drawPageDecorations(const Strip& strip, Page* page, const Orv::SSize& size) const;
    // Draws one piece starting at strip position `position`, advances it by the piece length and returns
    // that length.
    float drawColumn(Strip& strip, Page* page, const Orv::SVec2& origin, float avail, float& position, int piece);
    void drawHeader(Strip& strip, Page* page, const Orv::SVec2& origin, const Orv::U8String& titleText,
                    const Orv::U8String& subtitleText);
    float drawGrid(Strip& strip, Page* page, const Orv::SVec2& origin, float avail, float position) const;
    // mode 1: bar lines with numbers; mode 2: beat lines.
    void drawBeatAndBarLines(Strip& strip, int mode, Page* page, const Orv::SVec2& origin, float avail,
                             float position) const;
    void drawTimeMarkers(Strip& strip, Page* page, const Orv::SVec2& origin, float avail, float position) const;
    void drawHoles(Strip& strip, Page* page, const Orv::SVec2& origin, float start, float end) const;
    void addCutLine(const Strip& strip, Page* page, const Orv::SVec2& from, const Orv::SVec2& to) const;

    Orv::U8String getTitleText() const;
    Orv::U8String getSubtitleText(const GS_PaperStripMusicBox_Style& style) const;
    Orv::SImage* getArrowImage();

    float m_cutDashLength = 1.5f; // mm
    float m_cutGapLength = 1.0f;  // mm
    bool m_multiChannel = false;
    std::unique_ptr<Orv::SImage> m_arrowImage; // loaded on first use, kept for the program's life
    int m_finishedShapes = 0;                  // shapes on the pages finished during the current run
    // The style a run lays out with: the current style with values below their range raised (onGenerator).
    const GS_PaperStripMusicBox_Style* m_layoutStyle = nullptr;
};

} // namespace Qvk
