// Isolation paths from the cut raster: the finders that choose a walk's next
// interval end, the walk that turns the ends it visits into straight
// segments, arcs round flashes and the lines joining them, and the pruning of
// short intervals before the path-layer generators walk.
#include "planning/path_generation.h"

#include "geometry/plane_geometry.h"
#include "platform/message_pump.h"
#include "platform/work_pool.h"
#include "planning/scan_raster.h"
#include "records/board_extent.h"
#include "records/board_model.h"
#include "records/copper_records.h"
#include "records/planner_records.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// How far a walk reaches for its next end, in grid pitches.
constexpr double kReachPitches = 1.6;
// An end of the shape the walk is following counts this many times nearer,
// so a walk stays on its outline rather than jumping to a neighbour.
constexpr double kSameShapeBonus = 1.4;
// The distance of an end the finders do not accept.
constexpr double kNoEnd = 99999.0;
// A walk whose last point lies within this many pitches of its start closes
// its outline.
constexpr double kClosePitches = 2.0;
// A new end lies straight on from a segment when the directions back to the
// segment's start and on to the end differ from a half turn by at most this.
constexpr double kCollinearTolerance = 0.05;
constexpr double kHalfTurn = 3.1415926;
constexpr double kFullTurn = 6.2831852;
// Points an arc needs to be kept as an arc; the one before the last of them
// is the arc's middle reference that decides its direction.
constexpr int kArcMinPoints = 6;
// How far a walk's arc may stray from the points it was walked through, and
// they from it, before its piece is kept as lines through them (mil), when
// the walk keeps its pieces true.
constexpr double kArcFitSlack = 0.25;
// How far from an arc's circle its end may lie: the rounding of the float
// coordinates it is measured from (mil, and a share of their size, some
// float epsilons, for boards far from the origin).
constexpr double kOnCircle = 1e-3;
constexpr double kOnCircleRelative = 4.0 * std::numeric_limits<float>::epsilon();
// The short intervals pruned before the path-layer walks, mil.
constexpr float kShortInterval = 3.0f;
// Lines the finders look at on each axis: the near ones and the wide ones.
constexpr int kNearLines = 4;
constexpr int kWideLines = 3;
// Slack on the index's window, mil: far above the rounding of a distance.
constexpr double kWindowSlack = 0.01;
// How near a line a chord's end may lie and count as lying on it, and how
// far past a free interval's end a crossing may fall and still count as
// free: the rounding of the cutters' float ends, mil.
constexpr float kOnLine = 0.01f;

// What an end is, for the walk. A flash end whose flash record is missing (an
// arc without its pad record) has no centre to walk round, so it is walked as
// a track side.
enum class EndKind { None, Side, Cap, Flash };

EndKind KindOf(int tag, const void* source)
{
    if ((tag & ScanTag::kCap) == ScanTag::kCap)
        return EndKind::Cap;
    if (tag & ScanTag::kFlash)
        return source ? EndKind::Flash : EndKind::Side;
    if (tag & (ScanTag::kSlopedSide | ScanTag::kHorizontalSide | ScanTag::kVerticalSide))
        return EndKind::Side;
    return EndKind::None;
}

// One candidate line of a finder: the line, where it sits in the model's
// list, and whether it is a row.
struct CandidateLine {
    CSubList* line = nullptr;
    std::size_t position = 0;
    bool row = false;
};

// The lines a finder looks at, columns first: `perAxis` of each, starting
// with the one below the point. Slots of lines past the end of a list stay
// empty so a row always sits at slot perAxis or later. False when either
// axis has no line below the point.
bool CandidateLines(CBoardModel& model, float x, float y, int perAxis, CandidateLine* slots)
{
    std::size_t column = 0, row = 0;
    if (!ScanLineAt(model, model.m_ColumnList, x, &column))
        return false;
    if (!ScanLineAt(model, model.m_RowList, y, &row))
        return false;
    for (int i = 0; i < perAxis; ++i) {
        std::size_t c = column - 1 + static_cast<std::size_t>(i);
        if (c < model.m_ColumnList.size())
            slots[i] = {model.m_ColumnList[c].get(), c, false};
        std::size_t r = row - 1 + static_cast<std::size_t>(i);
        if (r < model.m_RowList.size())
            slots[perAxis + i] = {model.m_RowList[r].get(), r, true};
    }
    return true;
}

