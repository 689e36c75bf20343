// The one pass that cuts a Gerber data block into its words.
#include "import/gerber_tokens.h"

#include <array>
#include <cctype>

namespace {

// What a byte is to the pass. The ASCII letters are letters, and no other
// ASCII byte is, in every locale; the bytes from 0x80 on are letters as the
// program's locale has it (a single-byte locale may count them, a UTF-8 one
// and "C" do not).
enum ByteKind : unsigned char {
    kPlain, kNul, kStar, kDollar, kHigh, kLetter, kLetterG, kLetterD, kLetterX, kLetterY, kLetterI, kLetterJ
};

constexpr std::array<unsigned char, 256> kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 'A'; c <= 'Z'; ++c)
        kinds[std::size_t(c)] = kinds[std::size_t(c - 'A' + 'a')] = kLetter;
    for (int c = 0x80; c < 0x100; ++c)
        kinds[std::size_t(c)] = kHigh;
    // Plain within a block; past its end, the string's own terminator.
    kinds[0] = kNul;
    kinds['*'] = kStar;
    kinds['$'] = kDollar;
    kinds['G'] = kLetterG;
    kinds['D'] = kLetterD;
    kinds['X'] = kLetterX;
    kinds['Y'] = kLetterY;
    kinds['I'] = kLetterI;
    kinds['J'] = kLetterJ;
    return kinds;
}();

}  // namespace

bool IsGerberLetter(unsigned char c)
{
    const unsigned char kind = kByteKinds[c];
    return kind >= kLetter || (kind == kHigh && std::isalpha(c));
}

CGerberTokens::CGerberTokens(const std::string& block)
{
    if (!ReadPlain(block))
        Read<true>(block);
}

// Nearly every block of a file is a bare move, draw or flash: "X", "Y" and
// "D" words in that order, each of digits after an optional sign, then the
// '*'. Such a block is read here in one straight pass; any other byte (a G
// code, a lower case letter, a word twice, a point, no '*') leaves the
// tokens untouched for the general pass. The string's terminator stands
// past the block, so no test of its length is needed before the '*'.
bool CGerberTokens::ReadPlain(const std::string& block)
{
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(block.c_str());
    std::size_t k = 0;
    auto word = [&](unsigned char letter, CGerberWord& into) {
        if (bytes[k] != letter)
            return;
        into.at = k++;
        if (bytes[k] == '-' || bytes[k] == '+')
            ++k;
        while (unsigned(bytes[k] - '0') <= 9)
            ++k;
        into.end = k;
    };
    CGerberWord wx, wy, wd;
    word('X', wx);
    word('Y', wy);
    word('D', wd);
    if (bytes[k] != '*' || k >= block.size())
        return false;
    x = wx;
    y = wy;
    d = wd;
    end = k;
    return true;
}

// `terminated`: a NUL byte stands just past the block, as after a string's
// text, so a run of plain bytes needs no test of the block's length.
template <bool terminated>
void CGerberTokens::Read(std::string_view block)
{
    std::size_t dollar = npos;
    CGerberWord* open = nullptr;
    std::size_t k = 0;
    const std::size_t size = block.size();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block.data());
    for (;; ++k) {
        unsigned char kind;
        if constexpr (terminated) {
            while ((kind = kByteKinds[bytes[k]]) == kPlain)
                ++k;
            if (k >= size)
                break;
        } else {
            if (k >= size)
                break;
            kind = kByteKinds[bytes[k]];
        }
        const unsigned char c = bytes[k];
        if (kind == kPlain || kind == kNul)
            continue;
        if (kind == kStar) {
            end = k;
            break;
        }
        if (kind == kDollar) {
            if (dollar == npos)
                dollar = k;
            continue;
        }
        if (kind == kHigh && !std::isalpha(c))
            continue;
        if (open) {
            open->end = k;
            open = nullptr;
        }
        CGerberWord* word = nullptr;
        switch (kind) {
        case kLetterD: word = &d; break;
        case kLetterX: word = &x; break;
        case kLetterY: word = &y; break;
        case kLetterI: word = &i; break;
        case kLetterJ: word = &j; break;
        case kLetterG: {
            if (firstG == npos)
                firstG = k;
            // Past the terminator a character is no digit, as none would be.
            const char c1 = k + 1 < size ? block[k + 1] : '\0';
            const char c2 = k + 2 < size ? block[k + 2] : '\0';
            const bool digit2 = c2 >= '0' && c2 <= '9';
            g.g01 |= (c1 == '0' && c2 == '1') || (c1 == '1' && !digit2);
            g.g02 |= c1 == '0' && c2 == '2';
            g.g2 |= c1 == '2';
            g.g03 |= c1 == '0' && c2 == '3';
            g.g3 |= c1 == '3';
            g.g36 |= c1 == '3' && c2 == '6';
            g.g37 |= c1 == '3' && c2 == '7';
            g.g54 |= c1 == '5' && c2 == '4';
            g.g74 |= c1 == '7' && c2 == '4';
            g.g75 |= c1 == '7' && c2 == '5';
            g.g90 |= c1 == '9' && c2 == '0';
            g.g91 |= c1 == '9' && c2 == '1';
            g.g94 |= c1 == '9' && c2 == '4';
            g.comment |= c1 == '4' || (c1 == '0' && c2 == '4');
            break;
        }
        default: break;
        }
        if (word && !word->Found()) {
            word->at = k;
            open = word;
        }
    }
    if (open)
        open->end = k;
    // A block without a '*' ends at its first '$': read again up to there,
    // as if it were cut there.
    if (end == npos && dollar != npos) {
        *this = CGerberTokens();
        Read<false>(block.substr(0, dollar));
        end = dollar;
    }
}
