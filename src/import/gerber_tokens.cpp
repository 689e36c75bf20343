// The one pass that cuts a Gerber data block into its words.
#include "import/gerber_tokens.h"

#include <array>
#include <bit>
#include <cctype>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What a byte is to the pass. The ASCII letters are letters, and no other
// ASCII byte is, in every locale; the bytes from 0x80 on are letters as the
// program's locale has it (a single-byte locale may count them, a UTF-8 one
// and "C" do not).
enum ByteKind : unsigned char {
    kPlain, kStar, kDollar, kHigh, kLetter, kLetterG, kLetterD, kLetterX, kLetterY, kLetterI, kLetterJ
};

constexpr std::array<unsigned char, 256> kByteKinds = [] {
    std::array<unsigned char, 256> kinds{};
    for (int c = 'A'; c <= 'Z'; ++c)
        kinds[std::size_t(c)] = kinds[std::size_t(c - 'A' + 'a')] = kLetter;
    for (int c = 0x80; c < 0x100; ++c)
        kinds[std::size_t(c)] = kHigh;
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

CGerberTokens::CGerberTokens(std::string_view block)
{
    std::size_t dollar = npos;
    CGerberWord* open = nullptr;
    const std::size_t size = block.size();
    // Looks at a byte that is not plain: true to go on, false at the
    // block's terminator.
    auto visit = [&](std::size_t k) {
        const unsigned char c = static_cast<unsigned char>(block[k]);
        const unsigned char kind = kByteKinds[c];
        if (kind == kStar) {
            end = k;
            return false;
        }
        if (kind == kDollar) {
            if (dollar == npos)
                dollar = k;
            return true;
        }
        if (kind == kHigh && !std::isalpha(c))
            return true;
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
        return true;
    };
    std::size_t k = 0;
    bool ended = false;
#if defined(__SSE2__)
    // Most of a block is digits: sixteen bytes at a time, only the letters,
    // terminators and bytes from 0x80 on are looked at.
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i beforeA = _mm_set1_epi8('a' - 1), afterZ = _mm_set1_epi8('z' + 1);
    const __m128i star = _mm_set1_epi8('*'), dollarSign = _mm_set1_epi8('$');
    for (; !ended && k + 16 <= size; k += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.data() + k));
        const __m128i folded = _mm_or_si128(bytes, caseBit);
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, beforeA), _mm_cmplt_epi8(folded, afterZ));
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, star), _mm_cmpeq_epi8(bytes, dollarSign));
        // The sign bit picks out the bytes from 0x80 on.
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(bytes, _mm_or_si128(letter, marks))));
        for (; mask != 0; mask &= mask - 1)
            if (!visit(k + std::size_t(std::countr_zero(mask)))) {
                ended = true;
                break;
            }
    }
#endif
    for (; !ended && k < size; ++k)
        if (kByteKinds[static_cast<unsigned char>(block[k])] != kPlain && !visit(k))
            ended = true;
    if (!ended)
        k = size;
    else if (end != npos)
        k = end;
    if (open)
        open->end = k;
    // A block without a '*' ends at its first '$': read again up to there,
    // as if it were cut there.
    if (end == npos && dollar != npos) {
        *this = CGerberTokens(block.substr(0, dollar));
        end = dollar;
    }
}
