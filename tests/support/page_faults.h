#pragma once

// The page faults this process has taken so far, minor and major: a search that
// touches memory no earlier write reached adds to it.
long pageFaults();
