// Drill import: the drill file of a job into the hole list, the tool sizes of
// the CAD drill report beside it, and the order of the tools by diameter.
#include "import/drill_import.h"

#include "geometry/text_tokens.h"
#include "import/drill_reader.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "platform/line_reader.h"
#include "platform/resources.h"
#include "records/board_records.h"
#include "resource_ids.h"
#include "settings/drill_format_dlg.h"
#include "settings/work_order_dlg.h"
#include "ui/line_store.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {


// Holes the repeat lines of one file may make together: a row of them at
// the finest pitch a drill makes (about 4 mil) would still span more than
// any machine table. Beyond it a count is a broken number, and the holes
// would fill the memory.
constexpr long kMaxRepeatHoles = 100000;
// Lines that pattern repeats may read again: ten for each repeated hole a
// board may hold. A pattern of comments and tool changes makes no holes,
// but it must not keep the reading busy for hours either.
constexpr long kMaxRepeatLines = 10 * kMaxRepeatHoles;

// 1.25 mm in mil: what a cleared size table holds for tools 0 and 30.
constexpr float kDefaultDrillSize = 49.2126f;

bool InSizeTable(int tool)
{
    return tool >= 0 && tool < DRILL_TOOL_SIZES;
}

// A drill program is text: a control character other than a tab means the
// file is something else (or broken), and reading on would only make noise.
bool IsTextLine(const std::string& line)
{
    for (unsigned char c : line)
        if ((c < 0x20 && c != '\t' && c != '\r' && c != 0x1a) || c == 0x7f)
            return false;
    return true;
}

// An RS-274X photoplot (a drill drawing some CAM tools export as their
// drill data) opens with parameter blocks no drill program has.
bool IsGerberParameterLine(const std::string& line)
{
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '%' || line.find('*', at) == std::string::npos)
        return false;
    for (const char* parameter : {"%FS", "%MO", "%AD", "%AM"})
        if (line.compare(at, 3, parameter) == 0)
            return true;
    return false;
}

// The most digits a coordinate word of `line` written as digits alone (no
// decimal point, its sign left off) has; 0 for none.
std::size_t LongestDigitField(const std::string& line)
{
    std::size_t longest = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != 'X' && line[at] != 'Y')
            continue;
        std::size_t end = at + 1;
        if (end < line.size() && (line[end] == '-' || line[end] == '+'))
            ++end;
        const std::size_t first = end;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
            ++end;
        if (end < line.size() && line[end] == '.')
            continue;
        longest = std::max(longest, end - first);
    }
    return longest;
}

// A slot, drilled as a row of holes: the diameter is known only once the
// whole file has told its size unit.
struct Slot {
    CDrillTool* tool;
    CDPoint from, to;
};

// Holes along the slot no further apart than a third of the diameter, so
// no web stays between them; both ends are holes.
long SlotHoleCount(const Slot& slot)
{
    const double length = std::hypot(slot.to.x - slot.from.x, slot.to.y - slot.from.y);
    const double pitch = slot.tool->diameter / 3.0;
    if (length < 0.001)
        return 1;
    if (!(pitch > 0.0))
        return 2;
    return static_cast<long>(std::min(std::ceil(length / pitch), 1.0e9)) + 1;
}

std::string FormatText(unsigned id, ...)
{
    va_list args;
    va_start(args, id);
    std::string text = VFormat(LoadResString(id).c_str(), args);
    va_end(args);
    return text;
}

// A line without its comment, in capitals.
std::string ProgramText(const std::string& line)
{
    std::string text = line.substr(0, line.find(';'));
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Whether a line, its comment left out, ends the program: an M word of 30,
// or of 0 written with its digits ("M00"; an "M" alone is no code).
bool EndsProgram(const std::string& line)
{
    const std::string text = ProgramText(line);
    for (std::size_t m = text.find('M'); m != std::string::npos; m = text.find('M', m + 1)) {
        std::size_t end = m + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == m + 1)
            continue;
        const int code = std::atoi(text.c_str() + m + 1);
        return code == 30 || code == 0;
    }
    return false;
}

// Whether a line, its comment left out, begins a drill program (M48) or
// holds an X or Y word with a value.
bool HoldsProgramOrCoordinates(const std::string& line)
{
    const std::string text = ProgramText(line);
    if (text.find("M48") != std::string::npos)
        return true;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if ((text[i] == 'X' || text[i] == 'Y') &&
            (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '-' ||
             text[i + 1] == '+' || text[i + 1] == '.'))
            return true;
    return false;
}

CDrillTool* AddTool(COwnedList<CDrillTool>& tools, int toolNumber, float diameter)
{
    auto tool = std::make_unique<CDrillTool>();
    tool->toolNumber = toolNumber;
    tool->diameter = diameter;
    tool->mode = 1;
    return AddTail(tools, std::move(tool));
}

