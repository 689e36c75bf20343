// Program uploads of random jobs judged by a reader of their own: the bytes
// the program put on the line are taken apart as the record format defines
// them (wake, packets, run byte), the records are followed as the controller
// runs them (a chain starts, cuts, passes arc mid points, lifts; drills and
// full circles stand alone), and what that cuts and drills is laid over the
// job's paths and holes as the copies and the registration place them on
// the table.
//
// ORDUNE_UPLOAD_RANDOM_JOBS=n uploads n random jobs of each kind instead of
// the few of the normal run; ORDUNE_UPLOAD_RANDOM_JOBS_FIRST=s starts at
// seed s; ORDUNE_UPLOAD_RANDOM_JOBS_TOLD=1 tells every job that differs, not
// only the first three; ORDUNE_UPLOAD_RANDOM_JOBS_DUMP=1 prints the plan and
// the cuts of each path job.
#include "link_fixture.h"

#include "geometry/board_orientation.h"
#include "geometry/registration.h"
#include "link/program_upload.h"
#include "machining/machining_cond_dlg.h"
#include "machining/upload_commands.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "platform/resources.h"
#include "settings/machine_settings.h"
#include "sim_upload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kMMPerMil = 0.0254;
constexpr double kPi = 3.14159265358979323846;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// ---- The line as the record format defines it ----

struct CReadRecord {
    float first = 0, second = 0, height = 0;
    unsigned value16 = 0;
    unsigned char flag = 0, kind = 0;
};

struct CReadPacket {
    unsigned char command = 0;
    unsigned number = 0;
    std::array<unsigned char, 16> bytes{};
    CReadRecord record;
};

struct CReadLine {
    int wakes = 0;
    std::vector<CReadPacket> packets;  // every packet whose lead and sum are right
    int badPackets = 0;                // a wrong lead byte or sum
    int runBytes = 0;
    int runBytesBeforeEnd = 0;         // run bytes before the end record went
    int strayBytes = 0;
    bool cutShort = false;             // the line ends inside a packet
};

float FloatAt(const unsigned char* at)
{
    const std::uint32_t bits = std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
                               std::uint32_t(at[3]) << 24;
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The 16 record bytes: three floats, a 16-bit value, a flag and the kind,
// little-endian.
CReadRecord RecordOf(const unsigned char* r)
{
    CReadRecord record;
    record.first = FloatAt(r);
    record.second = FloatAt(r + 4);
    record.height = FloatAt(r + 8);
    record.value16 = r[12] | unsigned(r[13]) << 8;
    record.flag = r[14];
    record.kind = r[15];
    return record;
}

// A packet: the command byte, 0xAA, the number low byte first, 16 record
// bytes, and the sum of the 18 bytes from the number on; the wake is F0 F0,
// the run byte EC, the home byte EB.
CReadLine ReadLine(const std::vector<unsigned char>& bytes)
{
    CReadLine line;
    bool endSeen = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char b = bytes[i];
        if (b == 0xF0 && i + 1 < bytes.size() && bytes[i + 1] == 0xF0) {
            ++line.wakes;
            i += 2;
        } else if (b == 0xE8 || b == 0x6C) {
            if (i + 21 > bytes.size()) {
                line.cutShort = true;
                break;
            }
            const unsigned char* p = &bytes[i];
            unsigned sum = 0;
            for (int k = 2; k < 20; ++k)
                sum += p[k];
            if (p[1] != 0xAA || (sum & 0xFF) != p[20]) {
                ++line.badPackets;
            } else {
                CReadPacket packet;
                packet.command = b;
                packet.number = p[2] | unsigned(p[3]) << 8;
                std::memcpy(packet.bytes.data(), p + 4, 16);
                packet.record = RecordOf(p + 4);
                endSeen = endSeen || (b == 0xE8 && packet.record.kind == 0x0B);
                line.packets.push_back(packet);
            }
            i += 21;
        } else {
            if (b == 0xEC) {
                ++line.runBytes;
                line.runBytesBeforeEnd += endSeen ? 0 : 1;
            } else if (b != 0xEB) {
                ++line.strayBytes;
            }
            ++i;
        }
    }
    return line;
}

// The program the controller holds: records filed by number, a number sent
// again carrying the same record. Numbers run from 1 without a gap.
struct CHeldProgram {
    std::vector<CReadRecord> records;
    std::vector<std::string> faults;
};

CHeldProgram HeldProgram(const std::vector<CReadPacket>& packets)
{
    CHeldProgram held;
    std::map<unsigned, std::array<unsigned char, 16>> byNumber;
    std::map<unsigned, CReadRecord> records;
    for (const CReadPacket& p : packets) {
        if (p.command != 0xE8)
            continue;
        const auto [at, fresh] = byNumber.emplace(p.number, p.bytes);
        if (!fresh && at->second != p.bytes)
            held.faults.push_back("record " + std::to_string(p.number) + " sent again with other bytes");
        records[p.number] = p.record;
    }
    unsigned expected = 1;
    for (const auto& [number, record] : records) {
        if (number != expected)
            held.faults.push_back("record " + std::to_string(expected) + " missing");
        expected = number + 1;
        held.records.push_back(record);
    }
    return held;
}

// ---- What the records machine ----

struct CShape {
    enum EKind { Line, Arc, Circle } kind = Line;
    double ax = 0, ay = 0, bx = 0, by = 0;  // a line's or an arc's ends
    double cx = 0, cy = 0, r = 0;           // an arc's or a circle's centre and radius
    double a0 = 0, sweep = 0;               // an arc's start angle and signed sweep (radians)
    double tool = 0;                        // mm
    // An arc whose ends lie closer than float rounding tells apart: a hair
    // of an arc or a whole turn, either is taken.
    bool orCircle = false;
    std::string Text() const
    {
        char text[200];
        if (kind == Line)
            std::snprintf(text, sizeof text, "line (%.3f, %.3f)-(%.3f, %.3f)", ax, ay, bx, by);
        else if (kind == Arc)
            std::snprintf(text, sizeof text, "arc (%.3f, %.3f)-(%.3f, %.3f) about (%.3f, %.3f) r %.3f sweep %.5f",
                          ax, ay, bx, by, cx, cy, r, sweep * 180 / kPi);
        else
            std::snprintf(text, sizeof text, "circle about (%.3f, %.3f) r %.3f", cx, cy, r);
        return text;
    }
};

