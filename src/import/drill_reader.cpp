// The drill-program interpreter: number decoding in the drill format, the
// block walk over a text window with pattern repetition, and the line form
// used by the drill import.
#include "import/drill_reader.h"

#include "geometry/board_orientation.h"
#include "geometry/text_tokens.h"
#include "geometry/value_stacks.h"
#include "platform/file_messages.h"
#include "resource_ids.h"
#include "settings/drill_format_dlg.h"
#include "settings/machine_param_dlg.h"
#include "settings/work_order_dlg.h"
#include "ui/edit_wnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Jumps back that one walk may make.
constexpr int kMaxRepeatJumps = DRILL_MAX_REPEATS;

bool Contains(const std::string& line, const char* text)
{
    return line.find(text) != std::string::npos;
}

// The word's letter in the line, or null.
const char* Word(const std::string& line, char letter)
{
    std::size_t at = line.find(letter);
    return at == std::string::npos ? nullptr : line.c_str() + at;
}

bool IsNumberStart(char c)
{
    return c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9');
}

// The number field after the letter: a sign, digit or point, then every
// digit and point after it. `tooLong` tells whether it was cut.
std::string NumberField(const char* word, bool* tooLong)
{
    std::string field;
    *tooLong = false;
    const char* p = word + 1;
    if (!IsNumberStart(*p))
        return field;
    field += *p++;
    while ((*p >= '0' && *p <= '9') || *p == '.')
        field += *p++;
    if (field.size() > DRILL_NUMBER_FIELD) {
        field.resize(DRILL_NUMBER_FIELD);
        *tooLong = true;
    }
    return field;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Where the number of a word ends: after its sign, digits and points; `word`
// points at the letter.
const char* FieldEnd(const char* word)
{
    const char* p = word + 1;
    if (IsNumberStart(*p))
        ++p;
    while ((*p >= '0' && *p <= '9') || *p == '.')
        ++p;
    return p;
}

double DigitsValue(const std::string& digits)
{
    return digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
}

}  // namespace

double MilPerUnit(std::string word)
{
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word == "MIL" || word == "MILS")
        return 1.0;
    if (word == "MM")
        return 1000.0 / 25.4;
    if (word == "IN" || word == "INCH" || word == "INCHES")
        return 1000.0;
    return 0.0;
}

namespace {

// The size of a tool line that states its unit ("T1 Holesize 1. = 0.800000
// Tolerance = +0.000000/-0.000000 PLATED MM Quantity = 5"): the number after
// the first "=" in the unit of the first word after it that names one. False
// where the line names no unit or has no number there.
bool StatedToolSize(const std::string& line, float* mil)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    const char* start = line.c_str() + equals + 1;
    char* end = nullptr;
    const double number = std::strtod(start, &end);
    if (end == start || !std::isfinite(number))
        return false;
    std::size_t at = static_cast<std::size_t>(end - line.c_str());
    while (at < line.size()) {
        const std::size_t wordStart = line.find_first_not_of(" \t\r", at);
        if (wordStart == std::string::npos)
            break;
        at = std::min(line.find_first_of(" \t\r", wordStart), line.size());
        if (const double unit = MilPerUnit(line.substr(wordStart, at - wordStart)); unit > 0.0) {
            *mil = static_cast<float>(number * unit);
            return true;
        }
    }
    return false;
}

}  // namespace

bool CDrillDeclaration::ReadUnitLine(const std::string& line)
{
    int metric;
    std::size_t at;
    if (line.rfind("METRIC", 0) == 0) {
        metric = 1;
        at = 6;
    } else if (line.rfind("INCH", 0) == 0) {
        metric = 0;
        at = 4;
    } else {
        return false;
    }
    if (at < line.size() && line[at] != ',')
        return false;
    SetUnit(metric);
    // The words after the unit: the zero format, then the digits as a
    // pattern of zeros ("000.000").
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(',', at + 1), line.size());
        const std::string word = line.substr(at + 1, end - at - 1);
        at = end;
        if (word == "LZ") {         // leading zeros kept: digits from the left
            zeroSup = 1;
        } else if (word == "TZ") {  // trailing zeros kept: digits from the right
            zeroSup = 0;
        } else if (!word.empty() && word.find_first_not_of("0.") == std::string::npos) {
            const std::size_t point = word.find('.');
            if (point != std::string::npos && word.find('.', point + 1) == std::string::npos &&
                point > 0 && point + 1 < word.size()) {
                unitInt = static_cast<int>(point);
                unitDec = static_cast<int>(word.size() - point - 1);
                digitsStated = true;
            }
        }
    }
    return true;
}

