// The drill-program interpreter. It reads Excellon drill programs, their
// Allegro variant and the program's own drill-style texts (registration
// holes, route and measurement data) in two ways:
//  - block by block over the lines of a text window: Attach, ReadHeader, then
//    ReadNextBlock until DRILL_END; with Excellon pattern repetition;
//  - line by line from a file with ParseLine (the Allegro tool lines and the
//    R repeat word); the drill import reads with ParseLineAt after
//    BeginFile, which gives it the same pattern repetition as the block
//    walk: the caller reads on at NextLine().
// Numbers are decoded with the drill format of g_DrillFormatDlg, except for
// what the file declares itself in ParseLine ("METRIC"/"INCH" lines with
// their zero format and digits, ";FILE_FORMAT=a:b" comments, M71/M72) and
// what a caller's reading chooses for the rest; positions and sizes come out
// in mil.
#pragma once

#include "geometry/point.h"
#include "platform/win_types.h"
#include "ui/line_store.h"

#include <array>
#include <string>
#include <vector>

class CEditWnd;

// The mil in one of the unit a word names ("MM", "mils", "in", in any case);
// 0 for a word that names no unit.
double MilPerUnit(std::string word);

class CDrillReader;
// The message for the line a text window's reading stopped at, its word's
// number unreadable (or longer than any number field): `textName` names the
// window. Empty while every word read so far could be.
std::string UnreadableTextLine(const CDrillReader& reader, const std::string& textName);

// What a line turned out to be.
constexpr int DRILL_END = 255;          // end of the text (or no window)
constexpr int DRILL_NOTHING = 254;
constexpr int DRILL_HEADER_END = 253;   // "%"
constexpr int DRILL_TOOL = 252;         // tool number and size set
constexpr int DRILL_M_CODE = 251;       // "M48" or any M word
constexpr int DRILL_POSITION = 250;     // output point set, or an arc word
constexpr int DRILL_REPEAT = 249;       // R line (ParseLine only)
// A slot from the slot start to the output point (ParseLine only): a G85
// line, or a G01 cut while a routing tool is down (M15 to M16).
constexpr int DRILL_SLOT = 248;
constexpr int DRILL_ORIGIN = 93;        // G93
constexpr int DRILL_ABSOLUTE = 90;      // G90
constexpr int DRILL_INCREMENTAL = 91;   // G91

// Longest number field a word may hold; longer ones are read cut to it.
constexpr std::size_t DRILL_NUMBER_FIELD = 19;

// Repeats one reading of a text may make. Real programs repeat a pattern a
// few dozen times; the bound only stops a text that would repeat for ever.
constexpr int DRILL_MAX_REPEATS = 4096;

// Why the last M02 or M26 made no repetition, where it asked for one.
enum class CDrillRepeatRefusal {
    None,
    NoPattern,   // no offset, or no whole pattern (M25 to M01) before it
    Bound,       // repeats beyond the bound, or a repeat inside its own repetition
};

// What a drill file says of its own number format; -1 where it says nothing.
// A unit brings the digits usual for it (inch 2.4, metric 3.3) unless the
// file gives a digit format too: a file naming its unit was written for
// readers that assume those digits.
struct CDrillDeclaration {
    int inchMM = -1;    // 0 inch, 1 metric (coordinates and tool sizes)
    int zeroSup = -1;   // as CDrillFormatDlg::dZeroSup
    int unitInt = -1;
    int unitDec = -1;
    // The digits were stated (";FILE_FORMAT=2:3" or "000.000"), not taken
    // for the unit: a unit line after them keeps them.
    bool digitsStated = false;

    // Takes a "METRIC"/"INCH" header line ("INCH,TZ", "METRIC,LZ,000.000");
    // false for any other line.
    bool ReadUnitLine(const std::string& line);
    // Takes a ";FILE_FORMAT=a:b" comment, as several CAD tools state their
    // digits beside a unit line that names none; false for any other line.
    bool ReadFormatComment(const std::string& line);
    // M71 (metric) or M72 (inch) without a digit format.
    void SetUnit(int metric);
};

