/*
 * Turns a board into a text code and back. A code is Q, a version digit, two characters for the
 * length of the rest, the board as a bit stream in five-bit characters, and a five-character
 * check. Encoder and decoder walk the same fields in the same order with the same widths, so a
 * change to one needs the same change to the other. Encoding refuses boards the format cannot
 * hold. Decoding tests characters, version, length and check before it reads a field, then passes
 * the result through the stage file reader.
 */
#include "puzzle/StageCode.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace quorvale {

namespace {

// Thirty-two symbols, so each character carries five bits. I, L, O and U are left out: SymbolOf
// reads the first three as digits and refuses U.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Two five-bit characters can state a length of up to 1023.
constexpr int kLengthChars = 2;
// A multiple of five, so the check fills its characters exactly; it keeps the low 25 bits of the
// CRC.
constexpr int kCheckBits = 25;
constexpr int kCheckChars = kCheckBits / 5;
// A side is written less one in seven bits, and 127 is the most they hold.
constexpr int kMaxSide = 128;
// The portal count is written in five bits, and 31 is the most they hold.
constexpr int kMaxPortals = 31;
// Plain floor kinds are Tile_1 … Tile_15; other kinds on plain floor take an escape.
constexpr int kPlainFirst = Tile_1;
// The plain kinds take 0 to 14 of a four-bit field, which leaves just this value for the escape; a
// sixteenth plain kind would need another format.
constexpr int kPlainEscape = 15;

// The symbol of a character, or -1: case is ignored, I and L read as 1 and O as 0.
int SymbolOf(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'I' || c == 'L') return 1;
    if (c == 'O') return 0;
    const auto at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The common reflected CRC-32, one bit at a time. 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is applied without a branch. Reading bytes as unsigned
// keeps values above 127 from being sign-extended.
std::uint32_t Crc32(std::string_view text) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : text) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Collects the fields as single bits, highest bit first; Text packs them into characters at the
// end. Nothing marks where a field starts, so the reader must ask for the same widths in the same
// order.
class BitWriter {
public:
    // Bits of the value above the given width are lost, so callers check ranges first. A width of
    // 0 writes nothing, as for a cell reference on a board with one floor cell.
    void Put(std::uint32_t value, int bits) {
        for (int b = bits - 1; b >= 0; --b) _bits.push_back(((value >> b) & 1u) != 0);
    }
    // Whole numbers of any size in groups of four bits, each group after a bit that says whether
    // another follows.
    void PutCount(std::uint32_t value) {
        // The highest group goes first. 100 is 6 and 4 in groups of four bits, so it is written 1
        // 0110, 0 0100: ten bits. The do loop makes sure that 0 still writes one group.
        std::vector<std::uint32_t> groups;
        do {
            groups.push_back(value & 15u);
            value >>= 4;
        } while (value != 0);
        for (std::size_t i = groups.size(); i-- > 0;) {
            Put(i > 0 ? 1u : 0u, 1);
            Put(groups[i], 4);
        }
    }
    // Folds the sign into the lowest bit, so that small negatives stay short: 0, -1, 1, -2 become
    // 0, 1, 2, 3.
    void PutSigned(std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        PutCount((u << 1) ^ (0u - (u >> 31)));
    }
    std::string Text() const {
        std::string out;
        // A last character that is not full is padded with zeros: 12 bits give three characters,
        // the third ending in three zero bits.
        for (std::size_t at = 0; at < _bits.size(); at += 5) {
            int symbol = 0;
            for (std::size_t b = 0; b < 5; ++b)
                symbol = symbol * 2 + (at + b < _bits.size() && _bits[at + b] ? 1 : 0);
            out.push_back(kAlphabet[static_cast<std::size_t>(symbol)]);
        }
        return out;
    }

private:
    std::vector<bool> _bits;
};

// Thrown while the board is being read and caught at the end of DecodeStageCode. Its message is
// joined to the words "the stage code does not hold a sound board: ", hence the wording with "it"
// and "its".
struct Malformed {
    std::string message;
};

