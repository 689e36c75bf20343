// The vision commands: focus, calibration, sampling and origin adjustment.
#include "machining/vision.h"

#include "geometry/board_orientation.h"
#include "geometry/plane_geometry.h"
#include "geometry/registration.h"
#include "link/link_state.h"
#include "machining/camera_offset_dlg.h"
#include "machining/hole_text.h"
#include "machining/homing.h"
#include "machining/position_dlg.h"
#include "platform/host.h"
#include "platform/message_pump.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_settings.h"
#include "settings/registry.h"
#include "ui/line_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

CCameraSource* g_CameraSource = nullptr;

bool CameraHolePosition(CDPoint* at)
{
    const CCameraOffset offset = ReadCameraOffset();
    // The target is kept: a late reply would leave the last poll's position,
    // perhaps taken while the table still moved, in its place.
    if (!ReadPositionAnswered())
        return false;
    *at = CDPoint(static_cast<double>(g_MachineX) + offset.x, static_cast<double>(g_MachineY) + offset.y);
    double dx = 0.0, dy = 0.0;
    if (!g_CameraSource)
        g_StatusText = LoadResString(IDS_NO_CAMERA);
    else if (g_CameraSource->HoleOffset(&dx, &dy))
        *at += CDPoint(dx, dy);
    return true;
}

void LensFocus()
{
    if (!g_CameraSource)
        g_StatusText = LoadResString(IDS_NO_CAMERA);
    g_MachineLink.CmdEB(0);
    g_MachineLink.Send();
    AfxMessageBox(LoadResString(IDS_ADJUST_FOCUS));
    g_MachineLink.CmdEB(1);
    g_MachineLink.Send();
}

int StartDrillSampling(int* sampleMode)
{
    if (g_TargetCount >= kMaxTargetSets) {
        AfxMessageBox("Out of 18 sets !");
        return 0;
    }
    *sampleMode = 1;
    return 1;
}

// Whether the machine position `measured` can be the board point
// `reference` (both pulses) of the board the targets taken so far place.
// The alignment turns and moves the board and never stretches it: a target
// the camera was not moved to, or took over another hole, would turn every
// later job by an angle the board does not have, and the first target's
// hole taken again gives no direction at all. The operator is told why.
static bool TargetFitsTheBoard(const CDPoint& reference, const CDPoint& measured)
{
    const int n = std::min(g_TargetCount, VISION_TARGET_PAIRS);
    if (n <= 0)
        return true;
    const CDPoint& firstReference = g_TargetPoints[0];
    const CDPoint& firstMeasured = g_TargetPoints[1];
    const double onBoard = Distance(reference.x, reference.y, firstReference.x, firstReference.y);
    if (onBoard < kFirstTargetRadiusMil * g_PulsesPerMil) {
        AfxMessageBox(LoadResString(IDS_TARGET_ON_FIRST));
        return false;
    }
    // What camera and drilling place a hole off by, and a film's stretch.
    const double allowed = (kTargetToleranceMil + kTargetStretch * onBoard / g_PulsesPerMil) * g_PulsesPerMil;
    const double mm = g_XYPulsesPerMM;
    if (n == 1) {
        // One target gives no turn yet: only the distance can be judged.
        const double onTable = Distance(measured.x, measured.y, firstMeasured.x, firstMeasured.y);
        if (std::fabs(onTable - onBoard) <= allowed)
            return true;
        AfxMessageBox(FormatResText(IDS_TARGET_NOT_ON_BOARD, onBoard / mm, onTable / mm));
        return false;
    }
    CDPoint placed = reference;
    AlignTransformPoint(&placed);
    if (Distance(placed.x, placed.y, measured.x, measured.y) <= allowed)
        return true;
    AfxMessageBox(
        FormatResText(IDS_TARGET_OFF_ITS_PLACE, placed.x / mm, placed.y / mm, measured.x / mm, measured.y / mm));
    return false;
}

void RecordVisionTarget(const CDPoint& hole)
{
    const int n = g_TargetCount;
    if (n >= kMaxTargetSets)
        return;
    CDPoint machine;
    if (!CameraHolePosition(&machine))
        return;
    const CDPoint reference(hole.x * g_PulsesPerMil, hole.y * g_PulsesPerMil);
    if (!TargetFitsTheBoard(reference, machine))
        return;
    Host().MessageBeep(0);
    g_TargetPoints[2 * n] = reference;
    g_TargetPoints[2 * n + 1] = machine;
    CRegistryBatch batch;
    for (int i : {2 * n, 2 * n + 1}) {
        RegSetDouble("TC_x" + std::to_string(i), g_TargetPoints[i].x);
        RegSetDouble("TC_y" + std::to_string(i), g_TargetPoints[i].y);
    }
    g_TargetCount = n + 1;
    RegSetInt("TargetCount", g_TargetCount);
}

