/* SPDX-License-Identifier: MIT */
#include "SimBuiltInTopology.h"

#include <initializer_list>

namespace {

// Builds the topology from literals: defaultDisplay and defaultAdapter fill the parts, and
// defaultTopology joins them and returns the result by value. Displays go into their adapter
// before the adapter is copied into the topology, since one added to the local adapter afterwards
// would not reach that copy. The order of adapters and displays counts, because the driver creates
// its display states in that order and lays the desktop out from left to right by it.
SimDisplay defaultDisplay(int32_t adapterIndex, int32_t displayIndex, const char *monitor, SimRunningMode mode,
                          std::initializer_list<SimMode> modes, SimRangeLimits limits)
{
    SimDisplay display;
    display.displayIndex = displayIndex;
    display.recordAdapterIndex = adapterIndex;
    display.monitorName = monitor;
    display.initialMode = mode;
    display.supportedModes = modes;
    display.limits = limits;
    return display;
}

SimAdapter defaultAdapter(int32_t index, const char *deviceName, bool active)
{
    SimAdapter adapter;
    adapter.adapterIndex = index;
    adapter.active = active;
    adapter.name = "Tarnix Quen Workstation Adapter";
    adapter.deviceName = deviceName;
    return adapter;
}

} // namespace

SimTopology defaultTopology()
{
    SimTopology topology;

    SimAdapter first = defaultAdapter(0, "\\\\.\\DISPLAY1", true);
    // The starting mode is also in the supported list. The driver accepts a mode outside that list
    // only while it runs or has an override, so without the 1920x1200 entry at 60 Hz a switch to
    // another mode could not be undone.
    first.displays.push_back(defaultDisplay(0, 0, "Orvane VX2710", {1920, 1200, 60.0f, 32},
                                            {{640, 480, 60},
                                             {800, 600, 60},
                                             {1024, 768, 60},
                                             {1024, 768, 75},
                                             {1280, 720, 60},
                                             {1280, 1024, 60},
                                             {1280, 1024, 75},
                                             {1600, 1200, 60},
                                             {1680, 1050, 60},
                                             {1920, 1080, 60},
                                             {1920, 1200, 60}},
                                            {48, 85, 30, 94, 250}));

    SimAdapter second = defaultAdapter(1, "\\\\.\\DISPLAY2", true);
    second.displays.push_back(defaultDisplay(1, 1, "Orvane VX1905", {1280, 1024, 60.0f, 32},
                                             {{640, 480, 60},
                                              {640, 480, 75},
                                              {800, 600, 60},
                                              {800, 600, 75},
                                              {1024, 768, 60},
                                              {1024, 768, 75},
                                              {1152, 864, 75},
                                              {1280, 1024, 60},
                                              {1280, 1024, 75}},
                                             {50, 76, 30, 82, 140}));

    topology.adapters.push_back(first);
    topology.adapters.push_back(second);
    // The inactive adapters get no displays: they still count as adapter records, but a display
    // lookup on them fails and their device names match nothing.
    topology.adapters.push_back(defaultAdapter(2, "\\\\.\\DISPLAY3", false));
    topology.adapters.push_back(defaultAdapter(3, "\\\\.\\DISPLAY4", false));
    return topology;
}
