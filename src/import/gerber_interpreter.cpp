// The Gerber block loop every reader shares.
#include "import/gerber_interpreter.h"

#include "import/aperture_table.h"
#include "import/gerber_blocks.h"
#include "import/gerber_number.h"
#include "import/gerber_tokens.h"
#include "records/aperture_records.h"
#include "import/macro_expression.h"
#include "import/gerber_reader_state.h"
#include "records/board_extent.h"
#include "resource_ids.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// The operation a D word names: 1 to 3 for D01 to D03 and their short
// forms, 0 for any other.
int OperationOf(const std::string& dWord)
{
    return IsGerberOperation(dWord) ? dWord.back() - '0' : 0;
}

// A D code as a block is known by: its number without leading zeros, as
// the aperture table knows codes ("D012" is D12).
std::string BlockKey(const std::string& code)
{
    if (code.size() < 2 || (code[0] != 'D' && code[0] != 'd'))
        return code;
    const std::size_t first = code.find_first_not_of('0', 1);
    return "D" + (first == std::string::npos ? std::string("0") : code.substr(first));
}

// The words of a block that has none.
const CGerberTokens& NoWords()
{
    static const CGerberTokens kNone{""};
    return kNone;
}

}  // namespace

// What a file draws inside an aperture block's definition or the blocks a
// step and repeat copies, kept to be drawn as copies.
struct CGerberInterpreter::CRecordedOp {
    enum Kind : std::uint8_t { kSelect, kMove, kDraw, kFlash, kArc, kRegionBegin, kRegionEnd, kPolarity, kBlock };
    Kind kind = kMove;
    // An arc: counter-clockwise; a polarity: clear; a block's flash: the
    // polarity it was flashed with was clear.
    bool flag = false;
    // A move, a flash: a. A stroke: a to b. An arc: from a to b about c.
    CDPoint a, b, c;
    // The aperture transformation in force (strokes, flashes, arcs).
    CApertureTransform transform;
    std::string code;  // a selection's D code
    std::shared_ptr<const CRecording> block;  // a flashed block

    static CRecordedOp Polarity(bool clear)
    {
        CRecordedOp op;
        op.kind = kPolarity;
        op.flag = clear;
        return op;
    }
    static CRecordedOp Select(const std::string& code)
    {
        CRecordedOp op;
        op.kind = kSelect;
        op.code = code;
        return op;
    }
    // A move, a stroke, a flash, an arc, a region's end or a block's flash.
    static CRecordedOp Shape(Kind kind, const CDPoint& a, const CDPoint& b = CDPoint(),
                             const CApertureTransform& transform = CApertureTransform(), bool flag = false)
    {
        CRecordedOp op;
        op.kind = kind;
        op.a = a;
        op.b = b;
        op.transform = transform;
        op.flag = flag;
        return op;
    }
};

struct CGerberInterpreter::CRecording {
    std::vector<CRecordedOp> ops;
    // The operations one copy makes, those of the blocks it flashes included.
    double weight = 0.0;
    // An aperture block's D code; empty for a step and repeat.
    std::string code;
    long line = 0;  // where it begins
    // A step and repeat: the command, the counts and the steps (mil).
    std::string command;
    long nx = 1, ny = 1;
    double di = 0.0, dj = 0.0;
};

CDPoint CGerberArc::Centre(const CDPoint& start) const
{
    return GerberArcCentre(start, end, i, j, multiQuadrant, ccw);
}

CGerberInterpreter::CGerberInterpreter(CApertureTable& apertures, CGerberSink& sink)
    : CGerberInterpreter(apertures, sink, Options())
{
}

CGerberInterpreter::CGerberInterpreter(CApertureTable& apertures, CGerberSink& sink,
                                       Options options)
    : m_Apertures(apertures), m_Sink(sink), m_Options(options)
{
}

CGerberInterpreter::~CGerberInterpreter() = default;

