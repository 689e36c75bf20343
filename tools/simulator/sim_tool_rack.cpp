/*
 * Replays the ASCII controller's log to track the spindle's table position, the clamp, and which
 * slot's tool the spindle carries. It appends events for clamp switches and for descents away from
 * the slots. Positions in the log are counter readings. A "reset" line moves the zero to where the
 * spindle stood, and later readings are offset by that zero. Replay resumes from m_Done, so it can
 * be called repeatedly on a growing log.
 */
#include "sim_tool_rack.h"

#include <cstdlib>

// All three coordinates must match a slot exactly; index 0 is never checked.
int CSimToolRack::SlotAt() const
{
    for (int s = 1; s <= 8; ++s) {
        const Slot& slot = slots[static_cast<std::size_t>(s)];
        if (slot.x == m_X && slot.y == m_Y && slot.z == m_Z)
            return s;
    }
    return 0;
}

void CSimToolRack::Replay(const std::vector<std::string>& log)
{
    for (; m_Done < log.size(); ++m_Done) {
        const std::string& line = log[m_Done];
        if (line.rfind("33 MA", 0) == 0) {
            const char* text = line.c_str() + 5;
            char* end = nullptr;
            // "33 MA" lines carry X and optionally ",Y"; without a comma, Y keeps its last value.
            m_X = m_ZeroX + static_cast<std::int32_t>(std::strtod(text, &end));
            if (*end == ',')
                m_Y = m_ZeroY + static_cast<std::int32_t>(std::strtod(end + 1, nullptr));
        } else if (line.rfind("22 MA", 0) == 0) {
            const std::int32_t z = m_ZeroZ + static_cast<std::int32_t>(std::strtod(line.c_str() + 5, nullptr));
            bool overASlot = false;
            for (int s = 1; s <= 8; ++s)
                overASlot = overASlot || (slots[static_cast<std::size_t>(s)].x == m_X &&
                                          slots[static_cast<std::size_t>(s)].y == m_Y);
            // Only a descent (larger Z) to a positive Z away from every slot's XY is reported. A
            // slot's Z plays no part here.
            if (z > m_Z && z > 0 && !overASlot)
                events.push_back("down off the rack");
            m_Z = z;
        } else if (line == "reset") {
            m_ZeroX = m_X;
            m_ZeroY = m_Y;
            m_ZeroZ = m_Z;
        } else if (line == "22 O11" || line == "22 O10") {
            const bool open = line == "22 O11";
            // Repeating the clamp's current state logs nothing.
            if (open == m_ClampOpen)
                continue;
            m_ClampOpen = open;
            const int s = SlotAt();
            std::string where = s ? "at slot " + std::to_string(s) : "off the rack";
            events.push_back((open ? "open " : "close ") + where);
            if (!s)
                continue;
            Slot& slot = slots[static_cast<std::size_t>(s)];
            // Opening over a slot leaves the carried tool in that slot. Closing over a filled slot
            // with an empty spindle takes that slot's tool, and spindleTool records the slot's
            // number.
            if (open && spindleTool) {
                slot.holdsTool = true;
                spindleTool = 0;
            } else if (!open && slot.holdsTool && !spindleTool) {
                slot.holdsTool = false;
                spindleTool = s;
            }
        }
    }
}
