// What the Gerber readers share beyond the block grammar: the file list, the
// shape codes kept from one read to the next, the backup that lets a refused
// file leave the model as it was, and their messages.
#pragma once

#include "import/gerber_blocks.h"
#include "platform/memory_use.h"
#include "platform/object_lists.h"
#include "records/aperture_records.h"
#include "records/copper_records.h"
#include "settings/gerber_format_dlg.h"

#include <memory>
#include <string>

class CBoardModel;

bool Contains(const std::string& text, const char* part);
// D01, D02, D03 and their short forms: operations, not aperture selections.
// Asked of every block: by its characters, not by six comparisons.
inline bool IsGerberOperation(const std::string& dWord)
{
    const std::size_t n = dWord.size();
    const char last = n ? dWord[n - 1] : '\0';
    return (n == 2 || (n == 3 && dWord[1] == '0')) && dWord[0] == 'D' && last >= '1' && last <= '3';
}

// A new stroke or pad with the fields every reader sets.
std::unique_ptr<CTrackRecord> NewGerberTrack(double x1, double y1, double x2, double y2,
                                             float width, int type, int group, int recordNo);
std::unique_ptr<CFlashRecord> NewGerberPad(double x, double y, float radius, int type,
                                           int recordNo);

// The aperture index of a record: in full, and in its byte up to 255.
template <class Record>
void SetApertureIndex(Record* record, int index)
{
    if (record) {
        record->apertureNo = index;
        record->aperture = static_cast<std::uint8_t>(index < 255 ? index : 255);
    }
}

// Pads the readers put at the head or the tail of a flash list. Building
// the list once at the end keeps each insertion at the head cheap.
class CPadCollector {
public:
    CFlashRecord* Add(std::unique_ptr<CFlashRecord> pad, bool head);
    // Room for this many head pads: the list then never moves while it grows.
    void Reserve(std::size_t heads) { ReserveInLargePages(m_Heads, heads); }
    // Head pads newest first, then the tail pads in order, into `list`
    // (which is replaced).
    void MoveInto(COwnedList<CFlashRecord>& list);
    void Clear();
    // The pads added so far at the head and at the tail, in the order added.
    std::size_t Heads() const { return m_Heads.size(); }
    std::size_t Tails() const { return m_Tails.size(); }
    CFlashRecord* Head(std::size_t i) const { return m_Heads[i].get(); }
    CFlashRecord* Tail(std::size_t i) const { return m_Tails[i].get(); }
    // Drops the pads `dead` names.
    template <class Dead>
    void RemoveIf(Dead dead)
    {
        for (COwnedList<CFlashRecord>* list : {&m_Heads, &m_Tails})
            std::erase_if(*list, [&](const std::unique_ptr<CFlashRecord>& f) { return dead(f.get()); });
    }

private:
    COwnedList<CFlashRecord> m_Heads, m_Tails;
};

// The room worth setting aside for the tracks a read of the files joined by
// ";" makes, from their size: a list that grows record by record is moved
// to fresh memory each time it doubles, and the memory that is set aside
// but never written costs nothing. Pads come two to a track.
std::size_t ExpectedGerberTracks(const std::string& paths);

// Aperture shape codes (0 round, 1 rectangle, 2 other, 3 macro) that the
// layer reader and the route reader each keep between reads.
struct CGerberShapeCodes {
    int layer = 0;
    int route = 0;
};
extern CGerberShapeCodes g_GerberShapeCodes;

// Takes the next name of a ";"-separated list off `rest`; false when no
// name is left.
bool NextGerberPath(std::string& rest, std::string& name);

// The aperture table, the macros, the number format and (with `copper`)
// the copper lists as they were before a read, which starts with empty
// copper lists; Restore puts them back, Keep forgets them.
class CGerberReadBackup {
public:
    CGerberReadBackup(CBoardModel& model, bool copper);
    ~CGerberReadBackup();
    void Restore();
    void Keep() { m_Active = false; }

private:
    CBoardModel& m_Model;
    bool m_Active = true;
    bool m_Copper;
    COwnedList<CTrackRecord> m_Tracks;
    COwnedList<CFlashRecord> m_Flashes;
    CRefList<CTrackRecord> m_PadTracks;
    std::vector<CApertureRecord> m_Apertures;
    std::size_t m_MacroCount = 0;
    CGerberFormatDlg m_Format;
    float m_UnitFactor = 0.0f;
    int m_Metric = 0;
    float m_DominantPad = 0.0f;
    CPadRunStatistic m_PadRuns;
    int m_GridStep = 0;
    int m_AreaFillFlag = 0;
    CGerberShapeCodes m_Shapes;
};

