// The DXF pair reader and the polyline readers.
#include "exchange/dxf_reader.h"

#include "platform/file_messages.h"
#include "resource_ids.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

std::string Trimmed(const std::string& s)
{
    const char* blanks = " \t\r\n\f\v";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The whole text is one number.
bool ParseWhole(const std::string& text, double& value)
{
    // This check is needed because strtod on an empty text converts nothing and leaves `end` at
    // its start, which is also its end, so "" would pass as 0.
    if (text.empty())
        return false;
    // strtod sets errno only on a range error, so errno is cleared first. The end test refuses
    // trailing text such as "12abc".
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno != ERANGE;
}

bool ParseCode(const std::string& text, int& code)
{
    double value = 0.0;
    // A code must be a whole number in the 16-bit signed range. "10.0" and "1e1" parse, but the
    // character test refuses them.
    if (!ParseWhole(text, value) || text.find_first_of(".eE") != std::string::npos ||
        value < -32768.0 || value > 32767.0)
        return false;
    code = static_cast<int>(value);
    return true;
}

// Codes whose values are numbers in every DXF entity.
bool IsNumberCode(int code)
{
    return (code >= 10 && code <= 59) || (code >= 60 && code <= 79) ||
           (code >= 90 && code <= 99) || (code >= 110 && code <= 149) ||
           (code >= 210 && code <= 239) || (code >= 1010 && code <= 1071);
}

}  // namespace

std::string CDxfEntity::Layer() const
{
    std::string name = Text(8);
    // A group 8 with an empty value counts as missing too. Below, bytes from 0x80 up are kept, so
    // multi-byte names pass through unchanged, while "A;B" comes out as "A?B".
    if (name.empty())
        return "0";
    // The job's layer lists are names each ended by ";".
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ';')
            c = '?';
    return name;
}

std::string CDxfEntity::Text(int code) const
{
    for (const CDxfGroup& g : groups)
        if (g.code == code)
            return g.value;
    return {};
}

// There is no error check here. Under a number code, ReadPair has already made sure the value
// parses whole. Under any other code, a text that is not a number reads as 0.
double CDxfEntity::Number(int code, double fallback) const
{
    for (const CDxfGroup& g : groups)
        if (g.code == code)
            return std::strtod(g.value.c_str(), nullptr);
    return fallback;
}

bool CDxfEntity::Has(int code) const
{
    for (const CDxfGroup& g : groups)
        if (g.code == code)
            return true;
    return false;
}

bool CDxfReader::Open(const std::string& path)
{
    // Every field is reset, so one reader can be opened again on another file without carrying
    // over an error or a lookahead from the last one.
    m_Path = path;
    m_Refusal.clear();
    m_Start.reset();
    m_Pushed.reset();
    m_Ended = false;
    m_ErrorId = 0;
    m_ErrorLine = 0;
    return m_Lines.Open(path) && !m_Lines.Failed();
}

bool CDxfReader::Fail(unsigned id)
{
    // Only the first error and its line are kept. Every call still marks the end, so Next yields
    // nothing more, and returning false lets callers write return Fail(...).
    if (!m_ErrorId) {
        m_ErrorId = id;
        m_ErrorLine = m_Lines.LineNumber();
    }
    m_Ended = true;
    return false;
}

void CDxfReader::Refuse(unsigned id, const CDxfEntity& entity)
{
    // A reading that already failed keeps its first message. A refusal's line is the entity's own
    // start, not where the line reader stands.
    if (m_ErrorId)
        return;
    m_ErrorId = id;
    m_ErrorLine = entity.line;
    m_Ended = true;
    // The message is built now, while the entity is at hand, and DxfErrorMessage gives it ahead of
    // the generic one.
    m_Refusal = WithValues(id, {m_Path, std::to_string(entity.line), entity.type, entity.Text(8)});
}