// The rule of one finder: which ends it accepts and which count nearer.
struct EndRule {
    bool anyNet;               // any unused end, whatever its net
    std::uint32_t net;
    bool bonus;                // ends of `source` count 1.4 times nearer
    const void* source;

    double Weigh(std::uint8_t tag, std::uint32_t endNet, const void* endSource, float x, float y,
                 float ex, float ey) const
    {
        double d = kNoEnd;
        if (!(tag & ScanTag::kUsed) && (anyNet || endNet == net))
            d = DistanceF(x, y, ex, ey);
        if (bonus && endSource == source)
            d = d / kSameShapeBonus;
        return d;
    }
};

// The running choice of a finder: the nearest end so far, the first of
// equals kept, the end of an interval preferred to its start.
struct NearestEnd {
    double best;
    CScanInterval* interval = nullptr;
    int slot = 0;
    int side = 0;

    void Consider(const EndRule& rule, CScanInterval& iv, int lineSlot, float x, float y)
    {
        double dS = rule.Weigh(iv.startTag, iv.startNet, iv.startSource, x, y, iv.x1, iv.y1);
        double dE = rule.Weigh(iv.endTag, iv.endNet, iv.endSource, x, y, iv.x2, iv.y2);
        double d = std::min(dS, dE);
        if (d < best) {
            best = d;
            interval = &iv;
            slot = lineSlot;
            side = dE <= dS ? 2 : 1;
        }
    }
};

// The finders' common walk over their candidate lines. With an index only
// the intervals with an end within reach along the line are weighed, still
// in line order and list order: an interval with both ends farther along the
// line than the reach (times the bonus) cannot beat the starting reach, and
// the reach only shrinks, so it never wins or ties against anything the full
// scan would keep.
CScanInterval* FindNearest(CBoardModel& model, const EndRule& rule, int perAxis,
                           const CScanEndIndex* index, std::uint32_t* net, float* x, float* y,
                           int* tag, int* side)
{
    CandidateLine slots[2 * kNearLines];
    if (!CandidateLines(model, *x, *y, perAxis, slots))
        return nullptr;
    const double reach = kReachPitches * model.m_GridStep;
    NearestEnd nearest{reach};
    // The window must hold every end whose weighed distance could fall below
    // the reach; a refused end weighs kNoEnd wherever it lies, so with a
    // reach that large the index cannot help.
    const double window = (rule.bonus ? reach * kSameShapeBonus : reach) + kWindowSlack;
    const bool useIndex = index && kNoEnd / kSameShapeBonus > reach + kWindowSlack;
    // Reused between calls: a walk makes one call per step.
    thread_local std::vector<std::uint32_t> near;
    for (int s = 0; s < 2 * perAxis; ++s) {
        CSubList* line = slots[s].line;
        if (!line)
            continue;
        if (!useIndex) {
            for (auto& iv : line->intervals)
                nearest.Consider(rule, *iv, s, *x, *y);
            continue;
        }
        const auto& ends = slots[s].row ? index->RowEnds(slots[s].position)
                                        : index->ColumnEnds(slots[s].position);
        const double at = slots[s].row ? *x : *y;
        auto first = ends.begin() +
                     std::ptrdiff_t(index->FirstNotBelow(slots[s].row, slots[s].position, at - window));
        near.clear();
        for (auto e = first; e != ends.end() && e->along <= at + window; ++e)
            near.push_back(e->interval);
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (std::uint32_t i : near)
            nearest.Consider(rule, *line->intervals[i], s, *x, *y);
    }
    CScanInterval* hit = nearest.interval;
    if (!hit)
        return nullptr;
    const bool atEnd = nearest.side == 2;
    std::uint8_t& endTag = atEnd ? hit->endTag : hit->startTag;
    endTag |= ScanTag::kUsed;
    *x = atEnd ? hit->x2 : hit->x1;
    *y = atEnd ? hit->y2 : hit->y1;
    *net = atEnd ? hit->endNet : hit->startNet;
    *tag = endTag | (nearest.slot >= perAxis ? ScanTag::kOnRow : 0);
    *side = nearest.side;
    return hit;
}

