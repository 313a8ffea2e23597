#pragma once
// A preference store held in memory: for tests, and for runs whose store file cannot be used.
#include "platform/prefs/PreferenceStore.h"

#include <map>
#include <string>
#include <variant>

namespace quorvale {

class MemoryPreferenceStore : public PreferenceStore {
public:
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) override;
    void SetInt(std::string_view key, std::int32_t value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    void Flush() override;
    void BeginBatch() override;
    void EndBatch() override;

    // Writes made since the last flush that took effect; 0 means everything written is flushed.
    int PendingWrites() const { return _pendingWrites; }
    // Times pending writes were made durable: by a Flush outside a batch or by an outermost EndBatch.
    int FlushCount() const { return _flushCount; }
    // Number of keys held.
    std::size_t Size() const { return _values.size(); }

private:
    void Write(std::string_view key, std::variant<std::int32_t, std::string> value);
    void Commit();

    std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> _values;
    int _pendingWrites = 0;
    int _flushCount = 0;
    int _batchDepth = 0;
};

}  // namespace quorvale
