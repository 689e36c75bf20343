// Tokenising of reader lines.
#include "geometry/text_tokens.h"

#include <climits>

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ':' || c == ','; }
bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7e; }

}  // namespace

void StripComment(std::string& line)
{
    std::size_t semicolon = line.find(';');
    if (semicolon != std::string::npos)
        line.erase(semicolon);
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
        ++first;
    line.erase(0, first);
    // A carriage return stops the trailing trim, so any blanks before it stay too.
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
}

void StripCommentCopy(std::string& dest, const std::string& src)
{
    dest = src;
    StripComment(dest);
}

std::string GetToken(std::string& line, int n)
{
    StripComment(line);
    if (n < 0)
        return "";
    std::size_t i = 0;
    while (i < line.size() && (IsSeparator(line[i]) || !IsPrintable(line[i])))
        ++i;
    // For example, " T1: 0,5 ;x" strips to "T1: 0,5" and gives the tokens "T1", "0" and "5"; a run
    // of separators counts as one, so no empty tokens arise between them.
    for (int k = 0;; ++k) {
        std::size_t start = i;
        while (i < line.size() && !IsSeparator(line[i]) && IsPrintable(line[i]))
            ++i;
        if (k == n)
            return line.substr(start, i - start);
        if (i >= line.size())
            return "";
        while (i < line.size() && IsSeparator(line[i]))
            ++i;
    }
}

int GetFirstInt(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && !(s[i] >= '0' && s[i] <= '9'))
        ++i;
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // Checking after each digit keeps value at most INT_MAX before the next times ten plus
        // nine, so the long long never overflows.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

void DecimalCommasToPoints(std::string& text)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // i starts at 1 and stops before the last character, so both neighbours exist; "1,2,3" becomes
    // "1.2.3", while a comma at either end or next to a blank stays.
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == ',' && digit(text[i - 1]) && digit(text[i + 1]))
            text[i] = '.';
}