bool CDxfReader::ReadPair(CDxfGroup& pair)
{
    std::string line;
    if (!m_Lines.ReadLine(line))
        return Fail(IDS_DXF_TRUNCATED);
    if (!ParseCode(Trimmed(line), pair.code))
        return Fail(IDS_DXF_BAD_GROUP);
    if (!m_Lines.ReadLine(line))
        return Fail(IDS_DXF_TRUNCATED);
    pair.value = Trimmed(line);
    double number = 0.0;
    if (IsNumberCode(pair.code) && !ParseWhole(pair.value, number))
        return Fail(IDS_DXF_BAD_GROUP);
    return true;
}

bool CDxfReader::ReadEntity(CDxfEntity& entity)
{
    if (m_Ended)
        return false;
    CDxfGroup pair;
    // m_Start is a one-pair lookahead. An entity's groups end only at the next group 0, which is
    // kept here to start the following call.
    while (!m_Start) {
        // Whatever comes before the first group 0 belongs to no entity.
        if (!ReadPair(pair))
            return false;
        if (pair.code == 0)
            m_Start = pair;
    }
    // Assigning a fresh entity also clears its cached plane, which matters because callers reuse
    // one object from entity to entity.
    entity = CDxfEntity();
    // Section and table markers come through as entities too; the HEADER section's variables, for
    // instance, become groups of its SECTION entity.
    entity.type = m_Start->value;
    entity.line = m_Lines.LineNumber();
    m_Start.reset();
    // The EOF marker ends the reading without an error, so Failed stays false and the drawing
    // counts as read whole.
    if (entity.type == "EOF") {
        m_Ended = true;
        return false;
    }
    for (;;) {
        if (!ReadPair(pair))
            return false;
        if (pair.code == 0) {
            m_Start = pair;
            return true;
        }
        entity.groups.push_back(std::move(pair));
    }
}

bool CDxfReader::Next(CDxfEntity& entity)
{
    if (m_Pushed) {
        entity = std::move(*m_Pushed);
        m_Pushed.reset();
        return true;
    }
    if (!ReadEntity(entity))
        return false;
    if (entity.type != "BLOCK")
        return true;
    // Every entity up to ENDBLK is dropped, POLYLINE vertices included. The entity after ENDBLK
    // goes through Next again, so a block that follows at once is skipped too.
    while (ReadEntity(entity))
        if (entity.type == "ENDBLK")
            return Next(entity);
    // The file ended inside a block definition.
    return m_ErrorId ? false : Fail(IDS_DXF_TRUNCATED);
}

namespace {

EDxfPlane PlaneOf(const CDxfEntity& entity)
{
    // 3-D polylines and meshes are in the drawing's coordinates.
    if (entity.type == "POLYLINE" && (static_cast<int>(entity.Number(70)) & (8 | 16 | 64)))
        return EDxfPlane::Drawing;
    // Without group 230 the direction is (0, 0, 1), and groups 210 and 220 default to 0.
    const double nx = entity.Number(210), ny = entity.Number(220), nz = entity.Number(230, 1.0);
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The direction as written to a file's precision, of any length.
    constexpr double kAcross = 1e-9;
    // The test is relative to the length. So (0, 0, -2.5) is Mirrored and (1e-12, 0, 1) is
    // Drawing, while (0.001, 0, 1) is Tilted. A NaN length fails `length > 0.0` and is Tilted too.
    if (!std::isfinite(length) || !(length > 0.0) || std::fabs(nx) > kAcross * length ||
        std::fabs(ny) > kAcross * length)
        return EDxfPlane::Tilted;
    return nz > 0.0 ? EDxfPlane::Drawing : EDxfPlane::Mirrored;
}

}  // namespace

EDxfPlane CDxfEntity::Plane() const
{
    if (!m_Plane)
        m_Plane = PlaneOf(*this);
    return *m_Plane;
}

bool TakeFlatEntity(CDxfReader& reader, const CDxfEntity& entity)
{
    // Only these kinds are placed by their own direction; a LINE or any other kind passes whatever
    // its groups 210 to 230 say.
    const bool ownPlane = entity.type == "ARC" || entity.type == "CIRCLE" ||
                          entity.type == "LWPOLYLINE" || entity.type == "POLYLINE" ||
                          entity.type == "SOLID";
    if (!ownPlane || entity.Plane() != EDxfPlane::Tilted)
        return true;
    reader.Refuse(IDS_DXF_TILTED, entity);
    return false;
}