bool CDrillDeclaration::ReadFormatComment(const std::string& line)
{
    // ";FILE_FORMAT=2:4", blanks allowed round the words; anything else
    // after the digits makes it no statement.
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != ';')
        return false;
    at = line.find_first_not_of(" \t", at + 1);
    static const std::string keyword = "FILE_FORMAT";
    if (at == std::string::npos || line.compare(at, keyword.size(), keyword) != 0)
        return false;
    at += keyword.size();
    auto skipBlanks = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
    };
    auto digit = [&](int* value) {
        skipBlanks();
        if (at >= line.size() || line[at] < '0' || line[at] > '9')
            return false;
        *value = line[at++] - '0';
        return true;
    };
    auto mark = [&](char c) {
        skipBlanks();
        if (at >= line.size() || line[at] != c)
            return false;
        ++at;
        return true;
    };
    int integer = 0, decimals = 0;
    if (!mark('=') || !digit(&integer) || !mark(':') || !digit(&decimals))
        return false;
    skipBlanks();
    if (at != line.size() || integer + decimals == 0)
        return false;
    unitInt = integer;
    unitDec = decimals;
    digitsStated = true;
    return true;
}

void CDrillDeclaration::SetUnit(int metric)
{
    // A change of unit brings that unit's usual digits; digits the file
    // gave for the same unit, or stated apart from it, stay.
    if (inchMM != metric && !digitsStated) {
        unitInt = metric ? 3 : 2;
        unitDec = metric ? 3 : 4;
    }
    inchMM = metric;
}

CDrillReader::CDrillReader() : m_Feed(g_ParamM7) {}

void CDrillReader::Attach(CEditWnd* wnd)
{
    m_Window = wnd;
    m_Source = nullptr;
    if (wnd && (wnd->m_Created || wnd->IsWindow()))
        m_Source = &wnd->Edit();
}

void CDrillReader::ReadHeader()
{
    if (!m_Window || !m_Source)
        return;
    m_ExtentMax = CDPoint(0.0, 0.0);
    m_ExtentMin = CDPoint(0.0, 0.0);
    m_CurX = m_CurY = m_CurZ = 0.0f;
    m_PrevX = m_PrevY = m_PrevZ = 0.0f;
    m_OutX = m_OutY = m_OutZ = 0.0f;
    m_OriginX = m_OriginY = 0.0f;
    m_Window->m_OriginX = m_Window->m_OriginY = 0;
    m_Window->m_HeaderEndLine = 0;
    m_ActivePatternEnds.clear();
    m_CurrentPatternEnd = -1;
    m_Absolute = 1;
    m_Feed = 0.0f;
    m_PatternStart = -1;
    m_HeaderEndLine = 0;
    ResetPatternPlacement();
    m_PatternEnds.clear();
    m_NegateY = 0;
    // A walk that stopped halfway must not hand its open repetitions on.
    ResetValueStacks();
    m_OpenRepeatLines.clear();
    m_JumpsLeft = kMaxRepeatJumps;

    const int lines = m_Source->GetLineCount();
    for (int n = 0; n < lines; ++n) {
        std::string line = m_Source->GetLineText(n, 128);
        if (Contains(line, "M01") || Contains(line, "M24"))
            m_PatternEnds.push_back(n + 1);
        if (Contains(line, "%")) {
            m_HeaderEndLine = n + 1;
            m_Window->m_HeaderEndLine = n + 1;
        }
        if (Contains(line, "SCALE") && line.size() > 6)
            m_Scale = static_cast<float>(std::atof(line.c_str() + 6));
    }
    m_Source->SetLineCursor(0);
    m_CurrentLine = 0;
}

int CDrillReader::ParseIntWord(const char* word, int* value)
{
    if (!word)
        return 0;
    long parsed = std::strtol(word + 1, nullptr, 10);
    *value = static_cast<int>(std::clamp<long>(parsed, -2147483647L, 2147483647L));
    return 1;
}

int CDrillReader::ParseFloatWord(const char* word, float* value)
{
    *value = 0.0f;
    if (!word)
        return 0;
    bool tooLong = false;
    std::string field = NumberField(word, &tooLong);
    *value = static_cast<float>(std::atof(field.c_str()));
    return 1;
}

