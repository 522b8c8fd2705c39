/*
 * The video mode panel reading an override's width, height and refresh
 * rate back from its text, on arbitrary texts and on every text the
 * manager can write.
 *
 * The reading is the panel's own, reached the way the operator reaches
 * it: the text goes into the tree as the report puts it there, the
 * override is selected, and Remove and Apply are pressed; the values
 * come out in their signals. Nothing of the panel is copied here.
 *
 * The input's first byte chooses the text: the manager's "%dx%d@%d Hz" of
 * three 32-bit numbers from the input, which must read back as exactly
 * those numbers, or the rest of the input as the text itself, which must
 * merely be survived.
 */
#include "ulvVideoMode.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void expect(bool promise)
{
    if (!promise)
        __builtin_trap();
}

struct ReadBack {
    bool emitted = false;
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

/* One application and one panel for the whole campaign, as in the program. */
struct Fixture {
    int argc = 1;
    char name[32] = "fuzz_override_text";
    char *argv[2] = {name, nullptr};
    QApplication application{argc, argv};
    ulvVideoMode panel;
    QTreeWidget *tree = panel.findChild<QTreeWidget *>();
    ReadBack removed;
    ReadBack applied;
    QString appliedDisplay;

    Fixture()
    {
        expect(tree != nullptr);
        QObject::connect(&panel, &ulvVideoMode::removeMode, [this](int width, int height, int refreshRate) {
            removed = {true, width, height, refreshRate};
        });
        QObject::connect(&panel, &ulvVideoMode::applyMode,
                         [this](const QString &display, int width, int height, int refreshRate) {
                             appliedDisplay = display;
                             applied = {true, width, height, refreshRate};
                         });
    }
};

Fixture *fixture = nullptr;

/* Puts the text under one display, selects it, presses both buttons. */
void pressWithOverride(const std::string &text)
{
    Fixture &f = *fixture;
    f.removed = ReadBack();
    f.applied = ReadBack();
    f.panel.clearDisplays();
    f.panel.addDisplay("DISPLAY1");
    f.panel.addMode(0, text);
    f.panel.showAll();
    QTreeWidgetItem *item = f.tree->topLevelItem(0)->child(0);
    expect(item != nullptr);
    item->setSelected(true);
    f.panel.removeButtonPressed();
    item->setSelected(true);
    f.panel.applyButtonPressed();
    expect(f.removed.emitted && f.applied.emitted);
    expect(f.appliedDisplay == QLatin1String("DISPLAY1"));
    expect(f.removed.width == f.applied.width && f.removed.height == f.applied.height
           && f.removed.refreshRate == f.applied.refreshRate);
}

int32_t int32At(const uint8_t *bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return int32_t(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fixture = new Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool managerText = (data[0] & 1) == 0;
    ++data;
    --size;

    if (managerText) {
        if (size < 12)
            return 0;
        const int32_t width = int32At(data);
        const int32_t height = int32At(data + 4);
        const int32_t refreshRate = int32At(data + 8);
        /* The text exactly as the manager writes it for an override. */
        char text[48];
        std::snprintf(text, sizeof text, "%dx%d@%d Hz", int(width), int(height), int(refreshRate));
        pressWithOverride(text);
        expect(fixture->removed.width == width && fixture->removed.height == height
               && fixture->removed.refreshRate == refreshRate);
        return 0;
    }

    pressWithOverride(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