void CGerberInterpreter::Read(CGerberSource& in)
{
    m_In = &in;
    in.m_KeepStructure = true;
    in.m_Structure.clear();
    m_Open.clear();
    m_Blocks.clear();
    m_CurrentBlock.reset();
    m_CurrentBlockCode.clear();
    m_ApertureCode.clear();
    m_MirrorX = m_MirrorY = false;
    m_Scale = 1.0;
    m_Rotation = 0.0;
    m_Transform = m_SinkTransform = CApertureTransform();
    m_SinkClear = false;
    m_InRegionNow = false;
    m_Copied = 0.0;
    m_Ended = m_Stopped = false;
    m_Block.clear();
    m_DWord.clear();
    m_Modal = 0;
    m_Cur = m_Prev = CDPoint(0.0, 0.0);
    m_ExchangeAxes = m_MultiQuadrant = false;
    m_Clear = false;
    m_FormatStatements = 0;
    m_PointSeen = false;
    m_Apertures.BeginFile(in.Path());
    m_Sink.BeginFile(in.Path());
    ClearGerberRefusals();
    TakeMacroDivisionByZero();
    std::string unreadMacro;
    TakeMacroUnreadable(unreadMacro);
    POINT unused{};
    if (m_Options.wholeMil)
        ParseGerberBlock(m_Block, unused, m_DWord, 1);
    else
        ParseGerberBlock2(m_Block, m_Cur, m_DWord, 1);
    while (NextBlock()) {
        Interpret();
        m_Prev = m_Cur;
        // A macro pad left unread would be a pad missing from the board.
        if (TakeMacroUnreadable(unreadMacro))
            RefuseConstruct(IDS_GERBER_MACRO_UNREADABLE, unreadMacro);
        // A macro flash may have computed a value no board can hold.
        if (Refused())
            break;
    }
    if (!m_Stopped)
        EndOfFile();
    if (TakeMacroDivisionByZero())
        ReportMacroDivisionByZero(in.Path());
    in.m_KeepStructure = false;
    in.m_Structure.clear();
    m_Open.clear();
    m_Blocks.clear();
    m_CurrentBlock.reset();
    m_In = nullptr;
}

// Reads and parses the next block and reports it; false, with nothing
// reported, once the file has ended or the sink has stopped it. At the end
// of the file the block read last is parsed all the same: an arc takes its
// end from it.
bool CGerberInterpreter::NextBlock()
{
    if (m_Ended)
        return false;
    ReadGerberBlock(*m_In, m_Block, m_Apertures);
    // A format statement read on the way declares the notation of the
    // coordinates from here on.
    if (m_In->m_FormatStatements != m_FormatStatements) {
        m_FormatStatements = m_In->m_FormatStatements;
        SetGerberIncremental(m_Options.wholeMil, m_In->m_IncrementalFormat);
    }
    if (!m_In->AtEnd() && m_Sink.Stopped()) {
        m_Ended = m_Stopped = true;
        return false;
    }
    // The parameters before the block hold for it.
    if (!m_In->m_Structure.empty())
        TakeStructure();
    // Most files end each block's line on its own: that line end comes as a
    // block of its own, without a word to find or parse.
    m_LineEnd = m_Block.size() == 1 && m_Block[0] == '\n';
    if (m_LineEnd) {
        m_Words = NoWords();
        m_Kind = 0;
    } else {
        m_Words = CGerberTokens(m_Block);
        if (m_Options.wholeMil) {
            POINT p{};
            m_Kind = ParseGerberBlock(m_Block, m_Words, p, m_DWord);
            if (m_Kind)
                m_Cur = CDPoint(p.x, p.y);
        } else {
            m_Kind = ParseGerberBlock2(m_Block, m_Words, m_Cur, m_DWord);
        }
        // What a file draws is measured from its first point on (the pen
        // stands at the origin before it, which it need not draw near).
        if (m_Kind >= 1 && m_Kind <= 3 && m_Open.empty())
            m_PointSeen = true;
    }
    if (Refused())
        return false;
    if (m_In->AtEnd()) {
        m_Ended = true;
        return false;
    }
    m_Sink.Block(CGerberBlock{m_Block, m_Kind, m_Cur, m_DWord, m_Words.g.g94, !m_Open.empty(),
                              !m_Blocks.empty() && m_Blocks.count(BlockKey(m_DWord)) != 0});
    return true;
}

