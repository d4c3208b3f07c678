// The scripted runs of panel_host --demo.
#pragma once

namespace bench {

// For each module present in dir: its gauges and a short run.
int RunDemo(const char* dir);

}  // namespace bench
