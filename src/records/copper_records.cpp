// Byte images of the copper records, field by field in little-endian order.
#include "records/copper_records.h"

#include "platform/binary_io.h"
#include "platform/record_pool.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// Whether a record's image is its own first bytes as they stand in memory:
// a little-endian host that lays the fields out where the image has them
// (every common one does), so that a side of a million records is copied
// in one move a record instead of field by field.
constexpr bool kTrackImageInPlace =
    std::endian::native == std::endian::little && std::is_trivially_copyable_v<CTrackRecord> &&
    offsetof(CTrackRecord, groupNo) == 0 && offsetof(CTrackRecord, recordNo) == 4 &&
    offsetof(CTrackRecord, x1) == 8 && offsetof(CTrackRecord, y1) == 12 && offsetof(CTrackRecord, x2) == 16 &&
    offsetof(CTrackRecord, y2) == 20 && offsetof(CTrackRecord, width) == 24 && offsetof(CTrackRecord, type) == 28 &&
    offsetof(CTrackRecord, aperture) == 29 && offsetof(CTrackRecord, pad30) == 30 &&
    offsetof(CTrackRecord, arcHalfWidth) == 32 && offsetof(CTrackRecord, chordMark) == 36 &&
    offsetof(CTrackRecord, used) == 40 && offsetof(CTrackRecord, pad41) == 41 &&
    offsetof(CTrackRecord, joined) == 44 && offsetof(CTrackRecord, apertureNo) == CTrackRecord::kImageSize;

// The same check for the pad record: every image field sits at its image offset, padding arrays
// included, and apertureNo starts right at byte 44, so the first kImageSize bytes of a record are
// its image and nothing else.
constexpr bool kFlashImageInPlace =
    std::endian::native == std::endian::little && std::is_trivially_copyable_v<CFlashRecord> &&
    offsetof(CFlashRecord, x) == 0 && offsetof(CFlashRecord, y) == 4 && offsetof(CFlashRecord, radius) == 8 &&
    offsetof(CFlashRecord, type) == 12 && offsetof(CFlashRecord, pad13) == 13 &&
    offsetof(CFlashRecord, recordNo) == 16 && offsetof(CFlashRecord, groupNo) == 20 &&
    offsetof(CFlashRecord, aperture) == 24 && offsetof(CFlashRecord, pad25) == 25 &&
    offsetof(CFlashRecord, arcMark) == 32 && offsetof(CFlashRecord, used) == 36 &&
    offsetof(CFlashRecord, pad37) == 37 && offsetof(CFlashRecord, spare40) == 40 &&
    offsetof(CFlashRecord, apertureNo) == CFlashRecord::kImageSize;

// The image of `record` into `at`, or a record from `image` (the fields
// beyond the image as a new record has them), in one move.
template <class Record>
void PutInPlace(const Record& record, std::uint8_t* at)
{
    // Only the first kImageSize bytes are copied, so the in-memory apertureNo never reaches the
    // image.
    std::memcpy(at, &record, Record::kImageSize);
}
template <class Record>
void TakeInPlace(Record& record, const std::uint8_t* image)
{
    // Copying into a fresh record and then assigning it leaves apertureNo at its default of 0
    // rather than the value the target held; the void* cast lets memcpy write into the class
    // object.
    Record r;
    std::memcpy(static_cast<void*>(&r), image, Record::kImageSize);
    record = r;
}

}  // namespace

// The writer hands out room for one image and PutImage fills it, so writing one record and writing
// many share one byte layout.
void CTrackRecord::WriteImage(CBinaryWriter& writer) const { PutImage(writer.Room(kImageSize)); }

void CTrackRecord::PutImage(std::uint8_t* at) const
{
    // This is chosen at compile time; the field-by-field writing below runs only when the layout
    // check failed.
    if constexpr (kTrackImageInPlace)
        return PutInPlace(*this, at);
    // Each call writes one field little-endian and moves on, in the order of the offsets checked
    // above (groupNo at 0 up to joined at 44); the padding bytes go out as the record holds them,
    // so a record that is read and written again gives back its bytes.
    CImagePutter out(at);
    out.I32(groupNo);
    out.I32(recordNo);
    out.F32(x1);
    out.F32(y1);
    out.F32(x2);
    out.F32(y2);
    out.F32(width);
    out.U8(type);
    out.U8(aperture);
    out.Bytes(pad30, sizeof pad30);
    out.F32(arcHalfWidth);
    out.I32(chordMark);
    out.U8(used);
    out.Bytes(pad41, sizeof pad41);
    out.I32(joined);
}