std::vector<std::vector<CScanEndIndex::End>> IndexLines(const COwnedList<CSubList>& lines,
                                                        bool row)
{
    // Lines a piece of the indexing takes: each line is sorted on its own.
    constexpr std::size_t kLinesPerPiece = 64;
    std::vector<std::vector<CScanEndIndex::End>> index(lines.size());
    RunInPieces(lines.size(), kLinesPerPiece, [&](std::size_t from, std::size_t to) {
        for (std::size_t l = from; l < to; ++l) {
            auto& ends = index[l];
            const auto& intervals = lines[l]->intervals;
            ends.reserve(2 * intervals.size());
            for (std::size_t i = 0; i < intervals.size(); ++i) {
                const CScanInterval& iv = *intervals[i];
                auto at = static_cast<std::uint32_t>(i);
                ends.push_back({row ? iv.x1 : iv.y1, at});
                ends.push_back({row ? iv.x2 : iv.y2, at});
            }
            std::sort(ends.begin(), ends.end(),
                      [](const CScanEndIndex::End& a, const CScanEndIndex::End& b) {
                          return a.along < b.along;
                      });
        }
    });
    return index;
}

// Whether the chord from (a0, c0) to (a1, c1) (along and across the lines)
// crosses each of `lines` strictly between its ends in a free interval of
// that line. Line n lies `origin` + n pitches across; a line past the list
// holds no copper.
bool ChordCrossesFree(const COwnedList<CSubList>& lines, bool row, int origin, int pitch, float a0,
                      float c0, float a1, float c1)
{
    const double lo = std::min(c0, c1) + kOnLine, hi = std::max(c0, c1) - kOnLine;
    const long first = std::max(0L, long(std::floor((lo - origin) / pitch)) + 1);
    const long last = std::min(long(lines.size()) - 1, long(std::ceil((hi - origin) / pitch)) - 1);
    for (long n = first; n <= last; ++n) {
        const double at = double(origin) + double(n) * pitch;
        const double t = (at - c0) / (double(c1) - c0);
        if (!FreeOnLine(*lines[std::size_t(n)], row, float(a0 + t * (double(a1) - a0)), 0.0f, kOnLine))
            return false;
    }
    return true;
}

// One walk run: the generator's start lines, the precision of its arc angles
// and the index of the ends, shared by every walk of the run.
class CWalker {
public:
    CWalker(CBoardModel& model, const CScanEndIndex& index, bool floatAngles,
            const CWalkStepHook& drawStep, CWalkPieces pieces)
        : m_Model(model), m_Index(index), m_FloatAngles(floatAngles), m_DrawStep(drawStep),
          m_Pitch(model.m_GridStep), m_TruePieces(pieces == CWalkPieces::True)
    {
    }

    void WalkFrom(COwnedList<CSubList>& lines)
    {
        // A walk on a worker leaves the window to the thread that follows it.
        for (std::size_t l = 0; l < lines.size(); ++l) {
            ServeWindow();
            for (auto& iv : lines[l]->intervals)
                WalkFromInterval(*iv);
        }
    }

private:
    static bool CanStart(std::uint8_t tag, std::uint32_t net)
    {
        return !(tag & (ScanTag::kBoardEdge | ScanTag::kUsed)) && net != 0;
    }

    CGridPathSegment* Append(float x1, float y1, float x2, float y2, std::uint8_t flags,
                             void* source, float cx = 0.0f, float cy = 0.0f)
    {
        auto seg = std::make_unique<CGridPathSegment>(
            CGridPathSegment{x1, y1, x2, y2, cx, cy, 0, flags, 0, m_Net, source});
        m_Segment = AddTail(m_Model.m_GridPathList, std::move(seg));
        return m_Segment;
    }

    // A line joining an arc or a cap to the rest of the walk: its centre x
    // of 1.0 tells it from the lines along the copper.
    void AppendJoin(float x, float y, std::uint8_t flags, void* source)
    {
        Append(m_LastX, m_LastY, x, y, flags, source, 1.0f, 0.0f);
    }

    void StartArc(float x, float y, const void* flash, void* source)
    {
        const auto* f = static_cast<const CFlashRecord*>(flash);
        Append(x, y, x, y, 0x01, source, f->x, f->y);
        m_Count = 1;
        m_InArc = true;
        m_ArcPoints.assign(1, {x, y});
    }

    void EndSegmentAtLast(bool final)
    {
        m_Segment->x2 = m_LastX;
        m_Segment->y2 = m_LastY;
        if (final)
            m_Segment->flags |= 0x10;
    }

