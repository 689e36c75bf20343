// The copper an aperture leaves as a photoplot moves it: a flash at a point,
// a stroke from one point to another and an arc, each made into what the
// readers keep: tracks, round pads (the end pads of strokes and chords
// among them) and areas that the layer reader unites and fills. Every
// reader that draws copper from apertures draws it here.
#pragma once

#include "geometry/area_set.h"
#include "geometry/point.h"
#include "import/aperture_transform.h"

#include <memory>
#include <string>
#include <vector>

class CApertureTable;
struct CApertureRecord;
struct CFlashRecord;
struct CTrackRecord;

// The aperture a motion uses, as the reader looked it up.
struct CStrokeAperture {
    int shape = 0;          // 0 round, 1 rectangle, 2 oval or other, 3 macro
    float width = 0.0f;     // mil
    float height = 0.0f;
    int index = 0;          // its position in the aperture table
    const CApertureRecord* record = nullptr;  // none when the table lacks it
    // How the file's aperture transformations place it.
    CApertureTransform transform;
};

// The aperture of D code `code` with the reader's shape code for it; a code
// the table lacks is asked of the operator.
CStrokeAperture LookUpStrokeAperture(CApertureTable& table, const std::string& code, int shape);

// Where the copper goes: the reader that owns the records.
class CCopperOut {
public:
    virtual ~CCopperOut() = default;
    // A track of the reader's group and record number; none kept when its
    // width is not above zero (unless `keepAnyWidth`) or it is drawn clear.
    // `padTrack`: a track made in place of a pad.
    virtual CTrackRecord* Track(const CDPoint& a, const CDPoint& b, float width, int type, bool padTrack,
                                bool keepAnyWidth) = 0;
    // A round pad at the head or the tail of the flash list; none kept when
    // its radius is not above zero (unless `keepAnyRadius`) or it is drawn
    // clear.
    virtual CFlashRecord* Pad(const CDPoint& at, float radius, int type, bool head, bool keepAnyRadius) = 0;
    // The record counter moves on.
    virtual void NextRecord() = 0;
    // What follows is drawn clear: it cuts what was drawn before instead of
    // making records, so an arc follows its curve closely and keeps no
    // record of its own.
    virtual bool DrawnClear() const { return false; }
    // An arc's own record (the exact arc its chords follow), to be given
    // the reader's group and record number.
    virtual void ArcRecord(std::unique_ptr<CTrackRecord> /*arc*/) {}
    // Copper worked out as an area.
    virtual void Area(CAreaSet&& /*area*/) {}
    // A macro's outline, filled as a contour.
    virtual void Outline(const std::vector<CDPoint>& /*points*/) {}
    // A macro primitive that draws nothing known; a macro shape drawn with
    // fewer rings or corners than it asked for.
    virtual void UnsupportedPrimitive(int /*code*/) {}
    virtual void MacroCutShort() {}
};

// How the readers' copper differs.
struct CStrokeStyle {
    // A stroke's end pads are this much smaller than half its width; a
    // hairline's keep at least half of it.
    float padShrink = 0.03f;
    // The area-fill reader marks the records of strokes and flashes (tracks
    // joined, pads' last word 1) and gives a flash's records the aperture's
    // shape as their type.
    bool fillMarks = false;
    // The route reader's outline: a flash's records take the aperture's
    // shape, a rectangle's stroke is a track lengthened along its line, and
    // an arc keeps no record of its own, numbers each chord, keeps chord
    // pads of half the width whatever their size and ends where the file
    // puts its end. No holes, polygons or macros.
    bool route = false;

    static CStrokeStyle PlainLayer() { return {}; }
    static CStrokeStyle FillLayer() { return {0.5f, true, false}; }
    static CStrokeStyle Route() { return {0.0f, false, true}; }
};

// The angles an arc is cut into chords at: from a1 towards a2 by `step`.
struct CArcChords {
    CDPoint centre;
    double radius = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double step = 0.2;
    bool ccw = true;

    // The layer readers' cut (radius to the start), or the route reader's
    // (radius to the end, its angles as float, a longer step on large arcs).
    CArcChords(const CDPoint& start, const CDPoint& end, const CDPoint& c, bool ccw, bool route = false);
    // A step no longer than the one that keeps the chords within a
    // fraction of a mil of the curve: the edge of an area follows its arc.
    void Closely();
    // Another chord starts at `a` before the last one.
    bool More(double a) const { return ccw ? a + step < a2 : a2 < a - step; }
    double Next(double a) const { return ccw ? a + step : a - step; }
    CDPoint At(double a) const;
};

class CApertureStroke {
public:
    CApertureStroke(CCopperOut& out, const CStrokeStyle& style) : m_Out(out), m_Style(style) {}

    // A flash at `at`.
    void Flash(const CStrokeAperture& a, const CDPoint& at);
    // A stroke from `from` to `to`, a pad at its start when `startPad`;
    // true when the stroke took that pad (a stroke with round ends does).
    // A stroke of no length draws the aperture's pad as a track or a pad.
    bool Line(const CStrokeAperture& a, const CDPoint& from, const CDPoint& to, bool startPad);
    // An arc about `centre`; returns where it ends (the end of its last
    // chord, or the file's end for the route).
    CDPoint Arc(const CStrokeAperture& a, const CDPoint& start, const CDPoint& end, const CDPoint& centre,
                bool ccw);

private:
    float EndPadRadius(float width) const;
    void Mark(CTrackRecord* t) const;
    void Mark(CFlashRecord* f) const;
    void StrokeRectangle(const CStrokeAperture& a, const CDPoint& from, const CDPoint& to);
    void SweepRectangle(const CStrokeAperture& a, const CArcChords& chords);
    bool FlashAsArea(const CStrokeAperture& a, const CDPoint& at);
    void FlashMacro(const CStrokeAperture& a, double x, double y);

    // The flash of a rectangle or an oval turned off the axes.
    void FlashTurned(const CStrokeAperture& a, const CDPoint& at);
    // Marks an oval's track (none: nothing) and the pads of its round ends.
    void MarkOvalTrack(CTrackRecord* t);
    // A ring of an aperture shape drawn about `at` placed by m_T, turning
    // as it did.
    void Place(CRing& ring, const CDPoint& at) const;
    // A point of a macro primitive (turned by its own rotation already)
    // placed by m_T about the flash point.
    CDPoint PlaceAt(double x, double y, const CDPoint& local) const;

    struct CMacroPrimitive;
    static bool Exposed(const CMacroPrimitive& p);
    bool PrimitiveRings(const CMacroPrimitive& p, double x, double y, std::vector<CRing>& rings,
                        std::size_t& budget, bool& cutShort);
    bool PrimitiveRingsWithin(const CMacroPrimitive& p, double x, double y, std::vector<CRing>& rings,
                              std::size_t budget, bool& cutShort);
    void Primitive(const CMacroPrimitive& p, double x, double y);

    CCopperOut& m_Out;
    const CStrokeStyle m_Style;
    // The placing of the aperture drawn now, where it is not the identity.
    CApertureTransform m_T;
};
