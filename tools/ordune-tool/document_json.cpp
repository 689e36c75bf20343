// The JSON dump of the document.
#include "document_json.h"

#include "document/velm_doc.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "records/board_extent.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "settings/working_files.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A minimal writer: objects and arrays with commas placed for us. The text
// is built in a buffer and handed to the stream in large pieces: a dump of a
// dense board holds millions of numbers.
class CJson {
public:
    // The reserve leaves room above the flush threshold. Text is added after the buffer passes the
    // threshold until the next End flushes it, and that text then rarely makes the buffer grow
    // again.
    explicit CJson(std::ostream& out) : m_Out(out) { m_Buffer.reserve(kFlushSize + 4096); }
    // Whatever text is still buffered reaches the stream here. Writers that add more text to the
    // stream after the JSON must call Flush first.
    ~CJson() { Flush(); }
    CJson(const CJson&) = delete;
    CJson& operator=(const CJson&) = delete;

    // Separate puts a comma only before a sibling. Setting m_First then keeps the container's
    // first member from getting one.
    void Begin(char bracket) { Separate(); m_Buffer += bracket; m_First = true; }
    // Clearing m_First gives the next sibling of this container its comma. The buffer is flushed
    // only here, so a flush never splits a token. Trace for {"a":1,"b":2}: Begin sets m_First; Key
    // "a" writes no comma; Int 1 writes none; Key "b" writes ','; End writes '}'.
    void End(char bracket) { m_Buffer += bracket; m_First = false; FlushIfFull(); }
    // m_First is set after the colon so the value that follows gets no comma between the colon and
    // itself.
    void Key(const char* key) { Separate(); String(key); m_Buffer += ':'; m_First = true; }

    void Int(long long v)
    {
        Separate();
        char text[24];
        // 24 chars hold any long long, which has at most 19 digits plus a sign. The ptr returned
        // by to_chars marks the end of the written digits.
        m_Buffer.append(text, std::to_chars(text, text + sizeof text, v).ptr);
    }
    // As printf's "%.<digits>g" writes it.
    void Float(double v, int digits)
    {
        Separate();
        // NaN and the infinities have no JSON number form, so they are written as null in place of
        // the value.
        if (!std::isfinite(v)) {
            m_Buffer += "null";
            return;
        }
        char text[40];
        // The general format with a precision behaves like %g. For example, 0.1f with 9 digits
        // gives "0.100000001". Forty chars cover 17 significant digits with sign, point and
        // exponent.
        m_Buffer.append(text,
                        std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits).ptr);
    }
    // Nine significant digits are enough to read any float back exactly, and 17 are enough for any
    // double.
    void F32(float v) { Float(v, 9); }
    void F64(double v) { Float(v, 17); }
    void Str(const std::string& v) { Separate(); String(v); }
    void Null() { Separate(); m_Buffer += "null"; }

    // Pass a null key for an element of an array or for the root value, which have no name.
    template <class F>
    void Object(const char* key, F body)
    {
        if (key)
            Key(key);
        Begin('{');
        body();
        End('}');
    }
    template <class F>
    void Array(const char* key, F body)
    {
        if (key)
            Key(key);
        Begin('[');
        body();
        End(']');
    }

    void Flush()
    {
        m_Out.write(m_Buffer.data(), static_cast<std::streamsize>(m_Buffer.size()));
        m_Buffer.clear();
    }

