/*
 * Turns the JSON text of a stage file into a StageDataObject and writes one back as text. Decode
 * runs a depth check, then the parser, then DecodeObject, which takes the fields one by one
 * through typed readers. A reader that meets bad input throws a Fault, and Decode turns that into
 * its error text, so a malformed file reaches the caller as a message. Encode appends to a single
 * string, field by field, in a form that Decode reads as long as the numbers are finite. Load puts
 * the asset loader in front of Decode and logs what went wrong.
 */
#include "puzzle/StageDataObject.h"

#include "platform/assets/AssetLoader.h"
#include "platform/log/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numeric>
#include <tuple>

namespace quorvale {

namespace {

using Json = nlohmann::json;

// A stage file nests three levels deep. Far deeper text is refused before it is parsed, so the
// tree that the parser builds and later frees never gets deep enough to strain the stack.
constexpr int MAX_NESTING = 32;

// Raised while decoding and turned into Decode's error text; never leaves this file.
struct Fault {
    std::string message;
};

// Being noreturn, it lets callers use it as the last statement of a switch case or a branch:
// nothing falls through into the next case, and no dummy return value is needed.
[[noreturn]] void Fail(std::string message) { throw Fault{std::move(message)}; }

// Counts open brackets in one pass without building anything. Brackets inside strings are text and
// must not count, hence the string and escape tracking. Unbalanced or mismatched brackets are left
// to the parser, which stops at the first one that does not fit.
bool NestsTooDeep(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // A character after a backslash is skipped whatever it is. In "a\"[" the escaped quote
            // does not close the string, so the bracket behind it is still text.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MAX_NESTING) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Reads a JSON number into a float, or tells why it cannot: not a number, or not finite as a float.
enum class NumberFault { None, NotNumber, NotFinite };

// Leaves out untouched when it returns a fault. Whole numbers of either kind need no range check,
// since even 2^64 is far below the largest float; they may still be rounded, as 16777217 becomes
// 16777216.
NumberFault ReadFloat(const Json& value, float& out) {
    // The unsigned test has to come first, because is_number_integer is also true for unsigned
    // values, and reading one above the int64 maximum as signed would change it.
    if (value.is_number_unsigned()) {
        out = static_cast<float>(value.get<std::uint64_t>());
    } else if (value.is_number_integer()) {
        out = static_cast<float>(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        // Doubles from the largest float up to the midpoint towards 2^128 still round to that float.
        constexpr double roundsToInfinity = 0x1.ffffffp127;
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::fabs(d) >= roundsToInfinity) return NumberFault::NotFinite;
        constexpr float largest = std::numeric_limits<float>::max();
        // A double just above the largest float is outside the range a cast is defined for, so
        // such values are set to the largest float by hand instead of being cast.
        out = std::fabs(d) > largest ? (d > 0 ? largest : -largest) : static_cast<float>(d);
    } else {
        return NumberFault::NotNumber;
    }
    return NumberFault::None;
}

// Reads [x, y, z]; `what` names the value in the fault ("field 'Coin' entry 2") and is only built
// when something is wrong, so long lists cost no formatting.
template <class Describe>
Position ReadPosition(const Json& value, Describe what) {
    if (!value.is_array() || value.size() != 3) Fail(what() + " is not a list of three numbers");
    Position p{};
    for (int i = 0; i < 3; ++i) {
        switch (ReadFloat(value[static_cast<std::size_t>(i)], p[i])) {
            case NumberFault::None: break;
            case NumberFault::NotNumber: Fail(what() + " is not a list of three numbers");
            case NumberFault::NotFinite: Fail(what() + " has a number that is not finite as a float");
        }
    }
    return p;
}

// A whole number from lowest to highest; anything else fails with `what` and the reason.
template <class Describe>
std::int64_t ReadInteger(const Json& value, std::int64_t lowest, std::int64_t highest, Describe what,
                         std::string_view rangeName) {
    // The parser stores 3.0 and 3e0 as floating point, so both are refused here even though their
    // value is whole.
    if (!value.is_number_integer()) Fail(what() + " is not a whole number");
    if (value.is_number_unsigned()) {
        const std::uint64_t u = value.get<std::uint64_t>();
        // Compared as unsigned, before the cast, so that a value beyond int64 cannot wrap into the
        // range. This needs highest to be zero or more. For a 32-bit field 4294967296 is above
        // 2147483647 and fails.
        if (u > static_cast<std::uint64_t>(highest)) Fail(what() + " is not " + std::string(rangeName));
        return static_cast<std::int64_t>(u);
    }
    const std::int64_t s = value.get<std::int64_t>();
    if (s < lowest || s > highest) Fail(what() + " is not " + std::string(rangeName));
    return s;
}

// The reference points into the parsed tree, so it is valid only while the root in Decode lives.
// The object must already be known to be a JSON object, which DecodeObject checks first.
const Json& Field(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end()) Fail(fmt::format("field '{}' is missing", name));
    return *found;
}

const Json& ListField(const Json& object, const char* name) {
    const Json& value = Field(object, name);
    if (!value.is_array()) Fail(fmt::format("field '{}' is not a list", name));
    return value;
}

Position PositionField(const Json& object, const char* name) {
    return ReadPosition(Field(object, name), [&] { return fmt::format("field '{}'", name); });
}

std::vector<Position> PositionListField(const Json& object, const char* name) {
    const Json& list = ListField(object, name);
    std::vector<Position> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        out.push_back(ReadPosition(list[i], [&] { return fmt::format("field '{}' entry {}", name, i); }));
    }
    return out;
}

std::vector<int> IntListField(const Json& object, const char* name) {
    const Json& list = ListField(object, name);
    std::vector<int> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The narrowing cast is harmless because ReadInteger has already held the value to the
        // limits of int.
        out.push_back(static_cast<int>(ReadInteger(list[i], std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max(),
                                                   [&] { return fmt::format("field '{}' entry {}", name, i); },
                                                   "a 32-bit integer")));
    }
    return out;
}

