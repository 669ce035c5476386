#pragma once
// A layer beneath every file of the test process that refuses chosen steps with the error the
// system gives for them (a full disk, a refused move) or changes a file just before a step (a
// source cut short or taken away while it is read). Placed for the lifetime of the object.

#include <functional>
#include <string>
#include <vector>

#include "common/file_faults.h"

namespace faults_tests {

class FailingFiles : public varnex::FileFaults {
  public:
    FailingFiles() : previous_(varnex::PlaceFileFaults(this)) {}
    ~FailingFiles() override { varnex::PlaceFileFaults(previous_); }
    FailingFiles(const FailingFiles&) = delete;
    FailingFiles& operator=(const FailingFiles&) = delete;

    // The `nth` step of this kind (from 1) on a path that contains `pathPart` fails with `error`.
    void Refuse(varnex::FileStep step, int nth, int error, std::wstring pathPart = {}) {
        rules_.push_back({step, nth, std::move(pathPart), error, {}});
    }
    // `change` runs on the path just before the `nth` such step, which then goes on.
    void Change(varnex::FileStep step, int nth, std::function<void(const std::wstring&)> change,
                std::wstring pathPart = {}) {
        rules_.push_back({step, nth, std::move(pathPart), 0, std::move(change)});
    }

    int Before(varnex::FileStep step, const std::wstring& path) override {
        for (Rule& rule : rules_) {
            if (rule.step != step || path.find(rule.pathPart) == std::wstring::npos) continue;
            if (++rule.seen != rule.nth) continue;
            if (rule.change) rule.change(path);
            if (rule.error) return rule.error;
        }
        return 0;
    }

  private:
    struct Rule {
        varnex::FileStep step;
        int nth;
        std::wstring pathPart;
        int error;
        std::function<void(const std::wstring&)> change;
        int seen = 0;
    };

    varnex::FileFaults* previous_;
    std::vector<Rule> rules_;
};

}  // namespace faults_tests
