/* SPDX-License-Identifier: MIT */
/*
 * drellik-bench-rebuild-calls: the display library calls and settings
 * queries of one report rebuild, per display, counted in the call log of
 * the tests' scriptable fake library. A second count, independent of the
 * lean library's counters in drellik-bench-rebuild --calls.
 */
#include "FakeDisplayLibrary.h"
#include "ulvMavrin.h"

#include <QApplication>
#include <QCheckBox>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Builds a fake scene for each combination of display count, override count and timing box,
// rebuilds the report once on it, and prints the logged calls divided by the number of displays.
// addScreens fills the fake before the dialog's start-up checks run against it, and the log is
// cleared just before the rebuild, so start-up calls stay out of the figures.
void addScreens(FakeDisplayLibrary &fake, int displays, int overrides)
{
    for (int i = 0; i < displays; ++i) {
        FakeAdapter &adapter = fake.addAdapter(i, "Quen Vistra 8", "\\\\.\\DISPLAY" + std::to_string(i + 1));
        FakeDisplay &display = fake.addDisplay(adapter, i, "Arvel Panel 24");
        display.modes = {fakeMode(1920, 1080, 60.0f)};
        for (int j = 0; j < overrides; ++j)
            display.overrides.push_back(fakeOverride(1024 + 64 * j, 768 + 32 * j, 60 + j));
        display.currentTiming = fakeOverride(1920, 1080, 60, StandardDetailed);
        display.currentTiming.detailedTiming.hTotal = 2200;
        display.currentTiming.detailedTiming.vTotal = 1125;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Must happen before QApplication is constructed, which picks the platform plugin then. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::printf("| displays | overrides | timing | library calls / display | settings queries / display |\n");
    std::printf("|---:|---:|---:|---:|---:|\n");
    for (int displays : {1, 4, 16, 64}) {
        for (int overrides : {0, 10}) {
            for (bool timing : {false, true}) {
                // A fresh fake for each row, declared before the dialog so that it is destroyed
                // after it.
                FakeDisplayLibrary fake;
                addScreens(fake, displays, overrides);
                ulvMavrin dialog;
                if (!dialog.initializeTool()) {
                    std::fprintf(stderr, "the start-up checks refused the fake scene\n");
                    return 1;
                }
                // Set before the log is cleared, because a change of the box rebuilds the report
                // by itself and those calls would be counted too.
                dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxShowTiming"))->setChecked(timing);
                fake.clearLog();
                dialog.updateModeInformation();
                std::printf("| %d | %d | %s | %.2f | %.2f |\n", displays, overrides, timing ? "shown" : "not",
                            double(fake.callNames().size()) / displays,
                            double(fake.countOf("currentSettings")) / displays);
                if (!fake.everyListReleasedOnce())
                    std::printf("(a list handed out was not released exactly once)\n");
            }
        }
    }
    return 0;
}