std::vector<BlockType> BlockTypeListField(const Json& object, const char* name) {
    const Json& list = ListField(object, name);
    // Built once for the whole list, unlike the entry names, which are formatted only on failure.
    // ReadInteger takes it as a view, so it has to outlive the loop.
    const std::string range = fmt::format("a block type ({} to {})", BLOCK_TYPE_FIRST, BLOCK_TYPE_LAST);
    std::vector<BlockType> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        out.push_back(static_cast<BlockType>(ReadInteger(list[i], BLOCK_TYPE_FIRST, BLOCK_TYPE_LAST,
                                                         [&] { return fmt::format("field '{}' entry {}", name, i); },
                                                         range)));
    }
    return out;
}

float FloatField(const Json& object, const char* name) {
    float value = 0.0f;
    switch (ReadFloat(Field(object, name), value)) {
        case NumberFault::None: break;
        case NumberFault::NotNumber: Fail(fmt::format("field '{}' is not a number", name));
        case NumberFault::NotFinite: Fail(fmt::format("field '{}' is not finite as a float", name));
    }
    return value;
}

// PortalId and PortalLinkId run parallel to PortalPosition by index, so shorter lists would leave
// portals without a number or a target. Longer ones are accepted, and their extra entries stay in
// the data.
void CheckPortalLists(const StageDataObject& data) {
    const std::size_t portals = data.PortalPosition.size();
    if (data.PortalId.size() < portals) {
        Fail(fmt::format("field 'PortalId' has {} entries for {} portals", data.PortalId.size(), portals));
    }
    if (data.PortalLinkId.size() < portals) {
        Fail(fmt::format("field 'PortalLinkId' has {} entries for {} portals", data.PortalLinkId.size(), portals));
    }
    // Sorting indices finds equal positions in n log n, however many portals a file lists.
    std::vector<std::size_t> order(portals);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The index comes last in the key, so equal positions sort by their place in the file and the
    // result is the same on each run. The order is only sound for numbers that compare normally;
    // ReadPosition has already refused NaN.
    const auto key = [&](std::size_t i) {
        const Position& p = data.PortalPosition[i];
        return std::tuple(p.x, p.y, p.z, i);
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    // Equal positions are neighbours after sorting, so comparing each with the one before is
    // enough. With entries (3,0,1), (1,0,1), (3,0,1) the order is 1, 0, 2, and the last pair
    // reports entries 0 and 2.
    for (std::size_t k = 1; k < order.size(); ++k) {
        const std::size_t a = order[k - 1];
        const std::size_t b = order[k];
        if (data.PortalPosition[a] == data.PortalPosition[b]) {
            Fail(fmt::format("field 'PortalPosition' entries {} and {} are equal", std::min(a, b), std::max(a, b)));
        }
    }
}

// The fields are read in a fixed order and the first fault ends the decoding, so a file with
// several faults reports just one at a time.
StageDataObject DecodeObject(const Json& root) {
    if (!root.is_object()) Fail("the top level is not an object");
    StageDataObject data;
    data.StartPoint = PositionField(root, "StartPoint");
    data.EndPoint = PositionField(root, "EndPoint");
    data.Path = PositionListField(root, "Path");
    data.Type = BlockTypeListField(root, "Type");
    data.Wall = PositionListField(root, "Wall");
    data.Coin = PositionListField(root, "Coin");
    data.Rock = PositionListField(root, "Rock");
    data.PortalPosition = PositionListField(root, "PortalPosition");
    data.PortalId = IntListField(root, "PortalId");
    data.PortalLinkId = IntListField(root, "PortalLinkId");
    data.MapSize = FloatField(root, "MapSize");
    // Runs after all three portal lists are filled, since it compares their lengths.
    CheckPortalLists(data);
    return data;
}

// A parser message without the library's "[json.exception.parse_error.101] " prefix.
std::string WithoutPrefix(std::string_view what) {
    // Cuts after the first "] ", which closes the library's tag; a message without one is returned
    // whole.
    if (const auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
    return std::string(what);
}

// JSON has no way to write infinity or NaN, hence the null.
void AppendNumber(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    // Without a precision argument to_chars gives the shortest text that reads back to the same
    // float, independent of the locale: 0.1f becomes 0.1 and 1.0f becomes 1, which ReadFloat then
    // takes as an integer. That text takes at most 15 characters, so the buffer cannot run out and
    // the result's error code is not looked at.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendPosition(std::string& out, const Position& p) {
    out += '[';
    AppendNumber(out, p.x);
    out += ", ";
    AppendNumber(out, p.y);
    out += ", ";
    AppendNumber(out, p.z);
    out += ']';
}

// The name goes out unescaped, so it must not contain quotes, backslashes or control characters.
void AppendKey(std::string& out, const char* name) {
    out += "  \"";
    out += name;
    out += "\": ";
}

// Ends with a comma, so another field has to follow it; JSON allows no comma after the last one.
void AppendPositions(std::string& out, const char* name, const std::vector<Position>& list) {
    AppendKey(out, name);
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        AppendPosition(out, list[i]);
    }
    out += "],\n";
}

// Serves both int and BlockType lists. The cast turns an enumerator into its number, which
// to_string could not do for a scoped enum.
template <class Int>
void AppendIntegers(std::string& out, const char* name, const std::vector<Int>& list) {
    AppendKey(out, name);
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(static_cast<std::int64_t>(list[i]));
    }
    out += "],\n";
}

}  // namespace

