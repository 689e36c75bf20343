// The grouping of a layer's tracks: the tracks that touch (and the pads
// round their ends) share a group, found through the cell index of
// gerber_reader_internal.h: after the plain reader has read a side, and for
// the joining commands of the editor (JoinTracks, CollectEndPads of
// gerber_reader.h).
#include "import/gerber_reader.h"

#include "import/gerber_reader_internal.h"
#include "records/track_geometry.h"
#include "settings/gerber_format_dlg.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using gerber_reader_internal::CCellGrid;

namespace {

// A pad of type 3 round an end of a track: the pads the grouping gives the
// track's group.
bool PadAtAnEnd(const CFlashRecord& pad, const CTrackRecord& t)
{
    if (pad.type != 3)
        return false;
    const double reach = double(pad.radius) - 1.5;
    return std::hypot(pad.x - t.x1, pad.y - t.y1) < reach || std::hypot(pad.x - t.x2, pad.y - t.y2) < reach;
}

// Which tracks touch, for the grouping: two round tracks where an end of one
// meets an end of the other, a round and a rectangular track where an end of
// the round one lies in the other. The ends, the rectangles and the pads are
// indexed once in grids, so grouping a large layer takes about as long as
// reading it, and the walk through what touches keeps its own stack, so a
// long chain cannot exhaust the program's.
class CTrackJoiner {
public:
    CTrackJoiner(const COwnedList<CTrackRecord>& tracks, const COwnedList<CFlashRecord>& pads)
    {
        m_Tracks.reserve(tracks.size());
        for (const auto& t : tracks)
            m_Tracks.push_back(t.get());
        m_Taken.assign(tracks.size(), false);
        for (std::size_t i = 0; i < m_Tracks.size(); ++i) {
            const CTrackRecord& t = *m_Tracks[i];
            if (t.type == 0) {
                for (const CDPoint& p : {CDPoint(t.x1, t.y1), CDPoint(t.x2, t.y2)}) {
                    m_Ends.Add(p.x, p.y, p.x, p.y, i);
                    m_EndsCoarse.Add(p.x, p.y, p.x, p.y, i);
                }
            } else if (t.type == 1) {
                const Box box = BoxOf(t);
                m_Rects.Add(box.x1, box.y1, box.x2, box.y2, i);
            }
        }
        for (std::size_t i = 0; i < pads.size(); ++i)
            if (pads[i]->type == 3) {
                const double x = pads[i]->x, y = pads[i]->y, r = pads[i]->radius;
                m_Pads.Add(x - r, y - r, x + r, y + r, i);
                m_PadList.push_back(pads[i].get());
            } else {
                m_PadList.push_back(nullptr);
            }
    }

    // Takes track `i` out of what later joins may take; false when it was
    // taken already.
    bool Take(std::size_t i)
    {
        if (m_Taken[i])
            return false;
        m_Taken[i] = true;
        return true;
    }

    // Appends to `joined` (and takes) every track not yet taken that is
    // connected to `seed`, depth first: each track's neighbours in list
    // order, a neighbour's own before the next.
    void Join(const CTrackRecord& seed, std::vector<std::size_t>& joined)
    {
        struct Frame {
            std::vector<std::size_t> next;
            std::size_t at = 0;
        };
        std::vector<Frame> stack(1);
        Touching(seed, stack.back().next);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.at == top.next.size()) {
                stack.pop_back();
                continue;
            }
            const std::size_t u = top.next[top.at++];
            if (!Take(u))
                continue;
            joined.push_back(u);
            Frame frame;
            Touching(*m_Tracks[u], frame.next);
            stack.push_back(std::move(frame));
        }
    }

    // The pads round the ends of a round track, once each, in the flash
    // list's order.
    template <class List>
    void EndPads(const CTrackRecord& t, List& out) const
    {
        if (t.type != 0)
            return;
        std::vector<std::size_t> found;
        for (const CDPoint& p : {CDPoint(t.x1, t.y1), CDPoint(t.x2, t.y2)})
            m_Pads.Find(p.x, p.y, p.x, p.y, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (std::size_t i : found)
            if (PadAtAnEnd(*m_PadList[i], t))
                out.push_back(m_PadList[i]);
    }

private:
    struct Box {
        double x1, y1, x2, y2;
    };

    // What PointInTrack can find inside a rectangular track.
    static Box BoxOf(const CTrackRecord& t)
    {
        const double half = double(t.width) / 2.0;
        return {std::min<double>(t.x1, t.x2) - half, std::min<double>(t.y1, t.y2) - half,
                std::max<double>(t.x1, t.x2) + half, std::max<double>(t.y1, t.y2) + half};
    }

    // The tracks not yet taken that touch `t`, in list order.
    void Touching(const CTrackRecord& t, std::vector<std::size_t>& out) const
    {
        out.clear();
        std::vector<std::size_t> near;
        if (t.type == 0) {
            for (const CDPoint& p : {CDPoint(t.x1, t.y1), CDPoint(t.x2, t.y2)}) {
                near.clear();
                m_Ends.Find(p.x, p.y, p.x, p.y, near);
                for (std::size_t i : near) {
                    const CTrackRecord& u = *m_Tracks[i];
                    if (CDPoint(u.x1, u.y1) == p || CDPoint(u.x2, u.y2) == p)
                        out.push_back(i);
                }
                near.clear();
                m_Rects.Find(p.x, p.y, p.x, p.y, near);
                for (std::size_t i : near)
                    if (PointInTrack(*m_Tracks[i], p.x, p.y))
                        out.push_back(i);
            }
        } else if (t.type == 1) {
            const Box box = BoxOf(t);
            m_EndsCoarse.Find(box.x1, box.y1, box.x2, box.y2, near);
            for (std::size_t i : near) {
                const CTrackRecord& u = *m_Tracks[i];
                if (PointInTrack(t, u.x1, u.y1) || PointInTrack(t, u.x2, u.y2))
                    out.push_back(i);
            }
        }
        std::erase_if(out, [&](std::size_t i) { return m_Taken[i] || m_Tracks[i] == &t; });
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    std::vector<CTrackRecord*> m_Tracks;
    std::vector<bool> m_Taken;
    CCellGrid m_Ends{1.0};         // both ends of every round track
    CCellGrid m_EndsCoarse{64.0};  // the same, for the rectangles' searches
    CCellGrid m_Rects{64.0};       // rectangular tracks
    CCellGrid m_Pads{64.0};        // the flash list's pads of type 3
    std::vector<CFlashRecord*> m_PadList;
};

}  // namespace

