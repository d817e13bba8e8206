/*
 * Reads JSON values into C++ records and stops at the first bad value, keeping one message that
 * names the path of that value. A FieldRule ties a JSON key to a record field through a reader
 * closure, and the small factories build those rules from member pointers. ReadRecord walks an
 * object's keys, matches each key to a rule and calls its reader with a child path. ReadList and
 * ReadByteArray do the same for arrays, using indexed paths. Every reader shares one Context and
 * returns false to unwind, so the caller only needs to check the last return value.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Reading records from JSON by field name, with one clear error naming the path of the value
// that is wrong. Shared by the panel and schedule files.
namespace velmora::sim::json {

// Collects the first error with the path of the value it is about.
class Context {
public:
    // Only the first failure is kept, and later calls leave the message as it is. The function
    // still returns false so that callers can write `return ctx.Fail(...)`. An empty path is
    // reported as "top level".
    bool Fail(const std::string& path, const std::string& what) {
        if (error.empty()) {
            error = (path.empty() ? std::string("top level") : path) + ": " + what;
        }
        return false;
    }
    // While this string is empty, nothing has failed yet; callers test it after a batch of reads.
    std::string error;
};

// ReadRecord uses this to extend a path with an object key, and ReadList and ReadByteArray use
// Index for an array position.
std::string Child(const std::string& path, const QString& key);

std::string Index(const std::string& path, qsizetype i);

bool WrongType(Context& ctx, const std::string& path, const QJsonValue& v, const char* wanted);

bool ReadInteger(const QJsonValue& v, double low, double high, double& out, Context& ctx,
                 const std::string& path, const char* wanted);

bool ReadInt32(const QJsonValue& v, std::int32_t& out, Context& ctx, const std::string& path);

bool ReadByte(const QJsonValue& v, std::uint8_t& out, Context& ctx, const std::string& path);

bool ReadFloat(const QJsonValue& v, float& out, Context& ctx, const std::string& path);

bool ReadText(const QJsonValue& v, std::string& out, Context& ctx, const std::string& path);

// COLORREF fields (0x00BBGGRR): a number as stored, or "#RRGGBB".
bool ReadColorRef(const QJsonValue& v, std::uint32_t& out, Context& ctx, const std::string& path);

// ARGB fields: a number as stored, "#RRGGBB" (opaque) or "#AARRGGBB".
bool ReadArgb(const QJsonValue& v, std::uint32_t& out, Context& ctx, const std::string& path);

// The array must have exactly N elements: with N = 8, a 7-element array fails with "expected an
// array of 8 byte values, found 7".
template <std::size_t N>
bool ReadByteArray(const QJsonValue& v, std::array<std::uint8_t, N>& out, Context& ctx,
                   const std::string& path) {
    const std::string wanted = "an array of " + std::to_string(N) + " byte values";
    if (!v.isArray()) {
        return WrongType(ctx, path, v, wanted.c_str());
    }
    const QJsonArray array = v.toArray();
    if (static_cast<std::size_t>(array.size()) != N) {
        return ctx.Fail(path, "expected " + wanted + ", found " + std::to_string(array.size()));
    }
    // Elements are written into `out` as they are read, so a failure partway leaves the earlier
    // bytes already overwritten.
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!ReadByte(array[i], out[static_cast<std::size_t>(i)], ctx, Index(path, i))) {
            return false;
        }
    }
    return true;
}

// One field of a record: its JSON name, the record field it fills (aliases name the same one),
// and how to read it.
template <typename T>
struct FieldRule {
    // The JSON key that this rule answers to.
    const char* name;
    // The key used for duplicate detection: rules that share a `field` are aliases, and giving
    // more than one of them in the same object is an error.
    const char* field;
    // The reader writes straight into the record and reports failure through the Context.
    std::function<bool(const QJsonValue&, T&, Context&, const std::string&)> read;
};

// Each factory captures a member pointer in its reader. The duplicate key equals the JSON name
// unless an alias field is passed.
template <typename T, typename M>
FieldRule<T> Float(const char* name, M T::*member) {
    return {name, name, [member](const QJsonValue& v, T& r, Context& c, const std::string& p) {
                return ReadFloat(v, r.*member, c, p);
            }};
}

template <typename T, typename M>
FieldRule<T> Int(const char* name, M T::*member) {
    return {name, name, [member](const QJsonValue& v, T& r, Context& c, const std::string& p) {
                return ReadInt32(v, r.*member, c, p);
            }};
}

// Passing `field` makes this an alias: PanelJson's "group" uses field "flagB", so an object that
// gives both "group" and "flagB" is rejected.
template <typename T, typename M>
FieldRule<T> Byte(const char* name, M T::*member, const char* field = nullptr) {
    return {name, field ? field : name,
            [member](const QJsonValue& v, T& r, Context& c, const std::string& p) {
                return ReadByte(v, r.*member, c, p);
            }};
}

template <typename T, typename M>
FieldRule<T> Text(const char* name, M T::*member, const char* field = nullptr) {
    return {name, field ? field : name,
            [member](const QJsonValue& v, T& r, Context& c, const std::string& p) {
                return ReadText(v, r.*member, c, p);
            }};
}

template <typename T, typename M>
FieldRule<T> ColorRef(const char* name, M T::*member) {
    return {name, name, [member](const QJsonValue& v, T& r, Context& c, const std::string& p) {
                return ReadColorRef(v, r.*member, c, p);
            }};
}

template <typename T, typename M>
FieldRule<T> Argb(const char* name, M T::*member) {
    return {name, name, [member](const QJsonValue& v, T& r, Context& c, const std::string& p) {
                return ReadArgb(v, r.*member, c, p);
            }};
}

// Reads the fields of `object` into `record`. Keys in `extra` are left to the caller.
template <typename T>
bool ReadRecord(const QJsonValue& value, T& record, const std::vector<FieldRule<T>>& rules,
                Context& ctx, const std::string& path, const std::set<QString>& extra = {}) {
    // A non-object fails here, so callers may call toObject() on `value` after a successful read.
    if (!value.isObject()) {
        return WrongType(ctx, path, value, "an object");
    }
    const QJsonObject object = value.toObject();
    std::map<std::string, QString> seen;  // record field -> the key that set it
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Keys in `extra` are neither read nor checked for duplicates or unknown names; the caller
        // must handle them itself.
        if (extra.count(it.key()) != 0) {
            continue;
        }
        const FieldRule<T>* rule = nullptr;
        // This is a linear search, and the first rule whose name matches wins.
        for (const FieldRule<T>& s : rules) {
            if (it.key() == QLatin1String(s.name)) {
                rule = &s;
                break;
            }
        }
        if (rule == nullptr) {
            return ctx.Fail(path, "unknown field \"" + it.key().toStdString() + "\"");
        }
        // Suppose "flagB" is read first and stores field "flagB". When "group" arrives with the
        // same field, the emplace fails and both keys are named in the error.
        auto [where, fresh] = seen.emplace(rule->field, it.key());
        if (!fresh) {
            return ctx.Fail(path, "\"" + where->second.toStdString() + "\" and \"" +
                                      it.key().toStdString() + "\" set the same field");
        }
        // Fields are written as they are read, so when this fails the record is left partly
        // filled.
        if (!rule->read(it.value(), record, ctx, Child(path, it.key()))) {
            return false;
        }
    }
    return true;
}

// Appends to `out` without clearing it. Each element starts value-initialized, so omitted fields
// keep their defaults. On the first failing element the read stops, and the elements before it
// stay appended.
template <typename T, typename ReadOne>
bool ReadList(const QJsonValue& v, std::vector<T>& out, Context& ctx, const std::string& path,
              ReadOne readOne) {
    if (!v.isArray()) {
        return WrongType(ctx, path, v, "an array");
    }
    const QJsonArray array = v.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        T element{};
        if (!readOne(array[i], element, ctx, Index(path, i))) {
            return false;
        }
        out.push_back(std::move(element));
    }
    return true;
}

}  // namespace velmora::sim::json