struct CHole {
    double x = 0, y = 0, tool = 0;  // mil, mm
};

struct CMachined {
    std::vector<CShape> cuts;  // in the order cut, mil on the table
    std::vector<CHole> holes;
    std::vector<float> tools;  // the diameters of the tool records, mm
    std::vector<float> feeds;
    std::vector<std::string> faults;
    float heightStep = 0;      // the height record: down - up
    int heightRecords = 0;
    std::vector<float> motionHeights;
    bool ended = false;
};

double Angle(double x, double y) { return std::atan2(y, x); }

// The arc from A through M to B; a line when the three lie on one.
CShape ArcThrough(double ax, double ay, double mx, double my, double bx, double by)
{
    CShape s;
    s.ax = ax, s.ay = ay, s.bx = bx, s.by = by;
    const double d = 2.0 * (ax * (my - by) + mx * (by - ay) + bx * (ay - my));
    const double span = std::hypot(bx - ax, by - ay) + std::hypot(mx - ax, my - ay);
    if (std::fabs(d) <= 1e-12 * span * span) {
        s.kind = CShape::Line;
        return s;
    }
    const double a2 = ax * ax + ay * ay, m2 = mx * mx + my * my, b2 = bx * bx + by * by;
    s.kind = CShape::Arc;
    s.cx = (a2 * (my - by) + m2 * (by - ay) + b2 * (ay - my)) / d;
    s.cy = (a2 * (bx - mx) + m2 * (ax - bx) + b2 * (mx - ax)) / d;
    s.r = std::hypot(ax - s.cx, ay - s.cy);
    auto ccw = [](double from, double to) {
        double t = std::fmod(to - from, 2 * kPi);
        return t < 0 ? t + 2 * kPi : t;
    };
    const double a = Angle(ax - s.cx, ay - s.cy), m = Angle(mx - s.cx, my - s.cy), b = Angle(bx - s.cx, by - s.cy);
    s.a0 = a;
    s.sweep = ccw(a, m) <= ccw(a, b) ? ccw(a, b) : -ccw(b, a);
    return s;
}

// Follows the records as the controller runs them. A chain start moves to
// its point with the tool up and goes down; a cut point and a chain's last
// point cut to the point (along the arc through the mid point before it),
// the last one lifting; drills and full circles are whole cycles of their
// own, begun and ended with the tool up.
CMachined Machine(const std::vector<CReadRecord>& records)
{
    CMachined m;
    bool down = false, mid = false;
    double x = 0, y = 0, mx = 0, my = 0;
    float tool = 0;
    auto fault = [&](std::size_t i, const char* what) {
        m.faults.push_back("record " + std::to_string(i + 1) + ": " + what);
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CReadRecord& r = records[i];
        const double px = r.first / kMMPerMil, py = r.second / kMMPerMil;
        if (m.ended) {
            fault(i, "after the end");
            break;
        }
        switch (r.kind) {
        case 0x01: break;
        case 0x15: m.feeds.push_back(r.first); break;
        case 0x16:
            m.heightStep = r.first;
            ++m.heightRecords;
            if (r.flag != 1)
                fault(i, "a height record without its flag");
            break;
        case 0x14:
            tool = r.second;
            m.tools.push_back(r.second);
            if (down)
                fault(i, "a tool change with the tool down");
            break;
        case 0x04:
            if (down)
                fault(i, "a chain begun with the tool down: the move to it cuts");
            if (mid)
                fault(i, "an arc mid point with no end");
            down = true, mid = false;
            x = px, y = py;
            m.motionHeights.push_back(r.height);
            break;
        case 0x03:
            if (!down)
                fault(i, "an arc mid point with no chain begun");
            if (mid)
                fault(i, "two arc mid points in a row");
            mid = true, mx = px, my = py;
            m.motionHeights.push_back(r.height);
            break;
        case 0x02:
        case 0x0C: {
            if (!down)
                fault(i, "a cut with no chain begun");
            CShape s;
            if (mid) {
                s = ArcThrough(x, y, mx, my, px, py);
                // Three points on a line make an arc only with the mid
                // point between the ends.
                const double dx = px - x, dy = py - y, l2 = dx * dx + dy * dy;
                const double t = l2 > 0 ? ((mx - x) * dx + (my - y) * dy) / l2 : 0.5;
                if (s.kind == CShape::Line && (t * std::sqrt(l2) < -0.01 || (t - 1) * std::sqrt(l2) > 0.01))
                    fault(i, "an arc through three points on a line, its mid point beyond its ends");
            } else {
                s.ax = x, s.ay = y, s.bx = px, s.by = py;
            }
            s.tool = tool;
            m.cuts.push_back(s);
            mid = false;
            x = px, y = py;
            down = r.kind == 0x02;
            m.motionHeights.push_back(r.height);
            break;
        }
        case 0x05:
            if (down)
                fault(i, "a hole drilled inside a chain");
            m.holes.push_back({px, py, tool});
            m.motionHeights.push_back(r.height);
            break;
        case 0x25: {
            if (down)
                fault(i, "a full circle inside a chain: the tool never lifts from the chain");
            CShape s;
            s.kind = CShape::Circle;
            s.cx = px, s.cy = py, s.r = r.value16 / 200.0 / kMMPerMil, s.tool = tool;
            m.cuts.push_back(s);
            m.motionHeights.push_back(r.height);
            break;
        }
        case 0x0B:
            if (down)
                fault(i, "the program ends with the tool down");
            if (mid)
                fault(i, "an arc mid point with no end");
            m.ended = true;
            break;
        default: fault(i, "a record of no kind"); break;
        }
    }
    if (!m.ended)
        m.faults.push_back("no end record");
    return m;
}

// ---- Distances between shapes ----

double PointToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

double PointToShape(double px, double py, const CShape& s)
{
    switch (s.kind) {
    case CShape::Line: return PointToSegment(px, py, s.ax, s.ay, s.bx, s.by);
    case CShape::Circle: return std::fabs(std::hypot(px - s.cx, py - s.cy) - s.r);
    case CShape::Arc: {
        double along = (Angle(px - s.cx, py - s.cy) - s.a0) * (s.sweep < 0 ? -1 : 1);
        along = std::fmod(along, 2 * kPi);
        if (along < 0)
            along += 2 * kPi;
        if (along <= std::fabs(s.sweep))
            return std::fabs(std::hypot(px - s.cx, py - s.cy) - s.r);
        return std::min(std::hypot(px - s.ax, py - s.ay), std::hypot(px - s.bx, py - s.by));
    }
    }
    return 0;
}