int ResetCcdOffset()
{
    if (AfxMessageBox(LoadResString(IDS_ASK_RESET_CCD_OFFSET), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return 0;
    if (!g_CameraSource)
        g_StatusText = LoadResString(IDS_NO_CAMERA);
    std::int32_t x1 = 0, y1 = 0;
    RegGetLong("x1", x1);
    RegGetLong("y1", y1);
    // The offset is kept for every later camera job: read where the camera
    // stands, a late reply waited for.
    if (!ReadPositionAnswered())
        return 0;
    // Where the camera would stand centred on the hole: the hole the camera
    // shows off its picture's centre is taken where it lies, as a target is,
    // or every target and preview would be off by what the centring missed.
    double dx = 0.0, dy = 0.0;
    if (g_CameraSource && !g_CameraSource->HoleOffset(&dx, &dy))
        dx = dy = 0.0;
    StoreCameraOffset(x1 - static_cast<std::int32_t>(std::lround(g_MachineX + dx)),
                      y1 - static_cast<std::int32_t>(std::lround(g_MachineY + dy)));
    Host().MessageBeep(0);
    return 1;
}

void DrillLensCalibrationHole()
{
    std::int32_t x = 0, y = 0;
    if (!DrillCalibrationHole(ECalibrationHole::LensCalibration, &x, &y) || g_AbortFlag)
        return;
    if (!ReadPositionAnswered())
        return;
    const CCameraOffset offset = ReadCameraOffset();
    g_MachineLink.CmdSP3(20.0f * g_XYPulsesPerMM, 20.0f * g_XYPulsesPerMM, 20.0f * g_ZPulsesPerMM);
    g_MachineLink.Send();
    // The camera goes over the hole only where that stays on the table.
    if (g_MachineX - offset.x > 0 && g_MachineY - offset.y > 0) {
        g_MachineLink.CmdMR3(static_cast<float>(-offset.x), static_cast<float>(-offset.y), 0.0f);
        g_MachineLink.Send();
    }
}

bool MatchMeasuredHole(CHoleTextWalk& measure, const COwnedList<CLayoutBlock>& blocks,
                       const CDPoint& target, CDPoint* match)
{
    if (!measure.Available() || blocks.empty())
        return false;
    measure.Restart();
    // Each section (up to a tool selection or the end) is read once per
    // board copy, starting again at its first line for the next copy.
    int sectionStart = measure.NextLine();
    bool atEnd = false;
    // The nearest hole, not the first one read: where holes lie closer than
    // the radius (a fine-pitch connector), the first could be the neighbour
    // of the hole under the camera, and the board's origin would move by
    // their distance.
    double nearest = kMatchRadiusPulses;
    bool found = false;
    while (!atEnd && !g_AbortFlag) {
        int sectionEnd = sectionStart;
        for (const auto& block : blocks) {
            measure.SeekLine(sectionStart);
            for (;;) {
                const EHoleBlock read = measure.Next();
                PumpMessages();
                if (read == EHoleBlock::End || read == EHoleBlock::Tool) {
                    atEnd = read == EHoleBlock::End;
                    break;
                }
                if (read != EHoleBlock::Position)
                    continue;
                const CDPoint hole = measure.Point();
                CDPoint p(hole.x - block->m_RefCentre.x, hole.y - block->m_RefCentre.y);
                ApplyBoardOrientation(*block, &p);
                p += block->m_Centre;
                p *= g_PulsesPerMil;
                // Where the jobs send it: with taught targets in force, the
                // board found by them is the one the camera looks at.
                AlignTransformPoint(&p);
                const double distance =
                    DistanceDF(target.x, target.y, static_cast<float>(p.x), static_cast<float>(p.y));
                if (distance < nearest) {
                    nearest = distance;
                    found = true;
                    *match = p;
                }
            }
            sectionEnd = measure.NextLine();
        }
        sectionStart = sectionEnd;
    }
    if (!found || g_AbortFlag)
        return false;
    Host().MessageBeep(0);
    return true;
}

void AdjustOrigin(CHoleTextWalk& measure, const COwnedList<CLayoutBlock>& blocks,
                  const CMachineViewHooks& view)
{
    if (!g_MachineLink.IsReady() || g_AbortFlag)
        return;
    view.connect();
    g_PositionPollOff = 0;
    g_AbortFlag = 0;
    g_PositionDlg.CreateOnce();
    g_PositionDlg.ShowWindow(true);
    view.startTimer();
    if (!g_CameraSource)
        g_StatusText = LoadResString(IDS_NO_CAMERA);
    CAdjustOriginDlg dialog;
    const int answer = dialog.DoModal();
    g_PositionDlg.ShowWindow(false);
    g_PositionPollOff = 1;
    view.stopTimer();
    if (answer != IDOK)
        return;
    // The measured holes are placed without any correction; the one in
    // force comes back when no hole matches.
    const float keptX = g_CameraOffsetX, keptY = g_CameraOffsetY;
    g_CameraOffsetX = 0.0f;
    g_CameraOffsetY = 0.0f;
    const CCameraOffset offset = ReadCameraOffset();
    CDPoint target(static_cast<double>(offset.x) + dialog.m_MatchX,
                   static_cast<double>(offset.y) + dialog.m_MatchY);
    double dx = 0.0, dy = 0.0;
    if (g_CameraSource && g_CameraSource->HoleOffset(&dx, &dy))
        target += CDPoint(dx, dy);
    CDPoint match;
    if (!MatchMeasuredHole(measure, blocks, target, &match)) {
        g_CameraOffsetX = keptX;
        g_CameraOffsetY = keptY;
        AfxMessageBox("Adjust Fail !");
        return;
    }
    // The correction is added before the alignment, which turns it with the
    // board: turned back, it moves the hole onto the one the camera sees.
    // Taken as it stands, the taught targets' correction counted twice.
    const double turn = -static_cast<double>(AlignTurn());
    const CDPoint miss = target - match;
    const CDPoint shift(miss.x * std::cos(turn) - miss.y * std::sin(turn),
                        miss.x * std::sin(turn) + miss.y * std::cos(turn));
    g_CameraOffsetX = static_cast<float>(shift.x / g_PulsesPerMil);
    g_CameraOffsetY = static_cast<float>(shift.y / g_PulsesPerMil);
    AfxMessageBox("Adjust Ok !");
}