void CGerberInterpreter::Interpret()
{
    const std::string& block = m_Block;
    // A line end alone draws nothing: its D word is the last block's, whose
    // operation is in force already. Exchanged axes turn the pen all the same.
    if (m_LineEnd) {
        if (m_ExchangeAxes)
            m_Cur = CDPoint(m_Cur.y, std::trunc(m_Cur.x));
        return;
    }
    if (const int op = OperationOf(m_DWord))
        m_Modal = op;
    // After G94 every block's position comes with its axes exchanged.
    if (m_ExchangeAxes)
        m_Cur = CDPoint(m_Cur.y, std::trunc(m_Cur.x));
    // The length first: asked of every block, the comparison would measure
    // "D01" each time.
    if (m_Options.loneDrawGoesBack && block.size() == 3 && block == "D01" && !m_Sink.InRegion())
        m_Cur = m_LastMove;
    const auto& g = m_Words.g;
    if (g.g94)
        m_ExchangeAxes = true;
    if (g.g75)
        m_MultiQuadrant = true;
    if (g.g74)
        m_MultiQuadrant = false;
    if (g.g36)
        EmitRegion(true);
    if (g.g37)
        EmitRegion(false);

    // "G3" also stands in G36 and G37.
    const bool region = g.g36 || g.g37;
    const bool ccwWord = (g.g03 || g.g3) && !region;
    const bool cwWord = g.g02 || g.g2;
    // An arc block that leaves out its G code (and maybe one offset) goes
    // on turning the way the last arc did.
    const bool offsets = m_Words.i.Found() || m_Words.j.Found();
    const bool modalArc = !m_Options.explicitArcs && offsets && !g.g01;
    if ((modalArc && m_ArcMode == 3 && !g.g02) || ccwWord) {
        m_ArcMode = 3;
        Arc(true);
    } else if ((modalArc && m_ArcMode == 2 && !g.g03) ||
               (cwWord && !(m_Options.explicitArcs && region))) {
        m_ArcMode = 2;
        Arc(false);
    } else if (m_Kind >= 1 && m_Kind <= 4) {
        m_ArcMode = 0;
        Operation();
    }
}

void CGerberInterpreter::Arc(bool ccw)
{
    const CDPoint from = m_Prev;
    // An arc word without offsets takes them, and its end, from the next
    // block (the one after a bare line end).
    if (!m_Words.i.Found() && !m_Words.j.Found()) {
        NextBlock();
        if (!m_Block.empty() && m_Block[0] == '\n')
            NextBlock();
        if (m_Stopped)
            return;
        // A move or a flash is no arc's end: the word only set the way
        // arcs turn, and the block does what it says.
        const int op = m_Words.d.Found() ? OperationOf(m_DWord) : 0;
        if (op == 2 || op == 3) {
            m_Modal = op;
            Operation();
            return;
        }
    }
    CGerberArc arc;
    ParseGerberIJ(m_Block, m_Words, arc.i, arc.j);
    if (Refused())
        return;
    arc.end = m_Cur;
    arc.ccw = ccw;
    arc.multiQuadrant = m_MultiQuadrant;
    // A centre (or a radius) past any coordinate a file can name is a
    // number no board holds, as such a coordinate would be: no record can
    // keep it, and a project that did could not be read back.
    const CDPoint c = arc.Centre(from);
    if (!(std::fabs(c.x) <= GERBER_MAX_POSITION_MIL && std::fabs(c.y) <= GERBER_MAX_POSITION_MIL &&
          std::hypot(from.x - c.x, from.y - c.y) <= GERBER_MAX_POSITION_MIL)) {
        RefuseGerberNumber();
        if (Refused())
            return;
    }
    // An arc whose end lies off its circle, or a single-quadrant arc that
    // no centre its offsets allow brings to its end within a quarter turn,
    // is no arc the format draws: any reading of it would be a guess.
    if (m_Options.refuseUndrawableArcs && !m_In->m_RefusedValueLine) {
        const std::string why = UndrawableGerberArc(from, arc.end, arc.i, arc.j, arc.multiQuadrant, arc.ccw,
                                                    m_Options.wholeMil ? 1.0 : 0.0);
        if (!why.empty()) {
            m_In->m_RefusedValueLine = std::max(m_In->Line(), 1L);
            m_In->m_RefusedValue = why;
            if (Refused())
                return;
        }
    }
    if (m_CurrentBlock && !m_InRegionNow) {
        RefuseConstruct(IDS_GERBER_BLOCK_DRAWN, m_CurrentBlockCode);
        return;
    }
    // A single-quadrant arc turns a quarter at most: one that ends where it
    // starts turns not at all. Only a multi-quadrant one is a whole circle.
    if (!arc.multiQuadrant && arc.end.x == from.x && arc.end.y == from.y) {
        EmitDraw(from, arc.end);
        m_Cur = arc.end;
        return;
    }
    m_Cur = EmitArc(from, arc);
}

