#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace pellora {

// What failed uploads leave for the next try, by key (the file's SHA-1). Each operation holds the
// lock for itself alone, never across a request; of two uploads of one key the last store wins.
template <typename State>
class ResumeMap {
public:
    bool contains(const std::string& key) const {
        std::lock_guard<std::mutex> guard(lock_);
        return states_.count(key) != 0;
    }

    std::optional<State> find(const std::string& key) const {
        std::lock_guard<std::mutex> guard(lock_);
        const auto it = states_.find(key);
        return it == states_.end() ? std::nullopt : std::optional<State>(it->second);
    }

    // Removes the entry and returns what it held.
    std::optional<State> take(const std::string& key) {
        std::lock_guard<std::mutex> guard(lock_);
        const auto it = states_.find(key);
        if (it == states_.end()) {
            return std::nullopt;
        }
        State state = std::move(it->second);
        states_.erase(it);
        return state;
    }

    void store(const std::string& key, State state) {
        std::lock_guard<std::mutex> guard(lock_);
        states_[key] = std::move(state);
    }

    void remove(const std::string& key) {
        std::lock_guard<std::mutex> guard(lock_);
        states_.erase(key);
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, State> states_;
};

}  // namespace pellora