    void MarkIfEndsAtLast()
    {
        if (m_Segment->x2 == m_LastX && m_Segment->y2 == m_LastY)
            m_Segment->flags |= 0x10;
    }

    // An arc gets its direction from its first point, its middle reference
    // and the last point walked; too short a piece is kept as straight lines
    // through the points walked: one chord from its first point to its last
    // would cut across the copper it went round.
    void FinishArc()
    {
        m_InArc = false;
        CGridPathSegment& s = *m_Segment;
        const bool tooShort = m_Count < kArcMinPoints;
        if (tooShort) {
            s.type = 0;
            s.x2 = m_LastX;
            s.y2 = m_LastY;
        } else {
            // A walk that closes its outline on this arc has moved its end to
            // where the walk began, which may lie a little short of the
            // middle reference: the long way round would then pass for the
            // walk's. An arc back to its own first point is a full turn.
            const bool fullTurn = s.x1 == s.x2 && s.y1 == s.y2;
            if (!fullTurn)
                CentreOnBothEnds(s);
            const float ex = fullTurn ? s.x2 : m_LastX, ey = fullTurn ? s.y2 : m_LastY;
            s.type = m_FloatAngles ? ArcDirection<float>(s, ex, ey) : ArcDirection<double>(s, ex, ey);
        }
        if (!m_TruePieces && !tooShort)
            return;
        // The points walked through end where the piece now ends.
        if (m_ArcPoints.back() != std::pair<float, float>{s.x2, s.y2})
            m_ArcPoints.push_back({s.x2, s.y2});
        if (tooShort || !ArcFitsPoints(s))
            KeepAsLines();
    }