int CDrillReader::ParseNumber(const char* word, double* value, int metric)
{
    if (!word)
        return 0;
    bool tooLong = false;
    std::string field = NumberField(word, &tooLong);
    if (tooLong)
        m_NumberTooLong = true;
    // What the file declared rules; the settings fill in the rest.
    const CDrillReading used = CoordinateReading();
    const int unitInt = used.unitInt, unitDec = used.unitDec, zeroSup = used.zeroSup;
    if (m_Declared.inchMM >= 0)
        metric = m_Declared.inchMM;
    double result;
    if (field.find('.') != std::string::npos) {
        result = std::atof(field.c_str()) * 1000.0;
    } else {
        bool negative = false;
        if (!field.empty() && (field[0] == '-' || field[0] == '+')) {
            negative = field[0] == '-';
            field.erase(0, 1);
        }
        const std::size_t intDigits = static_cast<std::size_t>(std::max(unitInt, 0));
        const std::size_t decDigits = static_cast<std::size_t>(std::max(unitDec, 0));
        std::string intPart, fraction;
        switch (zeroSup) {
        case 0:  // leading zeros left out: the digits are right-aligned
            if (field.size() < decDigits)
                field.insert(0, decDigits - field.size(), '0');
            intPart = field.substr(0, field.size() - decDigits);
            fraction = field.substr(field.size() - decDigits);
            break;
        // Digits beyond the format's are further decimals, never dropped:
        // a file with more of them than the format says is read at its
        // own precision.
        case 1:  // trailing zeros left out: the digits are left-aligned
            if (field.size() < intDigits)
                field.append(intDigits - field.size(), '0');
            intPart = field.substr(0, intDigits);
            fraction = field.substr(intDigits);
            if (fraction.size() < decDigits)
                fraction.append(decDigits - fraction.size(), '0');
            break;
        default:  // nothing left out
            intPart = field.substr(0, std::min(intDigits, field.size()));
            if (field.size() > intDigits)
                fraction = field.substr(intDigits);
            break;
        }
        const double places = fraction.size() > decDigits ? static_cast<double>(fraction.size())
                                                          : static_cast<double>(unitDec);
        result = DigitsValue(intPart) * 1000.0 + DigitsValue(fraction) / std::pow(10.0, places - 3.0);
        if (negative)
            result = -result;
    }
    if (metric == 1)
        result /= 25.4;
    *value = result;
    return 1;
}

CDrillReading CDrillReader::CoordinateReading() const
{
    const CDrillFormatDlg& settings = g_DrillFormatDlg;
    const auto pick = [](int declared, int setting) { return declared >= 0 ? declared : setting; };
    const bool ownDigits =
        m_Reading.unitInt < 0 || (m_Declared.digitsStated && !m_Reading.overDeclared);
    CDrillReading used;
    used.unitInt = ownDigits ? pick(m_Declared.unitInt, settings.dUnitInt) : m_Reading.unitInt;
    used.unitDec = ownDigits ? pick(m_Declared.unitDec, settings.dUnitDec) : m_Reading.unitDec;
    used.zeroSup = m_Reading.overDeclared && m_Reading.zeroSup >= 0
                       ? m_Reading.zeroSup
                       : pick(m_Declared.zeroSup, pick(m_Reading.zeroSup, settings.dZeroSup));
    used.inchMM = pick(m_Declared.inchMM, pick(m_Reading.inchMM, settings.dInchMM));
    return used;
}

int CDrillReader::ParseCoordWord(const char* word, float* value)
{
    double number = 0.0;
    const int metric = m_Reading.inchMM >= 0 ? m_Reading.inchMM : g_DrillFormatDlg.dInchMM;
    if (!ParseNumber(word, &number, metric))
        return 0;
    *value = static_cast<float>(number);
    return 1;
}

int CDrillReader::ParseSizeWord(const char* word, float* value)
{
    double number = 0.0;
    if (!ParseNumber(word, &number, g_DrillFormatDlg.dInchMMSize))
        return 0;
    *value = static_cast<float>(number);
    return 1;
}

int CDrillReader::ParseCoordF(const char* word, double* value)
{
    float number = 0.0f;
    if (!ParseCoordWord(word, &number))
        return 0;
    *value = number;
    return 1;
}

