/* SPDX-License-Identifier: MIT */
#include "SimJsonReader.h"

#include <cmath>
#include <utility>

using nlohmann::json;

// Checks and copies out the members of one JSON object, with a single error string as the state
// shared by all readers of a document. Each typed read goes through find, which notes the key as
// known, and writes its output only when type and range fit, so a default survives a missing
// member. Once the error is set, every later read does nothing, which lets callers read a whole
// object and test once at the end. The object and the error string are held by reference and must
// outlive the reader.
SimJsonReader::SimJsonReader(const json &object, std::string path, std::string &error)
    : object(object), path(std::move(path)), error(error)
{
    if (!object.is_object())
        fail(this->path, "must be an object");
}

void SimJsonReader::fail(const std::string &where, const std::string &what)
{
    // The first error stays, as later ones may only follow from it.
    if (error.empty())
        error = where + ": " + what;
}

const json *SimJsonReader::find(const char *key, bool required)
{
    if (!ok() || !object.is_object())
        return nullptr;
    // Noted before the lookup, so asking for an optional member that is absent still counts.
    known.insert(key);
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required)
            fail(member(key), "is missing");
        return nullptr;
    }
    // An explicit null in the JSON is returned as a value and then fails the type checks of the
    // typed reads.
    return &*it;
}

void SimJsonReader::readInt(const char *key, int32_t &out, bool required, int64_t low, int64_t high)
{
    const json *value = find(key, required);
    if (!value)
        return;
    if (!value->is_number_integer()) {
        fail(member(key), "must be an integer");
        return;
    }
    const int64_t number = value->get<int64_t>();
    // Compared in 64 bits, before the narrowing below could change the value.
    if (number < low || number > high) {
        fail(member(key), "must lie between " + std::to_string(low) + " and " + std::to_string(high));
        return;
    }
    out = int32_t(number);
}

void SimJsonReader::readNumber(const char *key, double &out, bool required, double low, double high)
{
    const json *value = find(key, required);
    if (!value)
        return;
    if (!value->is_number()) {
        fail(member(key), "must be a number");
        return;
    }
    const double number = value->get<double>();
    // NaN is neither below low nor above high, so the bounds alone would let it through.
    if (!std::isfinite(number) || number < low || number > high) {
        fail(member(key), "must lie between " + std::to_string(low) + " and " + std::to_string(high));
        return;
    }
    out = number;
}

void SimJsonReader::readBool(const char *key, bool &out, bool required)
{
    const json *value = find(key, required);
    if (!value)
        return;
    if (!value->is_boolean())
        fail(member(key), "must be true or false");
    else
        out = value->get<bool>();
}

void SimJsonReader::readText(const char *key, std::string &out, bool required, std::size_t room)
{
    const json *value = find(key, required);
    if (!value)
        return;
    if (!value->is_string()) {
        fail(member(key), "must be a string");
        return;
    }
    const std::string text = value->get<std::string>();
    // Room counts the NUL, so a room of 128 takes at most 127 bytes.
    if (text.size() >= room) {
        fail(member(key), "is longer than " + std::to_string(room - 1) + " bytes");
        return;
    }
    out = text;
}

const json *SimJsonReader::readArray(const char *key, bool required)
{
    const json *value = find(key, required);
    if (value && !value->is_array()) {
        fail(member(key), "must be an array");
        return nullptr;
    }
    return value;
}

void SimJsonReader::rejectUnknownMembers()
{
    if (!ok() || !object.is_object())
        return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.count(it.key())) {
            fail(member(it.key().c_str()), "is not a known member");
            return;
        }
    }
}

std::string indexedPath(const std::string &path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}