// A reading of a file's numbers chosen by the caller, for what the file does
// not state: a unit and zeros the file names and digits it states stay; the
// digits a unit line only implies and the drill format's give way. -1 leaves
// a member to the file and the drill format.
struct CDrillReading {
    int unitInt = -1;
    int unitDec = -1;
    int inchMM = -1;    // coordinates only: the sizes' unit is the size check's
    int zeroSup = -1;
    // The zeros and digits of this reading stand also against those the
    // file declares (its unit stays): for a file whose numbers are not
    // written as its header says.
    bool overDeclared = false;
};

// The store base is kept for the callers that treat a reader as a line store;
// the reader itself reads the store of the window it is attached to.
class CDrillReader : public CLineEdit {
public:
    CDrillReader();

    // Remembers the window; its line store becomes the source once the
    // window has been created.
    void Attach(CEditWnd* wnd);
    // Resets the walk and scans the text for the header end and the pattern
    // ends. Does nothing for a window that has not been created.
    void ReadHeader();
    // Interprets the next line of the attached text.
    int ReadNextBlock();
    // Interprets one line of a drill file (its line feed already cut off).
    int ParseLine(const std::string& line);
    // The file form with pattern repetition: BeginFile starts a file, then
    // each line goes to ParseLineAt with its index (from 0); the line to read
    // next is NextLine(), a line already read again while a pattern is
    // repeated. EndFile gives back what repetitions a file left open.
    void BeginFile();
    int ParseLineAt(int index, const std::string& line);
    int NextLine() const { return m_CurrentLine; }
    void EndFile();
    // A pattern repetition is being read (file form).
    bool Repeating() const { return m_FileRepeats && !m_ActivePatternEnds.empty(); }
    // The index of the repeat line that opened the outermost repetition.
    int OuterRepeatLine() const
    {
        return m_OpenRepeatLines.empty() ? -1 : m_OpenRepeatLines.front();
    }
    CDrillRepeatRefusal RepeatRefusal() const { return m_RepeatRefusal; }
    // A step of the pattern's own coordinates turned as the repetition turns
    // them (file form; unchanged outside a repetition).
    void OrientStep(float* x, float* y) const;
    // The last tool line stated its size's unit ("... = 0.8 ... MM"): the
    // size is in mil whatever the file's number format.
    bool ToolSizeInMil() const { return m_ToolSizeInMil; }
    // A comment that gives a tool's size in a named unit ("; T1 0.800mm",
    // ";T01 0.0315in"): the tool, the size in mil and its words as written.
    static bool ReadToolSizeComment(const std::string& line, int* tool, float* mil,
                                    std::string* written);

    // Word readers: `word` points at the word's letter (null: no word). Each
    // reads the characters after the letter and returns 0 only for no word.
    static int ParseIntWord(const char* word, int* value);
    static int ParseFloatWord(const char* word, float* value);
    int ParseCoordWord(const char* word, float* value);
    int ParseSizeWord(const char* word, float* value);
    int ParseCoordF(const char* word, double* value);

    // The last block drew (G01, G02, G03) rather than moved (G00).
    bool DrawFlag() const { return m_Code >= 1 && m_Code <= 3; }
    // A number field of the last ParseLine was longer than DRILL_NUMBER_FIELD.
    bool NumberTooLong() const { return m_NumberTooLong; }
    // A word of the last ParseLine whose number cannot be read ("X:0100",
    // "Y01,00", "C-"): as written, or empty when every word was readable.
    // Read on, such a word would be a 0 or a number cut short.
    const std::string& UnreadableWord() const { return m_UnreadableWord; }
    // What the lines read so far declared of the number format.
    const CDrillDeclaration& Declaration() const { return m_Declared; }
    // The reading the coordinates are decoded in now: what the file declared,
    // the caller's reading and the drill format, as ParseNumber picks them
    // (unitDec 0 with left-aligned digits: the decimals are what follows).
    CDrillReading CoordinateReading() const;
    void SetReading(const CDrillReading& reading) { m_Reading = reading; }
    // The last ParseLine selected a tool and drilled a hole at the output
    // point on the same line ("T1X010000Y010000").
    bool ToolLineDrills() const { return m_ToolLineDrills; }
    // The last ParseLine moved in route mode (G00): the point is a hole
    // only unless the routing tool goes down there (M15) next.
    bool RouteMove() const { return m_RouteMove; }
    // The last G word of the file form was a circular move (G02, G03).
    bool ArcMove() const { return m_ArcMove; }
    // The last ParseLine put a routing tool down (M15).
    bool ToolDown() const { return m_ToolDown && m_Code == 15; }