void CDrillReader::TakeLine(const std::string& raw)
{
    // The comment goes, and the blanks around the words; a carriage return
    // left by a text from elsewhere goes too.
    StripCommentCopy(m_LineText, raw);
    while (!m_LineText.empty() && (m_LineText.back() == '\r' || m_LineText.back() == ' ' ||
                                   m_LineText.back() == '\t'))
        m_LineText.pop_back();
    // The words are read whatever their case ("m48", "inch,tz", "t1c0.03"),
    // as the machines that drill from these files read them.
    for (char& c : m_LineText)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string UnreadableTextLine(const CDrillReader& reader, const std::string& textName)
{
    if (reader.UnreadableWord().empty() && !reader.NumberTooLong())
        return {};
    const std::string& word = reader.UnreadableWord().empty() ? reader.m_LineText : reader.UnreadableWord();
    return FormatResText(IDS_TEXT_WORD_UNREADABLE, textName.c_str(), long(reader.m_CurrentLine),
                         PrintableText(word).c_str());
}

void CDrillReader::CheckWord(const char* word)
{
    if (!word || !m_UnreadableWord.empty())
        return;
    const char* end = FieldEnd(word);
    const bool digits = std::any_of(word + 1, end, [](char c) { return c >= '0' && c <= '9'; });
    // A letter right after another is a word of its own ("TCST", "XYSWAP"
    // in a header); anything else where a number belongs is a broken one.
    if (end == word + 1 && (IsLetter(*end) || *end == '\0'))
        return;
    if (digits && (*end == '\0' || IsLetter(*end) || IsBlank(*end)))
        return;
    const char* wordEnd = end;
    while (*wordEnd && !IsLetter(*wordEnd) && !IsBlank(*wordEnd))
        ++wordEnd;
    m_UnreadableWord.assign(word, wordEnd);
}

void CDrillReader::ReadOrigin()
{
    CheckWord(Word(m_LineText, 'X'));
    CheckWord(Word(m_LineText, 'Y'));
    ParseCoordWord(Word(m_LineText, 'X'), &m_OriginX);
    ParseCoordWord(Word(m_LineText, 'Y'), &m_OriginY);
}

void CDrillReader::ReadToolWords()
{
    for (char letter : {'T', 'C', 'D'})
        CheckWord(Word(m_LineText, letter));
    ParseIntWord(Word(m_LineText, 'T'), &m_ToolNumber);
    ParseSizeWord(Word(m_LineText, 'D'), &m_ToolSize);
    ParseSizeWord(Word(m_LineText, 'C'), &m_ToolSize);
    ParseFloatWord(Word(m_LineText, 'H'), &m_HValue);
    ParseFloatWord(Word(m_LineText, 'F'), &m_Feed);
    m_PrevX = m_PrevY = m_PrevZ = 0.0f;
}

void CDrillReader::ReadAxes(bool negate, bool* moved)
{
    float* current[] = {&m_CurX, &m_CurY, &m_CurZ};
    float* previous[] = {&m_PrevX, &m_PrevY, &m_PrevZ};
    const char letters[] = {'X', 'Y', 'Z'};
    *moved = false;
    for (int axis = 0; axis < 3; ++axis) {
        const char* word = Word(m_LineText, letters[axis]);
        if (!word)
            continue;
        *previous[axis] = *current[axis];
        float value = 0.0f;
        CheckWord(word);
        ParseCoordWord(word, &value);
        if (negate && axis == 1 && m_NegateY)
            value = -value;
        if (m_Absolute)
            *current[axis] = value;
        else
            *current[axis] += value;
        *moved = true;
    }
}

int CDrillReader::ReadNextBlock()
{
    if (!m_Window || !m_Source)
        return DRILL_END;
    m_Source->SetLineCursor(m_CurrentLine);
    std::string raw;
    if (!m_Source->GetNextLine(raw, 128))
        return DRILL_END;
    const int lineIndex = m_CurrentLine;
    m_CurrentLine = m_Source->LineCursor();
    TakeLine(raw);

    if (m_LineText.empty() || m_LineText[0] == '/')
        return DRILL_NOTHING;
    if (Contains(m_LineText, "M48")) {
        // Only ever forward: a header end above this line would send the
        // reader round the same lines without end.
        if (m_HeaderEndLine > m_CurrentLine)
            m_CurrentLine = m_HeaderEndLine;
        return DRILL_M_CODE;
    }
    for (const char* skipped : {"M72", "INCH", "DETECT", "FMAT", "M71"})
        if (Contains(m_LineText, skipped))
            return DRILL_NOTHING;
    if (Contains(m_LineText, "G93")) {
        ReadOrigin();
        m_Window->m_OriginX = static_cast<int>(m_OriginX);
        m_Window->m_OriginY = static_cast<int>(m_OriginY);
        return DRILL_ORIGIN;
    }
    if (lineIndex < m_HeaderEndLine - 1)
        return DRILL_NOTHING;
    if (Contains(m_LineText, "%")) {
        m_HeaderEndLine = m_CurrentLine;
        return DRILL_HEADER_END;
    }
    if (Contains(m_LineText, "G72"))
        m_NegateY = !m_NegateY;
    if (Contains(m_LineText, "G71"))
        m_NegateY = !m_NegateY;
    if (Contains(m_LineText, "G90")) {
        m_Absolute = 1;
        return DRILL_ABSOLUTE;
    }
    if (Contains(m_LineText, "G91")) {
        m_Absolute = 0;
        return DRILL_INCREMENTAL;
    }
    if (Contains(m_LineText, "T")) {
        ReadToolWords();
        return DRILL_TOOL;
    }
    ParseIntWord(Word(m_LineText, 'G'), &m_Code);
    ParseFloatWord(Word(m_LineText, 'F'), &m_Feed);
    if (const char* m = Word(m_LineText, 'M')) {
        ParseIntWord(m, &m_Code);
        ApplyMCode(m_Code);
        return DRILL_M_CODE;
    }

    ParseCoordWord(Word(m_LineText, 'A'), &m_A);
    const char* i = Word(m_LineText, 'I');
    const char* j = Word(m_LineText, 'J');
    const bool arc = i || j;
    if (arc) {
        if (!ParseCoordF(i, &m_I))
            m_I = 0.0;
        if (!ParseCoordF(j, &m_J))
            m_J = 0.0;
    }
    bool moved = false;
    ReadAxes(true, &moved);
    if (moved && !(m_CurX == m_PrevX && m_CurY == m_PrevY && m_CurZ == m_PrevZ)) {
        m_PrevX = m_OutX;
        m_PrevY = m_OutY;
        m_PrevZ = m_OutZ;
        float x = m_CurX, y = m_CurY;
        ApplyBoardOrientationF(m_MirrorSign, m_Swap, &x, &y);
        m_OutX = m_PatternOffsetX + m_OriginX + x;
        m_OutY = m_PatternOffsetY + m_OriginY + y;
        m_OutZ = m_CurZ;
    }
    if (m_ExtentMax == m_ExtentMin && m_ExtentMin.x == 0.0 && m_ExtentMin.y == 0.0) {
        m_ExtentMax = CDPoint(m_OutX, m_OutY);
        m_ExtentMin = CDPoint(m_OutX, m_OutY);
    }
    m_ExtentMax.x = std::max<double>(m_ExtentMax.x, m_OutX);
    m_ExtentMax.y = std::max<double>(m_ExtentMax.y, m_OutY);
    m_ExtentMin.x = std::min<double>(m_ExtentMin.x, m_OutX);
    m_ExtentMin.y = std::min<double>(m_ExtentMin.y, m_OutY);
    return moved || arc ? DRILL_POSITION : DRILL_NOTHING;
}

void CDrillReader::ApplyMCode(int code)
{
    switch (code) {
    case 1:
    case 24: {
        auto at = std::find(m_PatternEnds.begin(), m_PatternEnds.end(), m_CurrentLine);
        m_CurrentPatternEnd =
            at == m_PatternEnds.end() ? -1 : static_cast<int>(at - m_PatternEnds.begin());
        auto active =
            std::find(m_ActivePatternEnds.begin(), m_ActivePatternEnds.end(), m_CurrentPatternEnd);
        if (m_CurrentPatternEnd >= 0 && active != m_ActivePatternEnds.end() &&
            FloatStack1Count() >= 2 && FloatStack2Count() >= 2 && PointStackCount() >= 1) {
            FloatStack1(STACK_POP, &m_CurrentLine);
            FloatStack1(STACK_POP, &m_Swap);
            FloatStack2(STACK_POP, &m_PatternOffsetY);
            FloatStack2(STACK_POP, &m_PatternOffsetX);
            PointStack(STACK_POP, &m_MirrorSign);
            m_ActivePatternEnds.erase(active);
            if (!m_OpenRepeatLines.empty())
                m_OpenRepeatLines.pop_back();
        }
        break;
    }
    case 2:
        StartRepeat(false);
        break;
    case 26:
        StartRepeat(true);
        break;
    case 8:
    case 27:
        m_ActivePatternEnds.clear();
        m_OpenRepeatLines.clear();
        break;
    case 48:  // written otherwise than "M48", say "M048"
        if (m_CurrentLine < m_HeaderEndLine)
            m_CurrentLine = m_HeaderEndLine;
        [[fallthrough]];
    case 25:
        m_PatternStart = m_CurrentLine;
        ResetPatternPlacement();
        break;
    default:
        break;
    }
}

void CDrillReader::ResetPatternPlacement()
{
    m_PatternOffsetX = m_PatternOffsetY = 0.0f;
    m_MirrorSign = POINT{1, 1};
    m_Swap = 0;
}

void CDrillReader::StartRepeat(bool restoreOffset)
{
    m_CurX = m_CurY = m_CurZ = 0.0f;
    float dx = 0.0f, dy = 0.0f;
    const bool hasX = ParseCoordWord(Word(m_LineText, 'X'), &dx) != 0;
    const bool hasY = ParseCoordWord(Word(m_LineText, 'Y'), &dy) != 0;
    if (!hasX && !hasY) {
        // A repeat without an offset where a pattern stands cannot be
        // placed; elsewhere an M02 alone is no repeat.
        if (m_PatternStart >= 0)
            m_RepeatRefusal = CDrillRepeatRefusal::NoPattern;
        return;
    }

    // A repetition jumps back only when it can come back: to a known pattern
    // start, with the pattern end between that start and this line, from a
    // line not already repeating, with room on the stacks and jumps left.
    const int repeatLine = m_CurrentLine - 1;
    const int endLine = m_CurrentPatternEnd >= 0 ? m_PatternEnds[m_CurrentPatternEnd] : -1;
    const bool pattern =
        m_PatternStart >= 0 && endLine >= m_PatternStart && endLine <= m_CurrentLine;
    const bool withinBounds = std::find(m_OpenRepeatLines.begin(), m_OpenRepeatLines.end(),
                                        repeatLine) == m_OpenRepeatLines.end() &&
                              FloatStack1Count() + 2 <= VALUE_STACK_DEPTH &&
                              FloatStack2Count() + 2 <= VALUE_STACK_DEPTH &&
                              PointStackCount() + 1 <= VALUE_STACK_DEPTH && m_JumpsLeft > 0;
    if (!pattern || !withinBounds) {
        m_RepeatRefusal = !pattern ? CDrillRepeatRefusal::NoPattern : CDrillRepeatRefusal::Bound;
        return;
    }

    auto pushState = [this] {
        FloatStack2(STACK_PUSH, &m_PatternOffsetX);
        FloatStack2(STACK_PUSH, &m_PatternOffsetY);
        PointStack(STACK_PUSH, &m_MirrorSign);
        FloatStack1(STACK_PUSH, &m_Swap);
    };
    if (restoreOffset)
        pushState();
    m_PatternOffsetX += dx;
    m_PatternOffsetY += dy;
    if (!restoreOffset)
        pushState();
    FloatStack1(STACK_PUSH, &m_CurrentLine);
    m_CurrentLine = m_PatternStart;
    m_ActivePatternEnds.push_back(m_CurrentPatternEnd);
    m_OpenRepeatLines.push_back(repeatLine);
    --m_JumpsLeft;

    if (Contains(m_LineText, "M70"))
        m_Swap = !m_Swap;
    if (Contains(m_LineText, "M80"))
        m_MirrorSign.x = -m_MirrorSign.x;
    if (Contains(m_LineText, "M90"))
        m_MirrorSign.y = -m_MirrorSign.y;
    if (Contains(m_LineText, "M21"))
        m_MirrorSign.x = -m_MirrorSign.x;
    if (Contains(m_LineText, "M22"))
        m_MirrorSign.y = -m_MirrorSign.y;
}

void CDrillReader::TakeOutput()
{
    // In a repetition the point is always placed anew: the output of the
    // last placement is no point of this one, even where the coordinates
    // are the same.
    const bool repeating = Repeating();
    if (repeating || !(m_CurX == m_PrevX && m_CurY == m_PrevY && m_CurZ == m_PrevZ)) {
        m_PrevX = m_OutX;
        m_PrevY = m_OutY;
        m_PrevZ = m_OutZ;
        m_OutX = m_CurX;
        m_OutY = m_CurY;
        m_OutZ = m_CurZ;
        if (repeating) {
            ApplyBoardOrientationF(m_MirrorSign, m_Swap, &m_OutX, &m_OutY);
            m_OutX += m_PatternOffsetX;
            m_OutY += m_PatternOffsetY;
        }
    }
}

void CDrillReader::OrientStep(float* x, float* y) const
{
    if (Repeating())
        ApplyBoardOrientationF(m_MirrorSign, m_Swap, x, y);
}

void CDrillReader::BeginFile()
{
    m_FileRepeats = true;
    m_CurrentLine = 0;
    m_PatternStart = -1;
    m_PatternEnds.clear();
    m_CurrentPatternEnd = -1;
    m_ActivePatternEnds.clear();
    m_OpenRepeatLines.clear();
    m_JumpsLeft = kMaxRepeatJumps;
    ResetPatternPlacement();
    m_StackBase = {FloatStack1Count(), FloatStack2Count(), PointStackCount()};
}

void CDrillReader::EndFile()
{
    // The stacks are shared with the block walk: what this file pushed and
    // did not take back goes, and nothing under it.
    std::int32_t word = 0;
    POINT sign{1, 1};
    while (FloatStack1Count() > m_StackBase[0])
        FloatStack1(STACK_POP, &word);
    while (FloatStack2Count() > m_StackBase[1])
        FloatStack2(STACK_POP, &word);
    while (PointStackCount() > m_StackBase[2])
        PointStack(STACK_POP, &sign);
    m_ActivePatternEnds.clear();
    m_OpenRepeatLines.clear();
    m_FileRepeats = false;
}

int CDrillReader::ParseLineAt(int index, const std::string& line)
{
    m_CurrentLine = index + 1;
    return ParseLine(line);
}

void CDrillReader::FileRepeatCode(int code)
{
    switch (code) {
    case 1:
    case 24:
        // The file is read as it comes, so its pattern ends are known as
        // they are met, before any repeat can ask for them.
        if (std::find(m_PatternEnds.begin(), m_PatternEnds.end(), m_CurrentLine) ==
            m_PatternEnds.end())
            m_PatternEnds.push_back(m_CurrentLine);
        ApplyMCode(code);
        break;
    case 2:
    case 26:
    case 25:
        ApplyMCode(code);
        break;
    case 8:
    case 27:
        ApplyMCode(code);
        // The step and repeat is over: what follows stands where it says,
        // and a later repeat has no pattern to take.
        m_PatternStart = -1;
        m_CurrentPatternEnd = -1;
        ResetPatternPlacement();
        break;
    default:
        break;
    }
}

bool CDrillReader::ReadToolSizeComment(const std::string& line, int* tool, float* mil,
                                       std::string* written)
{
    // ";", then "T" and the tool's digits, then "=", ":" or blanks, then
    // the size and the word of its unit.
    auto digit = [&](std::size_t at) {
        return at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]));
    };
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != ';')
        return false;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || (line[at] != 'T' && line[at] != 't'))
        return false;
    const std::size_t digits = ++at;
    while (digit(at))
        ++at;
    if (at == digits || at - digits > 4)
        return false;
    const int number = std::atoi(line.c_str() + digits);
    const std::size_t separator = at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '=' ||
                                line[at] == ':'))
        ++at;
    if (at == separator)
        return false;
    const std::size_t sizeStart = at;
    int points = 0, sizeDigits = 0;
    for (; at < line.size() && (digit(at) || line[at] == '.'); ++at)
        (line[at] == '.' ? points : sizeDigits) += 1;
    if (sizeDigits == 0 || points > 1)
        return false;
    const double size = std::strtod(line.c_str() + sizeStart, nullptr);
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    const std::size_t unitStart = at;
    while (at < line.size() && std::isalpha(static_cast<unsigned char>(line[at])))
        ++at;
    const double unit = MilPerUnit(line.substr(unitStart, at - unitStart));
    if (unit <= 0.0 || !(size > 0.0) || !std::isfinite(size * unit))
        return false;
    *tool = number;
    *mil = static_cast<float>(size * unit);
    *written = line.substr(sizeStart, at - sizeStart);
    return true;
}

