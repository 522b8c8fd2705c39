#include "SimState.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using nlohmann::json;

namespace {

constexpr const char *kFormat = "tarnix-vrelsim state 1";
constexpr const char *kStateVariable = "TARNIX_VREL_SIM_STATE";
constexpr const char *kStateSubpath = "/tarnix-vrelsim/state.json";

const char *const kTimingKeys[] = {"flags",  "hTotal",   "hDisplay",   "hSyncStart", "hSyncWidth",
                                   "vTotal", "vDisplay", "vSyncStart", "vSyncWidth", "pixelClock"};

json timingToJson(const DetailedTimingRecord &timing)
{
    return json{{"flags", timing.timingFlags},           {"hTotal", timing.hTotal},
                {"hDisplay", timing.hDisplay},           {"hSyncStart", timing.hSyncStart},
                {"hSyncWidth", timing.hSyncWidth},       {"vTotal", timing.vTotal},
                {"vDisplay", timing.vDisplay},           {"vSyncStart", timing.vSyncStart},
                {"vSyncWidth", timing.vSyncWidth},       {"pixelClock", timing.pixelClock}};
}

json overrideToJson(const ModeTimingRecord &record)
{
    return json{{"standard", record.timingStandard}, {"possibleStandards", record.possibleStandards},
                {"refreshRate", record.refreshRate},  {"width", record.width},
                {"height", record.height},            {"timing", timingToJson(record.detailedTiming)}};
}

json modeToJson(const SimRunningMode &mode)
{
    return json{{"width", mode.width},
                {"height", mode.height},
                {"refreshRate", mode.refreshRate},
                {"bitsPerPixel", mode.bitsPerPixel}};
}

/* A member that must be an integer within the given bounds. */
bool integerMember(const json &object, const char *key, int64_t low, int64_t high, int64_t &value)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return false;
    value = it->get<int64_t>();
    return value >= low && value <= high;
}

bool timingFromJson(const json &object, DetailedTimingRecord &timing)
{
    if (!object.is_object() || object.size() != std::size(kTimingKeys))
        return false;
    int64_t values[std::size(kTimingKeys)];
    for (std::size_t i = 0; i < std::size(kTimingKeys); ++i) {
        const bool unsignedField = i == 0 || i + 1 == std::size(kTimingKeys);
        if (!integerMember(object, kTimingKeys[i], unsignedField ? 0 : INT16_MIN, unsignedField ? UINT16_MAX : INT16_MAX,
                           values[i]))
            return false;
    }
    timing = DetailedTimingRecord{};
    timing.size = kDetailedTimingSize;
    timing.timingFlags = uint16_t(values[0]);
    timing.hTotal = int16_t(values[1]);
    timing.hDisplay = int16_t(values[2]);
    timing.hSyncStart = int16_t(values[3]);
    timing.hSyncWidth = int16_t(values[4]);
    timing.vTotal = int16_t(values[5]);
    timing.vDisplay = int16_t(values[6]);
    timing.vSyncStart = int16_t(values[7]);
    timing.vSyncWidth = int16_t(values[8]);
    timing.pixelClock = uint16_t(values[9]);
    return true;
}

bool overrideFromJson(const json &object, ModeTimingRecord &record)
{
    if (!object.is_object() || object.size() != 6)
        return false;
    int64_t standard = 0, possible = 0, rate = 0, width = 0, height = 0;
    const bool fields = integerMember(object, "standard", INT32_MIN, INT32_MAX, standard)
                        && integerMember(object, "possibleStandards", INT32_MIN, INT32_MAX, possible)
                        && integerMember(object, "refreshRate", INT32_MIN, INT32_MAX, rate)
                        && integerMember(object, "width", INT32_MIN, INT32_MAX, width)
                        && integerMember(object, "height", INT32_MIN, INT32_MAX, height);
    const auto timing = object.find("timing");
    if (!fields || timing == object.end())
        return false;
    record = ModeTimingRecord{};
    record.timingStandard = int32_t(standard);
    record.possibleStandards = int32_t(possible);
    record.refreshRate = int32_t(rate);
    record.width = int32_t(width);
    record.height = int32_t(height);
    return timingFromJson(*timing, record.detailedTiming);
}

bool modeFromJson(const json &object, SimRunningMode &mode)
{
    if (!object.is_object() || object.size() != 4)
        return false;
    int64_t width = 0, height = 0, bits = 0;
    const auto rate = object.find("refreshRate");
    if (!integerMember(object, "width", 1, INT16_MAX, width) || !integerMember(object, "height", 1, INT16_MAX, height)
        || !integerMember(object, "bitsPerPixel", 1, 64, bits) || rate == object.end() || !rate->is_number())
        return false;
    const double hertz = rate->get<double>();
    if (!std::isfinite(hertz) || hertz <= 0 || hertz > 1000)
        return false;
    mode.width = int32_t(width);
    mode.height = int32_t(height);
    mode.refreshRate = float(hertz);
    mode.bitsPerPixel = int32_t(bits);
    return true;
}

