/*
 * Keeps values in a map and counts writes in place of saving them. The setters go through Write,
 * which raises the pending count; Flush outside a batch, or the outermost EndBatch, calls Commit,
 * which turns the pending writes into one counted flush. Reads see a write at once, flushed or
 * not.
 */
#include "platform/prefs/MemoryPreferenceStore.h"

#include <cassert>

namespace quorvale {

std::int32_t MemoryPreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    auto found = _values.find(key);
    if (found == _values.end()) return defaultValue;
    const auto* value = std::get_if<std::int32_t>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

void MemoryPreferenceStore::SetInt(std::string_view key, std::int32_t value) { Write(key, value); }

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    auto found = _values.find(key);
    if (found == _values.end()) return std::string(defaultValue);
    const auto* value = std::get_if<std::string>(&found->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    Write(key, std::string(value));
}

bool MemoryPreferenceStore::HasKey(std::string_view key) { return _values.find(key) != _values.end(); }

void MemoryPreferenceStore::Flush() {
    if (_batchDepth == 0) Commit();
}

void MemoryPreferenceStore::BeginBatch() { ++_batchDepth; }

void MemoryPreferenceStore::EndBatch() {
    assert(_batchDepth > 0);
    // Tested again because assert does nothing in a build with NDEBUG; the depth then stays at 0.
    if (_batchDepth > 0 && --_batchDepth == 0) Commit();
}

// Counts a write even when it repeats the stored value. The new value may change the key's kind
// between integer and text.
void MemoryPreferenceStore::Write(std::string_view key, std::variant<std::int32_t, std::string> value) {
    auto found = _values.find(key);
    if (found == _values.end()) {
        _values.emplace(std::string(key), std::move(value));
    } else {
        found->second = std::move(value);
    }
    ++_pendingWrites;
}

void MemoryPreferenceStore::Commit() {
    if (_pendingWrites == 0) return;
    _pendingWrites = 0;
    ++_flushCount;
}

}  // namespace quorvale