    // The arc as a piece will run: from its first point at that point's
    // distance from the centre, round in its direction to its end's angle.
    bool ArcFitsPoints(const CGridPathSegment& s) const
    {
        const auto& points = m_ArcPoints;
        const double cx = s.cx, cy = s.cy;
        const double r = std::hypot(s.x1 - cx, s.y1 - cy);
        const double a0 = TurnAngle(s.x1, s.y1, cx, cy);
        const double dir = s.type == 1 ? 1.0 : -1.0;
        // Angle from the start in the arc's direction, in [0, 2π).
        auto along = [&](double x, double y) {
            const double a = dir * (TurnAngle(x, y, cx, cy) - a0);
            return a < 0.0 ? a + kFullTurn : a;
        };
        double sweep = along(s.x2, s.y2);
        if (sweep == 0.0)
            sweep = kFullTurn;
        // Each point on the arc, in order along it.
        double last = 0.0;
        for (std::size_t k = 1; k < points.size(); ++k) {
            const double a = k + 1 == points.size() ? sweep : along(points[k].first, points[k].second);
            const double off = std::hypot(points[k].first - cx, points[k].second - cy) - r;
            if (a + 1e-9 < last || a > sweep + 1e-9 || std::fabs(off) > kArcFitSlack)
                return false;
            last = a;
        }
        // Between two points the arc bulges from their chord by its sagitta.
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            const double chord = std::hypot(points[k + 1].first - points[k].first,
                                            points[k + 1].second - points[k].second);
            if (chord * chord / (8.0 * std::max(r, 1e-9)) > kArcFitSlack + 0.5 * m_Pitch)
                return false;
        }
        return true;
    }

    // The arc under way as straight lines through the points it was walked
    // through: a round end cut as one chord would cut across the copper.
    void KeepAsLines()
    {
        CGridPathSegment& s = *m_Segment;
        const auto& points = m_ArcPoints;
        s.type = 0;
        if (points.size() < 3)
            return;
        const std::uint8_t flags = s.flags;
        s.x2 = points[1].first;
        s.y2 = points[1].second;
        s.flags = std::uint8_t(flags & ~0x10);
        void* source = s.source;
        for (std::size_t k = 1; k + 1 < points.size(); ++k) {
            const bool final = k + 2 == points.size();
            Append(points[k].first, points[k].second, points[k + 1].first, points[k + 1].second,
                   std::uint8_t(0x01 | (final ? flags & 0x10 : 0)), source);
        }
    }

    template <class T>
    std::uint8_t ArcDirection(const CGridPathSegment& s, float endX, float endY) const
    {
        T as = static_cast<T>(TurnAngle(s.x1, s.y1, s.cx, s.cy));
        T am = static_cast<T>(TurnAngle(m_MidX, m_MidY, s.cx, s.cy));
        T ae = static_cast<T>(TurnAngle(endX, endY, s.cx, s.cy));
        if (as < am && ae < as)
            ae = static_cast<T>(ae + kFullTurn);
        if (am < as && as < ae)
            ae = static_cast<T>(ae - kFullTurn);
        return am - as <= ae - as ? 1 : 2;
    }

    // The angle of P about C in [0, 2π). AngleOf of the geometry floor
    // answers 2π instead of 0 on the +x direction, which would turn the
    // direction of an arc whose point lies exactly there.
    static double TurnAngle(double px, double py, double cx, double cy)
    {
        double a = std::atan2(py - cy, px - cx);
        if (a < 0.0)
            a += kFullTurn;
        return a;
    }

    bool Collinear(float x, float y) const
    {
        const CGridPathSegment& s = *m_Segment;
        double a = std::atan2(static_cast<double>(y) - s.y2, static_cast<double>(x) - s.x2);
        double b = std::atan2(static_cast<double>(s.y1) - s.y2, static_cast<double>(s.x1) - s.x2);
        return std::fabs(std::fabs(a - b) - kHalfTurn) <= kCollinearTolerance;
    }

    void WalkFromInterval(CScanInterval& iv)
    {
        const bool atEnd = CanStart(iv.endTag, iv.endNet);
        if (!atEnd && !CanStart(iv.startTag, iv.startNet))
            return;
        std::uint8_t& tag = atEnd ? iv.endTag : iv.startTag;
        tag |= ScanTag::kUsed;
        m_LastX = m_StartX = atEnd ? iv.x2 : iv.x1;
        m_LastY = m_StartY = atEnd ? iv.y2 : iv.y1;
        m_Net = atEnd ? iv.endNet : iv.startNet;
        m_Source = atEnd ? iv.endSource : iv.startSource;
        m_InArc = false;
        Append(m_LastX, m_LastY, m_LastX, m_LastY, 0, m_Source);
        m_ArcPoints.assign(1, {m_LastX, m_LastY});
        EndKind previous = EndKind::None;
        if (KindOf(tag, m_Source) == EndKind::Flash) {
            const auto* f = static_cast<const CFlashRecord*>(m_Source);
            m_Segment->cx = f->x;
            m_Segment->cy = f->y;
            m_InArc = true;
            previous = EndKind::Flash;
        }
        m_Count = 1;

        for (;;) {
            std::uint32_t net = m_Net;
            float x = m_LastX, y = m_LastY;
            int nextTag = 0, side = 0;
            CScanInterval* hit = FindNextEnd(&net, &x, &y, &nextTag, &side);
            if (!hit)
                break;
            if (m_DrawStep)
                m_DrawStep(x, y);
            void* nextSource = side == 2 ? hit->endSource : hit->startSource;
            EndKind next = KindOf(nextTag, nextSource);
            Step(previous, next, x, y, nextSource);
            m_LastX = x;
            m_LastY = y;
            m_Net = net;
            previous = next;
            m_Source = nextSource;
        }

        double d = DistanceF(m_LastX, m_LastY, m_StartX, m_StartY);
        if (d < kClosePitches * m_Pitch) {
            if (m_InArc && !m_TruePieces && m_Count >= kArcMinPoints && !StartOnArcCircle()) {
                // The walk began beside other copper, off this pad's circle:
                // an arc stretched to that point would change its radius on
                // the way, which the machine cannot cut. The arc ends at its
                // last point and a line closes the walk. True pieces need
                // not: their fit test keeps such a piece as lines.
                EndSegmentAtLast(true);
                FinishArc();
                AppendJoin(m_StartX, m_StartY, 0x01, m_Source);
            } else if (m_InArc) {
                m_Segment->x2 = m_StartX;
                m_Segment->y2 = m_StartY;
            } else {
                EndSegmentAtLast(true);
                Append(m_LastX, m_LastY, m_StartX, m_StartY, 0x01, m_Source);
            }
        } else {
            EndSegmentAtLast(false);
        }
        if (m_InArc)
            FinishArc();
    }

    // Whether the walk's first point lies on the circle of the arc under
    // way.
    bool StartOnArcCircle() const { return OnArcCircle(*m_Segment, m_StartX, m_StartY); }

    // Whether (x, y) lies on the circle of arc s through its start, to the
    // rounding of the float points it is measured from.
    static bool OnArcCircle(const CGridPathSegment& s, float x, float y)
    {
        const double r = std::hypot(double(s.x1) - s.cx, double(s.y1) - s.cy);
        const double rEnd = std::hypot(double(x) - s.cx, double(y) - s.cy);
        const double size = std::max({std::fabs(s.cx), std::fabs(s.cy), std::fabs(s.x1), std::fabs(s.y1),
                                      std::fabs(x), std::fabs(y)});
        return std::fabs(rEnd - r) <= std::max(kOnCircle, kOnCircleRelative * size);
    }

    // An arc whose end lies off the circle through its start (a point the
    // walk took where a line only grazes the copper's circle, some
    // thousandths of a mil out) would be cut by a controller at its start's
    // radius and then along a line to its end. Its centre moves onto the
    // bisector of its ends, the least move that puts both on one circle,
    // where that move is within what an arc may stray from its points.
    static void CentreOnBothEnds(CGridPathSegment& s)
    {
        if (OnArcCircle(s, s.x2, s.y2))
            return;
        const double r1 = std::hypot(double(s.x1) - s.cx, double(s.y1) - s.cy);
        const double r2 = std::hypot(double(s.x2) - s.cx, double(s.y2) - s.cy);
        const double chordX = double(s.x2) - s.x1, chordY = double(s.y2) - s.y1;
        const double chord = std::hypot(chordX, chordY);
        if (!(chord > 0.0) || std::fabs(r2 - r1) > kArcFitSlack)
            return;
        const double ux = -chordY / chord, uy = chordX / chord;
        const double mx = (double(s.x1) + s.x2) / 2.0, my = (double(s.y1) + s.y2) / 2.0;
        const double along = (s.cx - mx) * ux + (s.cy - my) * uy;
        s.cx = float(mx + along * ux);
        s.cy = float(my + along * uy);
    }

    // The walk's next end: the nearest of its net, an end of the shape it
    // follows counting nearer, else the nearest of any net. An end of its own
    // shape farther than the plain reach, which only that bonus brings
    // within it, is passed over when the chord to it crosses copper on the
    // raster: a narrow channel beside a corner, walked first, takes the ends
    // round the corner, and the chord past them would cut across the
    // corner's copper. The ends passed over stay free for later walks.
    CScanInterval* FindNextEnd(std::uint32_t* net, float* x, float* y, int* tag, int* side)
    {
        const double reach = kReachPitches * m_Pitch;
        std::vector<std::uint8_t*>& passed = m_PassedOver;
        passed.clear();
        CScanInterval* hit = nullptr;
        for (;;) {
            *net = m_Net;
            *x = m_LastX;
            *y = m_LastY;
            hit = FindNextRowInterval(m_Model, net, x, y, tag, side, m_Source, &m_Index);
            if (!hit || DistanceF(m_LastX, m_LastY, *x, *y) <= reach || ChordStaysFree(*x, *y))
                break;
            passed.push_back(*side == 2 ? &hit->endTag : &hit->startTag);
        }
        for (std::uint8_t* t : passed)
            *t = std::uint8_t(*t & ~ScanTag::kUsed);
        if (hit)
            return hit;
        *net = m_Net;
        *x = m_LastX;
        *y = m_LastY;
        return FindNextIntervalWide(m_Model, net, x, y, tag, side, &m_Index);
    }

    // Whether the chord from the last point to (x, y) crosses every row and
    // column between its ends in a free interval.
    bool ChordStaysFree(float x, float y) const
    {
        return ChordCrossesFree(m_Model.m_RowList, true, g_BoardMinY, m_Pitch, m_LastX, m_LastY, x, y) &&
               ChordCrossesFree(m_Model.m_ColumnList, false, g_BoardMinX, m_Pitch, m_LastY, m_LastX, y, x);
    }

    // One step of a walk from the last point to the end just found.
    void Step(EndKind previous, EndKind next, float x, float y, void* nextSource)
    {
        if (next == EndKind::Flash) {
            if (m_InArc && previous == EndKind::Flash) {
                if (nextSource == m_Source) {
                    m_Segment->x2 = x;
                    m_Segment->y2 = y;
                    m_ArcPoints.push_back({x, y});
                    // The point before the one that makes the arc long
                    // enough: taking that one would make a six-point arc's
                    // reference its own end, which tells no direction.
                    if (++m_Count == kArcMinPoints) {
                        m_MidX = m_LastX;
                        m_MidY = m_LastY;
                    }
                } else {
                    // Onto another pad: its arc starts at its own first
                    // point, on its circle, joined by a line; started at
                    // the last pad's point it would spiral, and its true
                    // pieces would pass that first point by.
                    EndSegmentAtLast(true);
                    FinishArc();
                    AppendJoin(x, y, 0x01 | 0x10, m_Source);
                    StartArc(x, y, nextSource, nextSource);
                }
            } else if (!m_InArc && previous == EndKind::Cap) {
                m_Segment->x2 = x;
                m_Segment->y2 = y;
                m_Segment->flags |= 0x10;
                StartArc(x, y, nextSource, nextSource);
            } else if (!m_InArc && previous != EndKind::Flash) {
                EndSegmentAtLast(true);
                AppendJoin(x, y, 0x01 | 0x10, m_Source);
                StartArc(x, y, nextSource, nextSource);
            }
            return;
        }
        const bool fromSide = previous == EndKind::Side || previous == EndKind::Cap;
        if (previous == EndKind::Flash) {
            if (m_InArc) {
                EndSegmentAtLast(true);
                FinishArc();
            }
            AppendJoin(x, y, 0x01, nextSource);
            m_Count = 1;
        } else if (fromSide && nextSource == m_Source) {
            const CGridPathSegment& s = *m_Segment;
            if ((s.x1 == s.x2 && s.y1 == s.y2) || Collinear(x, y)) {
                m_Segment->x2 = x;
                m_Segment->y2 = y;
            } else {
                MarkIfEndsAtLast();
                Append(m_LastX, m_LastY, x, y, 0x01, m_Source);
                m_Count = 1;
            }
        } else if (fromSide) {
            MarkIfEndsAtLast();
            Append(m_LastX, m_LastY, x, y, 0x01, nextSource);
            m_Count = 1;
        }
        if (previous == EndKind::Cap) {
            EndSegmentAtLast(true);
            AppendJoin(x, y, 0x01, nextSource);
            m_Count = 1;
        }
        if (next == EndKind::Cap) {
            m_Segment->x2 = x;
            m_Segment->y2 = y;
            m_Segment->flags |= 0x10;
            m_Count = 1;
        }
    }

    CBoardModel& m_Model;
    const CScanEndIndex& m_Index;
    bool m_FloatAngles;
    const CWalkStepHook& m_DrawStep;
    int m_Pitch;
    bool m_TruePieces;

    // The state of the walk under way.
    CGridPathSegment* m_Segment = nullptr;
    std::uint32_t m_Net = 0;
    void* m_Source = nullptr;
    float m_StartX = 0.0f, m_StartY = 0.0f;
    float m_LastX = 0.0f, m_LastY = 0.0f;
    float m_MidX = 0.0f, m_MidY = 0.0f;
    bool m_InArc = false;
    int m_Count = 0;
    // The points the arc under way was walked through, from its first.
    std::vector<std::pair<float, float>> m_ArcPoints;
    // The ends a search for the next end passed over, freed after it.
    std::vector<std::uint8_t*> m_PassedOver;
};

} // namespace