const CDPoint* AddHole(CDrillTool* tool, double x, double y)
{
    return AddTail(tool->holes, std::make_unique<CDPoint>(x, y));
}

// The report beside the drill file: the file name's extension replaced (a
// point in a folder name stays where it is).
std::string ReportPath(const std::string& drillPath, const std::string& extension)
{
    std::size_t nameStart = drillPath.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t dot = drillPath.find('.', nameStart);
    return drillPath.substr(0, dot) + extension;
}

struct ReportDialect {
    const char* extension;
    const char* marker;
    int linesAfterMarker;
    bool clearsTable;
    bool toolAfterLetter;    // "T1" rather than "1"
    const char* endMarker;   // a row containing it ends the table
    std::size_t minRowLength;
};

// The tool number and size words of a report row; the tool's letter, where
// the dialect writes one, is cut off and returned (0 when there is none).
char RowWords(const ReportDialect& dialect, const std::string& line, std::string& tool,
              std::string& size)
{
    std::istringstream words(line);
    words >> tool >> size;
    char letter = 0;
    if (dialect.toolAfterLetter && !tool.empty()) {
        letter = tool[0];
        tool.erase(0, 1);
    }
    return letter;
}

// A line that gives a tool and a size as a row of the dialect does ("T1
// 0.8mm", "1 35"): a heading, a rule or a line of units never does.
bool IsToolRow(const ReportDialect& dialect, const std::string& line)
{
    std::string tool, size;
    const char letter = RowWords(dialect, line, tool, size);
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (dialect.toolAfterLetter && !std::isalpha(static_cast<unsigned char>(letter)))
        return false;
    return !tool.empty() && std::all_of(tool.begin(), tool.end(), digit) && !size.empty() &&
           (digit(size[0]) || (size[0] == '.' && size.size() > 1 && digit(size[1])));
}

// Whether the line holds the words of `phrase`, however many blanks or tabs
// stand between them: a report whose columns were lined up with tabs has
// "Hole\tSize" for its heading.
bool HoldsPhrase(const std::string& line, const std::string& phrase)
{
    auto words = [](const std::string& text) {
        std::string spaced;
        for (char c : text) {
            const bool blank = c == ' ' || c == '\t';
            if (!blank)
                spaced += c;
            else if (!spaced.empty() && spaced.back() != ' ')
                spaced += ' ';
        }
        return spaced;
    };
    return words(line).find(words(phrase)) != std::string::npos;
}

const ReportDialect* FindReportDialect(const std::string& dialect)
{
    static const ReportDialect protel{".drr", "Hole Size", 2, true, true, "--------", 0};
    static const ReportDialect orcad{".DTS", "SPEED", 2, true, true, nullptr, 0};
    static const ReportDialect pads{".rep", "Tool", 2, false, false, nullptr, 0};
    static const ReportDialect workbench{".rep", "Tool", 1, false, false, nullptr, 11};
    if (dialect == "PROTEL")
        return &protel;
    if (dialect == "ORCAD")
        return &orcad;
    if (dialect == "PADS" || dialect == "POWERPCB")
        return &pads;
    if (dialect == "WORKBENCH")
        return &workbench;
    return nullptr;
}

}  // namespace

