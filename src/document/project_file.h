// The pieces of the project file that other files of the program write or
// read too: embedded files, drill-tool images, layout-block images, and the
// program values a project keeps and restores.
#pragma once

#include "settings/layer_dlg.h"
#include "settings/machine_param_dlg.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CBinaryReader;
class CBinaryWriter;
class CLayoutBlock;
class CVelmDoc;
struct CDrillTool;
struct CExtent;

// Embeds the working file `name`: its length, then its bytes (length 0 when the
// file does not exist). False when the file exists but cannot be read.
bool AppendFileToStream(const std::string& name, CBinaryWriter& out);
// Reads one embedded file's length and bytes; false when the length is
// negative or more than the bytes left. The whole block is always consumed
// on success, so the blocks after it stay in step.
bool ReadEmbeddedFile(CBinaryReader& in, std::vector<std::uint8_t>& bytes);
// The same as a span of the bytes the reader holds, without a copy: only for
// a reader of one block (not a file read a window at a time), and valid
// while that block is.
bool ReadEmbeddedFile(CBinaryReader& in, std::span<const std::uint8_t>& bytes);

// A drill tool's image without its mode: hole count, holes as two doubles,
// diameter, tool number.
void WriteDrillTool(const CDrillTool& tool, CBinaryWriter& out);
bool ReadDrillTool(CDrillTool& tool, CBinaryReader& in);

// A layout block's 72-byte image, and the older 52-byte one.
constexpr std::size_t LAYOUT_BLOCK_IMAGE = 72;
constexpr std::size_t OLD_LAYOUT_BLOCK_IMAGE = 52;
void WriteRecord72(const CLayoutBlock& block, CBinaryWriter& out);
bool ReadRecord72(CLayoutBlock& block, CBinaryReader& in);
bool ReadOldRecord52(CLayoutBlock& block, CBinaryReader& in);

// What of the job just loaded a project could not hold: the file it came
// from ("" for the copper files) and the value in words, or an empty value
// when the whole job fits.
// A job the loader keeps must save as a project that opens again.
struct CUnholdableValue {
    std::string file, what;
};
CUnholdableValue ValueNoProjectHolds(CVelmDoc& doc);
// The same of the job as a project that stores `dataExtent` would hold it,
// its path layers too.
CUnholdableValue ValueNoProjectHolds(CVelmDoc& doc, const CExtent& dataExtent);
// The data extent a project must store for its reader to hold every
// position of the job: the job's own, widened to what lies beyond it. The
// reader holds positions to an area round the stored extents, which a
// loaded job's data made; copper, holes and paths put by hand far off the
// board lie beyond it.
CExtent ExtentReachingTheJob(CVelmDoc& doc);
// A cutter of the job's three that no project holds (its width or depth
// past what the readers take), or an empty value. A job takes its cutters
// from the settings and the tool dialogs, not from its files.
CUnholdableValue CutterNoProjectHolds(CVelmDoc& doc);
// The limit of positions and sizes, in whole inches, for a message.
std::string ProjectLimitInches();

// The layers' visibility switches and the machine values a project keeps,
// in the order it keeps them; opening a project sets them.
inline std::array<int*, 5> LayerVisibility()
{
    return {&g_ShowLayerT1Iso, &g_ShowLayerT2Iso, &g_ShowLayerT1Mil, &g_ShowLayerT2Mil,
            &g_ShowLayerT3Mil};
}

inline std::array<float*, 8> MachineValues()
{
    return {&g_RapidSpeed, &g_EngraveSpeed, &g_RouteSpeed, &g_DrillDepth,
            &g_EngraveDepth, &g_RouteDepth, &g_PlungeSpeed, &g_LiftSpeed};
}