    int m_Swap = 0;                 // axis exchange of the current repetition
    POINT m_MirrorSign{1, 1};       // X and Y sign of the current repetition
    CEditWnd* m_Window = nullptr;
    int m_ToolNumber = 0;
    float m_ToolSize = 0.0f;        // mil
    float m_HValue = 0.0f;
    float m_Feed = 0.0f;
    float m_OutX = 0.0f, m_OutY = 0.0f, m_OutZ = 0.0f;     // what a 250 reports
    float m_CurX = 0.0f, m_CurY = 0.0f, m_CurZ = 0.0f;     // modal coordinates
    float m_PrevX = 0.0f, m_PrevY = 0.0f, m_PrevZ = 0.0f;
    float m_OriginX = 0.0f, m_OriginY = 0.0f;              // from G93
    int m_RepeatCount = 0;          // from an R line
    float m_RepeatStepX = 0.0f, m_RepeatStepY = 0.0f;
    float m_SlotStartX = 0.0f, m_SlotStartY = 0.0f;        // of a DRILL_SLOT
    CDPoint m_ExtentMax{0.0, 0.0};
    CDPoint m_ExtentMin{0.0, 0.0};
    float m_A = 0.0f;
    double m_I = 0.0, m_J = 0.0;
    int m_Code = 0;                 // the last G or M number
    float m_Scale = 0.01f;
    int m_CurrentLine = 0;          // the line the next ReadNextBlock reads
    int m_Absolute = 1;
    CLineEdit* m_Source = nullptr;
    std::string m_LineText;
    int m_PatternStart = -1;
    int m_HeaderEndLine = 0;
    float m_PatternOffsetX = 0.0f, m_PatternOffsetY = 0.0f;
    // The line after each pattern end ("M01", "M24") of the text. The table
    // and the set of open repetitions have no fixed size.
    std::vector<int> m_PatternEnds;
    int m_CurrentPatternEnd = -1;   // position in m_PatternEnds, -1 none
    std::vector<int> m_ActivePatternEnds;
    int m_NegateY = 0;              // toggled by G71 and G72

private:
    int ParseNumber(const char* word, double* value, int metric);
    void ApplyMCode(int code);
    void StartRepeat(bool restoreOffset);
    // A pattern placed where it was written: no offset, mirror or exchange.
    void ResetPatternPlacement();
    void ReadAxes(bool negate, bool* moved);
    void TakeLine(const std::string& raw);
    void ReadOrigin();
    void ReadToolWords();
    void TakeOutput();
    void FileRepeatCode(int code);
    int ReadSlotLine(std::size_t g85);
    // Notes `word` (its letter; null: none) when its number cannot be read.
    void CheckWord(const char* word);

    bool m_NumberTooLong = false;
    std::string m_UnreadableWord;
    bool m_ToolLineDrills = false;
    bool m_RouteMove = false;
    bool m_ArcMove = false;
    bool m_ToolDown = false;        // M15 until M16, M17 or G05
    bool m_ToolSizeInMil = false;
    bool m_FileRepeats = false;     // BeginFile: M25 to M08 repeat in ParseLine
    CDrillRepeatRefusal m_RepeatRefusal = CDrillRepeatRefusal::None;
    // The entries of the value stacks when the file began.
    std::array<int, 3> m_StackBase{0, 0, 0};
    CDrillDeclaration m_Declared;
    CDrillReading m_Reading;
    // The repeat lines whose repetition is open, and the jumps back left in
    // this walk: a text can never send the reader round without end.
    std::vector<int> m_OpenRepeatLines;
    int m_JumpsLeft = 0;
};

extern CDrillReader g_DrillReader;