bool FreeOnLine(const CSubList& line, bool row, float along, float across, float reach)
{
    if (std::fabs(across) > reach)
        return false;
    // How far beyond an interval's end the point may lie along the line.
    const float slack = std::sqrt(reach * reach - across * across);
    for (const auto& in : line.intervals) {
        const float a = row ? in->x1 : in->y1, b = row ? in->x2 : in->y2;
        if (along >= std::min(a, b) - slack && along <= std::max(a, b) + slack)
            return true;
    }
    return false;
}

CScanEndIndex::CScanEndIndex(CBoardModel& model)
    : m_Rows(IndexLines(model.m_RowList, true)), m_Columns(IndexLines(model.m_ColumnList, false)),
      m_RowHints(m_Rows.size(), 0), m_ColumnHints(m_Columns.size(), 0)
{
    auto ordered = [](const std::vector<End>& ends) {
        return char(std::none_of(ends.begin(), ends.end(), [](const End& e) { return std::isnan(e.along); }));
    };
    for (const auto& ends : m_Rows)
        m_RowOrdered.push_back(ordered(ends));
    for (const auto& ends : m_Columns)
        m_ColumnOrdered.push_back(ordered(ends));
}

std::size_t CScanEndIndex::FirstNotBelow(bool row, std::size_t line, double at) const
{
    const std::vector<End>& ends = row ? m_Rows[line] : m_Columns[line];
    auto below = [at](const End& e) { return e.along < at; };
    if (!(row ? m_RowOrdered : m_ColumnOrdered)[line])
        return std::size_t(std::partition_point(ends.begin(), ends.end(), below) - ends.begin());
    // The answer lies in [lo, hi]: found by steps doubling away from the
    // last answer, then by halving between them.
    std::uint32_t& hint = (row ? m_RowHints : m_ColumnHints)[line];
    const std::size_t n = ends.size();
    const std::size_t from = std::min<std::size_t>(hint, n);
    std::size_t lo = 0, hi = n;
    if (from < n && below(ends[from])) {
        lo = from + 1;
        for (std::size_t step = 1;; step *= 2) {
            const std::size_t probe = from + step;
            if (probe >= n || !below(ends[probe])) {
                hi = std::min(probe, n);
                break;
            }
            lo = probe + 1;
        }
    } else {
        hi = from;
        for (std::size_t step = 1;; step *= 2) {
            if (step > from || below(ends[from - step])) {
                lo = step > from ? 0 : from - step + 1;
                break;
            }
            hi = from - step;
        }
    }
    const std::size_t first =
        std::size_t(std::partition_point(ends.begin() + std::ptrdiff_t(lo), ends.begin() + std::ptrdiff_t(hi), below) -
                    ends.begin());
    hint = std::uint32_t(first);
    return first;
}