bool displayFromJson(const json &object, SimDisplayState &display)
{
    if (!object.is_object() || object.size() != 4)
        return false;
    int64_t adapter = 0, index = 0;
    const auto mode = object.find("mode");
    const auto overrides = object.find("overrides");
    if (!integerMember(object, "adapter", 0, INT32_MAX, adapter) || !integerMember(object, "display", 0, INT32_MAX, index)
        || mode == object.end() || overrides == object.end() || !overrides->is_array()
        || overrides->size() > std::size_t(kMaxOverrides))
        return false;
    display.adapterIndex = int32_t(adapter);
    display.displayIndex = int32_t(index);
    if (!modeFromJson(*mode, display.mode))
        return false;
    display.overrides.clear();
    for (const json &entry : *overrides) {
        ModeTimingRecord record;
        if (!overrideFromJson(entry, record))
            return false;
        display.overrides.push_back(record);
    }
    return true;
}

/* The state file's own I/O; the Windows build has it in SimStateFilesWindows.cpp. */
#ifndef _WIN32
std::string homeDirectory()
{
    if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    struct passwd entry;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

std::string directoryOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/* mkdir -p, private to the user: the state is the user's own. */
bool makeDirectories(const std::string &directory)
{
    struct stat status;
    if (stat(directory.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode);
    const std::string parent = directoryOf(directory);
    if (parent != directory && !makeDirectories(parent))
        return false;
    return mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int descriptor, const std::string &text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += std::size_t(count);
    }
    return true;
}

void syncDirectory(const std::string &directory)
{
    const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}
#endif

} // namespace

SimDisplayState *SimState::find(int32_t adapterIndex, int32_t displayIndex)
{
    for (SimDisplayState &display : displays) {
        if (display.adapterIndex == adapterIndex && display.displayIndex == displayIndex)
            return &display;
    }
    return nullptr;
}

const SimDisplayState *SimState::find(int32_t adapterIndex, int32_t displayIndex) const
{
    return const_cast<SimState *>(this)->find(adapterIndex, displayIndex);
}

std::string stateToText(const SimState &state)
{
    json displays = json::array();
    for (const SimDisplayState &display : state.displays) {
        json overrides = json::array();
        for (const ModeTimingRecord &record : display.overrides)
            overrides.push_back(overrideToJson(record));
        displays.push_back(json{{"adapter", display.adapterIndex},
                                {"display", display.displayIndex},
                                {"mode", modeToJson(display.mode)},
                                {"overrides", overrides}});
    }
    return json{{"format", kFormat}, {"displays", displays}}.dump(2) + "\n";
}

bool stateFromText(const std::string &text, SimState &state, std::string &error)
{
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    const auto format = document.is_object() ? document.find("format") : document.end();
    if (!document.is_object() || format == document.end() || *format != kFormat) {
        error = "not a tarnix-vrelsim state file";
        return false;
    }
    const auto displays = document.find("displays");
    if (displays == document.end() || !displays->is_array()) {
        error = "no display list";
        return false;
    }
    SimState result;
    for (const json &entry : *displays) {
        SimDisplayState display;
        if (!displayFromJson(entry, display)) {
            error = "a malformed display entry";
            return false;
        }
        if (result.find(display.adapterIndex, display.displayIndex)) {
            error = "a display listed twice";
            return false;
        }
        result.displays.push_back(display);
    }
    state = std::move(result);
    return true;
}

#ifndef _WIN32
std::string defaultStatePath()
{
    if (const char *path = std::getenv(kStateVariable); path && path[0])
        return path;
    if (const char *stateHome = std::getenv("XDG_STATE_HOME"); stateHome && stateHome[0] == '/')
        return std::string(stateHome) + kStateSubpath;
    const std::string home = homeDirectory();
    return home.empty() ? std::string() : home + "/.local/state" + kStateSubpath;
}

StateFileStatus readStateFile(const std::string &path, std::string &text, std::string &error)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return StateFileStatus::Missing;
        error = std::strerror(errno);
        return StateFileStatus::Unreadable;
    }
    text.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            error = std::strerror(errno);
            close(descriptor);
            return StateFileStatus::Unreadable;
        }
        if (count == 0)
            break;
        text.append(buffer, std::size_t(count));
    }
    close(descriptor);
    return StateFileStatus::Read;
}

bool writeStateFileAtomically(const std::string &path, const std::string &text, std::string &error)
{
    const std::string directory = directoryOf(path);
    if (!makeDirectories(directory)) {
        error = "cannot create the directory " + directory + ": " + std::strerror(errno);
        return false;
    }
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkostemp(&temporary[0], O_CLOEXEC);
    if (descriptor < 0) {
        error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(descriptor, text) && fsync(descriptor) == 0;
    const int savedErrno = errno;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written && closed ? errno : savedErrno);
        unlink(temporary.c_str());
        return false;
    }
    syncDirectory(directory);
    return true;
}

bool ensureStateDirectory(const std::string &path)
{
    return makeDirectories(directoryOf(path));
}

bool setStateFileAside(const std::string &path, std::string &asidePath)
{
    asidePath = path + ".corrupt";
    return rename(path.c_str(), asidePath.c_str()) == 0;
}
#endif