// The mirror of BitWriter, over symbols that are already decoded to 0 to 31. _at counts bits, not
// symbols, and a read past the end throws.
class BitReader {
public:
    explicit BitReader(std::vector<int> symbols) : _symbols(std::move(symbols)) {}
    std::uint32_t Get(int bits) {
        std::uint32_t value = 0;
        for (int b = 0; b < bits; ++b) {
            if (_at >= _symbols.size() * 5) throw Malformed{"its board ends before all of it is told"};
            const int symbol = _symbols[_at / 5];
            // Position 0 in a symbol is its highest bit, as Text packs it.
            value = value * 2 + static_cast<std::uint32_t>((symbol >> (4 - _at % 5)) & 1);
            ++_at;
        }
        return value;
    }
    std::uint32_t GetCount() {
        std::uint32_t value = 0;
        for (int group = 0;; ++group) {
            // Eight groups of four fill 32 bits; a ninth would push the top ones out of the value.
            if (group == 8) throw Malformed{"a number in it is too long"};
            const bool more = Get(1) != 0;
            value = (value << 4) | Get(4);
            if (!more) return value;
        }
    }
    std::int32_t GetSigned() {
        const std::uint32_t u = GetCount();
        // Undoes PutSigned: 3 gives 1 with every bit flipped, which is -2.
        return static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1u)));
    }
    // What is left is padding to the last character, all zero.
    bool OnlyPaddingLeft() const {
        // Five bits or more would be a whole character that the writer never adds. Together with
        // the zero test, this leaves one accepted ending for a given run of fields.
        if (_symbols.size() * 5 - _at >= 5) return false;
        for (std::size_t b = _at; b < _symbols.size() * 5; ++b)
            if ((_symbols[b / 5] >> (4 - b % 5)) & 1) return false;
        return true;
    }

private:
    std::vector<int> _symbols;
    std::size_t _at = 0;
};

// The least width that can number that many things from 0: 1 thing takes 0 bits, 5 take 3, 16 take
// 4.
int BitsFor(std::size_t count) {
    int bits = 0;
    while ((std::size_t{1} << bits) < count) ++bits;
    return bits;
}

// The default comparison goes by x, then z, which is the order of the sets and maps here. Codes
// list cells by z, then x, so those lists are sorted again with RowMajor.
struct CellKey {
    int x;
    int z;
    friend auto operator<=>(const CellKey&, const CellKey&) = default;
};

// Takes whole coordinates from -1000 to 1000. The range is tested before the conversion to int,
// which is undefined for floats that do not fit. The decoder holds the board's corner and a
// separate end point to the same range.
std::optional<CellKey> Whole(const Position& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.z) || std::floor(p.x) != p.x || std::floor(p.z) != p.z) return std::nullopt;
    if (std::fabs(p.x) > 1000.0f || std::fabs(p.z) > 1000.0f) return std::nullopt;
    return CellKey{static_cast<int>(p.x), static_cast<int>(p.z)};
}

// Cells in the order a code lists them: by z, then by x.
bool RowMajor(const CellKey& a, const CellKey& b) { return a.z < b.z || (a.z == b.z && a.x < b.x); }

// The walls a board gets by default: every cell beside (diagonals too) a floor or portal cell that
// holds neither, by z, then by x.
std::vector<CellKey> RingOf(const std::set<CellKey>& occupied) {
    // The set keeps a cell that borders several others from being listed twice: one floor cell
    // gives 8 walls, two side by side give 10.
    std::set<CellKey> ring;
    for (const CellKey& c : occupied)
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                const CellKey n{c.x + dx, c.z + dz};
                if (!occupied.count(n)) ring.insert(n);
            }
    std::vector<CellKey> out(ring.begin(), ring.end());
    std::sort(out.begin(), out.end(), RowMajor);
    return out;
}

// Portals numbered 1, 2, … in order, each pair leading to each other (1 and 2, 3 and 4, …).
bool StandardPortalIds(const StageDataObject& d) {
    // The identifier and link lists must be as long as the position list, which EncodeStageCode
    // checks first. A board without portals counts as standard.
    const std::size_t n = d.PortalPosition.size();
    if (n % 2 != 0) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const int id = static_cast<int>(i) + 1;
        if (d.PortalId[i] != id || d.PortalLinkId[i] != (id % 2 == 1 ? id + 1 : id - 1)) return false;
    }
    return true;
}