// Subtracts the data origin from the tracks (arc records keep their angles)
// and the pads.
void ShiftToDataOrigin(COwnedList<CTrackRecord>& tracks, COwnedList<CFlashRecord>& pads);
void ShiftPadsToDataOrigin(COwnedList<CFlashRecord>& pads);

// The centre of an arc from its I and J offsets: signed offsets for the
// dialects that write them (and in multi-quadrant mode), else the one of
// the four sign choices whose radii to start and end agree and about which
// the arc, turning counter-clockwise when `ccw`, spans at most 90 degrees.
CDPoint GerberArcCentre(const CDPoint& start, const CDPoint& end, double i, double j,
                        bool signedOffsets, bool ccw);

// How far (mil) the end of an arc of `radius` may lie off the circle
// through its start: the rounding of the files' numbers (a few decimals of
// a millimetre), and no more.
double GerberArcTolerance(double radius);

// Why an arc from `start` to `end` with offsets `i`, `j` is none the format
// draws: its end lies off the circle through its start about its centre by
// more than GerberArcTolerance, or, single-quadrant outside the signed
// dialects, no centre its offsets allow brings it there within a quarter
// turn. A reader whose points are cut to whole mil gives `cut` 1: the arcs
// its cut points could make of a drawable one pass too. Empty for an arc
// that can be drawn.
std::string UndrawableGerberArc(const CDPoint& start, const CDPoint& end, double i, double j,
                                bool multiQuadrant, bool ccw, double cut);

// Why an image parameter (%IP, %MI, %SF, %IR, %AS, %OF, %KO) makes the
// board one the readers would draw wrong: it inverts, mirrors, scales,
// rotates, exchanges the axes of, shifts or knocks out the image. Empty for
// any other parameter, and for one that leaves the image as it is.
std::string UnappliedImageParameter(const std::string& param);

// The messages of a file the readers cannot take as it is.
std::string TruncatedFileMessage(const std::string& path, long line);
std::string RefusedNumberMessage(const std::string& path, long line);
// A D code past what the aperture table holds, at a line of a file.
std::string DCodeBeyondTableMessage(const std::string& path, long line, const std::string& code);
// Copies (of an aperture block's flashes, of a step and repeat) past what a
// file may make: `what` names the construct, `most` the bound.
std::string TooManyCopiesMessage(const std::string& path, long line, const std::string& what,
                                 std::size_t most);
// A construct of the aperture blocks, step and repeat or aperture scale
// that cannot be drawn (one of the IDS_GERBER_ block messages), naming
// `value` (a D code, a parameter).
std::string GerberConstructMessage(unsigned id, const std::string& path, long line,
                                   const std::string& value);
// Copper that reaches beyond any machine table, from a line of a file on.
std::string BoardBeyondTableMessage(const std::string& path, long line);
void ReportMacroDivisionByZero(const std::string& path);
// A macro shape with more rings or corners than a pad has was drawn with
// fewer.
void ReportMacroCutShort(const std::string& path);
void ReportBoardBeyondTable(const std::string& path);
void ReportUnsupportedPrimitive(const std::string& path, int code);
void ReportWideApertureTable(std::size_t count);
void ReportAreaTooLarge(const std::string& path);
void ReportAreaNotClosed(const std::string& path);
// A line or an arc (its G code) stroked with the macro aperture `aperture`
// at a line of a file drew nothing.
void ReportMacroStroke(const std::string& path, long line, const std::string& code, const std::string& aperture);
// A long area fill shows how far it is on the status line and keeps the
// window alive; a negative share clears the line once it is done.
void ShowFillProgress(const std::string& path, int percent);