std::vector<std::pair<double, double>> Samples(const CShape& s)
{
    std::vector<std::pair<double, double>> points;
    constexpr int n = 48;
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        if (s.kind == CShape::Line) {
            points.emplace_back(s.ax + t * (s.bx - s.ax), s.ay + t * (s.by - s.ay));
        } else {
            const double a = s.kind == CShape::Circle ? t * 2 * kPi : s.a0 + t * s.sweep;
            points.emplace_back(s.cx + s.r * std::cos(a), s.cy + s.r * std::sin(a));
        }
    }
    if (s.kind == CShape::Arc) {
        points.front() = {s.ax, s.ay};
        points.back() = {s.bx, s.by};
    }
    return points;
}

// How far apart two shapes lie at most (each sampled against the other).
double Apart(const CShape& a, const CShape& b)
{
    double worst = 0;
    for (const auto& [x, y] : Samples(a))
        worst = std::max(worst, PointToShape(x, y, b));
    for (const auto& [x, y] : Samples(b))
        worst = std::max(worst, PointToShape(x, y, a));
    return worst;
}

// ---- Jobs and their plan ----

// A board point on a copy on the table: from the copy's reference centre,
// exchanged when the copy is turned, mirrored by its signs, moved by the
// camera offset to the copy's centre, then through the registration (which
// works in pulses).
CDPoint OnTable(const CLayoutBlock& b, double x, double y)
{
    double px = x - b.m_RefCentre.x, py = y - b.m_RefCentre.y;
    if (b.m_Swap)
        std::swap(px, py);
    px *= b.m_Sign.x;
    py *= b.m_Sign.y;
    CDPoint p(px + g_CameraOffsetX + b.m_Centre.x, py + g_CameraOffsetY + b.m_Centre.y);
    p.x *= g_PulsesPerMil;
    p.y *= g_PulsesPerMil;
    AlignTransformPoint(&p);
    return CDPoint(p.x / g_PulsesPerMil, p.y / g_PulsesPerMil);
}

// Whether the copy shows the board mirrored (a turn the other way).
bool Mirrors(const CLayoutBlock& b) { return (b.m_Swap != 0) != (b.m_Sign.x * b.m_Sign.y < 0); }

// A segment's own shape on the table. An arc of type 1 runs with its angle
// growing, the others against it; an arc that ends where it starts is a
// whole turn.
CShape PlannedShape(const CLayoutBlock& b, const CPathSegment& seg, double toolMM)
{
    CShape s;
    s.tool = toolMM;
    const CDPoint a = OnTable(b, seg.x1, seg.y1), e = OnTable(b, seg.x2, seg.y2);
    s.ax = a.x, s.ay = a.y, s.bx = e.x, s.by = e.y;
    if (seg.type == 0 || seg.type == 10)
        return s;
    const CDPoint c = OnTable(b, seg.cx, seg.cy);
    s.cx = c.x, s.cy = c.y;
    s.r = std::hypot(a.x - c.x, a.y - c.y);
    const double dir = seg.type == 1 ? 1.0 : -1.0;
    double sweep = std::fmod(dir * (Angle(seg.x2 - seg.cx, seg.y2 - seg.cy) - Angle(seg.x1 - seg.cx, seg.y1 - seg.cy)),
                             2 * kPi);
    if (sweep < 0)
        sweep += 2 * kPi;
    if (seg.x1 == seg.x2 && seg.y1 == seg.y2) {
        s.kind = CShape::Circle;
        return s;
    }
    s.kind = CShape::Arc;
    s.a0 = Angle(a.x - c.x, a.y - c.y);
    s.sweep = sweep * dir * (Mirrors(b) ? -1 : 1);
    s.orCircle = std::hypot(seg.x2 - seg.x1, seg.y2 - seg.y1) < 0.0125;
    return s;
}

struct CJob {
    COwnedList<CPathRecord> layers;
    COwnedList<CLayoutBlock> blocks;
    COwnedList<CDrillTool> tools;
    std::vector<std::pair<int, float>> feeds;  // the tool text's feeds, in its order
    std::string describe;
};

struct CRandom {
    std::mt19937 gen;
    explicit CRandom(unsigned seed) : gen(seed) {}
    double Real(double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(gen); }
    bool Chance(double p) { return Real(0, 1) < p; }
    double LogReal(double a, double b) { return std::exp(Real(std::log(a), std::log(b))); }
};

void AddCopies(CRandom& rnd, CJob& job)
{
    const int copies = rnd.Int(1, 4);
    for (int i = 0; i < copies; ++i) {
        auto block = std::make_unique<CLayoutBlock>(0, 0, 2000, 1600);
        block->m_Centre = CDPoint(rnd.Real(1100, g_TableWidth - 1100), rnd.Real(1100, g_TableHeight - 1100));
        block->m_Sign = POINT{rnd.Chance(0.5) ? 1 : -1, rnd.Chance(0.5) ? 1 : -1};
        block->m_Swap = rnd.Chance(0.4) ? 1 : 0;
        block->m_Selected = i > 0 && rnd.Chance(0.2) ? 1 : 0;
        job.blocks.push_back(std::move(block));
    }
}

// The registration and the camera offset of some jobs.
void PlaceBoard(CRandom& rnd)
{
    g_CameraOffsetX = g_CameraOffsetY = 0.0f;
    g_TargetCount = 0;
    if (rnd.Chance(0.3)) {
        g_CameraOffsetX = float(rnd.Real(-40, 40));
        g_CameraOffsetY = float(rnd.Real(-40, 40));
    }
    if (rnd.Chance(0.4)) {
        const int pairs = rnd.Int(2, 3);
        const double turn = rnd.Real(-0.03, 0.03), dx = rnd.Real(-300, 300), dy = rnd.Real(-300, 300);
        for (int i = 0; i < pairs; ++i) {
            const double x = rnd.Real(1000, 50000), y = rnd.Real(1000, 30000);
            g_TargetPoints[2 * i] = CDPoint(x, y);
            g_TargetPoints[2 * i + 1] = CDPoint(x * std::cos(turn) - y * std::sin(turn) + dx * g_PulsesPerMil,
                                                x * std::sin(turn) + y * std::cos(turn) + dy * g_PulsesPerMil);
        }
        g_TargetCount = pairs;
    }
}