CScanInterval* FindNextRowInterval(CBoardModel& model, std::uint32_t* net, float* x, float* y,
                                   int* tag, int* side, const void* source,
                                   const CScanEndIndex* index)
{
    EndRule rule{false, *net, true, source};
    return FindNearest(model, rule, kNearLines, index, net, x, y, tag, side);
}

CScanInterval* FindNextIntervalWide(CBoardModel& model, std::uint32_t* net, float* x, float* y,
                                    int* tag, int* side, const CScanEndIndex* index)
{
    EndRule rule{true, 0, false, nullptr};
    return FindNearest(model, rule, kWideLines, index, net, x, y, tag, side);
}

void GenerateRowPaths(CBoardModel& model, const CWalkStepHook& drawStep, CWalkPieces pieces)
{
    const CScanEndIndex index(model);
    CWalker(model, index, false, drawStep, pieces).WalkFrom(model.m_RowList);
}

void GenerateColumnPaths(CBoardModel& model, const CWalkStepHook& drawStep, CWalkPieces pieces)
{
    const CScanEndIndex index(model);
    CWalker(model, index, true, drawStep, pieces).WalkFrom(model.m_ColumnList);
}

void GenerateWalkPaths(CBoardModel& model, const CWalkStepHook& drawStep, CWalkPieces pieces)
{
    const CScanEndIndex index(model);
    CWalker(model, index, false, drawStep, pieces).WalkFrom(model.m_RowList);
    for (int pass = 0; pass < 2; ++pass)
        CWalker(model, index, true, drawStep, pieces).WalkFrom(model.m_ColumnList);
}

void PruneShortIntervals(CBoardModel& model)
{
    ForgetScanLineCopies();
    for (auto& column : model.m_ColumnList)
        for (auto& iv : column->intervals)
            if (DistanceF(iv->x1, iv->y1, iv->x2, iv->y2) < kShortInterval)
                iv->startTag |= ScanTag::kUsed;
    for (auto& row : model.m_RowList)
        for (auto& iv : row->intervals) {
            if (!(DistanceF(iv->x1, iv->y1, iv->x2, iv->y2) < kShortInterval))
                continue;
            if (iv->x1 == iv->x2)
                iv->startTag |= ScanTag::kUsed;
            else
                iv->endTag |= ScanTag::kUsed;
            float mx = (iv->x1 + iv->x2) / 2.0f;
            float my = (iv->y1 + iv->y2) / 2.0f;
            iv->x1 = iv->x2 = mx;
            iv->y1 = iv->y2 = my;
        }
}
