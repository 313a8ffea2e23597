// The store's open path on a file of any bytes: it opens (perhaps after moving the file aside, or
// in memory), reads, writes and flushes without crashing, and a write reads back.
#include "platform/log/Log.h"
#include "platform/prefs/SqlitePreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder of its own for the store file, removed when the fuzzer exits.
struct Scratch {
    Scratch() {
        // Memory-backed when there is such a folder: every open syncs the file, which is slow on a disk.
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                        : std::filesystem::temp_directory_path();
        std::string pattern = (base / "quorvale-fuzz-store-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
        quorvale::Log::SetQuiet(true);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

const std::filesystem::path& Folder() {
    static const Scratch scratch;
    return scratch.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = Folder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove_all(entry.path(), ec);
    const auto file = folder / "prefs.sqlite3";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        auto store = quorvale::SqlitePreferenceStore::Open(file);
        store->GetInt("CURRENT_STAGE", 1);
        store->GetString("NICKNAME", "");
        store->SetInt("CURRENT_STAGE", 4);
        store->Flush();
        if (store->GetInt("CURRENT_STAGE", 1) != 4) __builtin_trap();
    }
    return 0;
}
