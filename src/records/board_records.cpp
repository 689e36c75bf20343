// Byte image of a path segment, field by field in little-endian order.
#include "records/board_records.h"

#include "platform/binary_io.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// Whether a segment's image is its own first bytes as they stand in memory
// (a little-endian host with the fields where the image has them, as every
// common one lays them out): a calculated layer of a large board holds
// hundreds of thousands, each then copied in one move.
constexpr bool kSegmentImageInPlace =
    std::endian::native == std::endian::little && std::is_trivially_copyable_v<CPathSegment> &&
    sizeof(double) == 8 && offsetof(CPathSegment, x1) == 0 && offsetof(CPathSegment, y1) == 8 &&
    offsetof(CPathSegment, x2) == 16 && offsetof(CPathSegment, y2) == 24 && offsetof(CPathSegment, cx) == 32 &&
    offsetof(CPathSegment, cy) == 40 && offsetof(CPathSegment, radius) == 48 &&
    offsetof(CPathSegment, type) == 56 && offsetof(CPathSegment, value) == 60 &&
    offsetof(CPathSegment, flag) == 64 && offsetof(CPathSegment, pad68) == 68 &&
    offsetof(CPathSegment, skip) == CPathSegment::kImageSize;

void PutF64(CImagePutter& out, double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    out.U32(static_cast<std::uint32_t>(bits));
    out.U32(static_cast<std::uint32_t>(bits >> 32));
}

void GetF64(CImageGetter& in, double& v)
{
    std::uint32_t low = 0, high = 0;
    in.U32(low);
    in.U32(high);
    v = std::bit_cast<double>(static_cast<std::uint64_t>(high) << 32 | low);
}

}  // namespace

void CPathSegment::WriteImage(CBinaryWriter& out) const { PutImage(out.Room(kImageSize)); }

void CPathSegment::PutImage(std::uint8_t* at) const
{
    if constexpr (kSegmentImageInPlace) {
        std::memcpy(at, this, kImageSize);
        return;
    }
    CImagePutter out(at);
    for (double v : {x1, y1, x2, y2, cx, cy, radius})
        PutF64(out, v);
    out.I32(type);
    out.I32(value);
    out.I32(flag);
    out.Bytes(pad68, sizeof pad68);
}

bool CPathSegment::ReadImage(CBinaryReader& in)
{
    const std::uint8_t* image = in.Image(kImageSize);
    if (!image)
        return false;
    TakeImage(image);
    return true;
}

void CPathSegment::TakeImage(const std::uint8_t* image)
{
    CPathSegment s;
    if constexpr (kSegmentImageInPlace) {
        std::memcpy(static_cast<void*>(&s), image, kImageSize);
    } else {
        CImageGetter in(image);
        for (double* v : {&s.x1, &s.y1, &s.x2, &s.y2, &s.cx, &s.cy, &s.radius})
            GetF64(in, *v);
        in.I32(s.type);
        in.I32(s.value);
        in.I32(s.flag);
        in.Bytes(s.pad68, sizeof s.pad68);
    }
    *this = s;
}