// A segment that starts at (x, y): a line, an arc of either turn with a
// sweep from a hair to a whole turn and a radius from a hair to metres' worth,
// or a full circle.
std::unique_ptr<CPathSegment> RandomSegment(CRandom& rnd, double x, double y)
{
    auto seg = std::make_unique<CPathSegment>();
    seg->x1 = x, seg->y1 = y;
    const int pick = rnd.Int(0, 99);
    if (pick < 40) {
        seg->type = rnd.Chance(0.5) ? 0 : 10;
        const double length = rnd.Chance(0.05) ? 0.0 : rnd.LogReal(0.05, 1500), heading = rnd.Real(-kPi, kPi);
        seg->x2 = x + length * std::cos(heading);
        seg->y2 = y + length * std::sin(heading);
        return seg;
    }
    seg->type = rnd.Chance(0.5) ? 1 : 2;
    const int radiusKind = rnd.Int(0, 9);
    double r = radiusKind == 0 ? rnd.Real(0.3, 3) : radiusKind < 9 ? rnd.LogReal(3, 800) : rnd.LogReal(5000, 2e5);
    double sweep;
    const int sweepKind = rnd.Int(0, 9);
    if (pick >= 92 || sweepKind == 0) {
        sweep = 0;  // a whole turn: the end is the start
        r = std::min(r, 2500.0);
    } else if (sweepKind == 1) {
        sweep = rnd.LogReal(1e-5, 1e-2);
    } else if (sweepKind == 2) {
        sweep = 2 * kPi - rnd.LogReal(1e-5, 1e-2);
    } else {
        sweep = rnd.Real(0.01, 2 * kPi - 0.01);
    }
    if (r > 3000)
        sweep = std::min(sweep, 2000.0 / r);  // a huge radius: a gentle bend on the board
    const double a0 = rnd.Real(-kPi, kPi), dir = seg->type == 1 ? 1.0 : -1.0;
    seg->cx = x - r * std::cos(a0);
    seg->cy = y - r * std::sin(a0);
    seg->radius = r;
    if (sweep == 0) {
        seg->x2 = x, seg->y2 = y;
    } else {
        seg->x2 = seg->cx + r * std::cos(a0 + dir * sweep);
        seg->y2 = seg->cy + r * std::sin(a0 + dir * sweep);
    }
    return seg;
}

std::unique_ptr<CPathRecord> RandomLayer(CRandom& rnd, const char* name, float size)
{
    auto layer = std::make_unique<CPathRecord>();
    layer->name = name;
    layer->size = size;
    const int chains = rnd.Int(1, 6);
    for (int c = 0; c < chains; ++c) {
        double x = rnd.Real(200, 1800), y = rnd.Real(200, 1400);
        const int n = rnd.Int(1, 9);
        for (int k = 0; k < n; ++k) {
            auto seg = RandomSegment(rnd, x, y);
            seg->flag = rnd.Chance(0.05) ? 1 : 0;
            x = seg->x2, y = seg->y2;
            // The next one begins at this end, beside it within a mil, a
            // little farther, or elsewhere.
            const int next = rnd.Int(0, 19);
            const double heading = rnd.Real(-kPi, kPi);
            if (next >= 14 && next < 17) {
                const double off = rnd.Real(0.15, 0.95);
                x += off * std::cos(heading), y += off * std::sin(heading);
            } else if (next >= 17 && next < 19) {
                const double off = rnd.Real(1.1, 5);
                x += off * std::cos(heading), y += off * std::sin(heading);
            } else if (next == 19) {
                x = rnd.Real(200, 1800), y = rnd.Real(200, 1400);
            }
            layer->items.push_back(std::move(seg));
        }
    }
    return layer;
}

// Random path layers (one to three, tool sizes repeated) on random copies
// of a board placed at random.
void MakePathJob(CRandom& rnd, CJob& job)
{
    AddCopies(rnd, job);
    PlaceBoard(rnd);
    const int layers = rnd.Int(1, 3);
    const float sizes[] = {6.0f, 8.0f, 10.0f, 31.496f};
    for (int l = 0; l < layers; ++l) {
        static const char* names[] = {"T1ISO", "T1MIL", "T2ISO"};
        job.layers.push_back(RandomLayer(rnd, names[l], sizes[rnd.Int(0, 3)]));
    }
    job.describe = std::to_string(job.blocks.size()) + " copies, " + std::to_string(layers) + " layers, " +
                   std::to_string(g_TargetCount) + " targets";
}

// Differences between what the records machine and the plan, beyond what
// the format resolves: a chain may join a start within a mil of the last
// end, a full circle's diameter goes in hundredths of a millimetre.
constexpr double kJoinMil = 1.0;
constexpr double kResolutionMil = 0.25;

struct CVerdict {
    int differences = 0;
    std::vector<std::string> told;
    void Tell(const std::string& what)
    {
        ++differences;
        if (told.size() < 6)
            told.push_back(what);
    }
};

// How far the cut lies from the planned shape.
double ApartFromPlan(const CShape& cut, const CShape& want)
{
    double apart = Apart(cut, want);
    if (want.orCircle) {
        CShape circle = want;
        circle.kind = CShape::Circle;
        apart = std::min(apart, Apart(cut, circle));
    }
    return apart;
}

// The farthest any sample of `cut` lies from the planned shape.
double OffPlan(const CShape& cut, const CShape& want)
{
    double worst = 0;
    for (const auto& [x, y] : Samples(cut)) {
        double d = PointToShape(x, y, want);
        if (want.orCircle) {
            CShape circle = want;
            circle.kind = CShape::Circle;
            d = std::min(d, PointToShape(x, y, circle));
        }
        worst = std::max(worst, d);
    }
    return worst;
}

// Whether the planned arc is cut by two arcs one after the other (a long
// arc may go as its two halves): both on the plan, and the plan all cut.
bool CutInTwo(const CShape& a, const CShape& b, const CShape& want, double allowed)
{
    if (want.kind != CShape::Arc || OffPlan(a, want) > allowed || OffPlan(b, want) > allowed)
        return false;
    for (const auto& [x, y] : Samples(want))
        if (std::min(PointToShape(x, y, a), PointToShape(x, y, b)) > allowed)
            return false;
    return true;
}

