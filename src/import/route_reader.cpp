// The route file reader: the board outline, a Gerber photoplot, into the
// named layer "route" (strokes with round end pads, arcs cut into chords). It
// is a sink of the Gerber interpreter.
#include "import/route_reader.h"

#include "import/aperture_stroke.h"
#include "import/aperture_table.h"
#include "import/gerber_blocks.h"
#include "import/gerber_interpreter.h"
#include "import/gerber_reader_state.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "records/board_model.h"
#include "resource_ids.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace {

class CRouteReader : public CGerberSink, private CCopperOut {
public:
    explicit CRouteReader(CBoardModel& model)
        : m_Model(model), m_Apertures(model), m_Stroke(*this, CStrokeStyle::Route())
    {
    }

    bool Run(const std::string& paths, const std::function<void()>& loaded)
    {
        CGerberReadBackup backup(m_Model, false);
        // The aperture file is the copper side's, whose reading has told
        // of any failure already.
        m_Apertures.Load(false);
        CGerberInterpreter interpreter(m_Apertures, *this,
                                       {.explicitArcs = true, .refuseCutShort = true, .needEndCode = true});
        std::string rest = paths;
        std::string name;
        while (NextGerberPath(rest, name)) {
            CGerberSource in;
            if (!OpenGerberFile(in, name)) {
                Commit();
                backup.Keep();
                return false;
            }
            m_Source = &in;
            m_UnkeptLine = 0;
            const std::size_t drawnBefore = Drawn();
            interpreter.Read(in);
            m_Source = nullptr;
            // A photoplot that stops without its end code may have been
            // cut short: refused as the copper is, never read as a shorter
            // outline or none. A file that neither drew nor stated a format
            // (an HPGL plot) leaves the loader to say there is no outline.
            std::string problem = in.ProblemMessage(Drawn() > drawnBefore || in.m_FormatStatements > 0);
            if (!problem.empty()) {
                backup.Restore();
                AfxMessageBox(problem, MB_OK | MB_ICONSTOP);
                return false;
            }
            if (m_UnkeptLine)
                AfxMessageBox(WithValues(IDS_ROUTE_SHAPE_NOT_KEPT,
                                         {name, std::to_string(m_UnkeptLine), m_UnkeptAperture}),
                              MB_OK);
        }
        backup.Keep();
        Commit();
        CNamedLayer* layer = m_Model.FindNamedLayer("route");
        ShiftToDataOrigin(layer->tracks, layer->flashes);
        if (loaded)
            loaded();
        return true;
    }

private:
    std::size_t Drawn() const { return m_Tracks.size() + m_Pads.Heads() + m_Pads.Tails(); }

    // The layer is emptied (or made) only once the read has something to
    // give it, so a refused file leaves the old outline in place.
    void Commit()
    {
        CNamedLayer* layer = m_Model.FindNamedLayer("route");
        if (!layer) {
            auto made = std::make_unique<CNamedLayer>();
            made->name = "route";
            layer = AddTail(m_Model.m_NamedLayerList, std::move(made));
        }
        layer->tracks = std::move(m_Tracks);
        m_Tracks.clear();
        m_Pads.MoveInto(layer->flashes);
    }

    // ---- the copper of the apertures: every record carries the group and
    // the aperture ----
    CTrackRecord* Track(const CDPoint& a, const CDPoint& b, float width, int type, bool,
                        bool keepAnyWidth) override
    {
        if (width <= 0.0f && !keepAnyWidth)
            return nullptr;
        auto t = NewGerberTrack(a.x, a.y, b.x, b.y, width, type, m_Group, m_Model.m_ReaderState);
        SetApertureIndex(t.get(), m_ApertureIndex);
        return AddTail(m_Tracks, std::move(t));
    }

    CFlashRecord* Pad(const CDPoint& at, float radius, int type, bool head, bool keepAnyRadius) override
    {
        if (radius <= 0.0f && !keepAnyRadius)
            return nullptr;
        auto f = NewGerberPad(at.x, at.y, radius, type, m_Model.m_ReaderState);
        f->groupNo = m_Group;
        SetApertureIndex(f.get(), m_ApertureIndex);
        return m_Pads.Add(std::move(f), head);
    }

    void NextRecord() override { ++m_Model.m_ReaderState; }

