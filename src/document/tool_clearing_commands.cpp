// The document's entries to the clearing of each tool, the PATH runs of
// tools 3 and 2, the coverage marking and the rectangle clearing: they hand
// the planner the model and what it needs of the view. Each serves the
// window while it works (its notice, its progress) and holds the
// operator's input off meanwhile: a command run then would free the
// regions, layers and lines it works on.
#include "document/velm_doc.h"
#include "planning/scan_isolation.h"
#include "planning/tool_clearing.h"
#include "platform/host.h"

CPlanningHooks CVelmDoc::PlanningHooks()
{
    CPlanningHooks hooks;
    hooks.initCells = [this] { return InitCells(); };
    hooks.layRaster = [this](CBoardModel& model) { return InitCellsOf(model); };
    if (m_ViewHooks.drawSegmentNow)
        hooks.drawStep = m_ViewHooks.drawSegmentNow;
    hooks.pathsShown = [this] { CDocumentViewHooks::Run(m_ViewHooks.showPaths); };
    return hooks;
}

void CVelmDoc::CalcClearT3(float reach, bool atHead)
{
    CMainWindowInputHold input;
    ::CalcClearT3(*this, reach, atHead);
}

void CVelmDoc::CalcClearT2()
{
    CMainWindowInputHold input;
    ::CalcClearT2(*this);
}

void CVelmDoc::CalcClearT1()
{
    CMainWindowInputHold input;
    ::CalcClearT1(*this);
}

int CVelmDoc::CalcPathT3(int extra)
{
    CMainWindowInputHold input;
    return ::CalcPathT3(*this, extra, PlanningHooks());
}

int CVelmDoc::CalcPathT2(int extra)
{
    CMainWindowInputHold input;
    return ::CalcPathT2(*this, extra, PlanningHooks());
}

void CVelmDoc::MarkTool3Coverage()
{
    CMainWindowInputHold input;
    ::MarkTool3Coverage(*this, PlanningHooks());
}

void CVelmDoc::MarkTool2Coverage()
{
    CMainWindowInputHold input;
    ::MarkTool2Coverage(*this, PlanningHooks());
}

void CVelmDoc::MergeMillIntoPath(const std::string& name, int left, int top, int right,
                                 int bottom)
{
    CMainWindowInputHold input;
    ::MergeMillIntoPath(*this, name, RECT{left, top, right, bottom});
}