private:
    // 64 KiB. This is the flush threshold; End checks it after each closing bracket.
    static constexpr std::size_t kFlushSize = 1 << 16;

    void FlushIfFull()
    {
        if (m_Buffer.size() >= kFlushSize)
            Flush();
    }
    void Separate()
    {
        if (!m_First)
            m_Buffer += ',';
        m_First = false;
    }
    void Escape(unsigned char c)
    {
        static const char kHex[] = "0123456789abcdef";
        const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        m_Buffer.append(esc, sizeof esc);
    }
    // JSON text is UTF-8: a byte that is not part of a well-formed UTF-8
    // sequence (a path in another encoding) is written as the escape of the
    // code point of the same number, so the output always parses.
    void String(const std::string& v)
    {
        m_Buffer += '"';
        for (std::size_t i = 0; i < v.size();) {
            const auto c = static_cast<unsigned char>(v[i]);
            if (c < 0x80) {
                if (c == '"' || c == '\\') {
                    m_Buffer += '\\';
                    m_Buffer += static_cast<char>(c);
                } else if (c < 0x20) {
                    Escape(c);
                } else {
                    m_Buffer += static_cast<char>(c);
                }
                ++i;
                continue;
            }
            // For 0x80 and above, only a complete, valid sequence is copied as it stands. On
            // failure just the one byte is escaped, and scanning resumes at the next byte, so a
            // valid sequence right after a bad byte is still kept.
            const std::size_t length = Utf8SequenceLength(v, i);
            if (length == 0) {
                Escape(c);
                ++i;
            } else {
                m_Buffer.append(v, i, length);
                i += length;
            }
        }
        m_Buffer += '"';
    }
    // The length of the well-formed UTF-8 sequence starting at `i` (2 to 4),
    // or 0: no overlong forms, no surrogates, nothing above U+10FFFF.
    static std::size_t Utf8SequenceLength(const std::string& v, std::size_t i)
    {
        const auto at = [&](std::size_t k) { return static_cast<unsigned char>(v[k]); };
        const unsigned char c = at(i);
        std::size_t length = 0;
        // The second byte's range narrows for certain lead bytes. E0 needs A0 or above, which
        // rules out overlong 3-byte forms. ED allows at most 9F, which rules out the surrogates.
        // F0 needs 90 or above, which rules out overlong 4-byte forms. F4 allows at most 8F, which
        // caps the code point at U+10FFFF. The lead bytes C0, C1 and F5 to FF fall to the else
        // branch. Example: ED A0 80 fails here, and the scan then escapes each of its three bytes.
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return 0;
        }
        // The length is checked against the string before any continuation byte is read, so a
        // sequence cut off at the end of the string yields 0.
        if (i + length > v.size() || at(i + 1) < lo || at(i + 1) > hi)
            return 0;
        for (std::size_t k = 2; k < length; ++k)
            if (at(i + k) < 0x80 || at(i + k) > 0xBF)
                return 0;
        return length;
    }

    std::ostream& m_Out;
    std::string m_Buffer;
    bool m_First = true;
};

// The four bounds are written as a bare array in min-x, min-y, max-x, max-y order.
void Extent(CJson& j, const char* key, int minX, int minY, int maxX, int maxY)
{
    j.Array(key, [&] {
        for (int v : {minX, minY, maxX, maxY})
            j.Int(v);
    });
}

void Tracks(CJson& j, const COwnedList<CTrackRecord>& tracks)
{
    j.Array("tracks", [&] {
        for (const auto& t : tracks)
            j.Object(nullptr, [&] {
                j.Key("group"); j.Int(t->groupNo);
                j.Key("record"); j.Int(t->recordNo);
                j.Key("x1"); j.F32(t->x1);
                j.Key("y1"); j.F32(t->y1);
                j.Key("x2"); j.F32(t->x2);
                j.Key("y2"); j.F32(t->y2);
                j.Key("width"); j.F32(t->width);
                j.Key("type"); j.Int(t->type);
                j.Key("aperture"); j.Int(t->aperture);
                j.Key("arcHalfWidth"); j.F32(t->arcHalfWidth);
                j.Key("chordMark"); j.Int(t->chordMark);
                j.Key("used"); j.Int(t->used);
                j.Key("joined"); j.Int(t->joined);
            });
    });
}

void Flashes(CJson& j, const char* key, const COwnedList<CFlashRecord>& flashes)
{
    j.Array(key, [&] {
        for (const auto& f : flashes)
            j.Object(nullptr, [&] {
                j.Key("x"); j.F32(f->x);
                j.Key("y"); j.F32(f->y);
                j.Key("radius"); j.F32(f->radius);
                j.Key("type"); j.Int(f->type);
                j.Key("record"); j.Int(f->recordNo);
                j.Key("group"); j.Int(f->groupNo);
                j.Key("aperture"); j.Int(f->aperture);
                j.Key("arcMark"); j.Int(f->arcMark);
                j.Key("used"); j.Int(f->used);
            });
    });
}

// Loads a side file that holds a side (an empty one is a side not read).
bool LoadSide(CVelmDoc& doc, const char* file)
{
    // The error_code overloads report failure instead of throwing. A missing file or an empty one
    // yields false without LoadTempFile being called.
    std::error_code error;
    const std::string path = WorkingFilePath(file);
    return std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) > 0 &&
           doc.LoadTempFile(file);
}

// One side from its side file; null when there is none.
void Side(CJson& j, CVelmDoc& doc, const char* key, const char* file)
{
    // The key is written before the load is tried, so a side without a file still appears, as
    // null.
    j.Key(key);
    // A successful load replaces the document's track, flash and second pad lists, which are then
    // read below. Each call therefore overwrites the previous side's contents.
    if (!LoadSide(doc, file)) {
        j.Null();
        return;
    }
    j.Object(nullptr, [&] {
        Tracks(j, doc.m_TrackList);
        Flashes(j, "flashes", doc.m_FlashList);
        Flashes(j, "pads2", doc.m_PadList2);
    });
}

}  // namespace