bool IsConnector(const CShape& cut)
{
    return cut.kind == CShape::Line && std::hypot(cut.bx - cut.ax, cut.by - cut.ay) <= kJoinMil + 0.02;
}

void ComparePaths(const CMachined& done, const std::vector<CShape>& plan, CVerdict& verdict)
{
    if (EnvInt("ORDUNE_UPLOAD_RANDOM_JOBS_DUMP", 0)) {
        for (const CShape& p : plan)
            std::printf("plan %s\n", p.Text().c_str());
        for (const CShape& c : done.cuts)
            std::printf("cut  %s\n", c.Text().c_str());
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const CShape& want = plan[i];
        // A line, and an arc whose ends lie within a tenth of a mil (a hair
        // of an arc, cut as a line to its end), may begin where the last
        // cut ended within a mil.
        const bool joins = want.kind == CShape::Line || std::hypot(want.bx - want.ax, want.by - want.ay) < 0.1;
        const double allowed = joins ? kJoinMil + 0.02 : kResolutionMil;
        auto matches = [&](std::size_t at, std::size_t& used) {
            used = 1;
            if (ApartFromPlan(done.cuts[at], want) <= allowed)
                return true;
            used = 2;
            return at + 1 < done.cuts.size() && CutInTwo(done.cuts[at], done.cuts[at + 1], want, allowed);
        };
        std::size_t used = 1;
        // Short connectors put the tool onto an arc's start beside the last
        // end; one is passed over when the arc after it is the planned one
        // (a tiny arc lies within reach of its connector too).
        while (k < done.cuts.size() && IsConnector(done.cuts[k]) &&
               (!matches(k, used) ||
                (!joins && want.kind == CShape::Arc && k + 1 < done.cuts.size() &&
                 done.cuts[k + 1].kind == CShape::Arc && matches(k + 1, used))))
            ++k;
        if (k >= done.cuts.size()) {
            verdict.Tell("planned " + want.Text() + ": not cut");
            continue;
        }
        if (!matches(k, used)) {
            used = 1;
            verdict.Tell("planned " + want.Text() + ", cut " + done.cuts[k].Text() + ": " +
                         std::to_string(ApartFromPlan(done.cuts[k], want)) + " mil apart");
        } else {
            for (std::size_t u = 0; u < used; ++u)
                if (std::fabs(done.cuts[k + u].tool - want.tool) > 1e-4)
                    verdict.Tell("planned " + want.Text() + " with a tool of " + std::to_string(want.tool) +
                                 " mm, cut with " + std::to_string(done.cuts[k + u].tool));
        }
        k += used;
    }
    for (; k < done.cuts.size(); ++k)
        if (!IsConnector(done.cuts[k]))
            verdict.Tell("cut " + done.cuts[k].Text() + ": not planned");
}

class UploadRandomJobsTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(m_Upload.Start());
        Attach(m_Upload);
        MapPort(1, m_Upload.PortPath());
        g_ComPortIndex = 0;
        m_Jobs = EnvInt("ORDUNE_UPLOAD_RANDOM_JOBS", 10);
        m_First = EnvInt("ORDUNE_UPLOAD_RANDOM_JOBS_FIRST", 1);
        m_Told = EnvInt("ORDUNE_UPLOAD_RANDOM_JOBS_TOLD", 0) != 0;
    }
    void TearDown() override
    {
        g_BinLink.m_Port.Close();
        m_Upload.Stop();
        g_TargetCount = 0;
        g_CameraOffsetX = g_CameraOffsetY = 0.0f;
        g_HoleList.clear();
        LinkTest::TearDown();
    }
    // A fresh controller for the next upload.
    void Restart()
    {
        g_BinLink.m_Port.Close();
        m_Upload.Stop();
        ASSERT_TRUE(m_Upload.Start());
        Attach(m_Upload);
        MapPort(1, m_Upload.PortPath());
    }
    // The conditions the dialog is given; the settings the program starts with.
    void QueueConditions(float feed, float up, float down, int run, const std::string& memo = {})
    {
        TestHost().DropQueuedDialogs();
        TestHost().QueueDialog([=](CDialog& d) {
            auto& c = dynamic_cast<CMachiningCondDlg&>(d);
            c.m_FeedSpeed = feed;
            c.m_LiftHeight = up;
            c.m_PlungeHeight = down;
            c.m_RunAfterUpload = run;
            if (!memo.empty())
                c.m_Memo = memo;
            d.EndDialog(IDOK);
        });
    }
    // What went on the line, read and machined; checks the frame every
    // program shares and that the simulator read the same packets.
    CMachined ReadBack(float feed, float up, float down, int run, CVerdict& verdict)
    {
        Settle();
        const CReadLine line = ReadLine(m_Upload.Heard());
        const auto taken = m_Upload.Packets();
        if (line.badPackets || line.strayBytes || line.cutShort)
            verdict.Tell("the line carries " + std::to_string(line.badPackets) + " bad packets, " +
                         std::to_string(line.strayBytes) + " stray bytes");
        // The simulator's reader takes the packets as this one does.
        bool same = taken.size() == line.packets.size();
        for (std::size_t i = 0; same && i < taken.size(); ++i)
            same = taken[i].command == line.packets[i].command && taken[i].number == line.packets[i].number &&
                   taken[i].record == line.packets[i].bytes;
        if (!same)
            verdict.Tell("the simulator read " + std::to_string(taken.size()) + " packets, the line carries " +
                         std::to_string(line.packets.size()));
        if (line.wakes != 1)
            verdict.Tell(std::to_string(line.wakes) + " wakes");
        if (line.runBytes != run || line.runBytesBeforeEnd != 0)
            verdict.Tell("run bytes " + std::to_string(line.runBytes) + ", asked " + std::to_string(run));
        const CHeldProgram held = HeldProgram(line.packets);
        for (const std::string& f : held.faults)
            verdict.Tell(f);
        CMachined done = Machine(held.records);
        for (const std::string& f : done.faults)
            verdict.Tell(f);
        if (done.feeds.empty() || done.feeds.front() != feed)
            verdict.Tell("the program's feed is not the one asked");
        if (done.heightRecords != 1 || done.heightStep != down - up)
            verdict.Tell("the height record is not down - up");
        for (float h : done.motionHeights)
            if (h != down) {
                verdict.Tell("a motion record at height " + std::to_string(h));
                break;
            }
        return done;
    }
    void Report(unsigned seed, const std::string& kind, const CJob& job, const CVerdict& verdict, int& wrong)
    {
        if (verdict.differences == 0)
            return;
        ++wrong;
        if (!m_Told && wrong > 3)
            return;
        std::string text = kind + " job of seed " + std::to_string(seed) + " (" + job.describe + "): " +
                           std::to_string(verdict.differences) + " differences";
        for (const std::string& t : verdict.told)
            text += "\n  " + t;
        ADD_FAILURE() << text;
    }

    CUploadControllerSim m_Upload;
    int m_Jobs = 10;
    int m_First = 1;
    bool m_Told = false;
};

