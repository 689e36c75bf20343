// The one Gerber interpreter. It reads a file block by block (the RS-274X
// parameters go to the aperture table and the number format on the way),
// keeps the modal state the blocks rely on (operation, position, exchanged
// axes, arc quadrant mode, the last move) and tells a sink what the file
// does. Every Gerber reader is a sink: the copper layer readers, the route
// reader, the extent pre-scans and the format detection. What an aperture
// block or a step and repeat copies is kept as it is read and replayed to
// the sink where the copies stand, so every reader sees the same copies.
#pragma once

#include "geometry/point.h"
#include "import/aperture_transform.h"
#include "import/gerber_blocks.h"
#include "import/gerber_tokens.h"

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CApertureTable;
class CGerberSource;

// One block as it was parsed.
struct CGerberBlock {
    // Up to its terminator, a leading G54 dropped, a comment emptied.
    const std::string& text;
    // 1 X and Y, 2 X only, 3 Y only, 4 a D word only, 0 nothing.
    int kind;
    // The modal position after the block (whole mil when read so), for a
    // block of kind 1 to 4.
    CDPoint point;
    // The block's D word, or the last one met.
    const std::string& dWord;
    // The block names G94 (anywhere in its text).
    bool g94 = false;
    // The block belongs to an aperture block's definition or to the
    // blocks a step and repeat copies: what it draws is drawn only as
    // copies, which are reported between CopiesBegin and CopiesEnd.
    bool copied = false;
    // Its D word names an aperture block, not an aperture.
    bool blockCode = false;
};

// An arc to `end`. Its centre depends on where the reader's pen stood.
struct CGerberArc {
    CDPoint end;
    double i = 0.0;   // centre offsets, mil
    double j = 0.0;
    bool ccw = true;
    // From G75 on the offsets are signed.
    bool multiQuadrant = false;

    CDPoint Centre(const CDPoint& start) const;
};

// The points that bound what an arc about `c` from `start` to `end` sweeps,
// turning as the copper reader chords it (start = end is the whole circle):
// its ends and every axis point the turn passes. An arc whose centre lies
// far off sweeps far beyond its end points.
template <class Visit>
void ForEachArcBound(const CDPoint& start, const CDPoint& end, const CDPoint& c, bool ccw, Visit visit)
{
    const double r = std::hypot(start.x - c.x, start.y - c.y);
    const double twoPi = 2.0 * M_PI;
    double a1 = std::atan2(start.y - c.y, start.x - c.x);
    double a2 = std::atan2(end.y - c.y, end.x - c.x);
    if (ccw) {
        if (a2 <= a1)
            a2 += twoPi;
    } else {
        if (a1 <= a2)
            a1 += twoPi;
        std::swap(a1, a2);
    }
    // Now a1 < a2 counter-clockwise; the axis points k * 90 degrees between.
    for (double k = std::ceil(a1 / (M_PI / 2)); k * (M_PI / 2) <= a2; k += 1.0) {
        const double a = k * (M_PI / 2);
        visit(CDPoint(c.x + r * std::cos(a), c.y + r * std::sin(a)));
    }
    visit(start);
    visit(end);
}

// What a reader hears of a file. Every event does nothing unless the reader
// overrides it.
class CGerberSink {
public:
    virtual ~CGerberSink() = default;

    // A file begins: what a reader keeps for one file starts again.
    virtual void BeginFile(const std::string& /*path*/) {}
    // True ends the file: the block read next (and the parameters before
    // it) is read, but nothing more is reported or read.
    virtual bool Stopped() const { return false; }
    // Every block as it is parsed, in file order, the blocks an arc takes
    // its end from included.
    virtual void Block(const CGerberBlock& /*block*/) {}

    // Inside a region a lone "D01" block draws to where the file says;
    // elsewhere it goes back to the last move.
    virtual bool InRegion() const { return false; }
    // G36 and G37.
    virtual void RegionBegin() {}
    virtual void RegionEnd() {}
    // The polarity (%LPC*% clear, %LPD*% dark) of what is drawn from here
    // on changes; every file starts dark.
    virtual void Polarity(bool /*clear*/) {}

