// One data block of a Gerber file cut into its words in one pass: where the
// block ends, the G codes it names and the first X, Y, I, J and D word.
// Every reader's parsing and the interpreter's decisions take the block's
// words from here, so no one searches the block's text again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The first word of one letter in a block: where the letter stands and
// where its digits end (at the next letter or the block's end).
struct CGerberWord {
    static constexpr std::size_t npos = std::string::npos;
    std::size_t at = npos;
    std::size_t end = npos;

    bool Found() const { return at != npos; }
    std::string_view Digits(std::string_view block) const { return block.substr(at + 1, end - at - 1); }
};

struct CGerberTokens {
    static constexpr std::size_t npos = std::string::npos;

    // Reads `block`, the text the block reader gave (its terminator
    // included); what stands past the end counts for nothing.
    explicit CGerberTokens(const std::string& block);

    // The first '*', else the first '$'; npos for a block without either.
    std::size_t end = npos;
    // The first 'G', npos for none.
    std::size_t firstG = npos;
    CGerberWord d, x, y, i, j;

    // The G codes the block holds, each found where its text stands
    // anywhere in the block, as a search of the text would find it: "G3"
    // also stands in "G36", and a comment is any "G4" or "G04".
    struct {
        bool g01 = false;  // "G01", or "G1" before a non-digit
        bool g02 = false, g2 = false, g03 = false, g3 = false;
        bool g36 = false, g37 = false, g54 = false, g74 = false, g75 = false;
        bool g90 = false, g91 = false, g94 = false;
        bool comment = false;
    } g;

private:
    CGerberTokens() = default;
    bool ReadPlain(const std::string& block);
    template <bool terminated>
    void Read(std::string_view block);
};

// True for the letters that end a word of a block: the ASCII letters, and
// the bytes from 0x80 on that the program's locale counts as letters.
bool IsGerberLetter(unsigned char c);