bool CGerberInterpreter::Reach(const CDPoint& p)
{
    if (!m_Options.refuseBeyondTable || !m_PointSeen)
        return true;
    m_MinX = std::min(m_MinX, p.x);
    m_MinY = std::min(m_MinY, p.y);
    m_MaxX = std::max(m_MaxX, p.x);
    m_MaxY = std::max(m_MaxY, p.y);
    // The pre-scan measures in whole mil: a fraction more is no reason to
    // refuse a file it took.
    constexpr double kLimit = BOARD_TABLE_LIMIT_MIL + 1.0;
    if (!(m_MaxX - m_MinX > kLimit || m_MaxY - m_MinY > kLimit))
        return true;
    const long line = std::max(m_In->Line(), 1L);
    m_In->RefuseConstruct(line, BoardBeyondTableMessage(m_In->Path(), line));
    return false;
}

bool CGerberInterpreter::ReachArc(const CDPoint& from, const CDPoint& end, const CDPoint& centre, bool ccw)
{
    if (!m_Options.refuseBeyondTable || !m_PointSeen)
        return true;
    bool within = true;
    ForEachArcBound(from, end, centre, ccw, [&](const CDPoint& p) { within = Reach(p) && within; });
    return within;
}

// True, with the file ended at this line, once a number no board can hold
// or a step and repeat has been met: nothing of such a file is used.
bool CGerberInterpreter::NoteRefusal()
{
    if (!m_In->NoteRefusals())
        return false;
    m_Ended = m_Stopped = true;
    return true;
}

void CGerberInterpreter::Operation()
{
    if (!IsGerberOperation(m_DWord)) {
        m_Modal = 2;
        SelectCode(m_DWord);
    }
    if (m_Modal == 2) {
        m_LastMove = m_Cur;
        EmitMove(m_Cur);
    } else if (m_Modal == 1) {
        // A region's edge takes no aperture.
        if (m_CurrentBlock && !m_InRegionNow)
            RefuseConstruct(IDS_GERBER_BLOCK_DRAWN, m_CurrentBlockCode);
        else
            EmitDraw(m_Prev, m_Cur);
    } else if (m_Modal == 3) {
        EmitFlash(m_Cur);
    }
}

// ---- aperture blocks, step and repeat, aperture transformations ----

void CGerberInterpreter::TakeStructure()
{
    // Taken out first: a copy replayed here reads no parameter, but the
    // list must not change under the loop.
    std::vector<CGerberSource::CStructureCommand> commands;
    commands.swap(m_In->m_Structure);
    for (const CGerberSource::CStructureCommand& c : commands) {
        if (m_In->AnyRefusal())
            return;
        m_StructureLine = c.line;
        Structure(c.command);
    }
    m_StructureLine = 0;
}

