// The ad server's creatives.json read from any bytes: it is taken or refused with a reason, never
// a crash, whatever its nesting or size; what is taken holds only plain file names.
#include "services/HouseAdServer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto entries = quorvale::HouseAdServer::ParseList(body, error);
    if (!entries) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (entries->empty() || entries->size() > quorvale::HouseAdServer::kMaxAttempts) std::abort();
    for (const auto& entry : *entries)
        for (const std::string* file : {&entry.banner, &entry.card})
            if (file->empty() || file->find('/') != std::string::npos || file->find(':') != std::string::npos)
                std::abort();
    return 0;
}
