// The Gerber block loop every reader shares.
#include "import/gerber_interpreter.h"

#include "import/aperture_table.h"
#include "import/gerber_blocks.h"
#include "import/gerber_number.h"
#include "import/gerber_tokens.h"
#include "import/macro_expression.h"
#include "import/gerber_reader_state.h"

#include <algorithm>
#include <cmath>

namespace {

// The operation a D word names: 1 to 3 for D01 to D03 and their short
// forms, 0 for any other.
int OperationOf(const std::string& dWord)
{
    return IsGerberOperation(dWord) ? dWord.back() - '0' : 0;
}

// The words of a block that has none.
const CGerberTokens& NoWords()
{
    static const CGerberTokens kNone{""};
    return kNone;
}

}  // namespace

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

void CGerberInterpreter::Read(CGerberSource& in)
{
    m_In = &in;
    m_Ended = m_Stopped = false;
    m_Block.clear();
    m_DWord.clear();
    m_Modal = 0;
    m_Cur = m_Prev = CDPoint(0.0, 0.0);
    m_ExchangeAxes = m_MultiQuadrant = false;
    m_Clear = false;
    m_FormatStatements = 0;
    in.m_ClearPolarity = false;
    m_Apertures.BeginFile(in.Path());
    m_Sink.BeginFile(in.Path());
    ClearGerberRefusals();
    TakeMacroDivisionByZero();
    POINT unused{};
    if (m_Options.wholeMil)
        ParseGerberBlock(m_Block, unused, m_DWord, 1);
    else
        ParseGerberBlock2(m_Block, m_Cur, m_DWord, 1);
    while (NextBlock()) {
        Interpret();
        m_Prev = m_Cur;
        // A macro flash may have computed a value no board can hold.
        if (Refused())
            break;
    }
    if (TakeMacroDivisionByZero())
        ReportMacroDivisionByZero(in.Path());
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
    }
    if (Refused())
        return false;
    if (m_In->AtEnd()) {
        m_Ended = true;
        return false;
    }
    m_Sink.Block(CGerberBlock{m_Block, m_Kind, m_Cur, m_DWord, m_Words.g.g94});
    return true;
}

void CGerberInterpreter::Interpret()
{
    const std::string& block = m_Block;
    // The polarity parameter came before the block: it holds for what the
    // block draws.
    if (m_In->m_ClearPolarity != m_Clear) {
        m_Clear = m_In->m_ClearPolarity;
        m_Sink.Polarity(m_Clear);
    }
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
        m_Sink.RegionBegin();
    if (g.g37)
        m_Sink.RegionEnd();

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
    m_Cur = m_Sink.Arc(from, arc);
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
        m_Sink.SelectAperture(m_DWord);
    }
    if (m_Modal == 2) {
        m_LastMove = m_Cur;
        m_Sink.Move(m_Cur);
    } else if (m_Modal == 1) {
        m_Sink.Draw(m_Prev, m_Cur);
    } else if (m_Modal == 3) {
        m_Sink.Flash(m_Cur);
    }
}