// Engraving uploads of random path layers on random panels: every path
// segment of every copy not selected is cut where the plan puts it, with its
// layer's tool, and the tool is up whenever it moves between chains.
TEST_F(UploadRandomJobsTest, EveryPathIsCutWhereThePlanPutsIt)
{
    int wrong = 0;
    for (int n = 0; n < m_Jobs; ++n) {
        const unsigned seed = unsigned(m_First + n);
        CRandom rnd(seed);
        CJob job;
        MakePathJob(rnd, job);
        std::vector<const CPathRecord*> walked;
        for (const auto& layer : job.layers)
            walked.push_back(layer.get());
        const float feed = float(rnd.Real(0.5, 20)), up = float(rnd.Real(0.5, 5)), down = float(rnd.Real(-1, 0));
        const int run = rnd.Int(0, 1);
        Restart();
        QueueConditions(feed, up, down, run);
        const std::size_t boxes = TestHost().BoxTexts().size();
        const int uploaded = UploadEngravePaths(walked, job.blocks);
        CVerdict verdict;
        const auto said = TestHost().BoxTexts();
        if (uploaded != 1 || said.size() != boxes + 1 || said.back() != "Upload Ok!")
            verdict.Tell("the upload did not end with one \"Upload Ok!\"");
        const CMachined done = ReadBack(feed, up, down, run, verdict);
        std::vector<CShape> plan;
        for (const auto& layer : job.layers)
            for (const auto& block : job.blocks) {
                if (block->m_Selected)
                    continue;
                for (const auto& seg : layer->items)
                    if (seg->flag == 0)
                        plan.push_back(PlannedShape(*block, *seg, layer->size * kMMPerMil));
            }
        ComparePaths(done, plan, verdict);
        Report(seed, "engraving", job, verdict, wrong);
    }
    EXPECT_EQ(wrong, 0) << "of " << m_Jobs << " jobs";
}

// Drill uploads of random tool lists (numbers repeated, sizes repeated and
// metric, every machining mode) on random panels: every hole of a drilled
// tool on every copy not selected is drilled where the plan puts it, with its
// tool and its feed from the edited tool text.
TEST_F(UploadRandomJobsTest, EveryHoleIsDrilledWhereThePlanPutsIt)
{
    int wrong = 0;
    for (int n = 0; n < m_Jobs; ++n) {
        const unsigned seed = unsigned(m_First + n);
        CRandom rnd(seed);
        CJob job;
        AddCopies(rnd, job);
        PlaceBoard(rnd);
        g_HoleList.clear();
        const int tools = rnd.Int(1, 12);
        std::string memo;
        std::map<int, float> feedOf;
        for (int t = 0; t < tools; ++t) {
            auto tool = std::make_unique<CDrillTool>();
            tool->toolNumber = rnd.Chance(0.15) && t > 0 ? g_HoleList.back()->toolNumber : rnd.Int(1, 99);
            const float metric[] = {0.6f, 0.8f, 1.0f, 1.2f, 3.175f};
            tool->diameter = rnd.Chance(0.5) ? float(metric[rnd.Int(0, 4)] / kMMPerMil) : float(rnd.Int(8, 160));
            const int modes[] = {0, 1, 1, 1, 2, 0x13, 0x23};
            tool->mode = modes[rnd.Int(0, 6)];
            const int holes = rnd.Chance(0.1) ? 0 : rnd.Int(1, 12);
            for (int h = 0; h < holes; ++h)
                tool->holes.push_back(std::make_unique<CDPoint>(rnd.Real(50, 1950), rnd.Real(50, 1550)));
            const float feed = float(rnd.Int(1, 40)) / 4.0f;
            char line[80];
            std::snprintf(line, sizeof line, "T%d C%.2f F%g\r\n", tool->toolNumber, tool->diameter * kMMPerMil,
                          double(feed));
            memo += line;
            feedOf.emplace(tool->toolNumber, feed);  // the first line of a number is its feed
            g_HoleList.push_back(std::move(tool));
        }
        job.describe = std::to_string(job.blocks.size()) + " copies, " + std::to_string(tools) + " tools, " +
                       std::to_string(g_TargetCount) + " targets";
        const float feed = float(rnd.Real(0.5, 20)), up = float(rnd.Real(0.5, 5)), down = float(rnd.Real(-3, 0));
        const int run = rnd.Int(0, 1);
        // The plan: each hole of a drilled tool on each copy, with the tool
        // of the last tool record (a tool drilled without a change keeps
        // the one before).
        std::vector<CHole> plan;
        std::vector<float> planFeeds{feed};
        double current = -1;
        const CDrillTool* last = nullptr;
        for (const auto& tool : g_HoleList) {
            if (tool->holes.empty())
                continue;
            for (const auto& block : job.blocks) {
                if (block->m_Selected)
                    continue;
                const bool changes = tool->mode == 1 || (tool->mode & 0x0F) == 3;
                if (changes && (!last || last->toolNumber != tool->toolNumber || last->diameter != tool->diameter)) {
                    current = tool->diameter * kMMPerMil;
                    planFeeds.push_back(feedOf[tool->toolNumber]);
                    last = tool.get();
                }
                if (tool->mode == 0)
                    continue;
                for (const auto& hole : tool->holes) {
                    const CDPoint p = OnTable(*block, hole->x, hole->y);
                    plan.push_back({p.x, p.y, current});
                }
            }
        }
        Restart();
        QueueConditions(feed, up, down, run, memo);
        const std::size_t boxes = TestHost().BoxTexts().size();
        const int uploaded = UploadDrillCoordinates(job.blocks);
        CVerdict verdict;
        const auto said = TestHost().BoxTexts();
        if (plan.empty()) {
            // No hole to drill: refused, and nothing sent.
            const std::string refusal = LoadResString(IDS_UPLOAD_NOTHING_TO_MACHINE);
            if (uploaded != 0 || said.size() != boxes + 1 || said.back() != refusal)
                verdict.Tell("a program of no hole was not refused");
            Settle();
            if (!m_Upload.Heard().empty())
                verdict.Tell("a program of no hole went to the controller");
            Report(seed, "drill", job, verdict, wrong);
            continue;
        }
        if (uploaded != 1 || said.size() != boxes + 1 || said.back() != "Upload Ok!")
            verdict.Tell("the upload did not end with one \"Upload Ok!\"");
        const CMachined done = ReadBack(feed, up, down, run, verdict);
        if (done.feeds != planFeeds)
            verdict.Tell("feeds " + std::to_string(done.feeds.size()) + ", planned " +
                         std::to_string(planFeeds.size()));
        if (!done.cuts.empty())
            verdict.Tell("a drill program cuts");
        for (std::size_t i = 0; i < std::max(plan.size(), done.holes.size()); ++i) {
            if (i >= plan.size() || i >= done.holes.size()) {
                verdict.Tell("holes drilled " + std::to_string(done.holes.size()) + ", planned " +
                             std::to_string(plan.size()));
                break;
            }
            const double apart = std::hypot(plan[i].x - done.holes[i].x, plan[i].y - done.holes[i].y);
            if (apart > 0.05)
                verdict.Tell("hole " + std::to_string(i) + " drilled " + std::to_string(apart) + " mil off the plan");
            else if (plan[i].tool >= 0 && std::fabs(plan[i].tool - done.holes[i].tool) > 1e-4)
                verdict.Tell("hole " + std::to_string(i) + " drilled with " + std::to_string(done.holes[i].tool) +
                             " mm, planned " + std::to_string(plan[i].tool));
        }
        Report(seed, "drill", job, verdict, wrong);
    }
    EXPECT_EQ(wrong, 0) << "of " << m_Jobs << " jobs";
}