void WriteDocumentJson(CVelmDoc& doc, std::ostream& out)
{
    CJson j(out);
    j.Object(nullptr, [&] {
        j.Object("workOrder", [&] {
            j.Key("componentGerber"); j.Str(g_ComponentGerberFile);
            j.Key("componentAperture"); j.Str(g_ComponentApertureFile);
            j.Key("solderGerber"); j.Str(g_SolderGerberFile);
            j.Key("solderAperture"); j.Str(g_SolderApertureFile);
            j.Key("drill"); j.Str(g_DrillFile);
            j.Key("route"); j.Str(g_RouteFile);
            j.Key("dialect"); j.Str(g_CadDialect);
            j.Key("hasComponentSide"); j.Int(g_HasComponentSide);
            j.Key("hasSolderSide"); j.Int(g_HasSolderSide);
            j.Key("currentSide"); j.Int(g_CurrentSide);
            j.Key("dataOriginX"); j.Int(g_DataOriginX);
            j.Key("dataOriginY"); j.Int(g_DataOriginY);
        });
        j.Object("extents", [&] {
            Extent(j, "board", g_BoardMinX, g_BoardMinY, g_BoardMaxX, g_BoardMaxY);
            Extent(j, "gerber", doc.m_GerberExtent.minX, doc.m_GerberExtent.minY,
                   doc.m_GerberExtent.maxX, doc.m_GerberExtent.maxY);
            Extent(j, "drill", doc.m_DrillExtent.minX, doc.m_DrillExtent.minY,
                   doc.m_DrillExtent.maxX, doc.m_DrillExtent.maxY);
            Extent(j, "data", doc.m_DataExtent.minX, doc.m_DataExtent.minY,
                   doc.m_DataExtent.maxX, doc.m_DataExtent.maxY);
        });
        // The current side is captured before the two loads. The current side's file is then
        // loaded again, so the document ends holding that side's lists. A side other than 0 or 1
        // leaves whatever the last successful load put there.
        const int side = g_CurrentSide;
        Side(j, doc, "component", "top.tmp");
        Side(j, doc, "solder", "bot.tmp");
        if (side == 0 || side == 1)
            LoadSide(doc, side == 0 ? "top.tmp" : "bot.tmp");
        j.Array("holes", [&] {
            for (const auto& tool : g_HoleList)
                j.Object(nullptr, [&] {
                    j.Key("tool"); j.Int(tool->toolNumber);
                    j.Key("diameter"); j.F32(tool->diameter);
                    j.Key("mode"); j.Int(tool->mode);
                    j.Array("points", [&] {
                        for (const auto& hole : tool->holes)
                            j.Array(nullptr, [&] { j.F64(hole->x); j.F64(hole->y); });
                    });
                });
        });
        j.Array("namedLayers", [&] {
            for (const auto& layer : doc.m_NamedLayerList)
                j.Object(nullptr, [&] {
                    j.Key("name"); j.Str(layer->name);
                    Tracks(j, layer->tracks);
                    Flashes(j, "flashes", layer->flashes);
                });
        });
        j.Array("pathLayers", [&] {
            for (const auto& layer : doc.m_PathLayerList)
                j.Object(nullptr, [&] {
                    j.Key("name"); j.Str(layer->name);
                    j.Key("size"); j.F32(layer->size);
                    j.Key("depth"); j.F32(layer->depth);
                    j.Key("side"); j.Int(layer->side);
                    j.Key("kind"); j.Int(layer->kind);
                    // The value is passed through long long because Int takes only that type.
                    j.Key("colour"); j.Int(static_cast<long long>(layer->colour));
                    j.Key("visible"); j.Int(layer->visible);
                    j.Array("segments", [&] {
                        for (const auto& s : layer->items)
                            j.Object(nullptr, [&] {
                                j.Key("type"); j.Int(s->type);
                                j.Key("x1"); j.F64(s->x1);
                                j.Key("y1"); j.F64(s->y1);
                                j.Key("x2"); j.F64(s->x2);
                                j.Key("y2"); j.F64(s->y2);
                                j.Key("cx"); j.F64(s->cx);
                                j.Key("cy"); j.F64(s->cy);
                                j.Key("radius"); j.F64(s->radius);
                                j.Key("value"); j.Int(s->value);
                                j.Key("flag"); j.Int(s->flag);
                            });
                    });
                });
        });
    });
    // The buffer must reach the stream before the newline. Otherwise the newline would precede the
    // buffered JSON, which j's destructor flushes only at the end of the function.
    j.Flush();
    out << '\n';
}