bool CTrackRecord::ReadImage(CBinaryReader& reader)
{
    // A null image ends the read before any field of the record is touched.
    const std::uint8_t* image = reader.Image(kImageSize);
    if (!image)
        return false;
    TakeImage(image);
    return true;
}

void CTrackRecord::TakeImage(const std::uint8_t* image)
{
    if constexpr (kTrackImageInPlace)
        return TakeInPlace(*this, image);
    CImageGetter in(image);
    // Fields are read into a new record and assigned at the end, so apertureNo comes out 0 here,
    // just as on the in-place path.
    CTrackRecord r;
    in.I32(r.groupNo);
    in.I32(r.recordNo);
    in.F32(r.x1);
    in.F32(r.y1);
    in.F32(r.x2);
    in.F32(r.y2);
    in.F32(r.width);
    in.U8(r.type);
    in.U8(r.aperture);
    in.Bytes(r.pad30, sizeof r.pad30);
    in.F32(r.arcHalfWidth);
    in.I32(r.chordMark);
    in.U8(r.used);
    in.Bytes(r.pad41, sizeof r.pad41);
    in.I32(r.joined);
    *this = r;
}

void CFlashRecord::WriteImage(CBinaryWriter& writer) const { PutImage(writer.Room(kImageSize)); }

void CFlashRecord::PutImage(std::uint8_t* at) const
{
    if constexpr (kFlashImageInPlace)
        return PutInPlace(*this, at);
    // Pads take the same two paths as tracks; the order here follows the offsets in
    // kFlashImageInPlace, from x at 0 to spare40 at 40.
    CImagePutter out(at);
    out.F32(x);
    out.F32(y);
    out.F32(radius);
    out.U8(type);
    out.Bytes(pad13, sizeof pad13);
    out.I32(recordNo);
    out.I32(groupNo);
    out.U8(aperture);
    out.Bytes(pad25, sizeof pad25);
    out.I32(arcMark);
    out.U8(used);
    out.Bytes(pad37, sizeof pad37);
    out.I32(spare40);
}

bool CFlashRecord::ReadImage(CBinaryReader& reader)
{
    const std::uint8_t* image = reader.Image(kImageSize);
    if (!image)
        return false;
    TakeImage(image);
    return true;
}

void CFlashRecord::TakeImage(const std::uint8_t* image)
{
    if constexpr (kFlashImageInPlace)
        return TakeInPlace(*this, image);
    CImageGetter in(image);
    CFlashRecord r;
    in.F32(r.x);
    in.F32(r.y);
    in.F32(r.radius);
    in.U8(r.type);
    in.Bytes(r.pad13, sizeof r.pad13);
    in.I32(r.recordNo);
    in.I32(r.groupNo);
    in.U8(r.aperture);
    in.Bytes(r.pad25, sizeof r.pad25);
    in.I32(r.arcMark);
    in.U8(r.used);
    in.Bytes(r.pad37, sizeof r.pad37);
    in.I32(r.spare40);
    *this = r;
}

// Allocation and release both go through the pool kept for this record type, and delete passes the
// size back along with the pointer.
void* CTrackRecord::operator new(std::size_t size) { return CRecordPool<CTrackRecord>::Allocate(size); }

void CTrackRecord::operator delete(void* p, std::size_t size) noexcept
{
    CRecordPool<CTrackRecord>::Free(p, size);
}

void* CFlashRecord::operator new(std::size_t size) { return CRecordPool<CFlashRecord>::Allocate(size); }

void CFlashRecord::operator delete(void* p, std::size_t size) noexcept
{
    CRecordPool<CFlashRecord>::Free(p, size);
}