// Random faults at random points of random uploads: answers refused,
// missing, late or noise, the line hung up, the controller silent or
// restarted, each alone or followed by a dead line. Whatever happens, the
// operator hears one word: "Upload Ok!" only when the controller holds the
// whole program, record for record, and is started only when asked, after
// its end; otherwise a failure, and the controller never started.
TEST_F(UploadRandomJobsTest, AFaultAnywhereIsToldAndNeverStartsAPartialProgram)
{
    using EFault = CUploadControllerSim::EFault;
    const EFault faults[] = {EFault::Refuse, EFault::Ignore, EFault::Noise, EFault::HangUp,
                             EFault::Late,   EFault::Silent, EFault::Reset};
    const char* names[] = {"refused", "ignored", "noise", "hang-up", "late", "silent", "reset"};
    int wrong = 0;
    for (int n = 0; n < m_Jobs; ++n) {
        const unsigned seed = unsigned(m_First + n);
        CRandom rnd(seed);
        CJob job;
        MakePathJob(rnd, job);
        std::vector<const CPathRecord*> walked;
        for (const auto& layer : job.layers)
            walked.push_back(layer.get());
        const int run = rnd.Int(0, 1);
        // The program as a controller without faults takes it.
        Restart();
        QueueConditions(4.0f, 2.0f, -0.2f, run);
        ASSERT_EQ(UploadEngravePaths(walked, job.blocks), 1);
        std::vector<std::array<unsigned char, 16>> whole;
        for (const auto& packet : m_Upload.Packets())
            whole.push_back(packet.record);
        const int kind = rnd.Int(0, 6);
        const std::size_t point = std::size_t(rnd.Int(0, int(whole.size())));
        const int count = rnd.Int(1, 2);
        const bool thenDead = rnd.Chance(0.3);
        CVerdict verdict;
        Restart();
        m_Upload.FaultAfter(point, faults[kind], count, thenDead);
        QueueConditions(4.0f, 2.0f, -0.2f, run);
        const std::size_t boxes = TestHost().BoxTexts().size();
        const int uploaded = UploadEngravePaths(walked, job.blocks);
        Settle();
        std::vector<std::string> said = TestHost().BoxTexts();
        said.erase(said.begin(), said.begin() + long(boxes));
        const CReadLine line = ReadLine(m_Upload.Heard());
        std::vector<CReadPacket> held;
        for (const auto& packet : m_Upload.Packets()) {
            CReadPacket p;
            p.command = packet.command;
            p.number = packet.number;
            p.bytes = packet.record;
            p.record = RecordOf(packet.record.data());
            held.push_back(p);
        }
        const CHeldProgram program = HeldProgram(held);
        std::vector<std::array<unsigned char, 16>> heldBytes;
        {
            std::map<unsigned, std::array<unsigned char, 16>> byNumber;
            for (const CReadPacket& p : held)
                byNumber[p.number] = p.bytes;
            for (const auto& [number, bytes] : byNumber)
                heldBytes.push_back(bytes);
        }
        const std::string fault = std::string(names[kind]) + " x" + std::to_string(count) + " after " +
                                  std::to_string(point) + " of " + std::to_string(whole.size()) +
                                  (thenDead ? ", then dead" : "");
        if (said.size() != 1) {
            verdict.Tell(fault + ": " + std::to_string(said.size()) + " messages");
        } else if (said[0] == "Upload Ok!") {
            if (uploaded != 1 || !program.faults.empty() || heldBytes != whole)
                verdict.Tell(fault + ": \"Upload Ok!\" with " + std::to_string(heldBytes.size()) + " of " +
                             std::to_string(whole.size()) + " records held");
            if (line.runBytes != run || line.runBytesBeforeEnd != 0)
                verdict.Tell(fault + ": run bytes " + std::to_string(line.runBytes) + ", asked " +
                             std::to_string(run));
        } else {
            if (uploaded != 0 ||
                (said[0] != "Upload Fail !" && said[0] != "Teach Mode ! or RS232 not connected !"))
                verdict.Tell(fault + ": told \"" + said[0] + "\"");
            if (line.runBytes != 0)
                verdict.Tell(fault + ": the controller started after a failed upload");
        }
        Report(seed, "faulted engraving", job, verdict, wrong);
    }
    EXPECT_EQ(wrong, 0) << "of " << m_Jobs << " jobs";
}

