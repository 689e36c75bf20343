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

std::uint64_t CVelmDoc::WorkDigest()
{
    CFingerprint digest;
    // The holes, the isolation segments, the clearing strokes and the panel
    // copies; the path layers go whole below, with their tools and sides.
    CPathJobData data;
    data.isoSegments = &m_GridPathList;
    data.regions = &m_ClearRegionList;
    digest.Add(JobDataFingerprint(data, m_PanelLayout.m_BlockList));
    // Both sides' copper: the side shown from memory, the other as it was
    // parked in its working file when the side was changed.
    for (int side = 0; side < 2; ++side) {
        std::vector<std::uint8_t> bytes;
        if (side == g_CurrentSide)
            bytes = SideFileImage();
        else
            ReadWholeFile(WorkingFilePath(side == 0 ? "top.tmp" : "bot.tmp"), bytes);
        digest.AddBytes(bytes);
    }
    CBinaryWriter layers;
    WritePathLayers(m_PathLayerList, layers);
    for (const auto& layer : m_NamedLayerList) {
        layers.I32(std::int32_t(layer->tracks.size()));
        for (const auto& t : layer->tracks)
            t->WriteImage(layers);
        layers.I32(std::int32_t(layer->flashes.size()));
        for (const auto& f : layer->flashes)
            f->WriteImage(layers);
    }
    digest.AddBytes(layers.Data());
    for (const auto& point : m_PanelLayout.m_OutlinePoints)
        digest.Add(*point);
    return digest.Value();
}

void CVelmDoc::NoteWorkSaved() { m_SavedWorkDigest = WorkDigest(); }

void CVelmDoc::NoteWorkUnsaved() { m_SavedWorkDigest = 0; }

bool CVelmDoc::HasUnsavedWork()
{
    if (!m_WorkDataLoaded)
        return false;
    return m_SavedWorkDigest == 0 || WorkDigest() != m_SavedWorkDigest;
}
