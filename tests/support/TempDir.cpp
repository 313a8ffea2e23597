/*
 * Makes a uniquely named folder with mkdtemp and deletes it recursively in the destructor.
 */
#include "support/TempDir.h"

#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace quorvale::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
}

TempDir::~TempDir() {
    // Passing an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace quorvale::test
