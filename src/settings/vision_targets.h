// The registration targets: pairs of a reference point and the position
// measured for it, kept in the registry as "TargetCount", "TC_x%d" and
// "TC_y%d" and reloaded with the settings.
#pragma once

#include "geometry/registration.h"

// Forgets every stored target (CVelmView::OnClearVisionData): all points
// zero, the count 0, also in the registry.
void ClearVisionData();

// The board turned over about the table's middle line (`tableWidth`
// pulses across): every stored point goes to where that turn puts it, in
// the registry too, so the targets measured on the board keep describing
// where it lies.
void MirrorVisionTargets(double tableWidth);
