// The machining report window, in which the time estimate of the whole job
// writes each part (drill tool, path layer, homing and approach, tool
// changes) under its job with the length travelled and the time it takes,
// names what it cannot estimate, then writes the total; the sums by
// tool-path name of the side in work; and the estimate itself
// (time_estimate.cpp).
#pragma once

#include "geometry/board_orientation.h"
#include "platform/object_lists.h"
#include "records/board_records.h"
#include "ui/dialog.h"
#include "ui/line_store.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Sums by name: "Reset" empties the table and gives 0; any other name adds
// the value to its entry (made on first use) and gives the new sum, so a
// value of 0 reads the sum. Names are compared exactly. The table holds
// 255 names; a value for a further name is given back but not kept.
float AddRapidLength(const std::string& name, float value);
float AddCutLength(const std::string& name, float value);
int AddPlungeCount(const std::string& name, int value);
// The estimated seconds of the moves of a tool-path name.
float AddMachineSeconds(const std::string& name, float value);

// What the estimate walks: the path layers, the placed copies of the board
// (in list order), the drill tools with their holes, the segments an
// interrupted engraving of the current side already machined, and which
// layers the working layers show (the jobs cut only those).
struct CEstimateInput {
    const COwnedList<CPathRecord>* pathLayers = nullptr;
    const COwnedList<CLayoutBlock>* blocks = nullptr;
    const COwnedList<CDrillTool>* drillTools = nullptr;
    // Where the registration holes of a two-sided board go (mil, table);
    // none yet: that job cannot be estimated.
    std::vector<CDPoint> registrationHoles;
    int resumeCount = 0;
    std::function<bool(const std::string&)> layerVisible;
    // The isolation segments and clearing strokes the isolation and milling
    // jobs cut on the side in work: those jobs are named, not timed.
    std::size_t isolationSegments = 0;
    std::size_t clearingStrokes = 0;
};

// The jobs of a board in the order the operator runs them, and the tool
// changes, which interrupt them.
enum class EJobStep { RegistrationHoles, Drilling, ComponentSide, SolderSide, Outline, ToolChanges };

// One part of the estimate: a drill tool, a path layer, the homing and
// approach of a job, the tool changes. `estimated` is false for a part the
// estimate cannot time; its seconds are then 0.
struct CEstimatePart {
    EJobStep step = EJobStep::Drilling;
    std::string name;  // as the report shows it
    double seconds = 0;
    double lengthMM = 0;  // travel of the table, cutting and rapid
    bool estimated = true;
};

struct CJobEstimate {
    std::vector<CEstimatePart> parts;  // in the order the jobs run
    double StepSeconds(EJobStep step) const;
    double TotalSeconds() const;
};

// The estimate of the whole job as it would run from here: the drilling
// tool by tool, the engraving of each side's layers that the jobs cut, the
// outline, each job's homing and approach, and the tool changes with their
// touch-offs, timed with the controller in use. Changes no setting;
// refills the sums by name with the layers of the side in work.
CJobEstimate EstimateJob(const CEstimateInput& input);

class CMachiningReportDlg : public CDialog {
public:
    CMachiningReportDlg();

    int m_Open = 0;
    CLineEdit m_ReportText;

    // The window, once; 0 when it was made already or cannot be.
    virtual int CreateModeless();
    bool OnInitDialog() override;
    // Hides the window; its text stays.
    void OnOK() override;
    void OnCancel() override { OnOK(); }
    // The estimate of the whole job into the report, part by part with
    // its travel and time, then the total (empty when the board has no
    // placed copy). Changes no setting.
    void Estimate(const CEstimateInput& input);

private:
    void ShowText();
};

extern CMachiningReportDlg g_ReportDlg;

// Writes a part's length and estimated time into the report and returns
// the whole seconds.
int WritePartSummary(const std::string& name, double lengthMM, double seconds);
// The same for the sums of one tool-path name.
int WriteToolTimeSummary(const std::string& name);
