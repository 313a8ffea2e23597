/*
 * Maps resource paths to files under one root folder and reads them whole into memory. Load first
 * has Resolve check the path, then examines the file's type and size, and only then opens and
 * reads it. A missing file gives an empty result without a log line, while the other failures log
 * one. The root is shared state behind a mutex, so it can be changed while other threads load.
 */
#include "platform/assets/AssetLoader.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <system_error>

namespace quorvale {

namespace {

std::mutex g_rootMutex;
std::filesystem::path g_root = ".";

// The resource path as it can be shown in one log line: control characters escaped.
std::string Printable(std::string_view text) {
    std::string out;
    // The unsigned type matters: as negative chars, UTF-8 bytes above 0x7f would compare below
    // 0x20 and be escaped.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Why the resource path is refused, or empty when it stays inside the root.
std::string_view Unsafe(std::string_view resourcePath) {
    if (resourcePath.empty()) return "it is empty";
    if (resourcePath.front() == '/') return "it is absolute";
    for (unsigned char c : resourcePath) {
        if (c < 0x20 || c == 0x7f) return "it holds a control character";
    }
    std::size_t start = 0;
    // Compares whole components, so "a/../b" is refused but "a..b" passes. When no slash is left,
    // end is the path's size and start moves one past it, which ends the loop.
    while (start <= resourcePath.size()) {
        std::size_t end = resourcePath.find('/', start);
        if (end == std::string_view::npos) end = resourcePath.size();
        if (resourcePath.substr(start, end - start) == "..") return "it has a '..' component";
        start = end + 1;
    }
    return {};
}

}  // namespace

void AssetLoader::SetRoot(std::filesystem::path root) {
    std::lock_guard lock(g_rootMutex);
    g_root = std::move(root);
}

std::filesystem::path AssetLoader::Root() {
    std::lock_guard lock(g_rootMutex);
    // Returns a copy made under the lock, so callers can use it after the lock is released.
    return g_root;
}

std::optional<std::filesystem::path> AssetLoader::Resolve(std::string_view resourcePath, std::string_view extension) {
    if (std::string_view why = Unsafe(resourcePath); !why.empty()) {
        Log::Error("Asset path '{}' refused: {}", Printable(resourcePath), why);
        return std::nullopt;
    }
    std::string relative(resourcePath);
    relative += extension;
    return Root() / relative;
}

std::optional<LoadedAsset> AssetLoader::Load(std::string_view resourcePath, std::string_view extension,
                                             std::uintmax_t maxBytes) {
    std::optional<std::filesystem::path> file = Resolve(resourcePath, extension);
    if (!file) return std::nullopt;
    // A caller can lower the cap but not raise it above MAX_BYTES.
    maxBytes = std::min(maxBytes, MAX_BYTES);

    try {
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(*file, ec);
        // Tested before ec, because a missing file can set ec as well and would then be logged as
        // an error.
        if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
        if (ec) {
            Log::Error("Asset file {}: cannot be examined: {}", file->string(), ec.message());
            return std::nullopt;
        }
        if (status.type() != std::filesystem::file_type::regular) {
            Log::Error("Asset file {}: not a regular file", file->string());
            return std::nullopt;
        }
        const std::uintmax_t size = std::filesystem::file_size(*file, ec);
        // A failed size query is not fatal: ec stays set, the reserve below is skipped, and the
        // read loop still enforces the cap.
        if (!ec && size > maxBytes) {
            Log::Error("Asset file {}: larger than {} bytes ({} bytes)", file->string(), maxBytes, size);
            return std::nullopt;
        }

        std::ifstream in(*file, std::ios::binary);
        if (!in) {
            Log::Error("Asset file {}: cannot be opened", file->string());
            return std::nullopt;
        }
        // Read in chunks up to one byte past the cap, so a file that grows after the size check is
        // still refused instead of read without bound.
        LoadedAsset asset{*file, {}};
        if (!ec) asset.bytes.reserve(static_cast<std::size_t>(size));
        char chunk[64 * 1024];
        while (in) {
            in.read(chunk, sizeof chunk);
            // The last read usually falls short and ends the loop, but gcount still tells how many
            // bytes arrived. A 100 KiB file comes as 64 KiB, then 36 KiB.
            asset.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
            if (asset.bytes.size() > maxBytes) {
                Log::Error("Asset file {}: larger than {} bytes", file->string(), maxBytes);
                return std::nullopt;
            }
        }
        // Reaching the end also sets the fail bit, so only bad() tells a real read error from a
        // normal finish.
        if (in.bad()) {
            Log::Error("Asset file {}: read failed", file->string());
            return std::nullopt;
        }
        return asset;
    } catch (const std::exception& e) {
        Log::Error("Asset file {}: cannot be read: {}", file->string(), e.what());
        return std::nullopt;
    }
}

}  // namespace quorvale