    // A D code other than D01 to D03: the aperture later operations use.
    // The move that follows it is reported too.
    virtual void SelectAperture(const std::string& /*code*/) {}
    // D02, D01 and D03 at the block's position; `from` is where the last
    // block left the pen.
    virtual void Move(const CDPoint& /*to*/) {}
    virtual void Draw(const CDPoint& /*from*/, const CDPoint& /*to*/) {}
    virtual void Flash(const CDPoint& /*at*/) {}
    // G02 or G03; returns where the pen stands after it (the reader may end
    // on its own last chord point).
    virtual CDPoint Arc(const CDPoint& /*from*/, const CGerberArc& arc) { return arc.end; }
    // The flashes, strokes and arcs from here on place their aperture so
    // (mirrored, scaled, turned about its origin); told only once the file
    // departs from the identity.
    virtual void ApertureTransform(const CApertureTransform& /*transform*/) {}
    // The events between these are copies (of a flashed aperture block, of
    // a step and repeat), placed where they are drawn rather than where the
    // file's blocks stand.
    virtual void CopiesBegin() {}
    virtual void CopiesEnd() {}
};

class CGerberInterpreter {
public:
    // The operations (flashes, strokes, moves...) one file may make through
    // its copies of aperture blocks and step and repeat: a panel of many
    // boards stays within it, a file that repeats beyond it is refused
    // rather than read for hours.
    static constexpr double kMostCopiedOperations = 4000000.0;

    struct Options {
        // Coordinates cut to whole mil, as the extent pre-scans measure,
        // rather than float mil (ParseGerberBlock against ParseGerberBlock2).
        bool wholeMil = false;
        // The route reader takes an arc only from a G02 or G03 of the block
        // itself, and never in a region block. The copper readers also
        // continue the last arc for a block that gives an I or J offset
        // without a G code, and take a G02 wherever it stands.
        bool explicitArcs = false;
        // A lone "D01" block outside a region draws back to the last move
        // (the outline readers' closing of a contour). The copper reader
        // draws it where the pen stands: a photoplot that ends its strokes
        // so means no stroke back across the board.
        bool loneDrawGoesBack = true;
        // An arc the format cannot draw refuses the file (see
        // UndrawableGerberArc); the format detection, which reads a file in
        // formats that may not be its own, reads past it.
        bool refuseUndrawableArcs = true;
        // The copper layer readers refuse a file at the first point that
        // puts what the files of the list draw beyond any machine table (as
        // the extent pre-scan does, without the apertures' reach), before
        // its records are made: an arc of a radius of metres would give
        // thousands of chords, a step and repeat thousands of copies, only
        // for the job to be refused.
        bool refuseBeyondTable = false;
        // A reader that refuses a file cut short (CGerberSource::
        // ProblemMessage, asking for the end code with `needEndCode`) draws
        // no copies of a step and repeat such a file leaves open at its end.
        bool refuseCutShort = false;
        bool needEndCode = false;
    };

    CGerberInterpreter(CApertureTable& apertures, CGerberSink& sink);
    CGerberInterpreter(CApertureTable& apertures, CGerberSink& sink, Options options);
    ~CGerberInterpreter();

    // Reads the file `in` has open, to its end or until the sink stops it.
    // One interpreter reads the files of one list: the last move and the
    // arc direction carry over from file to file.
    void Read(CGerberSource& in);

private:
    bool NextBlock();
    void Interpret();
    void Arc(bool ccw);
    void Operation();
    // Asked after every block, so the common answer costs no call.
    bool Refused()
    {
        if (!GerberRefusalPending() && !m_In->AnyRefusal())
            return false;
        return NoteRefusal();
    }
    bool NoteRefusal();
    // Widens what the files drew by `p` (once a point has been named), and
    // refuses the file when that now spans more than any machine table;
    // false then.
    bool Reach(const CDPoint& p);
    bool ReachArc(const CDPoint& from, const CDPoint& end, const CDPoint& centre, bool ccw);

