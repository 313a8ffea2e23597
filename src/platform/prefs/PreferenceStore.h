#pragma once
// The preference store: integers and texts under text keys, kept between runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale {

// A key holds one value, an integer or a text. A write is pending until Flush, which makes every
// pending write durable. Writes grouped into a batch become durable together, all or none, when the
// outermost batch ends; a Flush inside a batch is deferred to that moment.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // The integer under key, or defaultValue when the key is absent or holds a text.
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) = 0;
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    // The text under key, or defaultValue when the key is absent or holds an integer.
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    // Whether the key holds a value of either kind.
    virtual bool HasKey(std::string_view key) = 0;
    // Makes the pending writes durable; inside a batch, waits for the outermost EndBatch.
    virtual void Flush() = 0;

    // Opens a batch; batches nest. Prefer PreferenceBatch to pairing these by hand.
    virtual void BeginBatch() = 0;
    // Closes a batch; closing the outermost one makes all of its writes durable at once.
    virtual void EndBatch() = 0;
    // Writes that could not be made durable yet (a full disk, a lock held elsewhere); they are
    // kept in memory and tried again.
    virtual std::size_t UnsavedWrites() const { return 0; }
};

// Groups the writes of one operation into one durable unit for as long as it lives.
class PreferenceBatch {
public:
    explicit PreferenceBatch(PreferenceStore& store) : _store(store) { _store.BeginBatch(); }
    ~PreferenceBatch() { _store.EndBatch(); }
    PreferenceBatch(const PreferenceBatch&) = delete;
    PreferenceBatch& operator=(const PreferenceBatch&) = delete;

private:
    PreferenceStore& _store;
};

}  // namespace quorvale
