// The pieces of the project file that other files of the program write or
// read too (project_file.h): embedded files, drill-tool images and
// layout-block images.
#include "document/project_file.h"
#include "document/project_file_internal.h"

#include "geometry/board_orientation.h"
#include "platform/binary_io.h"
#include "settings/working_files.h"

#include <filesystem>

using namespace project_file_internal;

namespace {

// The bytes one hole takes in a drill-tool image: its x and y as two 8-byte doubles, in the order
// WriteDrillTool writes them.
constexpr std::size_t HOLE_IMAGE = 16;

}  // namespace

// Writes a 4-byte length, then the working file's bytes. A file that does not exist writes a
// length of 0 and still succeeds. A failed read cuts the stream back to where the entry began, so
// no partial entry is left, and returns false.
bool AppendFileToStream(const std::string& name, CBinaryWriter& out)
{
    const std::string path = WorkingFilePath(name);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        out.I32(0);
        return true;
    }
    // Read straight behind its length, which is filled in once known.
    const std::size_t at = out.Size();
    out.I32(0);
    if (!AppendWholeFile(path, out.Data())) {
        out.Data().resize(at);
        return false;
    }
    // The length leaves out the 4-byte slot itself: with at = 100 and a 10-byte file, Size() is
    // 114, so the length is 10.
    const std::size_t length = out.Size() - at - 4;
    // Fills the slot written earlier, low byte first.
    for (int i = 0; i < 4; ++i)
        out.Data()[at + std::size_t(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return true;
}

bool ReadEmbeddedFile(CBinaryReader& in, std::vector<std::uint8_t>& bytes)
{
    std::span<const std::uint8_t> read;
    if (!ReadEmbeddedFile(in, read))
        return false;
    bytes.assign(read.begin(), read.end());
    return true;
}

// The span points at the bytes in.Image returns rather than copying them; the vector overload
// above copies. A length of 0, as written for a missing file, gives an empty span and succeeds.
bool ReadEmbeddedFile(CBinaryReader& in, std::span<const std::uint8_t>& bytes)
{
    std::int32_t length = 0;
    if (!ReadCount(in, 1, length))
        return false;
    if (length == 0) {
        bytes = {};
        return true;
    }
    const std::uint8_t* at = in.Image(static_cast<std::size_t>(length));
    if (!at)
        return false;
    bytes = {at, static_cast<std::size_t>(length)};
    return true;
}

// The layout is the hole count, each hole's x and y, the diameter, then the tool number.
// ReadDrillTool reads it back in that order.
void WriteDrillTool(const CDrillTool& tool, CBinaryWriter& out)
{
    out.I32(static_cast<std::int32_t>(tool.holes.size()));
    for (const auto& hole : tool.holes) {
        out.F64(hole->x);
        out.F64(hole->y);
    }
    out.F32(tool.diameter);
    out.I32(tool.toolNumber);
}

bool ReadDrillTool(CDrillTool& tool, CBinaryReader& in)
{
    if (!ReadList(in, HOLE_IMAGE, tool.holes, [&](CDPoint& p) { return in.F64(p.x) && in.F64(p.y); }))
        return false;
    in.F32(tool.diameter);
    return in.I32(tool.toolNumber);
}

// Writes 72 bytes: two 4-byte words, four doubles (32), four extent ints (16), two signs (8), the
// selected flag (4) and 4 bytes of zeros.
void WriteRecord72(const CLayoutBlock& block, CBinaryWriter& out)
{
    out.U32(block.m_Swap);
    out.U32(0);  // the outline link, meaningless outside memory
    out.F64(block.m_Centre.x);
    out.F64(block.m_Centre.y);
    out.F64(block.m_RefCentre.x);
    out.F64(block.m_RefCentre.y);
    out.I32(block.m_Extent.left);
    out.I32(block.m_Extent.top);
    out.I32(block.m_Extent.right);
    out.I32(block.m_Extent.bottom);
    out.I32(block.m_Sign.x);
    out.I32(block.m_Sign.y);
    out.U32(block.m_Selected);
    out.Zeros(4);
}

bool ReadRecord72(CLayoutBlock& block, CBinaryReader& in)
{
    in.U32(block.m_Swap);
    // Passes over the outline link, which WriteRecord72 writes as 0.
    in.Skip(4);
    in.F64(block.m_Centre.x);
    in.F64(block.m_Centre.y);
    in.F64(block.m_RefCentre.x);
    in.F64(block.m_RefCentre.y);
    in.I32(block.m_Extent.left);
    in.I32(block.m_Extent.top);
    in.I32(block.m_Extent.right);
    in.I32(block.m_Extent.bottom);
    in.I32(block.m_Sign.x);
    in.I32(block.m_Sign.y);
    in.U32(block.m_Selected);
    return in.Skip(4);
}

// Reads an older 52-byte layout in which the centres are four 32-bit integers. They are read into
// locals first, then turned into the double centres and the unsigned flags of the current block.
bool ReadOldRecord52(CLayoutBlock& block, CBinaryReader& in)
{
    std::int32_t swap = 0, selected = 0;
    std::int32_t centre[4] = {};
    in.I32(swap);
    in.Skip(4);
    for (std::int32_t& v : centre)
        in.I32(v);
    in.I32(block.m_Extent.left);
    in.I32(block.m_Extent.top);
    in.I32(block.m_Extent.right);
    in.I32(block.m_Extent.bottom);
    in.I32(block.m_Sign.x);
    in.I32(block.m_Sign.y);
    in.I32(selected);
    block.m_Swap = static_cast<std::uint32_t>(swap);
    block.m_Centre = CDPoint(centre[0], centre[1]);
    block.m_RefCentre = CDPoint(centre[2], centre[3]);
    block.m_Selected = static_cast<std::uint32_t>(selected);
    return in.Ok();
}
