// Groups of touching copper: source elements whose copper touches, directly
// or through others, go into one group, so isolation is cut round the group
// as a whole and never between its members.
#pragma once

#include "records/offset_records.h"

#include <cstdint>
#include <vector>

// Groups the elements of `sources` for cutter width d, writing each one's
// group number (from 1) into GroupNo[mark]. New groups go to
// `lists.m_IsoGroups` (the owner) and to `groups`; `lists.m_IsoGroupCount`
// ends as their number. Each group holds its members in the order they were
// found: the seed, then each element found followed at once by everything
// found from it. On return `sources` holds the same elements group by group.
void BuildGroups(COffsetEngineLists& lists, CRefList<CIsoElement>& sources,
                 CRefList<CIsoGroup>& groups, float d, int mark);

// The group number each element of `sources` takes in BuildGroups with the
// same elements and d, found on all the calculation's threads; the order of
// the members within their groups is not worked out.
std::vector<std::int32_t> GroupNumbers(const CRefList<CIsoElement>& sources, float d);