// ---- Small jobs that showed faults ----

// The records a body builds, as the controller holds them with the end.
std::vector<CReadRecord> Held(const CUplProgram& program)
{
    std::vector<CReadRecord> records;
    for (const CUplRecord& r : program.Records())
        records.push_back(RecordOf(UplRecordBytes(r).data()));
    CReadRecord end;
    end.kind = 0x0B;
    records.push_back(end);
    return records;
}

std::unique_ptr<CPathSegment> Segment(int type, double x1, double y1, double x2, double y2, double cx = 0,
                                      double cy = 0)
{
    auto seg = std::make_unique<CPathSegment>();
    seg->type = type;
    seg->x1 = x1, seg->y1 = y1, seg->x2 = x2, seg->y2 = y2, seg->cx = cx, seg->cy = cy;
    return seg;
}

// A point at `angle` (radians) on the circle of radius r about (cx, cy).
CDPoint On(double cx, double cy, double r, double angle)
{
    return CDPoint(cx + r * std::cos(angle), cy + r * std::sin(angle));
}

struct CShapeCase {
    const char* name;
    std::function<void(CPathRecord&)> fill;
    POINT sign{1, 1};
};

// Each layer on one copy (mirrored where the case says), its records read
// back as the controller runs them: every segment cut where it lies, the
// tool up between chains.
TEST(UploadShapes, EachSegmentIsCutWhereItLies)
{
    const CShapeCase cases[] = {
        {"a chain that runs into a full circle and on from its start",
         [](CPathRecord& l) {
             l.items.push_back(Segment(0, 0, 0, 100, 0));
             l.items.push_back(Segment(1, 100, 0, 100, 0, 50, 0));
             l.items.push_back(Segment(0, 100, 0, 100, 100));
         }},
        {"a chain that ends in a full circle",
         [](CPathRecord& l) {
             l.items.push_back(Segment(0, 0, 0, 100, 0));
             l.items.push_back(Segment(2, 100, 0, 100, 0, 150, 0));
         }},
        {"an arc that runs a hair, not a whole turn, on a mirrored copy",
         [](CPathRecord& l) {
             const CDPoint e = On(100, -500, 500, kPi / 2 + 1e-4);  // 0.05 mil on
             l.items.push_back(Segment(0, 0, 0, 100, 0));
             l.items.push_back(Segment(1, 100, 0, e.x, e.y, 100, -500));
             l.items.push_back(Segment(0, e.x, e.y, e.x, 300));
         },
         POINT{-1, 1}},
        {"an arc all but a whole turn about a large radius",
         [](CPathRecord& l) {
             const double cx = 1123.4567, cy = 987.6543, r = 2471.13;
             const CDPoint s = On(cx, cy, r, 0.7), e = On(cx, cy, r, 0.7 + 0.15 / r);
             l.items.push_back(Segment(2, s.x, s.y, e.x, e.y, cx, cy));
         }},
        {"a nearly straight arc of a huge radius across its centre's x axis",
         [](CPathRecord& l) {
             const CDPoint s = On(-99000, 1000, 100000, -4e-6), e = On(-99000, 1000, 100000, 4e-6);
             l.items.push_back(Segment(1, s.x, s.y, e.x, e.y, -99000, 1000));
         }},
    };
    for (const CShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPathRecord layer;
        layer.size = 8.0f;
        c.fill(layer);
        COwnedList<CLayoutBlock> blocks;
        blocks.push_back(std::make_unique<CLayoutBlock>(0, 0, 2000, 2000));
        blocks.front()->m_Sign = c.sign;
        blocks.front()->m_Centre = CDPoint(3000, 3000);
        CUplProgram program;
        BuildPathBody(program, {&layer}, blocks);
        const CMachined done = Machine(Held(program));
        EXPECT_EQ(done.faults, std::vector<std::string>{});
        std::vector<CShape> plan;
        for (const auto& seg : layer.items)
            plan.push_back(PlannedShape(*blocks.front(), *seg, 8.0 * kMMPerMil));
        CVerdict verdict;
        ComparePaths(done, plan, verdict);
        EXPECT_EQ(verdict.told, std::vector<std::string>{});
    }
}

// The holes of a drill program follow the measured registration, as the
// drilling job's do and the engraving program's paths do: a board found
// turned and shifted is drilled on its pads.
TEST(UploadShapes, HolesFollowTheRegistration)
{
    COwnedList<CDrillTool> tools;
    auto tool = std::make_unique<CDrillTool>();
    tool->toolNumber = 1;
    tool->diameter = 31.5f;
    tool->mode = 1;
    for (const CDPoint& p : {CDPoint(100, 100), CDPoint(1900, 1500)})
        tool->holes.push_back(std::make_unique<CDPoint>(p));
    tools.push_back(std::move(tool));
    COwnedList<CLayoutBlock> blocks;
    blocks.push_back(std::make_unique<CLayoutBlock>(0, 0, 2000, 1600));
    // Two targets, the second found a degree round the first and the
    // whole 0.5 mm off.
    const double turn = kPi / 180;
    g_TargetPoints[0] = CDPoint(5000, 5000);
    g_TargetPoints[1] = CDPoint(5000 + 100, 5000 - 60);
    g_TargetPoints[2] = CDPoint(45000, 5000);
    g_TargetPoints[3] = CDPoint(5100 + 40000 * std::cos(turn), 4940 + 40000 * std::sin(turn));
    g_TargetCount = 2;
    std::vector<CDPoint> want;
    for (const auto& hole : tools.front()->holes)
        want.push_back(OnTable(*blocks.front(), hole->x, hole->y));
    CUplProgram program;
    BuildDrillBody(program, tools, blocks, std::vector<float>(100, 2.0f));
    g_TargetCount = 0;
    const CMachined done = Machine(Held(program));
    ASSERT_EQ(done.holes.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(done.holes[i].x, want[i].x, 0.05) << "hole " << i;
        EXPECT_NEAR(done.holes[i].y, want[i].y, 0.05) << "hole " << i;
    }
}

}  // namespace