bool LoadDrillFile(const std::string& path, COwnedList<CDrillTool>& holeList,
                   const std::function<void()>& loaded, const CDrillReading* reading,
                   CDrillLoadNotes* told)
{
    CDrillReader reader;
    if (reading)
        reader.SetReading(*reading);
    CTextLineReader file;
    if (!CheckReadableFile(path, IDS_DRILL_OPEN_ERROR))
        return false;
    if (!file.Open(path)) {
        AfxMessageBox(WithName(IDS_DRILL_OPEN_ERROR, path), MB_OK);
        return false;
    }

    // The tools are gathered apart and take the place of the hole list only
    // when the whole file has been read, so a broken file loses nothing.
    const auto sizesBefore = g_ToolSizes;
    auto refuse = [&](const std::string& text) {
        g_ToolSizes = sizesBefore;
        if (!told || !told->quiet)
            AfxMessageBox(text, MB_OK);
        return false;
    };
    COwnedList<CDrillTool> tools;
    CDrillTool* current = nullptr;
    long endLine = 0, afterEndLine = 0;
    // Whether the program ended (M30, or M00 where it is no tool select),
    // and the last line that held anything: a file that stops without its
    // end may have been cut short.
    bool ended = false;
    long lastLine = 0;
    std::string lastText;
    long repeatedHoles = 0;
    long patternHoles = 0;   // made by pattern repeats
    long patternLines = 0;   // read again by pattern repeats
    // Sizes that comments state for tools ("; T1 0.800mm"), for the tools
    // the file gives none; a tool whose comments disagree gets none.
    struct CommentSize {
        float mil;
        long line;
        std::string written;
        bool ambiguous;
    };
    std::map<int, CommentSize> commentSizes;
    // Tools first named without a size, and where.
    struct Sizeless {
        CDrillTool* tool;
        long line;
        const CommentSize* comment;
        long sizedLine = 0;   // where a size came after holes were drilled
    };
    std::vector<Sizeless> sizeless;
    // The tool each number drills with now, and its size as the file wrote
    // it (before any unit is settled): a tool given a new size in the body
    // drills its later holes at that size.
    struct InForce {
        CDrillTool* tool;
        float read;
    };
    std::map<int, InForce> toolsInForce;
    std::map<const CDrillTool*, float> sizeAsRead;
    // Tools whose size was stated with its unit: in mil already, they take
    // no part in the unit check.
    std::vector<CDrillTool*> sizeInMil;
    auto statedInMil = [&](const CDrillTool* tool) {
        return std::find(sizeInMil.begin(), sizeInMil.end(), tool) != sizeInMil.end();
    };
    std::vector<Slot> slots;
    // Tools whose size was read before the file named its unit: the unit in
    // force where each first drills is the one its size was written in.
    std::vector<CDrillTool*> sizeUnitOpen;
    // A route-mode move is a hole unless the routing tool goes down there.
    struct RouteStart {
        bool waiting = false;
        CDrillTool* tool = nullptr;
        CDPoint at{0.0, 0.0};
    } routeStart;
    auto slotTool = [&](const CDrillTool* tool) {
        return std::any_of(slots.begin(), slots.end(),
                           [&](const Slot& slot) { return slot.tool == tool; });
    };
    auto currentTool = [&]() {
        if (!current) {
            // Holes before any tool: a tool 1 of its own; a later T1 with
            // another size drills its holes at that size.
            current = AddTool(tools, 1, 1.0f);
            sizeAsRead[current] = 1.0f;
            toolsInForce[1] = {current, 1.0f};
        }
        return current;
    };
    auto settleSizeUnit = [&](CDrillTool* tool) {
        auto open = std::find(sizeUnitOpen.begin(), sizeUnitOpen.end(), tool);
        const int unit = reader.Declaration().inchMM;
        if (open == sizeUnitOpen.end() || unit < 0)
            return;
        sizeUnitOpen.erase(open);
        const int readIn = g_DrillFormatDlg.dInchMMSize;
        if (unit == readIn)
            return;
        const float was = tool->diameter;
        tool->diameter = unit == 1 ? static_cast<float>(tool->diameter / 25.4)
                                   : static_cast<float>(tool->diameter * 25.4);
        // The table holds a number's first size; another size of the
        // number lives in its own tool only.
        if (InSizeTable(tool->toolNumber) && g_ToolSizes[tool->toolNumber] == was)
            g_ToolSizes[tool->toolNumber] = tool->diameter;
    };
    auto drillHole = [&](double x, double y) {
        CDrillTool* tool = currentTool();
        settleSizeUnit(tool);
        AddHole(tool, x, y);
        if (reader.Repeating())
            ++patternHoles;
    };

    // A pattern repeat (M02, M26) reads the lines from the pattern start
    // again: the lines from there on are kept, lines before it are not.
    reader.BeginFile();
    struct FileEnd {
        CDrillReader& reader;
        ~FileEnd() { reader.EndFile(); }
    } fileEnd{reader};
    std::vector<std::string> kept;
    int keptFrom = 0;
    int linesRead = 0;
    int index = 0;
    std::size_t longestField = 0;
    std::string line;
    for (;;) {
        const bool fresh = index >= linesRead;
        if (fresh) {
            if (!file.ReadLine(line))
                break;
            ++linesRead;
        } else if (index >= keptFrom) {
            line = kept[static_cast<std::size_t>(index - keptFrom)];
            ++patternLines;
        } else {
            return refuse(FormatText(IDS_DRILL_BAD_LINE, path.c_str(), long(index) + 1));
        }
        const long lineNumber = long(index) + 1;
        if (fresh && line.find_first_not_of(" \t\r") != std::string::npos) {
            lastLine = lineNumber;
            lastText = line;
        }
        if (fresh) {
            if (!IsTextLine(line))
                return refuse(FormatText(IDS_DRILL_BAD_LINE, path.c_str(), lineNumber));
            if (IsGerberParameterLine(line))
                return refuse(FormatText(IDS_DRILL_IS_GERBER, path.c_str()));
            int tool = 0;
            float mil = 0.0f;
            std::string written;
            if (CDrillReader::ReadToolSizeComment(line, &tool, &mil, &written)) {
                auto [at, first] = commentSizes.try_emplace(tool, CommentSize{mil, lineNumber,
                                                                              written, false});
                if (!first && std::fabs(at->second.mil - mil) > 0.01f)
                    at->second.ambiguous = true;
            }
        }
        const int code = reader.ParseLineAt(index, line);
        if (reader.NumberTooLong())
            return refuse(FormatText(IDS_DRILL_BAD_LINE, path.c_str(), lineNumber));
        if (!reader.UnreadableWord().empty())
            return refuse(FormatText(IDS_DRILL_WORD_UNREADABLE, path.c_str(), lineNumber,
                                     reader.UnreadableWord().c_str()));
        // M30 ends the program: what follows it is never drilled. A second
        // program or holes after it are told of, never dropped in silence.
        if (code == DRILL_M_CODE && EndsProgram(line))
            ended = true;
        if (code == DRILL_M_CODE && reader.m_Code == 30) {
            endLine = lineNumber;
            for (long after = lineNumber + 1; fresh && file.ReadLine(line); ++after)
                if (HoldsProgramOrCoordinates(line)) {
                    afterEndLine = after;
                    break;
                }
            break;
        }
        // Canned text is drilled in the machine's own letters, and a routed
        // arc cuts along a circle: neither is a row of holes this reader
        // can make, so the file is refused at the line rather than read
        // without them (or with a hole at the arc's end).
        if (code == DRILL_M_CODE && (reader.m_Code == 97 || reader.m_Code == 98))
            return refuse(WithValues(IDS_VALUE_NOT_KEPT,
                                     {path, std::to_string(lineNumber),
                                      "the canned text M" + std::to_string(reader.m_Code) +
                                          " is drilled in the machine's own letters, which is not supported"}));
        if ((code == DRILL_POSITION || code == DRILL_SLOT) && reader.ArcMove())
            return refuse(WithValues(IDS_VALUE_NOT_KEPT,
                                     {path, std::to_string(lineNumber),
                                      "the routed arc G0" + std::to_string(reader.m_Code) +
                                          " is not supported"}));
        if (routeStart.waiting && code != DRILL_NOTHING) {
            routeStart.waiting = false;
            if (!reader.ToolDown()) {
                current = routeStart.tool;
                drillHole(routeStart.at.x, routeStart.at.y);
            }
        }
        if (code == DRILL_POSITION || code == DRILL_SLOT || code == DRILL_REPEAT ||
            (code == DRILL_TOOL && reader.ToolLineDrills()))
            longestField = std::max(longestField, LongestDigitField(line));
        switch (code) {
        case DRILL_TOOL: {
            const int number = reader.m_ToolNumber;
            if (number == 0)
                break;
            // A tool of negative diameter would travel into the job's
            // project, which could then not be read again: the file is
            // refused at its line.
            if (reader.m_ToolSize < 0.0f)
                return refuse(WithValues(IDS_VALUE_NOT_KEPT,
                                         {path, std::to_string(lineNumber),
                                          "the drill tool T" + std::to_string(number) +
                                              " has a negative diameter"}));
            float diameter = reader.m_ToolSize;
            bool sizeRead = reader.m_ToolSize != 0.0f;
            bool inMil = reader.ToolSizeInMil();
            auto inForce = toolsInForce.find(number);
            CDrillTool* before = inForce == toolsInForce.end() ? nullptr : inForce->second.tool;
            // A tool the file first names with no size at all takes the
            // size a comment states for it.
            const CommentSize* comment = nullptr;
            if (!before && diameter == 0.0f &&
                (!InSizeTable(number) || g_ToolSizes[number] == 0.0f)) {
                auto found = commentSizes.find(number);
                if (found != commentSizes.end() && !found->second.ambiguous) {
                    comment = &found->second;
                    diameter = comment->mil;
                    sizeRead = inMil = true;
                }
            }
            // A size the table held before the file (from a report or the
            // operator) is the tool's whatever the file writes.
            if (InSizeTable(number) && sizesBefore[number] != 0.0f) {
                diameter = sizesBefore[number];
                sizeRead = false;
            }
            if (!before) {
                current = AddTool(tools, number, diameter);
                sizeAsRead[current] = diameter;
                if (diameter == 0.0f || comment)
                    sizeless.push_back({current, lineNumber, comment});
                if (InSizeTable(number) && g_ToolSizes[number] == 0.0f)
                    g_ToolSizes[number] = diameter;
            } else if (!sizeRead || diameter == inForce->second.read) {
                current = before;   // selected again, at the size in force
            } else if (before->diameter == 0.0f) {
                // Sized only after its first select: the holes drilled
                // before had no size in force and take this one.
                current = before;
                current->diameter = diameter;
                sizeAsRead[current] = diameter;
                if (!current->holes.empty())
                    for (Sizeless& tool : sizeless)
                        if (tool.tool == current && !tool.sizedLine)
                            tool.sizedLine = lineNumber;
                if (InSizeTable(number) && g_ToolSizes[number] == 0.0f)
                    g_ToolSizes[number] = diameter;
            } else if (before->holes.empty() && !slotTool(before)) {
                // Redefined before it drilled anything: the new size only.
                if (InSizeTable(number) && g_ToolSizes[number] == before->diameter)
                    g_ToolSizes[number] = diameter;
                current = before;
                current->diameter = diameter;
                sizeAsRead[current] = diameter;
                sizeInMil.erase(std::remove(sizeInMil.begin(), sizeInMil.end(), current),
                                sizeInMil.end());
                sizeUnitOpen.erase(
                    std::remove(sizeUnitOpen.begin(), sizeUnitOpen.end(), current),
                    sizeUnitOpen.end());
            } else {
                // Redefined after drilling: the holes from here on are
                // drilled at the new size, a tool of its own with the same
                // number (one already made for this size, if any).
                current = nullptr;
                for (const auto& tool : tools)
                    if (tool->toolNumber == number && sizeAsRead[tool.get()] == diameter)
                        current = tool.get();
                if (!current) {
                    current = AddTool(tools, number, diameter);
                    sizeAsRead[current] = diameter;
                }
                if (InSizeTable(number) && g_ToolSizes[number] == 0.0f)
                    g_ToolSizes[number] = diameter;
            }
            toolsInForce[number] = {current, sizeAsRead[current]};
            if (sizeRead && inMil) {
                if (!statedInMil(current))
                    sizeInMil.push_back(current);
            } else if (sizeRead && reader.Declaration().inchMM < 0 &&
                       std::find(sizeUnitOpen.begin(), sizeUnitOpen.end(), current) ==
                           sizeUnitOpen.end()) {
                sizeUnitOpen.push_back(current);
            }
            if (reader.ToolLineDrills())
                drillHole(reader.m_OutX + reader.m_OriginX, reader.m_OutY + reader.m_OriginY);
            break;
        }
        case DRILL_POSITION:
            if (reader.RouteMove()) {
                routeStart = {true, currentTool(),
                              CDPoint(reader.m_OutX + reader.m_OriginX,
                                      reader.m_OutY + reader.m_OriginY)};
                break;
            }
            drillHole(reader.m_OutX + reader.m_OriginX, reader.m_OutY + reader.m_OriginY);
            break;
        case DRILL_SLOT: {
            CDrillTool* tool = currentTool();
            settleSizeUnit(tool);
            slots.push_back({tool,
                             CDPoint(reader.m_SlotStartX + reader.m_OriginX,
                                     reader.m_SlotStartY + reader.m_OriginY),
                             CDPoint(reader.m_OutX + reader.m_OriginX,
                                     reader.m_OutY + reader.m_OriginY)});
            break;
        }
        case DRILL_REPEAT: {
            if (reader.m_RepeatCount <= 0)
                break;
            repeatedHoles += reader.m_RepeatCount;
            if (repeatedHoles > kMaxRepeatHoles)
                return refuse(FormatText(IDS_DRILL_REPEAT_TOO_MANY, path.c_str(), lineNumber,
                                         static_cast<long>(reader.m_RepeatCount)));
            if (reader.Repeating()) {
                // The steps are the pattern's own: turned as the repetition
                // turns it; the modal point moves on in the pattern.
                float stepX = reader.m_RepeatStepX, stepY = reader.m_RepeatStepY;
                reader.OrientStep(&stepX, &stepY);
                for (int i = 1; i <= reader.m_RepeatCount; ++i)
                    drillHole(double(i) * stepX + reader.m_OutX + reader.m_OriginX,
                              double(i) * stepY + reader.m_OutY + reader.m_OriginY);
                const double count = reader.m_RepeatCount;
                reader.m_CurX += static_cast<float>(count * reader.m_RepeatStepX);
                reader.m_CurY += static_cast<float>(count * reader.m_RepeatStepY);
                break;
            }
            double x = 0.0, y = 0.0;
            for (int i = 1; i <= reader.m_RepeatCount; ++i) {
                x = i * reader.m_RepeatStepX + reader.m_OutX + reader.m_OriginX;
                y = i * reader.m_RepeatStepY + reader.m_OutY + reader.m_OriginY;
                drillHole(x, y);
            }
            reader.m_CurX = static_cast<float>(x - reader.m_OriginX);
            reader.m_CurY = static_cast<float>(y - reader.m_OriginY);
            break;
        }
        default:
            break;
        }
        // A repeat that cannot be made as the format defines it, or that
        // would go on beyond any board, refuses the file at its line.
        if (reader.RepeatRefusal() == CDrillRepeatRefusal::NoPattern)
            return refuse(FormatText(IDS_DRILL_PATTERN_UNREADABLE, path.c_str(), lineNumber));
        if (reader.RepeatRefusal() == CDrillRepeatRefusal::Bound)
            return refuse(FormatText(IDS_DRILL_PATTERN_BEYOND_BOUND, path.c_str(), lineNumber,
                                     DRILL_MAX_REPEATS, kMaxRepeatHoles, kMaxRepeatLines));
        if (patternHoles > kMaxRepeatHoles || patternLines > kMaxRepeatLines)
            return refuse(FormatText(IDS_DRILL_PATTERN_BEYOND_BOUND, path.c_str(),
                                     long(reader.OuterRepeatLine()) + 1, DRILL_MAX_REPEATS,
                                     kMaxRepeatHoles, kMaxRepeatLines));

        if (fresh) {
            if (reader.m_PatternStart >= 0) {
                kept.push_back(line);
            } else {
                kept.clear();
                keptFrom = linesRead;
            }
        }
        // Lines before the pattern start are never read again once no
        // repetition could return to them.
        if (!reader.Repeating() && reader.m_PatternStart > keptFrom) {
            const int drop = std::min(reader.m_PatternStart, linesRead) - keptFrom;
            kept.erase(kept.begin(), kept.begin() + drop);
            keptFrom += drop;
        }
        index = reader.NextLine();
    }
    if (routeStart.waiting) {
        current = routeStart.tool;
        drillHole(routeStart.at.x, routeStart.at.y);
    }
    if (file.Failed()) {
        g_ToolSizes = sizesBefore;
        ReportCannotReadFile(path);
        return false;
    }
    file.Close();

    // Unit check: drill files without a size unit of their own come out in
    // millimetres or inches; the mean hole size tells which (a slot counts
    // as one hole). A file that named its unit has sizes in mil already.
    // Tools without holes say nothing about it, and a file without holes
    // leaves the sizes.
    double sum = 0.0;
    long holes = 0;
    for (const auto& tool : tools) {
        if (statedInMil(tool.get()))
            continue;
        sum += static_cast<double>(tool->holes.size()) * tool->diameter;
        holes += static_cast<long>(tool->holes.size());
    }
    for (const Slot& slot : slots) {
        if (statedInMil(slot.tool))
            continue;
        sum += slot.tool->diameter;
        ++holes;
    }
    if (holes > 0 && reader.Declaration().inchMM < 0) {
        const double average = sum / static_cast<double>(holes);
        float factor = 1.0f;
        if (average > 0.3 && average < 7.0)
            factor = 39.37f;
        else if (average < 0.3)
            factor = 1000.0f;
        if (factor != 1.0f)
            for (auto& tool : tools) {
                if (statedInMil(tool.get()))
                    continue;
                const float was = tool->diameter;
                tool->diameter *= factor;
                if (InSizeTable(tool->toolNumber) && g_ToolSizes[tool->toolNumber] == was)
                    g_ToolSizes[tool->toolNumber] = tool->diameter;
            }
    }

    // The slots, now that their diameters are known.
    long slotHoles = 0;
    for (const Slot& slot : slots)
        slotHoles += SlotHoleCount(slot);
    if (repeatedHoles + slotHoles > kMaxRepeatHoles)
        return refuse(FormatText(IDS_DRILL_REPEAT_TOO_MANY, path.c_str(), file.LineNumber(),
                                 slotHoles));
    std::vector<const CDPoint*> rowHoles;
    rowHoles.reserve(static_cast<std::size_t>(slotHoles));
    for (const Slot& slot : slots) {
        const long count = SlotHoleCount(slot);
        for (long i = 0; i < count; ++i) {
            const double t = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
            rowHoles.push_back(AddHole(slot.tool, slot.from.x + t * (slot.to.x - slot.from.x),
                                       slot.from.y + t * (slot.to.y - slot.from.y)));
        }
    }
    std::sort(rowHoles.begin(), rowHoles.end(), std::less<const CDPoint*>());

    CDrillLoadNotes notes;
    notes.path = path;
    notes.slots = static_cast<long>(slots.size());
    for (const Sizeless& tool : sizeless) {
        if (!tool.comment && !tool.sizedLine && tool.tool->diameter != 0.0f)
            continue;   // sized after its first select, before any hole
        notes.sizeless.push_back({tool.tool->toolNumber, tool.line, tool.tool->diameter,
                                  tool.comment ? tool.comment->line : 0,
                                  tool.comment ? tool.comment->written : std::string(),
                                  tool.sizedLine});
    }

    holeList = std::move(tools);
    g_DrillDataSet = 1;
    if (loaded)
        loaded();
    SortHoles(holeList);

    notes.slotHoles = std::move(rowHoles);
    const CDrillDeclaration& declared = reader.Declaration();
    const bool digitsHold =
        declared.digitsStated ||
        (declared.unitInt >= 0 && declared.unitDec >= 0 &&
         longestField <= static_cast<std::size_t>(declared.unitInt + declared.unitDec));
    // Any hole, also of a tool whose size named its unit (left out of the
    // unit check's count).
    bool anyHole = false;
    for (const auto& tool : holeList)
        anyHole = anyHole || !tool->holes.empty();
    notes.readingOpen = anyHole && (declared.inchMM < 0 ||
                                      (longestField > 0 && (declared.zeroSup < 0 || !digitsHold)));
    notes.reading = reader.CoordinateReading();
    notes.declared = declared;
    notes.longestField = longestField;
    if (afterEndLine) {
        notes.endLine = endLine;
        notes.afterEndLine = afterEndLine;
    }
    if (!ended) {
        notes.unendedLine = lastLine;
        // Enough of a line to find it by; a longer one ends in "...".
        constexpr std::size_t kShownLine = 60;
        notes.unendedText = lastText.size() > kShownLine ? lastText.substr(0, kShownLine) + "..." : lastText;
        while (!notes.unendedText.empty() &&
               std::isspace(static_cast<unsigned char>(notes.unendedText.back())))
            notes.unendedText.pop_back();
        for (const auto& tool : holeList)
            notes.unendedHoles += static_cast<long>(tool->holes.size());
    }
    if (told)
        *told = notes;
    else
        TellDrillLoad(notes);
    return true;
}

