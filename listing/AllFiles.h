// The listing generator: AllFiles.Txt, every listed file of every file area
// with its rating, each area sorted by rating, written in a maintenance run.
#pragma once

namespace AllFiles {

// The whole job: MakeWild.Dat, each area extracted and sorted, the report.
// Raises whatever failure ends it, after the console lines of the parts.
void Build_Listing();

// Build_Listing, with every failure turned into the two closing lines and a
// five-second delay; always returns, true when the listing was finished.
bool Generate();

// Raises a failure, so that the listing is not finished, once the run was
// asked to stop (SIGHUP, SIGTERM); called between areas.
void Stop_If_Asked();

// The files the last listing wrote into its areas' work files.
inline long Files_Listed = 0;

}  // namespace AllFiles