bool HasSoundNumbers(const CDxfEntity& entity)
{
    const bool round = entity.type == "ARC" || entity.type == "CIRCLE";
    for (const CDxfGroup& g : entity.groups) {
        // Angles and bulges are held to DXF_REACH as well, so an angle of 2e6 degrees is refused
        // even though ReadArc could fold it into one turn.
        const bool geometry = (g.code >= 10 && g.code <= 59) || (g.code >= 210 && g.code <= 239);
        if (!geometry)
            continue;
        const double v = std::strtod(g.value.c_str(), nullptr);
        if (!std::isfinite(v) || std::fabs(v) > DXF_REACH)
            return false;
        if (round && g.code == 40 && v < 0.0)
            return false;
    }
    return true;
}

void CDxfUnreadKinds::Meet(const CDxfEntity& entity, bool left)
{
    // Section markers only switch the tracking: ENTITIES counts until its ENDSEC, and any other
    // SECTION turns it off.
    if (entity.type == "SECTION" || entity.type == "ENDSEC") {
        m_InEntities = entity.type == "SECTION" && entity.Text(2) == "ENTITIES";
        return;
    }
    if (!left || !m_InEntities || entity.type == "VERTEX" || entity.type == "SEQEND" || entity.type == "VIEWPORT")
        return;
    const std::string kind = PrintableText(entity.type);
    // Kinds are matched together with their separators, so looking for ", TEXT, " inside ", MTEXT,
    // " finds nothing and TEXT is still added after MTEXT.
    if ((", " + m_Kinds + ", ").find(", " + kind + ", ") == std::string::npos)
        m_Kinds += (m_Kinds.empty() ? "" : ", ") + kind;
}

bool TakeEntity(CDxfReader& reader, const CDxfEntity& entity)
{
    // Numbers are checked first because a non-finite direction would otherwise be reported as a
    // tilt rather than as a bad number.
    if (!HasSoundNumbers(entity)) {
        reader.Refuse(IDS_DXF_BAD_NUMBER, entity);
        return false;
    }
    return TakeFlatEntity(reader, entity);
}

namespace {

bool Mirrored(const CDxfEntity& entity) { return entity.Plane() == EDxfPlane::Mirrored; }

// A polyline seen from below: every x mirrored, and so every bulge turns
// the other way.
void MirrorPolyline(const CDxfEntity& entity, CDxfPolyline& poly)
{
    if (!Mirrored(entity))
        return;
    for (CDxfVertex& v : poly.vertices) {
        v.x = -v.x;
        v.bulge = -v.bulge;
    }
}

}  // namespace

CDxfArc ReadArc(const CDxfEntity& entity)
{
    const bool mirrored = Mirrored(entity);
    const double x = entity.Number(10);
    CDxfArc arc;
    arc.cx = mirrored ? -x : x;
    arc.cy = entity.Number(20);
    arc.r = entity.Number(40);
    // Angles of any size (or none that is a number) come into one turn, so
    // an arc never sweeps more than a circle.
    auto turn = [](double degrees) {
        // An angle of -90 comes to 270 and 725 comes to 5, and a NaN or infinite angle counts as
        // 0.
        const double a = std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
        return a < 0.0 ? a + 360.0 : a;
    };
    double a1 = entity.Number(50), a2 = entity.Number(51);
    // Mirrored, the counter-clockwise sweep from a1 to a2 runs clockwise
    // from 180 - a1 to 180 - a2: counter-clockwise from 180 - a2 to 180 - a1.
    if (mirrored) {
        // For example, a sweep from 0 to 90 becomes one from 90 to 180.
        const double start = 180.0 - a2, end = 180.0 - a1;
        a1 = start;
        a2 = end;
    }
    const double start = turn(a1);
    double end = turn(a2);
    // An arc from 350 to 10 degrees ends at 370, a sweep of 20.
    if (end < start)
        end += 360.0;
    arc.start = start * std::numbers::pi / 180.0;
    arc.end = end * std::numbers::pi / 180.0;
    return arc;
}

