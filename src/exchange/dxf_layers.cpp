// DXF layer lists, layer colours and the name-collecting pass.
#include "exchange/dxf_layers.h"

#include "exchange/dxf_reader.h"
#include "platform/file_messages.h"
#include "platform/host.h"
#include "records/board_records.h"

#include <cstdlib>

std::vector<std::string> SplitLayerList(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t start = 0, end;
    while ((end = list.find(';', start)) != std::string::npos) {
        names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool LayerListHas(const std::string& list, const std::string& name)
{
    for (const std::string& n : SplitLayerList(list))
        if (n == name)
            return true;
    return false;
}

// A name already present keeps its first place, so the colour that DxfLayerColour derives from a
// name's place stays the same as later names are added.
void AddToLayerList(std::string& list, const std::string& name)
{
    if (!name.empty() && !LayerListHas(list, name))
        list += name + ";";
}

// Place 2 gives counter 160, which comes out as red 60, green 95 and blue 105.
COLORREF DxfLayerColour(int place) { return CamLayerColour(80 * place); }

COLORREF CamLayerColour(int c)
{
    // For a counter of 0 or more, each part stays under 256: red below 100, green below 255 and
    // blue below 205. The shifts therefore put them in separate bytes, with red lowest.
    const COLORREF red = COLORREF(c % 100);
    const COLORREF green = COLORREF(std::abs(255 - c) % 255);
    const COLORREF blue = COLORREF(std::abs(55 - c) % 205);
    return red | (green << 8) | (blue << 16);
}

std::unique_ptr<CPathRecord> NewCamLayer(const std::string& name, COLORREF colour)
{
    auto layer = std::make_unique<CPathRecord>();
    layer->size = 2.0f;
    layer->depth = 0.0f;
    layer->side = 5;
    layer->visible = 1;
    layer->name = name;
    layer->colour = colour;
    return layer;
}

CPathSegment* AddCamItem(CPathRecord& layer, int type)
{
    auto item = std::make_unique<CPathSegment>();
    item->type = type;
    // The item is moved into the layer's list, and the returned pointer points into that list so
    // the caller can fill in the coordinates.
    return AddTail(layer.items, std::move(item));
}

CPathSegment* AddCamLine(CPathRecord& layer, double x1, double y1, double x2, double y2,
                         double width)
{
    CPathSegment* item = AddCamItem(layer, 0);
    item->x1 = x1;
    item->y1 = y1;
    item->x2 = x2;
    item->y2 = y2;
    item->radius = width;
    return item;
}

CPathSegment* AddCamCircle(CPathRecord& layer, int type, double cx, double cy, double r)
{
    return AddCamArc(layer, type, CDPoint(cx + r, cy), CDPoint(cx + r, cy), CDPoint(cx, cy), r);
}

CPathSegment* AddCamArc(CPathRecord& layer, int type, const CDPoint& start, const CDPoint& end,
                        const CDPoint& centre, double r)
{
    CPathSegment* item = AddCamItem(layer, type);
    item->x1 = start.x;
    item->y1 = start.y;
    item->x2 = end.x;
    item->y2 = end.y;
    item->cx = centre.x;
    item->cy = centre.y;
    item->radius = r;
    return item;
}

namespace {

// Returns 0 so callers can hand the result straight on. A reader that recorded an error gets its
// own message. Otherwise Open failed without one, and only the general cannot-read message is
// shown.
int ReportDxfFailure(const CDxfReader& reader, const std::string& path)
{
    if (reader.Failed())
        AfxMessageBox(DxfErrorMessage(reader, path), MB_OK | MB_ICONEXCLAMATION);
    else
        ReportCannotReadFile(path);
    return 0;
}

}  // namespace

int ForEachDxfEntity(const std::string& path,
                     const std::function<void(CDxfReader&, const CDxfEntity&)>& visit)
{
    CDxfReader reader;
    if (!reader.Open(path))
        return ReportDxfFailure(reader, path);
    CDxfEntity entity;
    // Next returns false at the EOF marker and on any error, including a Refuse called from inside
    // `visit`. That ends the loop before another entity is read.
    while (reader.Next(entity))
        visit(reader, entity);
    // Failed tells the two endings apart: a clean end gives 1, and a broken or refused file gives
    // the message and 0.
    return reader.Failed() ? ReportDxfFailure(reader, path) : 1;
}

int ScanDxfLayerNames(const std::string& path, std::initializer_list<const char*> types,
                      bool cutAtUnderscore, std::string& list)
{
    // The names go into a copy, which is what leaves `list` as it was when the read fails
    // half-way.
    std::string names = list;
    const int read = ForEachDxfEntity(path, [&](CDxfReader&, const CDxfEntity& entity) {
        for (const char* type : types)
            if (entity.type == type) {
                std::string layer = entity.Layer();
                if (cutAtUnderscore)
                    layer = layer.substr(0, layer.find('_'));
                AddToLayerList(names, layer);
                return;
            }
    });
    if (read)
        list = names;
    return read;
}