    // ---- aperture blocks, step and repeat, aperture transformations ----
    struct CRecordedOp;
    struct CRecording;
    // How a replay places what it copies: p goes to origin + m p.
    struct CPlacement {
        CDPoint origin;
        CApertureTransform m;
        CDPoint At(const CDPoint& p) const { return origin + m.Apply(p); }
    };
    void TakeStructure();
    void Structure(const std::string& command);
    void OpenStepRepeat(const std::string& command);
    void CloseStepRepeat();
    void EndOfFile();
    // What the file draws: kept in the recording open, else told the sink.
    void SelectCode(const std::string& code);
    void EmitMove(const CDPoint& to);
    void EmitDraw(const CDPoint& from, const CDPoint& to);
    void EmitFlash(const CDPoint& at);
    CDPoint EmitArc(const CDPoint& from, const CGerberArc& arc);
    void EmitRegion(bool begin);
    void Record(CRecordedOp op);
    // The sink's polarity and aperture transformation, told when they change.
    void SinkPolarity(bool clear);
    void SinkTransform(const CApertureTransform& t);
    // Copies `weight` operations `copies` times if the file may still make
    // them; else refuses it naming `what`.
    bool MayCopy(double copies, double weight, const std::string& what);
    void Replay(const CRecording& body, const CPlacement& place, bool toggle);
    // The box one copy of `body` covers, and whether it draws dark and clear.
    struct CCover;
    void Cover(const CRecording& body, const CPlacement& place, bool toggle, CCover& cover) const;
    // Refuses the file at the line of the parameter being taken up, else at
    // the line read last, with message `id` naming `value`.
    void RefuseConstruct(unsigned id, const std::string& value);

    std::vector<std::unique_ptr<CRecording>> m_Open;  // innermost last
    std::unordered_map<std::string, std::shared_ptr<const CRecording>> m_Blocks;
    std::shared_ptr<const CRecording> m_CurrentBlock;  // the block selected, if one is
    std::string m_CurrentBlockCode;
    std::string m_ApertureCode;  // the aperture selected last
    bool m_MirrorX = false, m_MirrorY = false;
    double m_Scale = 1.0, m_Rotation = 0.0;
    CApertureTransform m_Transform, m_SinkTransform;
    bool m_SinkClear = false;
    double m_Copied = 0.0;  // operations the file's copies made
    bool m_InRegionNow = false;
    long m_StructureLine = 0;  // of the parameter taken up, 0 between them

    CApertureTable& m_Apertures;
    CGerberSink& m_Sink;
    const Options m_Options;
    CGerberSource* m_In = nullptr;
    bool m_Ended = false;
    bool m_Stopped = false;
    std::string m_Block;
    CGerberTokens m_Words{""};  // the words of m_Block
    std::string m_DWord;
    int m_Kind = 0;
    bool m_LineEnd = false;  // m_Block is a line end alone
    // The operation in force: 1 to 3 for D01 to D03, 0 for none yet.
    int m_Modal = 0;
    CDPoint m_Cur, m_Prev;
    bool m_ExchangeAxes = false;
    bool m_MultiQuadrant = false;
    bool m_Clear = false;  // the polarity last told the sink
    int m_FormatStatements = 0;  // the %FS parameters of the file taken up
    // Across files.
    CDPoint m_LastMove;
    // What the files drew, once a point was named (refuseBeyondTable).
    bool m_PointSeen = false;
    double m_MinX = HUGE_VAL, m_MinY = HUGE_VAL, m_MaxX = -HUGE_VAL, m_MaxY = -HUGE_VAL;
    int m_ArcMode = 0;   // 3 after a counter-clockwise arc, 2 clockwise, 0 straight
};

// How the copper layer readers read: a lone "D01" draws where the pen
// stands, and a file no board can come of is refused before its work.
inline constexpr CGerberInterpreter::Options kCopperLayerReading{
    .loneDrawGoesBack = false, .refuseBeyondTable = true, .refuseCutShort = true, .needEndCode = true};