int CDrillReader::ReadSlotLine(std::size_t g85)
{
    // "X..Y..G85X..Y..": the words before G85 are the slot's start, those
    // after it its end (in incremental mode a step from the start).
    const std::string line = m_LineText;
    bool moved = false;
    m_LineText = line.substr(0, g85);
    ReadAxes(false, &moved);
    TakeOutput();
    m_SlotStartX = m_OutX;
    m_SlotStartY = m_OutY;
    m_LineText = line.substr(g85 + 3);
    ReadAxes(false, &moved);
    TakeOutput();
    m_LineText = line;
    return DRILL_SLOT;
}

int CDrillReader::ParseLine(const std::string& line)
{
    m_NumberTooLong = false;
    m_UnreadableWord.clear();
    m_ToolLineDrills = false;
    m_RouteMove = false;
    m_ToolSizeInMil = false;
    m_RepeatRefusal = CDrillRepeatRefusal::None;
    if (m_Declared.ReadFormatComment(line))
        return DRILL_NOTHING;
    const std::size_t holesize = line.find("Holesize");
    if (holesize != std::string::npos) {
        // "T1 Holesize 1. = 35.000000 ... PLATED MILS": the tool number
        // begins two characters after the keyword, the size after the first
        // "=", in the unit the line names (MILS, MM or INCH).
        m_LineText = line;
        const std::size_t toolAt = holesize + 8;
        if (toolAt < line.size())
            ParseIntWord(m_LineText.c_str() + toolAt, &m_ToolNumber);
        if (StatedToolSize(line, &m_ToolSize)) {
            m_ToolSizeInMil = true;
            return DRILL_TOOL;
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && equals + 1 < line.size())
            ParseCoordWord(m_LineText.c_str() + equals + 1, &m_ToolSize);
        return DRILL_TOOL;
    }

    TakeLine(line);
    if (m_LineText.empty() || m_LineText[0] == '/')
        return DRILL_NOTHING;
    if (Contains(m_LineText, "M48"))
        return DRILL_M_CODE;
    const bool allegro = g_CadDialect == "ALLEGRO";
    // The Allegro variant's tool selects (M00 the next tool, G90 the
    // first) state no size: the size of the last tool line is not theirs.
    if (Contains(m_LineText, "M00") && allegro) {
        ++m_ToolNumber;
        m_ToolSize = 0.0f;
        return DRILL_TOOL;
    }
    if (m_Declared.ReadUnitLine(m_LineText))
        return DRILL_NOTHING;
    if (m_LineText.rfind("ICI", 0) == 0) {   // incremental input of coordinates
        // A bare ICI turns it on as ICI,ON does; only ICI,OFF turns it off.
        m_Absolute = Contains(m_LineText, "OFF") ? 1 : 0;
        return m_Absolute ? DRILL_ABSOLUTE : DRILL_INCREMENTAL;
    }
    for (const char* skipped : {"INCH", "DETECT", "FMAT"})
        if (Contains(m_LineText, skipped))
            return DRILL_NOTHING;
    if (Contains(m_LineText, "%"))
        return DRILL_HEADER_END;
    if (Contains(m_LineText, "G90")) {
        if (allegro) {
            m_ToolNumber = 1;
            m_ToolSize = 0.0f;
            return DRILL_TOOL;
        }
        m_Absolute = 1;
        return DRILL_ABSOLUTE;
    }
    if (Contains(m_LineText, "G91")) {
        m_Absolute = 0;
        return DRILL_INCREMENTAL;
    }
    if (Contains(m_LineText, "G93")) {
        ReadOrigin();
        return DRILL_ORIGIN;
    }
    if (m_LineText[0] == 'T') {
        m_ToolSize = 0.0f;
        ReadToolWords();
        // A tool select may carry the tool's first hole; a depth alone
        // (a Z word) is none.
        if (Word(m_LineText, 'X') || Word(m_LineText, 'Y')) {
            bool moved = false;
            ReadAxes(false, &moved);
            TakeOutput();
            m_ToolLineDrills = true;
        }
        return DRILL_TOOL;
    }
    if (m_LineText[0] == 'R') {
        ParseIntWord(m_LineText.c_str(), &m_RepeatCount);
        m_RepeatStepX = m_RepeatStepY = 0.0f;
        CheckWord(Word(m_LineText, 'X'));
        CheckWord(Word(m_LineText, 'Y'));
        ParseCoordWord(Word(m_LineText, 'X'), &m_RepeatStepX);
        ParseCoordWord(Word(m_LineText, 'Y'), &m_RepeatStepY);
        return DRILL_REPEAT;
    }
    const bool gWord = ParseIntWord(Word(m_LineText, 'G'), &m_Code) != 0;
    // The motion code stays until another G word: an M word between (the
    // M02 of a pattern repeat) is no motion.
    if (gWord)
        m_ArcMove = m_Code == 2 || m_Code == 3;
    ParseFloatWord(Word(m_LineText, 'F'), &m_Feed);
    if (const char* m = Word(m_LineText, 'M')) {
        ParseIntWord(m, &m_Code);
        if (m_Code == 71 || m_Code == 72)
            m_Declared.SetUnit(m_Code == 71 ? 1 : 0);
        // Routing: M15 puts the tool down, M16 and M17 lift it.
        if (m_Code == 15)
            m_ToolDown = true;
        else if (m_Code == 16 || m_Code == 17)
            m_ToolDown = false;
        if (m_FileRepeats)
            FileRepeatCode(m_Code);
        return DRILL_M_CODE;
    }
    if (gWord && m_Code == 5)   // back to drilling
        m_ToolDown = false;
    if (const std::size_t g85 = m_LineText.find("G85"); g85 != std::string::npos)
        return ReadSlotLine(g85);
    ParseCoordWord(Word(m_LineText, 'A'), &m_A);
    const float startX = m_OutX, startY = m_OutY;
    bool moved = false;
    ReadAxes(false, &moved);
    if (!moved)
        return DRILL_NOTHING;
    TakeOutput();
    if (m_ToolDown && m_Code == 1) {
        m_SlotStartX = startX;
        m_SlotStartY = startY;
        return DRILL_SLOT;
    }
    m_RouteMove = gWord && m_Code == 0;
    return DRILL_POSITION;
}