void CGerberInterpreter::Structure(const std::string& command)
{
    const char* rest = command.c_str() + 2;
    // The sink hears of a new transformation at once (a pre-scan measures
    // the block that follows by it); a recording keeps it with each shape.
    auto updateTransform = [&] {
        m_Transform = CApertureTransform::Of(m_MirrorX, m_MirrorY, m_Scale, m_Rotation);
        if (m_Open.empty())
            SinkTransform(m_Transform);
    };
    if (command.rfind("LP", 0) == 0) {
        const bool clear = command.size() > 2 && command[2] == 'C';
        m_Clear = clear;
        if (m_Open.empty())
            SinkPolarity(clear);
        else
            Record(CRecordedOp::Polarity(clear));
    } else if (command.rfind("LR", 0) == 0) {
        const double degrees = std::strtod(rest, nullptr);
        m_Rotation = std::isfinite(degrees) ? degrees : 0.0;
        updateTransform();
    } else if (command.rfind("LS", 0) == 0) {
        const double scale = std::strtod(rest, nullptr);
        // No aperture is drawn at a size of none or less, nor one past any
        // board.
        if (!(scale > 0.0 && scale <= 1e6)) {
            RefuseConstruct(IDS_GERBER_BAD_SCALE, "%" + command + "*%");
            return;
        }
        m_Scale = scale;
        updateTransform();
    } else if (command.rfind("LM", 0) == 0) {
        const std::string axes = command.substr(2);
        m_MirrorX = axes.find('X') != std::string::npos;
        m_MirrorY = axes.find('Y') != std::string::npos;
        updateTransform();
    } else if (command.rfind("ADD", 0) == 0) {
        // An aperture defined under a block's D code takes its place.
        if (m_Blocks.empty())
            return;
        const std::size_t digits = command.find_first_not_of("0123456789", 3);
        const std::string code = BlockKey(command.substr(1, digits == std::string::npos ? std::string::npos : digits - 1));
        if (m_Blocks.erase(code) && m_CurrentBlock && BlockKey(m_CurrentBlockCode) == code) {
            m_CurrentBlock.reset();
            SelectCode(m_CurrentBlockCode);
        }
    } else if (command.rfind("AB", 0) == 0) {
        if (command.size() > 2) {
            auto block = std::make_unique<CRecording>();
            block->code = command.substr(2);
            block->line = m_StructureLine;
            // What the block draws starts in the polarity and with the
            // aperture in force where it begins.
            block->ops.push_back(CRecordedOp::Polarity(m_Clear));
            if (!m_CurrentBlock && !m_ApertureCode.empty())
                block->ops.push_back(CRecordedOp::Select(m_ApertureCode));
            m_Open.push_back(std::move(block));
            return;
        }
        if (m_Open.empty() || m_Open.back()->code.empty()) {
            RefuseConstruct(IDS_GERBER_BLOCK_NOT_OPEN, "");
            return;
        }
        std::shared_ptr<CRecording> block(std::move(m_Open.back()));
        m_Open.pop_back();
        for (const CRecordedOp& op : block->ops)
            block->weight += op.kind == CRecordedOp::kBlock ? op.block->weight : 1.0;
        m_Blocks[BlockKey(block->code)] = block;
        // The definition drew nothing, but the polarity and the aperture it
        // left hold after it.
        if (m_Open.empty()) {
            SinkPolarity(m_Clear);
            if (!m_CurrentBlock && !m_ApertureCode.empty())
                m_Sink.SelectAperture(m_ApertureCode);
        } else {
            Record(CRecordedOp::Polarity(m_Clear));
            if (!m_CurrentBlock && !m_ApertureCode.empty())
                Record(CRecordedOp::Select(m_ApertureCode));
        }
    } else if (command.rfind("SR", 0) == 0) {
        for (const auto& open : m_Open)
            if (!open->code.empty()) {
                RefuseConstruct(IDS_GERBER_REPEAT_IN_BLOCK, open->code);
                return;
            }
        if (!m_Open.empty())
            CloseStepRepeat();
        if (!m_In->AnyRefusal())
            OpenStepRepeat(command);
    }
}