// Returns only the check's five characters, highest bits first. It is taken over the version and
// the length as well as the body, so a change in those shows too.
std::string Checked(std::string_view prefixAndBody) {
    std::uint32_t crc = Crc32(prefixAndBody) & ((1u << kCheckBits) - 1u);
    std::string out;
    for (int i = kCheckChars - 1; i >= 0; --i) out.push_back(kAlphabet[(crc >> (5 * i)) & 31u]);
    return out;
}

}  // namespace

// On refusal the reason goes into error; on success error is left alone. The fields are written as
// corner, size, floor, portals, start, coins, rocks, end point, map size, floor kinds and walls,
// and DecodeStageCode must read them in that order.
std::optional<std::string> EncodeStageCode(const StageDataObject& d, std::string& error) {
    auto refuse = [&error](std::string why) {
        error = std::move(why);
        return std::nullopt;
    };
    auto heights = [](const std::vector<Position>& list, float y) {
        return std::all_of(list.begin(), list.end(), [y](const Position& p) { return p.y == y; });
    };
    // A code has no field for heights: the decoder fills these in, so any other height would be
    // lost.
    if (!heights(d.Path, 0.0f) || !heights(d.PortalPosition, 0.0f) || !heights(d.Wall, 1.0f) ||
        !heights(d.Coin, 1.0f) || !heights(d.Rock, 1.0f) || d.StartPoint.y != 1.0f || d.EndPoint.y != 1.0f)
        return refuse("a code holds only boards at the shipped heights (floor and portals at 0, the rest at 1)");
    // Must hold before d.Type is indexed by Path position below.
    if (d.Type.size() != d.Path.size()) return refuse("the board has not one Type for each Path cell");
    if (d.PortalId.size() != d.PortalPosition.size() || d.PortalLinkId.size() != d.PortalPosition.size())
        return refuse("the board has not one identifier and one link for each portal");
    if (d.PortalPosition.size() > static_cast<std::size_t>(kMaxPortals))
        return refuse(fmt::format("a code holds at most {} portals", kMaxPortals));

    auto cellsOf = [](const std::vector<Position>& list, std::vector<CellKey>& out) {
        for (const Position& p : list) {
            const auto c = Whole(p);
            if (!c) return false;
            out.push_back(*c);
        }
        return true;
    };
    std::vector<CellKey> path, walls, coins, rocks, portals;
    const auto start = Whole(d.StartPoint);
    const auto end = Whole(d.EndPoint);
    if (!start || !end || !cellsOf(d.Path, path) || !cellsOf(d.Wall, walls) || !cellsOf(d.Coin, coins) ||
        !cellsOf(d.Rock, rocks) || !cellsOf(d.PortalPosition, portals))
        return refuse("a cell of the board is not on the whole-number grid near the origin");

    std::map<CellKey, int> floorType;
    // The floor is written as one bit per cell, which could not tell a cell listed twice.
    for (std::size_t i = 0; i < path.size(); ++i)
        if (!floorType.emplace(path[i], d.Type[i]).second) return refuse("a Path cell is listed twice");
    if (path.empty()) return refuse("the board has no floor");
    std::set<CellKey> occupied(path.begin(), path.end());
    occupied.insert(portals.begin(), portals.end());
    if (occupied.size() != path.size() + static_cast<std::size_t>(std::count_if(portals.begin(), portals.end(), [&](const CellKey& c) {
                                                       return !floorType.count(c);
                                                   })))
        return refuse("two portals share a cell");

    // The box spans floor and portal cells only. Walls are written relative to its corner and may
    // lie outside it.
    int minX = occupied.begin()->x, maxX = minX, minZ = occupied.begin()->z, maxZ = minZ;
    for (const CellKey& c : occupied) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minZ = std::min(minZ, c.z);
        maxZ = std::max(maxZ, c.z);
    }
    const int width = maxX - minX + 1;
    const int height = maxZ - minZ + 1;
    if (width > kMaxSide || height > kMaxSide) return refuse(fmt::format("a code holds boards up to {} cells a side", kMaxSide));

    std::vector<CellKey> floorOrder(occupied.begin(), occupied.end());
    floorOrder.erase(std::remove_if(floorOrder.begin(), floorOrder.end(), [&](const CellKey& c) { return !floorType.count(c); }),
                     floorOrder.end());
    // This order numbers the floor cells. The decoder collects them from the floor bits by z, then
    // x, so an index means the same cell on both sides.
    std::sort(floorOrder.begin(), floorOrder.end(), RowMajor);
    std::map<CellKey, std::uint32_t> floorIndex;
    for (std::size_t i = 0; i < floorOrder.size(); ++i) floorIndex[floorOrder[i]] = static_cast<std::uint32_t>(i);
    // The board's own size sets these widths: 20 floor cells take 5 bits a reference, a box of 10
    // by 8 takes 7 for any of its cells.
    const int floorBits = BitsFor(floorOrder.size());
    const int cellBits = BitsFor(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    auto onFloor = [&](const std::vector<CellKey>& list) {
        return std::all_of(list.begin(), list.end(), [&](const CellKey& c) { return floorIndex.count(c) > 0; });
    };
    // The floorIndex[...] look-ups below depend on this: operator[] would add a missing cell with
    // index 0 and so name the wrong one.
    if (!floorIndex.count(*start) || !onFloor(coins) || !onFloor(rocks))
        return refuse("the start, every coin and every rock stand on Path cells in a code");

    BitWriter w;
    w.PutSigned(minX);
    w.PutSigned(minZ);
    w.Put(static_cast<std::uint32_t>(width - 1), 7);
    w.Put(static_cast<std::uint32_t>(height - 1), 7);
    for (int z = minZ; z <= maxZ; ++z)
        for (int x = minX; x <= maxX; ++x) w.Put(floorType.count({x, z}) ? 1u : 0u, 1);
    w.Put(static_cast<std::uint32_t>(portals.size()), 5);
    // Portals may stand off the Path cells, so they are numbered within the box and not by floor
    // index. With the corner at (-2, 0) and a width of 10, a portal at (1, 2) is 2 * 10 + 3 = 23.
    // They keep their given order, which the identifiers follow.
    for (const CellKey& c : portals)
        w.Put(static_cast<std::uint32_t>((c.z - minZ) * width + (c.x - minX)), cellBits);
    // One bit stands for all identifiers when they follow the usual numbering; otherwise each
    // portal's identifier and link are written out.
    const bool standardIds = StandardPortalIds(d);
    w.Put(standardIds ? 1u : 0u, 1);
    if (!standardIds)
        for (std::size_t i = 0; i < portals.size(); ++i) {
            w.PutSigned(d.PortalId[i]);
            w.PutSigned(d.PortalLinkId[i]);
        }
    w.Put(floorIndex[*start], floorBits);
    w.PutCount(static_cast<std::uint32_t>(coins.size()));
    // The given order is kept, because the end point below may be told as "the last coin".
    for (const CellKey& c : coins) w.Put(floorIndex[c], floorBits);
    w.PutCount(static_cast<std::uint32_t>(rocks.size()));
    for (const CellKey& c : rocks) w.Put(floorIndex[c], floorBits);
    // The end point: the last coin (as every shipped stage has it), the start, or a cell of its own.
    if (!coins.empty() && *end == coins.back()) {
        w.Put(0, 2);
    } else if (*end == *start) {
        w.Put(1, 2);
    } else {
        w.Put(2, 2);
        w.PutSigned(end->x);
        w.PutSigned(end->z);
    }
    // The map size: the board's depth walls included, or a whole number of its own.
    const float mapSize = d.MapSize;
    // The usual size costs one bit: a board 8 cells deep has 8 + 2 = 10.
    if (mapSize == static_cast<float>(height + 2)) {
        w.Put(1, 1);
    } else {
        // Written as a negated whole, so that NaN, which fails every comparison, is refused as
        // well.
        if (!(mapSize >= 0.0f && mapSize <= 65535.0f && std::floor(mapSize) == mapSize))
            return refuse("a code holds a map size that is a whole number from 0 to 65535");
        w.Put(0, 1);
        w.PutCount(static_cast<std::uint32_t>(mapSize));
    }
    // Floor kinds: a start, coin or portal cell says only whether it has its usual kind; a plain
    // cell gives one of the fifteen plain kinds, or escapes to another.
    const std::set<CellKey> coinSet(coins.begin(), coins.end());
    const std::set<CellKey> portalSet(portals.begin(), portals.end());
    for (const CellKey& c : floorOrder) {
        const int type = floorType[c];
        // A cell can be several things at once. The order start, coin, portal must be the
        // decoder's too, or the two would take different widths for the same cell.
        const int usual = c == *start ? Tile_Start : coinSet.count(c) ? Tile_Coin : portalSet.count(c) ? Tile_Portal : -1;
        if (type < BLOCK_TYPE_FIRST || type > BLOCK_TYPE_LAST) return refuse("a Path cell has an unknown Type");
        if (usual >= 0) {
            w.Put(type == usual ? 1u : 0u, 1);
            if (type != usual) w.Put(static_cast<std::uint32_t>(type), 5);
        } else if (type >= kPlainFirst) {
            // Tile_3 is written as 2, counted from Tile_1.
            w.Put(static_cast<std::uint32_t>(type - kPlainFirst), 4);
        } else {
            w.Put(kPlainEscape, 4);
            // Three bits suffice only while the kinds before Tile_1 stay below 8.
            w.Put(static_cast<std::uint32_t>(type), 3);
        }
    }
    // Walls: the ring round the board, or a list of their own.
    std::vector<CellKey> sortedWalls = walls;
    std::sort(sortedWalls.begin(), sortedWalls.end(), RowMajor);
    // The short form also needs the walls to be listed in ring order, since the decoder rebuilds
    // them in that order. The same walls in another order are written one by one, which keeps it.
    if (walls == sortedWalls && walls == RingOf(occupied)) {
        w.Put(1, 1);
    } else {
        w.Put(0, 1);
        w.PutCount(static_cast<std::uint32_t>(walls.size()));
        for (const CellKey& c : walls) {
            // Offsets from the corner stay small: a wall one cell to the left is -1 and takes a
            // single group.
            w.PutSigned(c.x - minX);
            w.PutSigned(c.z - minZ);
        }
    }

    const std::string body = w.Text();
    // The length counts the body and the check, but not Q, the version or itself. A body of 40
    // characters gives 45, which is 1 * 32 + 13 and is written 1D.
    const std::size_t rest = body.size() + kCheckChars;
    if (kLengthChars + 2 + rest > MAX_STAGE_CODE_CHARS)
        return refuse(fmt::format("the board's code would be longer than {} characters", MAX_STAGE_CODE_CHARS));
    std::string code = fmt::format("Q{}", STAGE_CODE_VERSION);
    code.push_back(kAlphabet[(rest >> 5) & 31u]);
    code.push_back(kAlphabet[rest & 31u]);
    code += body;
    code += Checked(code);
    return code;
}

