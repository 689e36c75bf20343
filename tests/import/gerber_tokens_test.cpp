// The words of data blocks of any length: every word is found where it
// stands, and what stands past the block's end counts for nothing.
#include "import/gerber_tokens.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

namespace {

constexpr std::size_t npos = CGerberTokens::npos;

TEST(GerberTokens, WordsWhereverTheBlockIsCut)
{
    for (std::size_t pad = 0; pad <= 40; ++pad) {
        const std::string digits(pad, '1');
        SCOPED_TRACE("pad " + std::to_string(pad));
        {
            // G01, then every word once, then a second block after the
            // terminator that counts for nothing.
            const std::string block = "G01" + digits + "X12Y34I5J6D01*Y9G36*";
            const CGerberTokens t(block);
            const std::size_t x = 3 + pad;
            EXPECT_EQ(t.firstG, 0u);
            EXPECT_TRUE(t.g.g01);
            EXPECT_FALSE(t.g.g36);
            EXPECT_EQ(t.x.at, x);
            EXPECT_EQ(t.x.end, x + 3);
            EXPECT_EQ(t.y.at, x + 3);
            EXPECT_EQ(t.y.end, x + 6);
            EXPECT_EQ(t.i.at, x + 6);
            EXPECT_EQ(t.j.at, x + 8);
            EXPECT_EQ(t.d.at, x + 10);
            EXPECT_EQ(t.d.end, x + 13);
            EXPECT_EQ(t.end, x + 13);
        }
        {
            // A lower case letter ends a word and starts none; a byte past
            // ASCII does not (in the C locale) and stays in the word.
            const std::string block = "X1" + digits + "\xe9" "5y2G75*";
            const CGerberTokens t(block);
            EXPECT_EQ(t.x.at, 0u);
            EXPECT_EQ(t.x.end, 4 + pad);
            EXPECT_FALSE(t.y.Found());  // 'y' ends the word but is no Y word
            EXPECT_EQ(t.firstG, 6 + pad);
            EXPECT_TRUE(t.g.g75);
            EXPECT_EQ(t.end, 9 + pad);
        }
        {
            // No terminator: the block ends at its first '$'.
            const std::string block = "X1" + digits + "$Y2$D01";
            const CGerberTokens t(block);
            EXPECT_EQ(t.end, 2 + pad);
            EXPECT_EQ(t.x.end, 2 + pad);
            EXPECT_FALSE(t.y.Found());
            EXPECT_FALSE(t.d.Found());
        }
        {
            // A NUL byte within the block is a plain byte, not its end.
            const std::string block = "X1" + digits + std::string(1, '\0') + "2Y3*";
            const CGerberTokens t(block);
            EXPECT_EQ(t.x.at, 0u);
            EXPECT_EQ(t.x.end, 4 + pad);
            EXPECT_EQ(t.y.at, 4 + pad);
            EXPECT_EQ(t.end, 6 + pad);
        }
        {
            // Neither: the words run to the block's end.
            const std::string block = "D10" + digits + "X7";
            const CGerberTokens t(block);
            EXPECT_EQ(t.end, npos);
            EXPECT_EQ(t.d.end, 3 + pad);
            EXPECT_EQ(t.x.at, 3 + pad);
            EXPECT_EQ(t.x.end, block.size());
        }
    }
}

// Random blocks, most of them bare coordinates and many nearly so (a sign
// twice, a point, a lower case letter, a word twice or out of order, no
// '*', a '$', a NUL, a G code, text after the '*'), against the words a
// plain search of the text finds: where the block ends, and for each
// letter its first place and the next letter after it.
TEST(GerberTokens, EveryBlockAsAPlainSearchFindsItsWords)
{
    std::mt19937 random(20261213);
    const std::string pieces[] = {"X", "Y", "D", "I", "J", "G", "x", "-", "+", "0", "1", "9", "12345",
                                  ".", "*", "$", std::string(1, '\0'), "D01", "D10", "G01", "G36", " "};
    auto firstOf = [](const std::string& text, char c, std::size_t limit) {
        const std::size_t at = text.find(c);
        return at < limit ? at : npos;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string block;
        if (round % 2 == 0) {
            // A well formed bare block, perhaps spoilt by one piece.
            auto number = [&] {
                std::string n = random() % 3 == 0 ? "-" : "";
                for (int k = int(random() % 9); k >= 0; --k)
                    n += char('0' + random() % 10);
                return n;
            };
            if (random() % 4 != 0)
                block += "X" + number();
            if (random() % 4 != 0)
                block += "Y" + number();
            if (random() % 4 != 0)
                block += "D0" + std::string(1, char('1' + random() % 3));
            if (random() % 3 == 0)
                block.insert(random() % (block.size() + 1), pieces[random() % std::size(pieces)]);
            block += "*";
            if (random() % 4 == 0)
                block += "X1Y2D03*";
        } else {
            for (int k = int(random() % 8); k >= 0; --k)
                block += pieces[random() % std::size(pieces)];
        }
        SCOPED_TRACE("block \"" + block + "\"");
        const CGerberTokens t(block);
        std::size_t limit = block.find('*');
        if (limit == npos)
            limit = block.find('$');
        EXPECT_EQ(t.end, limit);
        if (limit == npos)
            limit = block.size();
        EXPECT_EQ(t.firstG, firstOf(block, 'G', limit));
        for (const auto& [letter, word] : {std::pair{'X', t.x}, std::pair{'Y', t.y}, std::pair{'D', t.d},
                                           std::pair{'I', t.i}, std::pair{'J', t.j}}) {
            const std::size_t at = firstOf(block, letter, limit);
            EXPECT_EQ(word.at, at) << letter;
            if (at == npos)
                continue;
            std::size_t next = at + 1;
            while (next < limit && !std::isalpha(static_cast<unsigned char>(block[next])))
                ++next;
            EXPECT_EQ(word.end, next) << letter;
        }
    }
}

}  // namespace