void CGerberInterpreter::OpenStepRepeat(const std::string& command)
{
    auto value = [&](char letter, double absent) {
        const std::size_t at = command.find(letter, 2);
        return at == std::string::npos ? absent : std::strtod(command.c_str() + at + 1, nullptr);
    };
    const double x = value('X', 1.0), y = value('Y', 1.0);
    // One copy is the blocks as they stand.
    if (!(x > 1.0 || y > 1.0))
        return;
    auto repeat = std::make_unique<CRecording>();
    repeat->command = command;
    repeat->line = m_StructureLine;
    repeat->nx = x > 1.0 && x < 1e9 ? long(x) : 1;
    repeat->ny = y > 1.0 && y < 1e9 ? long(y) : 1;
    if (!(x < 1e9 && y < 1e9))
        repeat->nx = repeat->ny = 1000000000L;
    repeat->di = value('I', 0.0) * MilPerMacroUnit();
    repeat->dj = value('J', 0.0) * MilPerMacroUnit();
    if (!std::isfinite(repeat->di) || !std::isfinite(repeat->dj)) {
        RefuseGerberNumber();
        return;
    }
    // Each copy starts as the blocks start: in the polarity, with the
    // aperture and at the point in force.
    repeat->ops.push_back(CRecordedOp::Polarity(m_Clear));
    if (!m_CurrentBlock && !m_ApertureCode.empty())
        repeat->ops.push_back(CRecordedOp::Select(m_ApertureCode));
    repeat->ops.push_back(CRecordedOp::Shape(CRecordedOp::kMove, m_Cur));
    m_Open.push_back(std::move(repeat));
}

struct CGerberInterpreter::CCover {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    bool dark = false, clear = false;

    void Add(const CDPoint& p, double reach)
    {
        minX = std::min(minX, p.x - reach);
        minY = std::min(minY, p.y - reach);
        maxX = std::max(maxX, p.x + reach);
        maxY = std::max(maxY, p.y + reach);
    }
};

void CGerberInterpreter::Cover(const CRecording& body, const CPlacement& place, bool toggle, CCover& cover) const
{
    bool clear = toggle, region = false;
    // Half the largest side of the aperture in use; a macro's is not known
    // here, so it may reach anywhere.
    double reach = 0.0;
    for (const CRecordedOp& op : body.ops) {
        const double scale = (place.m * op.transform).Scale();
        switch (op.kind) {
        case CRecordedOp::kPolarity:
            clear = op.flag != toggle;
            break;
        case CRecordedOp::kSelect: {
            const CApertureRecord* a = m_Apertures.Find(op.code);
            reach = !a ? 0.0 : a->macro ? HUGE_VAL : std::max(std::fabs(a->width), std::fabs(a->height)) / 2;
            break;
        }
        case CRecordedOp::kRegionBegin:
        case CRecordedOp::kRegionEnd:
            region = op.kind == CRecordedOp::kRegionBegin;
            break;
        case CRecordedOp::kMove:
            if (region)
                cover.Add(place.At(op.a), 0.0);
            break;
        case CRecordedOp::kDraw:
        case CRecordedOp::kFlash:
        case CRecordedOp::kArc: {
            (clear ? cover.clear : cover.dark) = true;
            const double r = region ? 0.0 : reach * scale;
            cover.Add(place.At(op.a), r);
            if (op.kind != CRecordedOp::kFlash)
                cover.Add(place.At(op.b), r);
            if (op.kind == CRecordedOp::kArc) {
                const CDPoint c = place.At(op.c);
                const CDPoint a = place.At(op.a);
                cover.Add(c, std::hypot(a.x - c.x, a.y - c.y) + r);
            }
            break;
        }
        case CRecordedOp::kBlock:
            Cover(*op.block, {place.At(op.a), place.m * op.transform}, toggle != op.flag, cover);
            break;
        }
    }
}

void CGerberInterpreter::CloseStepRepeat()
{
    std::unique_ptr<CRecording> repeat = std::move(m_Open.back());
    m_Open.pop_back();
    for (const CRecordedOp& op : repeat->ops)
        repeat->weight += op.kind == CRecordedOp::kBlock ? op.block->weight : 1.0;
    const long line = m_StructureLine;
    m_StructureLine = repeat->line;
    // Copies drawn one after the other or each polarity of all copies in
    // turn (as some viewers draw them) differ where a copy's clear shapes
    // meet another copy: the format leaves that order open, so such copies
    // are refused rather than drawn one way.
    CCover cover;
    Cover(*repeat, {CDPoint(), CApertureTransform()}, false, cover);
    if (cover.dark && cover.clear &&
        ((repeat->nx > 1 && !(std::fabs(repeat->di) >= cover.maxX - cover.minX)) ||
         (repeat->ny > 1 && !(std::fabs(repeat->dj) >= cover.maxY - cover.minY)))) {
        RefuseConstruct(IDS_GERBER_REPEAT_OVERLAP, "%" + repeat->command + "*%");
        m_StructureLine = line;
        return;
    }
    const bool may = MayCopy(double(repeat->nx) * double(repeat->ny), repeat->weight,
                             "%" + repeat->command + "*%");
    m_StructureLine = line;
    if (!may)
        return;
    m_Sink.CopiesBegin();
    for (long j = 0; j < repeat->ny; ++j)
        for (long i = 0; i < repeat->nx; ++i)
            Replay(*repeat, {CDPoint(double(i) * repeat->di, double(j) * repeat->dj), CApertureTransform()}, false);
    m_Sink.CopiesEnd();
    SinkPolarity(m_Clear);
    if (!m_CurrentBlock && !m_ApertureCode.empty())
        m_Sink.SelectAperture(m_ApertureCode);
    m_Sink.Move(m_Cur);
}

