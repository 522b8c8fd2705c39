/* SPDX-License-Identifier: MIT */
/*
 * The simulated driver's configuration and state loading on arbitrary
 * JSON, and the driver running on whatever they accept.
 *
 * The input is a topology document, a NUL, and a state document; without
 * a NUL the whole input is tried as each. A topology that does not parse
 * leaves the built-in one. Whatever the driver accepts it must serve
 * without a memory error, and the state it writes it must read back.
 * Everything happens in memory, so that a run costs the parsing and the
 * driver and nothing else.
 */
#include "SimBuiltInTopology.h"
#include "SimDriver.h"
#include "SimEdidSource.h"
#include "SimState.h"
#include "SimTopology.h"
#include "VrelRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void expect(bool promise)
{
    if (!promise)
        __builtin_trap();
}

/* Every display of the topology through the calls the library makes. */
void serveEveryDisplay(SimDriver &driver)
{
    const SimTopology &topology = driver.topology();
    std::vector<AdapterRecord> adapters(topology.adapters.size());
    driver.adapterRecords(adapters.data(), int32_t(adapters.size() * sizeof(AdapterRecord)));

    for (const SimAdapter &adapter : topology.adapters) {
        int32_t active = 0;
        driver.adapterActive(adapter.adapterIndex, active);
        std::vector<DisplayRecord> records;
        driver.displayRecords(adapter.adapterIndex, records);
        SimRunningMode running;
        driver.settings(adapter.deviceName, running);
        /* Whatever the topology said, an EDID served has a size the system could give. */
        const std::vector<uint8_t> *edid = nullptr;
        if (driver.monitorEdid(adapter.deviceName, edid) == SimOk)
            expect(edid && (edid->empty() || SimEdidSource::sizeProblem(edid->size()).empty()));

        for (const SimDisplay &display : adapter.displays) {
            int32_t x = 0;
            int32_t y = 0;
            driver.position(adapter.adapterIndex, display.displayIndex, x, y);

            std::vector<ModeTimingRecord> overrides;
            if (driver.overrides(adapter.adapterIndex, display.displayIndex, overrides) == SimOk)
                expect(overrides.size() <= std::size_t(kMaxOverrides));
            for (const ModeTimingRecord &record : overrides) {
                const ModeQueryRecord query{record.height, record.width, 32, record.refreshRate};
                ModeTimingRecord answer{};
                driver.timingFor(adapter.adapterIndex, display.displayIndex, query, answer);
                /* Written again, the override replaces itself. */
                driver.setOverride(adapter.adapterIndex, display.displayIndex, record);
            }

            /* Every standard for the running mode, then the first override deleted. */
            for (const int32_t standard : {StandardCvt, StandardGtf, StandardDmt}) {
                const ModeTimingRecord added = standardOverrideRecord(standard, display.initialMode.width,
                                                                      display.initialMode.height,
                                                                      int32_t(display.initialMode.refreshRate));
                driver.setOverride(adapter.adapterIndex, display.displayIndex, added);
            }
            if (!overrides.empty()) {
                const ModeTimingRecord &first = overrides.front();
                driver.setOverride(adapter.adapterIndex, display.displayIndex,
                                   removalRecord(first.width, first.height, first.refreshRate));
            }

            std::vector<ModeRecord> modes;
            if (driver.modes(adapter.adapterIndex, display.displayIndex, modes) == SimOk && !modes.empty()) {
                const ModeQueryRecord query{modes.front().height, modes.front().width, 32,
                                            int32_t(display.initialMode.refreshRate)};
                ModeTimingRecord answer{};
                driver.timingFor(adapter.adapterIndex, display.displayIndex, query, answer);
                driver.setMode(adapter.adapterIndex, display.displayIndex, modes.back());
            }
        }
    }
}

/* The state the driver writes is one it takes back. */
void checkStateRoundTrip(const SimDriver &driver)
{
    const std::string written = stateToText(driver.state());
    SimState reread;
    std::string error;
    expect(stateFromText(written, reread, error));
    SimDriver again(driver.topology());
    expect(again.adoptState(reread, error));
    expect(stateToText(again.state()) == written);
}

/* The driver on a topology, then on the state document when there is one. */
void runDriver(const SimTopology &topology, const SimState *state)
{
    SimDriver driver(topology);
    std::string error;
    if (!driver.resetState(error)) {
        expect(!error.empty());
        return;
    }
    serveEveryDisplay(driver);

    if (state && !driver.adoptState(*state, error))
        expect(!error.empty());
    else if (state)
        serveEveryDisplay(driver);
    checkStateRoundTrip(driver);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const SimTopology builtIn = defaultTopology();
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::size_t split = input.find('\0');
    const std::string topologyText = split == std::string::npos ? input : input.substr(0, split);
    const std::string stateText = split == std::string::npos ? input : input.substr(split + 1);

    SimTopology topology;
    std::string error;
    const bool topologyRead = parseTopology(topologyText, topology, error);
    expect(topologyRead || !error.empty());
    SimState state;
    const bool stateRead = stateFromText(stateText, state, error);
    expect(stateRead || !error.empty());

    /* Without either document every input would run the built-in topology
     * from its defaults, the same run each time: nothing left to find. */
    if (topologyRead || stateRead)
        runDriver(topologyRead ? topology : builtIn, stateRead ? &state : nullptr);
    return 0;
}