    // The route is a path of strokes and pads: an area (a macro's shape, an
    // aperture with a hole, a polygon, a rectangle turned off the axes) has
    // no place in it, and neither has a stroke of a macro, which draws
    // nothing. The file's first such shape is told once it is read.
    void Area(CAreaSet&&) override { NoteUnkept(); }

    static bool IsMacro(const CStrokeAperture& a) { return a.record && a.record->macro; }

    void NoteUnkept()
    {
        if (m_UnkeptLine || !m_Source)
            return;
        m_UnkeptLine = std::max(m_Source->Line(), 1L);
        m_UnkeptAperture = m_Aperture;
    }

    static int& Shape() { return g_GerberShapeCodes.route; }

    // ---- the interpreter's events ----
    void BeginFile(const std::string&) override
    {
        m_Model.m_ReaderState = 1;
        m_Aperture.clear();
        m_Prev = CDPoint(0, 0);
        m_PenValid = m_StartPadPending = false;
        m_Transform = CApertureTransform();
    }

    void ApertureTransform(const CApertureTransform& transform) override { m_Transform = transform; }

    void RegionBegin() override { Shape() = 0; }

    // The route starts its arcs and strokes where its last move, stroke or
    // arc ended (a flash does not move it), not where the last block left
    // the interpreter's pen.
    CDPoint Arc(const CDPoint&, const CGerberArc& arc) override
    {
        const CDPoint start = m_Prev;
        const CStrokeAperture aperture = LookUp();
        if (IsMacro(aperture))
            NoteUnkept();
        m_Prev = m_Stroke.Arc(aperture, start, arc.end, arc.Centre(start), arc.ccw);
        return m_Prev;
    }

    void SelectAperture(const std::string& code) override
    {
        m_Aperture = code;
        const std::string shape = m_Apertures.Shape(m_Aperture);
        Shape() = Contains(shape, "ROUND") ? 0 : Contains(shape, "RECT") ? 1 : 2;
        ++m_Group;
    }

    CStrokeAperture LookUp()
    {
        CStrokeAperture a = LookUpStrokeAperture(m_Apertures, m_Aperture, Shape());
        a.transform = m_Transform;
        m_ApertureIndex = a.index;
        return a;
    }

    void Move(const CDPoint& to) override
    {
        m_StartPadPending = m_PenValid = true;
        ++m_Group;
        m_Prev = to;
    }

    void Draw(const CDPoint&, const CDPoint& to) override
    {
        if (!m_PenValid) {
            m_PenValid = true;
            ++m_Group;
            m_Prev = to;
            return;
        }
        const CStrokeAperture aperture = LookUp();
        if (IsMacro(aperture))
            NoteUnkept();
        if (m_Stroke.Line(aperture, m_Prev, to, m_StartPadPending))
            m_StartPadPending = false;
        m_Prev = to;
    }

    void Flash(const CDPoint& at) override
    {
        const CStrokeAperture aperture = LookUp();
        if (IsMacro(aperture))
            NoteUnkept();
        m_Stroke.Flash(aperture, at);
        m_PenValid = m_StartPadPending = false;
    }

    CBoardModel& m_Model;
    CApertureTable m_Apertures;
    CApertureStroke m_Stroke;
    int m_Group = 0;
    std::string m_Aperture;
    int m_ApertureIndex = 0;
    CApertureTransform m_Transform;
    // The file being read, and its first shape the route cannot keep.
    const CGerberSource* m_Source = nullptr;
    long m_UnkeptLine = 0;
    std::string m_UnkeptAperture;
    // Where the next stroke starts: the end of the last move, stroke or arc.
    CDPoint m_Prev;
    bool m_PenValid = false, m_StartPadPending = false;
    COwnedList<CTrackRecord> m_Tracks;
    CPadCollector m_Pads;
};

}  // namespace

bool LoadRouteGerber(CBoardModel& model, const std::string& paths,
                     const std::function<void()>& loaded)
{
    return CRouteReader(model).Run(paths, loaded);
}

bool IsHpglPlot(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find('*') != std::string::npos)
        return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of(";\n", at);
        if (end == std::string::npos)
            end = text.size();
        std::size_t first = text.find_first_not_of(" \t\r", at);
        if (first != std::string::npos && first + 1 < end) {
            std::string mnemonic = text.substr(first, 2);
            for (char& c : mnemonic)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            for (const char* instruction : {"IN", "SP", "PU", "PD", "PA", "PR"})
                if (mnemonic == instruction)
                    return true;
        }
        at = end + 1;
    }
    return false;
}
