#include "platform/gl/FontLocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quorvale {
namespace {

std::string FileName(const std::optional<std::string>& file) {
    return file ? std::filesystem::path(*file).filename().string() : "(none)";
}

// Each pattern looked up ahead gets its own file, and one that was not is still found.
TEST(FontLocatorTest, PatternsFoundAheadAnswerAsALookupWould) {
    const std::string direct = FileName(FontLocator::Find("DejaVu Sans"));
    if (direct == "(none)") GTEST_SKIP() << "DejaVu Sans is not installed";
    FontLocator::Prefetch({"DejaVu Sans:bold", "DejaVu Sans"});
    EXPECT_EQ(FileName(FontLocator::Find("DejaVu Sans")), direct);
    EXPECT_EQ(FileName(FontLocator::Find("DejaVu Sans:bold")), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(FileName(FontLocator::Find("DejaVu Sans Mono")), "DejaVuSansMono.ttf");
}

}  // namespace
}  // namespace quorvale
