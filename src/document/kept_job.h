// The open job held aside while File/New reads another: the document's
// board data, the holes, the work order and formats, the text windows and
// the side files. A load that fails puts all of it back, so the job that was
// open stays open, unchanged; a load that succeeds lets it go.
#pragma once

#include "records/board_model.h"
#include "records/board_records.h"
#include "settings/drill_format_dlg.h"
#include "settings/gerber_format_dlg.h"
#include "settings/layer_dlg.h"
#include "settings/work_order_dlg.h"
#include "ui/edit_wnd.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CVelmDoc;

class CKeptJob {
public:
    // Takes the job out of `doc`, whose lists are left empty as ClearAll
    // leaves them; `order` is the work order as it was before the operator
    // changed it for the new job.
    CKeptJob(CVelmDoc& doc, const CWorkOrderDlg& order);
    // A job neither restored nor released is let go.
    ~CKeptJob();
    CKeptJob(const CKeptJob&) = delete;
    CKeptJob& operator=(const CKeptJob&) = delete;

    // Puts the job back in place of whatever the load made.
    void Restore();
    // The new job stays: the old one's records and side files go.
    void Release();

private:
    // A side file moved aside: renamed next to itself, or held as bytes when
    // it cannot be renamed.
    struct KeptFile {
        std::string path;
        std::string aside;              // the renamed file, empty when none
        bool existed = false;
        bool inMemory = false;
        std::vector<std::uint8_t> bytes;
    };
    void KeepFile(KeptFile& file, const std::string& name);
    static void PutBack(KeptFile& file);
    void SwapLists();

    CVelmDoc& m_Doc;
    bool m_Done = false;
    CBoardModel m_Lists;   // the held lists (the scalars below are copies)
    CExtent m_ViewExtent, m_DrillExtent, m_DataExtent, m_GerberExtent;
    int m_DataChanged, m_WorkDataLoaded, m_IsolationDone, m_LayoutDone, m_GridStep;
    int m_UndoCount, m_UndoIndex;
    std::uint8_t m_WorkStage;
    POINT m_DataOffset;
    std::string m_Title;
    int m_ResumeProjectSaved;
    COwnedList<CDrillTool> m_Holes;
    std::array<float, DRILL_TOOL_SIZES> m_ToolSizes;
    std::array<std::int32_t, 4> m_Board;
    float m_DominantPadRadius;
    COLORREF m_CopperColor;
    CWorkOrderDlg m_Order;
    CGerberFormatDlg m_GerberFormat;
    CDrillFormatDlg m_DrillFormat;
    CLayerDlg m_Layers;   // which layers show
    CEditWnd m_Measure, m_Route;
    KeptFile m_Top, m_Bottom;
};
