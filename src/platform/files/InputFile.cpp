/*
 * Judges a path by its status, then loads the file in one read. ReadInputFile runs
 * InputFileProblem first, because opening a FIFO would wait for a writer, then refuses by the
 * reported size before allocating, and at last by the bytes really read.
 */
#include "platform/files/InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace quorvale {

std::optional<std::string> InputFileProblem(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return "the file name is empty";
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A missing file can set ec as well, so this test comes first to give the fixed wording.
    if (status.type() == fs::file_type::not_found) return "no such file";
    if (ec) return ec.message();
    switch (status.type()) {
        case fs::file_type::regular: return std::nullopt;
        case fs::file_type::directory: return "it is a folder, not a file";
        case fs::file_type::fifo: return "it is a FIFO, not a file";
        case fs::file_type::socket: return "it is a socket, not a file";
        case fs::file_type::block:
        case fs::file_type::character: return "it is a device, not a file";
        default: return "it is not a regular file";
    }
}

bool ReadInputFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& text, std::string& error) {
    if (auto problem = InputFileProblem(path)) {
        error = *problem;
        return false;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (size > maxBytes) {
        error = "it has " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " bytes allowed";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    // The size may change while it is read; never more than the limit is taken.
    text.assign(std::min<std::size_t>(static_cast<std::size_t>(size), maxBytes) + 1, '\0');
    // Asking for one byte more than the size shows growth: at size and limit 10, an 11th byte
    // trips the last check. An unchanged file ends the read early and sets failbit, so only bad()
    // counts as an error.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        error = "it cannot be read";
        return false;
    }
    if (text.size() > maxBytes) {
        error = "it has more than the " + std::to_string(maxBytes) + " bytes allowed";
        return false;
    }
    return true;
}

}  // namespace quorvale
