// gerbv's picture of a Gerber file as the isolation oracle's copper (see
// gerbv_copper.h).
#include "gerbv_copper.h"

#include "support/gerber_text.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

// gerbv refuses a window wider or higher than this.
constexpr int kTileSide = 2000;
// Tiles drawn at once: each gerbv reads the whole file.
constexpr unsigned kParallelTiles = 4;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A corner in inches as gerbv's origin option takes it: it refuses more
// than 20 characters, so as many decimals as fit (five fit up to 99 in,
// a hundredth of a mil).
std::string OriginArgument(double x, double y)
{
    char text[80] = "";
    for (int decimals = 9; decimals >= 0; --decimals) {
        std::snprintf(text, sizeof text, "%.*fx%.*f", decimals, x, decimals, y);
        if (std::string(text).size() <= 20)
            break;
    }
    return text;
}

struct CTile {
    int i0 = 0, j0 = 0, width = 0, height = 0;
    std::string png;
    std::string command;
    bool drawn = false;
};

}  // namespace

bool GerbvInstalled() { return std::system("command -v gerbv >/dev/null 2>&1") == 0; }

COracleRenderer GerbvCopper(const std::string& file, const CDPoint& fileOrigin, const std::string& scratchDir)
{
    return [file, fileOrigin, scratchDir](const COracleLayout& layout, COracleRows& rows) -> std::string {
        const double dpi = 1000.0 / layout.pixel;
        // gerbv leaves a long arc out of a tile that holds only its bulge:
        // it is given the file with its arcs in quarter turns.
        const std::string splitFile = scratchDir + "/gerbv-arcs-split.gbr";
        {
            std::ifstream in(file, std::ios::binary);
            if (!in)
                return "gerbv's file " + file + " cannot be read";
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(splitFile, std::ios::binary) << ArcsSplitAtQuarterTurns(text);
        }
        std::vector<CTile> tiles;
        for (int j0 = 0; j0 < layout.height; j0 += kTileSide)
            for (int i0 = 0; i0 < layout.width; i0 += kTileSide) {
                CTile t;
                t.i0 = i0;
                t.j0 = j0;
                t.width = std::min(kTileSide, layout.width - i0);
                t.height = std::min(kTileSide, layout.height - j0);
                t.png = scratchDir + "/gerbv-tile-" + std::to_string(tiles.size()) + ".png";
                // The tile's lower-left corner in the file's inches.
                const double x = (layout.origin.x + fileOrigin.x + i0 * layout.pixel) / 1000.0;
                const double y = (layout.origin.y + fileOrigin.y + j0 * layout.pixel) / 1000.0;
                char args[300];
                std::snprintf(args, sizeof args,
                              "gerbv -x png -D %.6g -B 0 -O %s -w %dx%d -b '#000000' -f '#FFFFFFFF' -o ", dpi,
                              OriginArgument(x, y).c_str(), t.width, t.height);
                t.command = args + Quote(t.png) + " " + Quote(splitFile) + " >/dev/null 2>&1";
                tiles.push_back(t);
            }
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> workers;
        for (unsigned w = 0; w < std::min<std::size_t>(kParallelTiles, tiles.size()); ++w)
            workers.emplace_back([&] {
                for (std::size_t k; (k = next++) < tiles.size();)
                    tiles[k].drawn = std::system(tiles[k].command.c_str()) == 0;
            });
        for (std::thread& w : workers)
            w.join();
        std::string error;
        for (const CTile& t : tiles)
            if (!t.drawn && error.empty())
                error = "gerbv failed: " + t.command;

        // A band of tiles at a time, a byte per pixel; the picture's top row
        // is the tile's highest.
        rows.runs.clear();
        rows.rowStart.assign(std::size_t(layout.height) + 1, 0);
        std::vector<std::uint8_t> band;
        std::size_t k = 0;
        for (int j0 = 0; j0 < layout.height && error.empty(); j0 += kTileSide) {
            const int bandRows = std::min(kTileSide, layout.height - j0);
            band.assign(std::size_t(layout.width) * bandRows, 0);
            for (; k < tiles.size() && tiles[k].j0 == j0 && error.empty(); ++k) {
                const CTile& t = tiles[k];
                const QImage image = QImage(QString::fromStdString(t.png)).convertToFormat(QImage::Format_Grayscale8);
                if (image.width() != t.width || image.height() != t.height) {
                    error = "gerbv's picture " + t.png + " is not the tile asked for";
                    break;
                }
                for (int r = 0; r < t.height; ++r) {
                    const uchar* line = image.constScanLine(r);
                    std::uint8_t* out = band.data() + std::size_t(t.height - 1 - r) * layout.width + t.i0;
                    for (int c = 0; c < t.width; ++c)
                        out[c] = line[c] > 127;
                }
            }
            for (int r = 0; r < bandRows; ++r) {
                rows.rowStart[std::size_t(j0 + r)] = rows.runs.size();
                const std::uint8_t* line = band.data() + std::size_t(r) * layout.width;
                for (int i = 0; i < layout.width;) {
                    if (!line[i]) {
                        ++i;
                        continue;
                    }
                    const int start = i;
                    while (i < layout.width && line[i])
                        ++i;
                    rows.runs.push_back({start, i - 1, 0});
                }
            }
        }
        rows.rowStart[std::size_t(layout.height)] = rows.runs.size();
        for (const CTile& t : tiles)
            std::remove(t.png.c_str());
        std::remove(splitFile.c_str());
        return error;
    };
}
