// The XSR partition list ("Partition %d ID", "... Attribute", "... Start",
// "... Length") shared by the GBBM2 XSR and PIA schemes.
#pragma once
#include "BadBlockMgr.h"

namespace xsrpart {

// Reads entries 1..max in order until the first setting not set (optional
// settings: a missing one ends the list, nothing is raised). fields[f][i] holds
// field f of entry i + 1; entries past the list are zero. Posts the count and the
// last entry read when the list ends before max. Returns the entries read.
u32 ReadEntries(BadBlockMgr& m, u32* const fields[4], u32 max);

// 1 + the entries with a nonzero Start and Length, at most max.
u32 PartitionNum(const u32* start, const u32* length, u32 count, u32 max);

}  // namespace xsrpart
