/* SPDX-License-Identifier: MIT */
/*
 * Reads one JSON object member by member, for the topology and the state
 * file alike, remembering the first error with the path of the member
 * that caused it ("config.adapters[1].displays[0].currentMode: is
 * missing"). Unknown members are errors once rejectUnknownMembers() is
 * called: a misspelt key would otherwise be ignored without a word.
 */
#ifndef VRELSIM_SIMJSONREADER_H
#define VRELSIM_SIMJSONREADER_H

#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class SimJsonReader {
public:
    SimJsonReader(const nlohmann::json &object, std::string path, std::string &error);

    bool ok() const { return error.empty(); }
    void fail(const std::string &where, const std::string &what);
    std::string member(const char *key) const { return path + "." + key; }

    /* The member, or null when it is missing (an error if required) or
     * an error came before. */
    const nlohmann::json *find(const char *key, bool required);

    void readInt(const char *key, int32_t &out, bool required, int64_t low = INT32_MIN, int64_t high = INT32_MAX);
    void readNumber(const char *key, double &out, bool required, double low, double high);
    void readBool(const char *key, bool &out, bool required);
    /* room is the size of the record field, its terminating NUL included. */
    void readText(const char *key, std::string &out, bool required, std::size_t room);
    const nlohmann::json *readArray(const char *key, bool required);

    /* Called last: every member must have been asked for. */
    void rejectUnknownMembers();

private:
    const nlohmann::json &object;
    std::string path;
    std::string &error;
    std::set<std::string> known;
};

/* The path of an array's element: "config.adapters[2]". */
std::string indexedPath(const std::string &path, std::size_t index);

/* An optional array member, each element read by read(value, path, error)
 * until the first error. */
template <typename Item, typename ReadItem>
void readList(SimJsonReader &reader, const char *key, std::vector<Item> &items, std::string &error, ReadItem read)
{
    const nlohmann::json *list = reader.readArray(key, false);
    if (!list)
        return;
    for (std::size_t i = 0; i < list->size() && error.empty(); ++i)
        items.push_back(read((*list)[i], indexedPath(reader.member(key), i), error));
}

#endif
