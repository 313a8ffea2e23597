#pragma once
// Reads stored assets by resource path ("Data/Stage_7") from files under one assets folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale {

// The bytes of one asset and the file they came from (the file is named in error lines).
struct LoadedAsset {
    std::filesystem::path file;
    std::string bytes;
};

class AssetLoader {
public:
    // Files larger than the cap are refused, so an odd file never causes a huge allocation.
    static constexpr std::uintmax_t MAX_BYTES = 16u * 1024u * 1024u;

    // The folder that resource paths are resolved under; the working folder until set.
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();

    // <root>/<resourcePath><extension>, or nothing (with an error line) when the resource path is
    // empty, absolute, has a ".." component or a control character, and so could leave the root.
    static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath, std::string_view extension);

    // The bytes of <root>/<resourcePath><extension>. Nothing, silently, when the file does not exist;
    // nothing with one error line when the path is refused or the file is not a readable regular
    // file of at most maxBytes (itself at most MAX_BYTES).
    static std::optional<LoadedAsset> Load(std::string_view resourcePath, std::string_view extension,
                                           std::uintmax_t maxBytes = MAX_BYTES);
};

}  // namespace quorvale