void CGerberInterpreter::EndOfFile()
{
    if (m_Open.empty() || m_In->AnyRefusal())
        return;
    // A file cut short is refused by such a reader: the copies its open
    // step and repeat would make (up to millions) are not worth making.
    if (m_Options.refuseCutShort && !m_In->ProblemMessage(m_Options.needEndCode).empty())
        return;
    for (const auto& open : m_Open)
        if (!open->code.empty()) {
            m_StructureLine = open->line;
            RefuseConstruct(IDS_GERBER_BLOCK_NOT_CLOSED, open->code);
            m_StructureLine = 0;
            return;
        }
    // A step and repeat still open ends with the file.
    CloseStepRepeat();
}

void CGerberInterpreter::RefuseConstruct(unsigned id, const std::string& value)
{
    const long line = m_StructureLine ? m_StructureLine : m_In->Line();
    m_In->RefuseConstruct(line, GerberConstructMessage(id, m_In->Path(), line, value));
}

bool CGerberInterpreter::MayCopy(double copies, double weight, const std::string& what)
{
    const double made = copies * weight;
    if (m_Copied + made > kMostCopiedOperations) {
        const long line = m_StructureLine ? m_StructureLine : m_In->Line();
        m_In->RefuseConstruct(line, TooManyCopiesMessage(m_In->Path(), line, what,
                                                         std::size_t(kMostCopiedOperations)));
        return false;
    }
    m_Copied += made;
    return true;
}

void CGerberInterpreter::SelectCode(const std::string& code)
{
    if (!m_Blocks.empty()) {
        auto it = m_Blocks.find(BlockKey(code));
        if (it != m_Blocks.end()) {
            m_CurrentBlock = it->second;
            m_CurrentBlockCode = code;
            return;
        }
    }
    m_CurrentBlock.reset();
    m_ApertureCode = code;
    if (m_Open.empty())
        m_Sink.SelectAperture(code);
    else
        Record(CRecordedOp::Select(code));
}

void CGerberInterpreter::EmitMove(const CDPoint& to)
{
    if (!m_Open.empty())
        Record(CRecordedOp::Shape(CRecordedOp::kMove, to));
    else if (Reach(to))
        m_Sink.Move(to);
}

void CGerberInterpreter::EmitDraw(const CDPoint& from, const CDPoint& to)
{
    if (!m_Open.empty()) {
        Record(CRecordedOp::Shape(CRecordedOp::kDraw, from, to, m_Transform));
        return;
    }
    if (!Reach(from) || !Reach(to))
        return;
    SinkTransform(m_Transform);
    m_Sink.Draw(from, to);
}

void CGerberInterpreter::EmitFlash(const CDPoint& at)
{
    if (m_CurrentBlock) {
        if (!m_Open.empty()) {
            CRecordedOp op = CRecordedOp::Shape(CRecordedOp::kBlock, at, CDPoint(), m_Transform, m_Clear);
            op.block = m_CurrentBlock;
            Record(std::move(op));
            return;
        }
        if (!MayCopy(1.0, m_CurrentBlock->weight, "the flash of the aperture block " + m_CurrentBlockCode))
            return;
        // A block flashed clear draws each of its shapes in the other
        // polarity.
        m_Sink.CopiesBegin();
        Replay(*m_CurrentBlock, {at, m_Transform}, m_Clear);
        m_Sink.CopiesEnd();
        SinkPolarity(m_Clear);
        return;
    }
    if (!m_Open.empty()) {
        Record(CRecordedOp::Shape(CRecordedOp::kFlash, at, CDPoint(), m_Transform));
        return;
    }
    if (!Reach(at))
        return;
    SinkTransform(m_Transform);
    m_Sink.Flash(at);
}