namespace gerber_reader_internal {

void CLayerReader::GroupTracks()
{
    auto& tracks = m_Model.m_TrackList;
    if (g_GerberFormatDlg.LargeArea && !tracks.empty()) {
        int bestGroup = 0, bestRun = 0, run = 0, runGroup = tracks.front()->groupNo;
        for (auto& t : tracks) {
            if (t->groupNo == runGroup) {
                ++run;
                continue;
            }
            if (run > bestRun) {
                bestRun = run;
                bestGroup = runGroup;
            }
            runGroup = t->groupNo;
            run = 1;
        }
        if (bestRun > 0 && tracks.size() < std::size_t(10 * bestRun))
            for (auto& t : tracks)
                if (t->groupNo == bestGroup)
                    t->joined = 1;
    }
    // Each track not yet grouped starts a group of every track connected
    // to it, in list order; tracks already marked joined keep their group.
    int group = m_Group + 10;
    COwnedList<CTrackRecord> holding;
    CTrackJoiner joiner(tracks, m_Model.m_FlashList);
    std::vector<std::size_t> members;
    std::vector<CFlashRecord*> pads;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!joiner.Take(i))
            continue;
        if (tracks[i]->joined) {
            holding.push_back(std::move(tracks[i]));
            continue;
        }
        members.assign(1, i);
        joiner.Join(*tracks[i], members);
        pads.clear();
        for (std::size_t k = 1; k < members.size(); ++k)
            joiner.EndPads(*tracks[members[k]], pads);
        // The joined tracks are owned in the order they were joined.
        for (std::size_t k : members) {
            tracks[k]->joined = 1;
            tracks[k]->groupNo = group;
            holding.push_back(std::move(tracks[k]));
        }
        for (CFlashRecord* pad : pads)
            pad->groupNo = group;
        ++group;
    }
    m_Model.m_JoinList.clear();
    m_Model.m_EndPadList.clear();
    tracks = std::move(holding);
}

}  // namespace gerber_reader_internal

int JoinTracks(CBoardModel& model, CTrackRecord* t)
{
    COwnedList<CTrackRecord>& tracks = model.m_TrackList;
    CTrackJoiner joiner(tracks, model.m_FlashList);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].get() == t ||
            std::find(model.m_JoinList.begin(), model.m_JoinList.end(), tracks[i].get()) !=
                model.m_JoinList.end())
            joiner.Take(i);
    std::vector<std::size_t> joined;
    joiner.Join(*t, joined);
    for (std::size_t k : joined) {
        CTrackRecord* u = tracks[k].get();
        model.m_JoinList.push_back(u);
        joiner.EndPads(*u, model.m_EndPadList);
        model.m_JoinedTracks.push_back(std::move(tracks[k]));
    }
    std::erase(tracks, nullptr);
    return 1;
}

int CollectEndPads(CBoardModel& model, CTrackRecord* t)
{
    for (auto& pad : model.m_FlashList)
        if (PadAtAnEnd(*pad, *t))
            model.m_EndPadList.push_back(pad.get());
    return 1;
}