CDxfCircle ReadCircle(const CDxfEntity& entity)
{
    const double x = entity.Number(10);
    return {Mirrored(entity) ? -x : x, entity.Number(20), entity.Number(40)};
}

std::array<std::array<double, 2>, 4> ReadSolid(const CDxfEntity& entity)
{
    const bool mirrored = Mirrored(entity);
    std::array<std::array<double, 2>, 4> corners;
    for (int i = 0; i < 4; ++i) {
        const double x = entity.Number(10 + i);
        corners[std::size_t(i)] = {mirrored ? -x : x, entity.Number(20 + i)};
    }
    return corners;
}

void CDxfPolyline::ForEachSegment(
    double width,
    const std::function<void(const CDxfVertex&, const CDxfVertex&, double)>& visit) const
{
    const std::size_t n = vertices.size();
    // No vertices give no segments, and one open vertex gives none. One closed vertex gives a
    // single segment back to itself.
    const std::size_t segments = n == 0 ? 0 : Closed() ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        // Starting widths 0, 5, 0 and 3 with `width` 1 give segment widths of 1, 5, 5 and 3.
        if (vertices[i].startWidth > 0.0)
            width = vertices[i].startWidth;
        visit(vertices[i], vertices[(i + 1) % n], width);
    }
}

CDxfPolyline ReadLwPolyline(const CDxfEntity& entity)
{
    CDxfPolyline poly;
    poly.layer = entity.Layer();
    poly.flags = static_cast<int>(entity.Number(70));
    poly.hasWidth = entity.Has(43);
    // An LWPOLYLINE without a constant width is a thin stroke of 0.1 units.
    poly.width = poly.hasWidth ? entity.Number(43) : 0.1;
    // Groups are taken in file order: 20, 40 and 42 go to the vertex that the last 10 opened, and
    // any that come before the first 10 are dropped.
    for (const CDxfGroup& g : entity.groups) {
        const double v = std::strtod(g.value.c_str(), nullptr);
        if (g.code == 10) {
            poly.vertices.push_back({});
            poly.vertices.back().x = v;
        } else if (!poly.vertices.empty()) {
            CDxfVertex& last = poly.vertices.back();
            if (g.code == 20)
                last.y = v;
            else if (g.code == 40)
                last.startWidth = v;
            else if (g.code == 42)
                last.bulge = v;
        }
    }
    MirrorPolyline(entity, poly);
    return poly;
}

CDxfPolyline ReadPolyline(CDxfReader& reader, const CDxfEntity& header)
{
    CDxfPolyline poly;
    poly.layer = header.Layer();
    poly.flags = static_cast<int>(header.Number(70));
    poly.hasWidth = header.Has(40);
    poly.width = header.Number(40);
    CDxfEntity e;
    // Next still skips blocks and returns a pushed-back entity first. If it fails or meets the EOF
    // marker, the vertices read so far are returned and the caller's loop sees the end.
    while (reader.Next(e)) {
        if (e.type == "SEQEND")
            break;
        if (e.type != "VERTEX") {
            // The entity after a polyline that has no SEQEND is not lost, because the caller's
            // next call to Next returns it.
            reader.PushBack(std::move(e));
            break;
        }
        if (!HasSoundNumbers(e)) {
            reader.Refuse(IDS_DXF_BAD_NUMBER, e);
            // An empty polyline is returned, so callers make nothing of it, and the refusal ends
            // the reading.
            return {};
        }
        // A control point of a spline-fitted polyline's frame is not on the
        // curve: the fitted vertices (70 = 8) are.
        if (static_cast<int>(e.Number(70)) & 16)
            continue;
        CDxfVertex v;
        v.x = e.Number(10);
        v.y = e.Number(20);
        v.bulge = e.Number(42);
        v.startWidth = e.Number(40);
        poly.vertices.push_back(v);
    }
    MirrorPolyline(header, poly);
    return poly;
}

std::string DxfErrorMessage(const CDxfReader& reader, const std::string& path)
{
    if (!reader.Refusal().empty())
        return reader.Refusal();
    return FileLineMessage(reader.ErrorId(), path, reader.ErrorLine());
}
