// The scripted runs of panel_host --demo.
#pragma once

// Runs MODULE with the given steps, as panel_host MODULE STEP... does.
int RunModule(const char* path, int stepCount, char** steps);

// For each module present in dir: its gauges and a short run.
int RunDemo(const char* dir);
