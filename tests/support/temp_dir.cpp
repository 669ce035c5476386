/*
 * Creates a uniquely named folder under the system's temporary directory on construction and
 * deletes the whole tree on destruction.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace testing_support {

// Process id, clock and counter together keep parallel processes and objects within one process
// apart.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("varnex-test-" + std::to_string(getpid()) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    // The result is also false when the folder already exists, so two objects never share one.
    if (!std::filesystem::create_directories(path_)) {
        throw std::runtime_error("cannot create " + path_.string());
    }
}

TempDir::~TempDir() {
    // Passing an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
