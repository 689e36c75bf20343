// The old tool-path layers kept aside during a path calculation, and put
// back when it is cancelled or gives up.
#include "document/path_layer_hold.h"

#include "document/velm_doc.h"
#include "platform/program_state.h"
#include "platform/resources.h"
#include "settings/work_order_dlg.h"
#include "resource_ids.h"

#include <algorithm>

namespace {

// The side of the layers that belong to no board side (route and others).
constexpr int kNoSide = 5;

}  // namespace

CPathLayerHold::CPathLayerHold(CVelmDoc& doc)
    : m_Doc(doc), m_WorkingSide(g_CurrentSide), m_IsolationDone(doc.m_IsolationDone)
{
    // The layers set aside are freed when the calculation ends, and the
    // clearing regions go with its first side: what points into them lets
    // go. The copper stays, and so does its selection.
    m_Doc.m_PanelLayout.ForgetToolPaths();
    auto& layers = m_Doc.m_PathLayerList;
    COwnedList<CPathRecord> kept;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i]->side != kNoSide)
            m_Replaced.emplace_back(i, std::move(layers[i]));
        else
            kept.push_back(std::move(layers[i]));
    }
    layers = std::move(kept);
    for (const auto& region : m_Doc.m_ClearRegionList) {
        auto copy = std::make_unique<CClearRegion>();
        copy->step = region->step;
        copy->rect = region->rect;
        for (const auto& stroke : region->strokes)
            copy->strokes.push_back(std::make_unique<CClearStroke>(*stroke));
        m_Regions.push_back(std::move(copy));
    }
}

int CPathLayerHold::Restore()
{
    // What was picked in the calculation's layers and regions goes with them.
    m_Doc.m_PanelLayout.ForgetToolPaths();
    auto& layers = m_Doc.m_PathLayerList;
    std::erase_if(layers, [](const auto& layer) { return layer->side != kNoSide; });
    for (auto& [at, layer] : m_Replaced)
        layers.insert(layers.begin() + std::ptrdiff_t(std::min(at, layers.size())),
                      std::move(layer));
    m_Replaced.clear();
    m_Doc.ClearToolPaths();
    m_Doc.m_ClearRegionList = std::move(m_Regions);
    if (g_CurrentSide == m_WorkingSide || m_Doc.TakeUpSide(m_WorkingSide))
        m_Doc.m_IsolationDone = m_IsolationDone;
    g_StatusText = LoadResString(IDS_CALC_CANCELLED_PATHS_KEPT);
    // The window drew the calculation's paths as they came: it shows the
    // layers kept instead.
    CDocumentViewHooks::Run(m_Doc.m_ViewHooks.updateAllViews);
    return 0;
}