void TellDrillLoad(const CDrillLoadNotes& notes)
{
    if (notes.slots > 0)
        AfxMessageBox(FormatText(IDS_DRILL_SLOTS_AS_ROWS, notes.path.c_str(), notes.slots), MB_OK);
    // One word for every tool the file gives no size, in one box.
    std::string text;
    for (const CDrillSizelessTool& tool : notes.sizeless) {
        // A drill report read since may have given the tool its size.
        if (InSizeTable(tool.tool) && g_ToolSizes[tool.tool] != tool.size)
            continue;
        std::string one;
        if (tool.sizedLine)
            one = FormatText(IDS_DRILL_SIZED_AFTER_HOLES, notes.path.c_str(), tool.line, tool.tool,
                             tool.sizedLine, double(tool.size));
        else if (tool.commentLine)
            one = FormatText(IDS_DRILL_SIZE_FROM_COMMENT, notes.path.c_str(), tool.line, tool.tool,
                             tool.comment.c_str(), tool.commentLine, double(tool.size));
        else if (!InSizeTable(tool.tool))
            one = FormatText(IDS_DRILL_TOOL_WITHOUT_SIZE, notes.path.c_str(), tool.line, tool.tool);
        else
            one = FormatText(IDS_DRILL_TOOL_SIZE_ZERO, notes.path.c_str(), tool.line, tool.tool);
        text += (text.empty() ? "" : "\n") + one;
    }
    if (!text.empty())
        AfxMessageBox(text, MB_OK);
    if (notes.unendedLine)
        AfxMessageBox(FormatText(IDS_DRILL_NO_PROGRAM_END, notes.path.c_str(), notes.unendedLine,
                                 notes.unendedText.c_str(), notes.unendedHoles),
                      MB_OK);
    if (notes.afterEndLine)
        AfxMessageBox(FormatText(IDS_DRILL_AFTER_PROGRAM_END, notes.path.c_str(), notes.endLine,
                                 notes.afterEndLine),
                      MB_OK);
}