// The inner try tells the parser's own errors apart and rethrows them as Faults, which the outer
// try catches together with those from DecodeObject. On success error is emptied, so a message
// from an earlier call does not linger.
std::optional<StageDataObject> StageDataObject::Decode(std::string_view json, std::string& error) {
    try {
        if (NestsTooDeep(json)) Fail(fmt::format("nested more than {} levels deep", MAX_NESTING));
        Json root;
        try {
            root = Json::parse(json.begin(), json.end());
        } catch (const Json::parse_error& e) {
            Fail("not valid JSON: " + WithoutPrefix(e.what()));
        } catch (const Json::out_of_range& e) {
            // The parser refuses numbers beyond the range of a double.
            Fail("has a number that is not finite: " + WithoutPrefix(e.what()));
        }
        StageDataObject data = DecodeObject(root);
        error.clear();
        return data;
    } catch (const Fault& fault) {
        error = fault.message;
    } catch (const std::exception& e) {
        // Fault does not derive from std::exception, so it has its own handler above; this one
        // takes the rest, such as running out of memory while the tree is built.
        error = std::string("cannot be decoded: ") + e.what();
    }
    return std::nullopt;
}

std::string StageDataObject::Encode() const {
    std::string out = "{\n";
    AppendKey(out, "StartPoint");
    AppendPosition(out, StartPoint);
    out += ",\n";
    AppendKey(out, "EndPoint");
    AppendPosition(out, EndPoint);
    out += ",\n";
    AppendPositions(out, "Path", Path);
    AppendIntegers(out, "Type", Type);
    AppendPositions(out, "Wall", Wall);
    AppendPositions(out, "Coin", Coin);
    AppendPositions(out, "Rock", Rock);
    AppendPositions(out, "PortalPosition", PortalPosition);
    AppendIntegers(out, "PortalId", PortalId);
    AppendIntegers(out, "PortalLinkId", PortalLinkId);
    // MapSize stays last because it is the one field written without a trailing comma.
    AppendKey(out, "MapSize");
    AppendNumber(out, MapSize);
    out += "\n}\n";
    return out;
}

// The size limit goes to the loader, so it applies before any parsing. A missing asset and a
// failed decode both give null to the caller; only the log tells them apart.
std::shared_ptr<const StageDataObject> StageDataObject::Load(std::string_view resourcePath) {
    std::optional<LoadedAsset> asset = AssetLoader::Load(resourcePath, ".json", MAX_FILE_BYTES);
    if (!asset) return nullptr;
    std::string error;
    std::optional<StageDataObject> data = Decode(asset->bytes, error);
    if (!data) {
        Log::Error("Stage file {}: {}", asset->file.string(), error);
        return nullptr;
    }
    try {
        // Decode reports its own memory failures as an error, but this allocation lies outside it
        // and needs its own handler. The lists are moved, not copied.
        return std::make_shared<const StageDataObject>(std::move(*data));
    } catch (const std::bad_alloc&) {
        Log::Error("Stage file {}: out of memory", asset->file.string());
        return nullptr;
    }
}

// Carries no extension, since Load hands ".json" to the loader separately.
std::string StagePath(int stage) { return "Data/Stage_" + std::to_string(stage); }

std::shared_ptr<const StageDataObject> LoadStage(int stage) { return StageDataObject::Load(StagePath(stage)); }

}  // namespace quorvale
