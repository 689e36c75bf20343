// A closed polygon, or several rings of one: the Gerber readers build one
// per area fill and turn it into outline and fill strokes; the editor
// builds one from a chain of path segments and asks which points lie inside.
#pragma once

#include "geometry/area_set.h"
#include "geometry/point.h"

#include <cstddef>
#include <functional>
#include <vector>

// A stroke of the contour's outline or fill, mil, 3 mil wide (an area too
// thin for that gets an outline 1 mil wide, and copper thinner than 3 mil
// within a wider area, its sharp points, necks and strips, thinner strokes
// along it): outline strokes in group 0, fill strokes in group 1; the
// reader that asked for them makes its records from them.
struct CContourStroke {
    float x1, y1, x2, y2;
    float width;
    int groupNo;
    // The stroke starts inside the round end of the one before it (the
    // strokes into a sharp corner), so a pad at its start adds nothing.
    bool startCovered = false;
};

class CContour {
public:
    std::vector<CDPoint> m_Vertices;    // corners in order; each ring closes back to its first
    CDPoint m_Max;                      // largest x and y seen
    CDPoint m_Min;                      // smallest x and y seen
    // Strokes made by ComputeFill, for the caller to turn into records.
    std::vector<CContourStroke> m_DrawRecords;

    CContour();

    void AddPoint(CDPoint p);
    // The corners added from now on make a new ring (the ones before close
    // on their own first corner).
    void EndRing();
    // Empties the vertices and the draw records and resets the corners; the
    // room they took is kept for the next contour.
    void Clear();

    // Rebuilds the vertices from a closed chain of segments (pointers to
    // records with end points x1, y1, x2, y2 and a type, 0 for a line): each
    // joint of two segments that begins a line becomes a corner; arcs add
    // none.
    template <class List>
    void SetPoints(const List& chain)
    {
        std::vector<Edge> edges;
        for (const auto& s : chain)
            edges.push_back({double(s->x1), double(s->y1), double(s->x2), double(s->y2), int(s->type)});
        SetPointsFrom(edges);
    }

    // The rings as lists of corners.
    std::vector<std::vector<CDPoint>> Rings() const;

    // Even-odd test over every ring; 1 inside, 0 outside or empty.
    int IsPointInside(double x, double y) const;

    // No copper area this wide or tall (mil, 100 inches) is real: such a
    // contour comes from a damaged file, and filling it would take the
    // program's time and memory without end.
    static constexpr double kMaxFillSize = 100000.0;
    // Nor is an area whose columns cross its edges more often than this
    // (a fill stroke for every two crossings): a fill's time and memory
    // grow with its crossings, which its corners can make without end.
    static constexpr std::size_t kMaxFillCrossings = std::size_t(1) << 22;

    // Appends the outline strokes and the column fill strokes (mil) of the
    // area the rings enclose under the non-zero rule, each ring as it was
    // drawn. Every stroke keeps its whole width inside the area, and
    // together they cover all of it that a 3-mil stroke can reach, and
    // with thinner ones what is thinner than that: the edges stand where
    // the corners put them (convex corners rounded by the stroke), so a
    // clearance in a fill is as wide as it was drawn.
    // False when the contour is wider or taller than `maxSize` (mil), not
    // finite or beyond any board, or its columns would cross more than
    // kMaxFillCrossings edges: then only the outline is made, on the
    // corners as they are. A long
    // fill calls `progress` now and then with the share of columns done
    // (0 to 100), so the caller can keep the window alive; a short one
    // never does.
    bool ComputeFill(const std::function<void(int percent)>& progress = {},
                     double maxSize = kMaxFillSize);
    // The same for an area taken as it is, without rings of the contour's
    // own (a reader's united areas, normalised already); the outline of one
    // that cannot be filled follows the area's rings.
    bool ComputeFill(const CAreaSet& area, const std::function<void(int percent)>& progress = {},
                     double maxSize = kMaxFillSize);

private:
    struct Edge {
        double x1, y1, x2, y2;
        int type;
    };
    void SetPointsFrom(const std::vector<Edge>& segments);

    // An edge of the fill and the columns [first, end) it crosses, with its
    // line y = m x + b, worked out once for all its columns.
    struct ColumnEdge {
        std::size_t first, end;
        double m, b;
    };
    // A stroke of `width` along each edge of the ring.
    void OutlineRing(const std::vector<CDPoint>& ring, float width);
    // Strokes into each corner sharper than a right angle of the area's
    // rings (outer rings counter-clockwise, holes clockwise), each thinner
    // than the one before, where the outline's strokes of `radius` would
    // round it off: a pour cut to a point keeps its point.
    void FillSharpCorners(const std::vector<std::vector<CDPoint>>& rings, double radius);
    // Thin strokes along the strips of `area` (of `areaPieces` pieces) that
    // the strokes of `radius` along the rings of `inner` (the area shrunk by
    // `radius`) leave empty, where such a strip is all that joins two of
    // their pieces, and round a piece of the area they lose whole.
    void JoinStrips(const CAreaSet& area, std::size_t areaPieces, const CAreaSet& inner, double radius);
    // Thin strokes along what the strokes from `first` on leave bare of the
    // edges of `area` (rings `edges`): copper thinner than a stroke that
    // hangs off a wider piece, which neither joins pieces nor is a piece.
    void InkBareEdges(const CAreaSet& area, const std::vector<std::vector<CDPoint>>& edges, std::size_t first);
    // Whether a box of these corners is one the fill can take.
    static bool Fillable(const CDPoint& min, const CDPoint& max, double maxSize);
    // The strokes of a fillable area; false, with none made, for an area
    // whose columns cross too many edges.
    bool FillArea(const CAreaSet& area, const std::function<void(int percent)>& progress);

    // The fill's working lists, kept so that a reader filling thousands of
    // small areas does not set them up anew for each.
    std::vector<double> m_Columns;
    std::vector<ColumnEdge> m_Table;
    std::vector<const ColumnEdge*> m_Active;
    std::vector<double> m_Crossings;
    // The strokes into one sharp corner, before those that fit are kept.
    std::vector<CContourStroke> m_TipStrokes;
    // Where each ring but the last ends in m_Vertices.
    std::vector<std::size_t> m_RingEnds;
};
