// Aperture-macro expressions, by recursive descent over the operand text.
#include "import/macro_expression.h"

#include "import/gerber_number.h"
#include "settings/gerber_format_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr double kMmToInch = double(39.37f / 1000.0f);
// No board has a size this large, in inches or millimetres.
constexpr double kMaxValue = 100000.0;
// Deeper parentheses than this are no macro a CAD tool writes: the reading
// stops there rather than run out of stack.
constexpr int kMaxDepth = 64;

bool g_MacroDivisionByZero = false;
// The first thing in a macro since the last look that no reading follows.
std::string g_MacroUnreadable;

void NoteUnreadable(std::string what)
{
    if (g_MacroUnreadable.empty())
        g_MacroUnreadable = std::move(what);
}

// The variables a macro may name: $1 to $9999.
constexpr std::size_t kMostVariables = 9999;

// The number of a variable's digits, kept from growing past the last one a
// macro may name; false, with that noted, when it names one past it.
bool VariableNumber(std::string_view digits, std::size_t& n)
{
    n = 0;
    for (char c : digits)
        if (n <= kMostVariables)
            n = n * 10 + std::size_t(c - '0');
    if (n <= kMostVariables)
        return true;
    NoteUnreadable("the variable $" + std::string(digits) + " (the variables go to $" +
                   std::to_string(kMostVariables) + ")");
    return false;
}

class CExpressionReader {
public:
    CExpressionReader(std::string_view text, const std::vector<double>& vars) : m_Text(text), m_Vars(vars) {}

    double Read() { return Sum(0); }

private:
    // Past blanks and line ends, the character ahead, or '\0' at the end
    // or once the reading has stopped.
    char Peek()
    {
        while (m_At < m_Text.size() && (m_Text[m_At] == ' ' || m_Text[m_At] == '\t' || m_Text[m_At] == '\n' ||
                                        m_Text[m_At] == '\r'))
            ++m_At;
        return m_Stopped || m_At >= m_Text.size() ? '\0' : m_Text[m_At];
    }

    double Sum(int depth)
    {
        double value = Product(depth);
        for (char op = Peek(); op == '+' || op == '-'; op = Peek()) {
            ++m_At;
            const double right = Product(depth);
            value = op == '+' ? value + right : value - right;
        }
        return value;
    }

    double Product(int depth)
    {
        double value = Operand(depth);
        for (char op = Peek(); op == 'x' || op == 'X' || op == '/'; op = Peek()) {
            ++m_At;
            const double right = Operand(depth);
            if (op != '/') {
                value *= right;
            } else if (right != 0.0) {
                value /= right;
            } else {
                g_MacroDivisionByZero = true;
                value = 0.0;
            }
        }
        return value;
    }

    double Operand(int depth)
    {
        const char c = Peek();
        if (c == '-' || c == '+') {
            ++m_At;
            const double v = Operand(depth);
            return c == '-' ? -v : v;
        }
        if (c == '(') {
            if (depth >= kMaxDepth) {
                NoteUnreadable("an expression nested deeper than " + std::to_string(kMaxDepth) +
                               " parentheses");
                return Stop();
            }
            ++m_At;
            const double v = Sum(depth + 1);
            if (Peek() == ')')
                ++m_At;
            else
                Stop();
            return v;
        }
        if (c == '$') {
            ++m_At;
            const std::size_t start = m_At;
            while (m_At < m_Text.size() && IsDigit(m_Text[m_At]))
                ++m_At;
            std::size_t n = 0;
            if (m_At == start || !VariableNumber(m_Text.substr(start, m_At - start), n))
                return Stop();
            return n >= 1 && n <= m_Vars.size() ? m_Vars[n - 1] : 0.0;
        }
        return Number();
    }

    // Digits with at most one decimal point, and a decimal exponent as a
    // number is read anywhere in a file (never a hexadecimal one: "0x2" is
    // 0 times 2).
    double Number()
    {
        const std::size_t start = m_At;
        bool point = false;
        while (m_At < m_Text.size() && (IsDigit(m_Text[m_At]) || (m_Text[m_At] == '.' && !point))) {
            point |= m_Text[m_At] == '.';
            ++m_At;
        }
        if (m_At == start)
            return Stop();
        if (m_At < m_Text.size() && (m_Text[m_At] == 'e' || m_Text[m_At] == 'E')) {
            std::size_t at = m_At + 1;
            if (at < m_Text.size() && (m_Text[at] == '+' || m_Text[at] == '-'))
                ++at;
            if (at < m_Text.size() && IsDigit(m_Text[at])) {
                while (at < m_Text.size() && IsDigit(m_Text[at]))
                    ++at;
                m_At = at;
            }
        }
        return std::strtod(std::string(m_Text.substr(start, m_At - start)).c_str(), nullptr);
    }

    double Stop()
    {
        m_Stopped = true;
        return 0.0;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view m_Text;
    const std::vector<double>& m_Vars;
    std::size_t m_At = 0;
    bool m_Stopped = false;
};

}  // namespace

double EvalMacroExpression(std::string_view text, const std::vector<double>& vars)
{
    const double value = CExpressionReader(text, vars).Read();
    if (!(std::fabs(value) <= kMaxValue)) {
        RefuseGerberNumber();
        return 0.0;
    }
    return value;
}

double MilPerMacroUnit() { return g_GerberFormatDlg.InchMM == 1 ? kMmToInch * 1000.0 : 1000.0; }

std::vector<double> MacroVariables(const std::vector<float>& params)
{
    const bool metric = g_GerberFormatDlg.InchMM == 1;
    std::vector<double> vars(params.size());
    for (std::size_t i = 0; i < params.size(); ++i)
        vars[i] = metric ? double(params[i]) / kMmToInch : double(params[i]);
    return vars;
}

double EvalMacroOperand(const std::string& operand, const std::vector<float>& params)
{
    return EvalMacroExpression(operand, MacroVariables(params)) * MilPerMacroUnit();
}

bool ApplyMacroAssignment(const std::string& primitive, std::vector<double>& vars)
{
    const std::size_t start = primitive.find_first_not_of(" \t\n\r");
    const std::size_t equals = primitive.find('=');
    if (start == std::string::npos || primitive[start] != '$' || equals == std::string::npos)
        return false;
    const std::size_t end = std::min(primitive.find_first_not_of("0123456789", start + 1), primitive.size());
    std::size_t n = 0;
    if (!VariableNumber(std::string_view(primitive).substr(start + 1, end - start - 1), n))
        return true;  // an assignment all the same: nothing is drawn of it
    if (n < 1)
        return false;
    const double value = EvalMacroExpression(std::string_view(primitive).substr(equals + 1), vars);
    if (vars.size() < std::size_t(n))
        vars.resize(std::size_t(n), 0.0);
    vars[std::size_t(n - 1)] = value;
    return true;
}

bool TakeMacroUnreadable(std::string& what)
{
    // Asked after every block of a file: nearly always there is nothing.
    if (g_MacroUnreadable.empty()) {
        what.clear();
        return false;
    }
    what = std::move(g_MacroUnreadable);
    g_MacroUnreadable.clear();
    return !what.empty();
}

bool TakeMacroDivisionByZero()
{
    const bool divided = g_MacroDivisionByZero;
    g_MacroDivisionByZero = false;
    return divided;
}