// Brings the text into one plain form, then tests version, length and check in that order, so a
// code that lost its end is reported as cut short and not as damaged. Only then are the fields
// read. The reason for a refusal goes into error.
std::optional<StageDataObject> DecodeStageCode(std::string_view text, std::string& error) {
    auto refuse = [&error](std::string why) {
        error = std::move(why);
        return std::nullopt;
    };
    // Twice the limit leaves room for the spaces, hyphens and line ends that are dropped below;
    // the limit itself is applied to what remains.
    if (text.size() > MAX_STAGE_CODE_CHARS * 2)
        return refuse(fmt::format("this text is too long for a stage code ({} characters; a code has at most {})", text.size(),
                                  MAX_STAGE_CODE_CHARS));
    std::string code;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') continue;
        if (code.empty()) {
            if (c != 'q' && c != 'Q') return refuse("this is not a stage code: stage codes begin with Q1");
            code.push_back('Q');
            continue;
        }
        if (code.size() == 1) {
            code.push_back(c);
            continue;
        }
        const int symbol = SymbolOf(c);
        if (symbol < 0) {
            // A byte outside printable ASCII is named by its position alone, as it may be one part
            // of a longer character.
            const bool printable = static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f;
            return refuse(printable ? fmt::format("'{}' (character {}) is not part of any stage code", c, i + 1)
                                    : fmt::format("character {} is not part of any stage code", i + 1));
        }
        // Stores the symbol's standard letter and not the typed one, so that a typed "o" or "l"
        // gives the same check as 0 or 1.
        code.push_back(kAlphabet[static_cast<std::size_t>(symbol)]);
    }
    if (code.empty()) return refuse("the stage code is empty");
    if (code.size() > MAX_STAGE_CODE_CHARS)
        return refuse(fmt::format("this code is too long ({} characters; a stage code has at most {})", code.size(),
                                  MAX_STAGE_CODE_CHARS));
    if (code[0] != 'Q' || code.size() < 2) return refuse("this is not a stage code: stage codes begin with Q1");
    if (code[1] != static_cast<char>('0' + STAGE_CODE_VERSION)) {
        if (code[1] > static_cast<char>('0' + STAGE_CODE_VERSION) && code[1] <= '9')
            return refuse(fmt::format("this code was made by a newer version of the game (code version {}); update the game to play it",
                                      code[1]));
        return refuse("this is not a stage code: stage codes begin with Q1");
    }
    // The length characters must be there before they are read below.
    if (code.size() < 2 + kLengthChars) return refuse("the stage code is cut short: it ends after its first characters");
    const std::size_t told = static_cast<std::size_t>(SymbolOf(code[2]) * 32 + SymbolOf(code[3]));
    const std::size_t has = code.size() - 2 - kLengthChars;
    // The 4 adds the prefix and the length characters, so the message speaks of the whole code: 40
    // of 45 is told as 44 of 49.
    if (has < told)
        return refuse(fmt::format("the stage code is cut short: {} of its {} characters are there; copy the whole code", has + 4,
                                  told + 4));
    if (has > told)
        return refuse(fmt::format("the stage code has {} characters too many; copy only the code", has - told));
    // The length now equals what is there, so this also keeps the body's end from falling before
    // its start.
    if (told <= static_cast<std::size_t>(kCheckChars)) return refuse("the stage code holds no board");
    const std::string_view checked(code.data(), code.size() - kCheckChars);
    if (Checked(checked) != code.substr(code.size() - kCheckChars))
        return refuse("the stage code is damaged: its check does not match (a character was changed or mistyped)");

    std::vector<int> symbols;
    for (std::size_t i = 2 + kLengthChars; i < code.size() - kCheckChars; ++i) symbols.push_back(SymbolOf(code[i]));
    // A matching check says that the text is as it was written, not that its fields agree with
    // each other, so ranges are tested as the fields are read.
    try {
        BitReader r(std::move(symbols));
        const int minX = r.GetSigned();
        const int minZ = r.GetSigned();
        if (std::abs(minX) > 1000 || std::abs(minZ) > 1000) throw Malformed{"its board lies too far out"};
        const int width = static_cast<int>(r.Get(7)) + 1;
        const int height = static_cast<int>(r.Get(7)) + 1;
        const int cellBits = BitsFor(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        std::vector<CellKey> floor;
        for (int z = minZ; z < minZ + height; ++z)
            for (int x = minX; x < minX + width; ++x)
                if (r.Get(1)) floor.push_back({x, z});
        if (floor.empty()) throw Malformed{"its board has no floor"};
        const int floorBits = BitsFor(floor.size());
        auto floorCell = [&]() {
            const std::uint32_t i = r.Get(floorBits);
            // The width can name more cells than there are: 20 cells take 5 bits, which reach 31.
            if (i >= floor.size()) throw Malformed{"it names a floor cell the board does not have"};
            return floor[i];
        };
        // Limits a count before its list is read. With a single floor cell a reference takes no
        // bits, so running out of text would not stop an overlong list.
        auto count = [&](std::size_t most) {
            const std::uint32_t n = r.GetCount();
            if (n > most) throw Malformed{"it lists more things than its board has cells"};
            return static_cast<std::size_t>(n);
        };

        StageDataObject d;
        auto at = [](const CellKey& c, float y) { return Position(static_cast<float>(c.x), y, static_cast<float>(c.z)); };
        const std::size_t portalCount = r.Get(5);
        std::set<CellKey> portalSet;
        std::vector<CellKey> portals;
        for (std::size_t i = 0; i < portalCount; ++i) {
            const std::uint32_t cell = r.Get(cellBits);
            if (cell >= static_cast<std::uint32_t>(width * height)) throw Malformed{"it places a portal off its board"};
            // The reverse of the encoder's number: at width 10 and corner (-2, 0), 23 gives x = -2
            // + 3 = 1 and z = 0 + 2 = 2.
            const CellKey c{minX + static_cast<int>(cell) % width, minZ + static_cast<int>(cell) / width};
            if (!portalSet.insert(c).second) throw Malformed{"two of its portals share a cell"};
            portals.push_back(c);
            d.PortalPosition.push_back(at(c, 0.0f));
        }
        if (r.Get(1)) {
            // The usual numbering links 1 with 2 and 3 with 4, so an odd count would leave the
            // last portal linked to one that does not exist.
            if (portalCount % 2 != 0) throw Malformed{"its portals cannot all be paired"};
            for (std::size_t i = 0; i < portalCount; ++i) {
                const int id = static_cast<int>(i) + 1;
                d.PortalId.push_back(id);
                d.PortalLinkId.push_back(id % 2 == 1 ? id + 1 : id - 1);
            }
        } else {
            for (std::size_t i = 0; i < portalCount; ++i) {
                d.PortalId.push_back(r.GetSigned());
                d.PortalLinkId.push_back(r.GetSigned());
            }
        }
        const CellKey start = floorCell();
        d.StartPoint = at(start, 1.0f);
        std::vector<CellKey> coins;
        for (std::size_t i = count(floor.size()); i > 0; --i) coins.push_back(floorCell());
        for (const CellKey& c : coins) d.Coin.push_back(at(c, 1.0f));
        for (std::size_t i = count(floor.size()); i > 0; --i) d.Rock.push_back(at(floorCell(), 1.0f));
        switch (r.Get(2)) {
            case 0:
                // Must come before coins.back(), which is undefined on an empty list.
                if (coins.empty()) throw Malformed{"its end point is a coin it does not have"};
                d.EndPoint = at(coins.back(), 1.0f);
                break;
            case 1: d.EndPoint = d.StartPoint; break;
            case 2: {
                const int x = r.GetSigned();
                const int z = r.GetSigned();
                if (std::abs(x) > 1000 || std::abs(z) > 1000) throw Malformed{"its end point lies too far out"};
                d.EndPoint = at({x, z}, 1.0f);
                break;
            }
            default: throw Malformed{"it has an end point of an unknown kind"};
        }
        if (r.Get(1)) {
            d.MapSize = static_cast<float>(height + 2);
        } else {
            const std::uint32_t size = r.GetCount();
            if (size > 65535u) throw Malformed{"its map size is out of range"};
            d.MapSize = static_cast<float>(size);
        }
        const std::set<CellKey> coinSet(coins.begin(), coins.end());
        for (const CellKey& c : floor) {
            d.Path.push_back(at(c, 0.0f));
            const int usual = c == start ? Tile_Start : coinSet.count(c) ? Tile_Coin : portalSet.count(c) ? Tile_Portal : -1;
            int type = 0;
            if (usual >= 0) {
                type = r.Get(1) ? usual : static_cast<int>(r.Get(5));
            } else {
                type = static_cast<int>(r.Get(4));
                type = type == kPlainEscape ? static_cast<int>(r.Get(3)) : type + kPlainFirst;
            }
            // The five-bit field can hold numbers past the last kind; they are stopped before the
            // cast to BlockType.
            if (type > BLOCK_TYPE_LAST) throw Malformed{"a floor cell has an unknown kind"};
            d.Type.push_back(static_cast<BlockType>(type));
        }
        if (r.Get(1)) {
            std::set<CellKey> occupied(floor.begin(), floor.end());
            occupied.insert(portals.begin(), portals.end());
            for (const CellKey& c : RingOf(occupied)) d.Wall.push_back(at(c, 1.0f));
        } else {
            // The most is a board of 128 by 128 with its ring, 130 * 130 = 16900 cells.
            for (std::size_t i = count(static_cast<std::size_t>(kMaxSide + 2) * (kMaxSide + 2)); i > 0; --i) {
                const int dx = r.GetSigned();
                const int dz = r.GetSigned();
                if (std::abs(dx) > 2 * kMaxSide || std::abs(dz) > 2 * kMaxSide) throw Malformed{"a wall lies far off its board"};
                d.Wall.push_back(at({minX + dx, minZ + dz}, 1.0f));
            }
        }
        if (!r.OnlyPaddingLeft()) throw Malformed{"it holds more than a board"};
        // What the stage file reader would refuse is refused here too.
        std::string fault;
        auto reread = StageDataObject::Decode(d.Encode(), fault);
        if (!reread) throw Malformed{fault};
        // The reread board is returned and not d, so the caller gets what the file reader made of
        // it.
        return reread;
    } catch (const Malformed& m) {
        return refuse("the stage code does not hold a sound board: " + m.message);
    }
}

}  // namespace quorvale
