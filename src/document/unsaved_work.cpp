// Whether the open job holds work its project file does not: the window
// asks to save it before it closes. Rather than flag every edit command
// (copper, holes, route, paths, copies, each from the view or the document),
// the job's content is summed up when it is saved or opened and summed again
// when the window closes; any difference is unsaved work, and an edit undone
// by hand is none.
#include "document/velm_doc.h"

#include "machining/job_fingerprint.h"
#include "machining/path_jobs.h"
#include "platform/binary_io.h"
#include "records/board_records.h"
#include "settings/work_order_dlg.h"
#include "settings/working_files.h"

#include <cstring>

namespace {

std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::uint64_t MixBytes(std::uint64_t hash, const std::vector<std::uint8_t>& bytes)
{
    const std::size_t size = bytes.size();
    hash = Mix(hash, &size, sizeof size);
    return Mix(hash, bytes.data(), bytes.size());
}

}  // namespace

std::uint64_t CVelmDoc::WorkDigest()
{
    std::uint64_t hash = 14695981039346656037ull;
    // The holes, the calculated paths and the panel copies.
    CPathJobData data;
    data.isoSegments = &m_GridPathList;
    data.regions = &m_ClearRegionList;
    data.layers = &m_PathLayerList;
    const std::uint64_t machining = JobDataFingerprint(data, m_PanelLayout.m_BlockList);
    hash = Mix(hash, &machining, sizeof machining);
    // Both sides' copper: the side shown from memory, the other as it was
    // parked in its working file when the side was changed.
    for (int side = 0; side < 2; ++side) {
        std::vector<std::uint8_t> bytes;
        if (side == g_CurrentSide)
            bytes = SideFileImage();
        else
            ReadWholeFile(WorkingFilePath(side == 0 ? "top.tmp" : "bot.tmp"), bytes);
        hash = MixBytes(hash, bytes);
    }
    CBinaryWriter layers;
    WritePathLayers(m_PathLayerList, layers);
    hash = MixBytes(hash, layers.Data());
    CBinaryWriter named;
    for (const auto& layer : m_NamedLayerList) {
        named.I32(std::int32_t(layer->tracks.size()));
        for (const auto& t : layer->tracks)
            t->WriteImage(named);
        named.I32(std::int32_t(layer->flashes.size()));
        for (const auto& f : layer->flashes)
            f->WriteImage(named);
    }
    hash = MixBytes(hash, named.Data());
    for (const auto& point : m_PanelLayout.m_OutlinePoints)
        hash = Mix(hash, point.get(), sizeof(POINT));
    return hash ? hash : 1;
}

void CVelmDoc::NoteWorkSaved() { m_SavedWorkDigest = WorkDigest(); }

void CVelmDoc::NoteWorkUnsaved() { m_SavedWorkDigest = 0; }

bool CVelmDoc::HasUnsavedWork()
{
    if (!m_WorkDataLoaded)
        return false;
    return m_SavedWorkDigest == 0 || WorkDigest() != m_SavedWorkDigest;
}