CDPoint CGerberInterpreter::EmitArc(const CDPoint& from, const CGerberArc& arc)
{
    if (!m_Open.empty()) {
        CRecordedOp op = CRecordedOp::Shape(CRecordedOp::kArc, from, arc.end, m_Transform, arc.ccw);
        op.c = arc.Centre(from);
        Record(std::move(op));
        return arc.end;
    }
    if (!ReachArc(from, arc.end, arc.Centre(from), arc.ccw))
        return arc.end;
    SinkTransform(m_Transform);
    return m_Sink.Arc(from, arc);
}

void CGerberInterpreter::EmitRegion(bool begin)
{
    m_InRegionNow = begin;
    if (!m_Open.empty())
        Record(CRecordedOp::Shape(begin ? CRecordedOp::kRegionBegin : CRecordedOp::kRegionEnd, CDPoint()));
    else if (begin)
        m_Sink.RegionBegin();
    else
        m_Sink.RegionEnd();
}

void CGerberInterpreter::Record(CRecordedOp op)
{
    m_Open.back()->ops.push_back(std::move(op));
}

void CGerberInterpreter::SinkPolarity(bool clear)
{
    if (clear != m_SinkClear) {
        m_SinkClear = clear;
        m_Sink.Polarity(clear);
    }
}

void CGerberInterpreter::SinkTransform(const CApertureTransform& t)
{
    if (!(t == m_SinkTransform)) {
        m_SinkTransform = t;
        m_Sink.ApertureTransform(t);
    }
}

void CGerberInterpreter::Replay(const CRecording& body, const CPlacement& place, bool toggle)
{
    // The copies are drawn where they stand, whatever the file named before.
    m_PointSeen = true;
    // The body's own polarity, which holds again after a block it flashes.
    bool clear = false;
    for (const CRecordedOp& op : body.ops) {
        if (GerberRefusalPending() || m_In->AnyRefusal() || m_Sink.Stopped())
            return;
        switch (op.kind) {
        case CRecordedOp::kSelect:
            m_Sink.SelectAperture(op.code);
            break;
        case CRecordedOp::kMove:
            m_Sink.Move(place.At(op.a));
            break;
        case CRecordedOp::kDraw:
            if (!Reach(place.At(op.a)) || !Reach(place.At(op.b)))
                return;
            SinkTransform(place.m * op.transform);
            m_Sink.Draw(place.At(op.a), place.At(op.b));
            break;
        case CRecordedOp::kFlash:
            if (!Reach(place.At(op.a)))
                return;
            SinkTransform(place.m * op.transform);
            m_Sink.Flash(place.At(op.a));
            break;
        case CRecordedOp::kArc: {
            SinkTransform(place.m * op.transform);
            const CDPoint from = place.At(op.a), centre = place.At(op.c);
            CGerberArc arc;
            arc.end = place.At(op.b);
            arc.i = centre.x - from.x;
            arc.j = centre.y - from.y;
            arc.multiQuadrant = true;
            // A mirror turns the arc the other way.
            arc.ccw = op.flag != place.m.Mirrored();
            if (!ReachArc(from, arc.end, centre, arc.ccw))
                return;
            m_Sink.Arc(from, arc);
            break;
        }
        case CRecordedOp::kRegionBegin:
            m_Sink.RegionBegin();
            break;
        case CRecordedOp::kRegionEnd:
            m_Sink.RegionEnd();
            break;
        case CRecordedOp::kPolarity:
            clear = op.flag;
            SinkPolarity(clear != toggle);
            break;
        case CRecordedOp::kBlock:
            Replay(*op.block, {place.At(op.a), place.m * op.transform}, toggle != op.flag);
            SinkPolarity(clear != toggle);
            break;
        }
    }
}