void SortHoles(COwnedList<CDrillTool>& tools)
{
    // The contents move, the records stay where they are (selections point
    // at them); tools of equal size keep their order.
    struct Contents {
        float diameter;
        std::int32_t toolNumber;
        std::int32_t mode;
        COwnedList<CDPoint> holes;
    };
    std::vector<Contents> contents;
    contents.reserve(tools.size());
    for (auto& tool : tools)
        contents.push_back(
            {tool->diameter, tool->toolNumber, tool->mode, std::move(tool->holes)});
    std::stable_sort(contents.begin(), contents.end(),
                     [](const Contents& a, const Contents& b) { return a.diameter < b.diameter; });
    for (std::size_t i = 0; i < contents.size(); ++i) {
        CDrillTool& tool = *tools[i];
        tool.diameter = contents[i].diameter;
        tool.toolNumber = contents[i].toolNumber;
        tool.mode = contents[i].mode;
        tool.holes = std::move(contents[i].holes);
    }
}

void ReadDrillReport(const std::string& drillPath, COwnedList<CDrillTool>& holeList)
{
    const ReportDialect* dialect = FindReportDialect(g_CadDialect);
    if (!dialect)
        return;
    const std::string reportPath = ReportPath(drillPath, dialect->extension);
    CTextLineReader file;
    if (!file.Open(reportPath))
        return;

    std::string line;
    while (file.ReadLine(line) && !HoldsPhrase(line, dialect->marker)) {
    }
    // The lines between the heading and the first row: its rule, a blank
    // line, a line of units. Never a row: a report whose rule comes right
    // under the heading has its first tool there.
    bool rowWaiting = false;
    for (int n = 0; n < dialect->linesAfterMarker && file.ReadLine(line); ++n)
        if (IsToolRow(*dialect, line)) {
            rowWaiting = true;
            break;
        }
    if (dialect->clearsTable) {
        g_ToolSizes.fill(0.0f);
        g_ToolSizes[0] = kDefaultDrillSize;
        g_ToolSizes[30] = kDefaultDrillSize;
    }

    // Tools the report names, so tools it leaves out keep their own size;
    // and those whose row names the unit of its size ("8mil (0.2032mm)"),
    // which is taken as it is, not guessed from the mean of the sizes.
    std::array<bool, DRILL_TOOL_SIZES> named{};
    std::array<bool, DRILL_TOOL_SIZES> stated{};
    long beyondTableLine = 0;
    int beyondTableTool = 0;
    for (; rowWaiting || file.ReadLine(line); rowWaiting = false) {
        if (dialect->endMarker && line.find(dialect->endMarker) != std::string::npos)
            break;
        if (line.size() < dialect->minRowLength)
            break;
        std::string toolWord, sizeWord;
        RowWords(*dialect, line, toolWord, sizeWord);
        const int tool = std::atoi(toolWord.c_str());
        if (!InSizeTable(tool)) {
            if (!beyondTableLine) {
                beyondTableLine = file.LineNumber();
                beyondTableTool = tool;
            }
            continue;
        }
        // A report written with decimal commas ("0,8mm") has its sizes so:
        // read up to the comma they were 0 or a whole number.
        if (sizeWord.find('.') == std::string::npos)
            DecimalCommasToPoints(sizeWord);
        char* unitAt = nullptr;
        const double number = std::strtod(sizeWord.c_str(), &unitAt);
        // A row whose size is no number sizes nothing: the tool keeps its own.
        if (unitAt == sizeWord.c_str())
            continue;
        const double perUnit = unitAt && *unitAt ? MilPerUnit(unitAt) : 0.0;
        const float size = static_cast<float>(perUnit > 0.0 ? number * perUnit : number);
        if (!std::isfinite(size))
            continue;
        g_ToolSizes[tool] = size;
        named[tool] = true;
        stated[tool] = perUnit > 0.0;
    }
    file.Close();

    // The sizes given in a unit of their own are in mil already.
    bool anyStated = false;
    for (auto& tool : holeList)
        if (InSizeTable(tool->toolNumber) && stated[tool->toolNumber]) {
            tool->diameter = g_ToolSizes[tool->toolNumber];
            anyStated = true;
        }
    auto reportSize = [&](const CDrillTool& tool) -> float* {
        if (!InSizeTable(tool.toolNumber) || !named[tool.toolNumber] || stated[tool.toolNumber])
            return nullptr;
        return &g_ToolSizes[tool.toolNumber];
    };
    double sum = 0.0;
    long holes = 0;
    for (const auto& tool : holeList)
        if (const float* size = reportSize(*tool)) {
            sum += static_cast<double>(tool->holes.size()) * *size;
            holes += static_cast<long>(tool->holes.size());
        }
    if (holes > 0) {
        // Reports give millimetres or mil; a mean below 10 can only be mm.
        const bool millimetres = sum / static_cast<double>(holes) < 10.0;
        for (auto& tool : holeList)
            if (float* size = reportSize(*tool)) {
                tool->diameter = millimetres ? static_cast<float>(*size * 100.0 / 2.54) : *size;
                *size = tool->diameter;
            }
    }
    if (holes > 0 || anyStated)
        SortHoles(holeList);

    if (beyondTableLine)
        AfxMessageBox(FormatText(IDS_DRILL_TOOL_BEYOND_TABLE, reportPath.c_str(), beyondTableLine,
                                 beyondTableTool),
                      MB_OK);
}
