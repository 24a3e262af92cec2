// The listing generator: AllFiles.Txt, every listed file of every file area
// with its rating, each area sorted by rating, written in a maintenance run.
#pragma once

namespace AllFiles {

// What a listing job has done, for the SysOp's log. The parts add to it as
// they go, so that a job that a failure ends still tells how far it got.
struct Tally_Type {
  long Files_Listed = 0;  // lines written into the areas' work files
};

// The whole job: MakeWild.Dat, each area extracted and sorted, the report,
// counted in Tally. Raises whatever failure ends it, after the console lines
// of the parts.
void Build_Listing(Tally_Type& Tally);

// Build_Listing, with every failure turned into the two closing lines and a
// five-second delay, and the job's line in the SysOp's log; always returns,
// true when the listing was finished.
bool Generate();

// Raises a failure, so that the listing is not finished, once the run was
// asked to stop (SIGHUP, SIGTERM); called between areas.
void Stop_If_Asked();

}  // namespace AllFiles
