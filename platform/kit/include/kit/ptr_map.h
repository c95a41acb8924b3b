/*
 * Keeps each value in a std::unique_ptr inside a std::map, so references handed out by insert,
 * emplace and at stay valid while other keys come and go. Copying builds new values through
 * Value's copy constructor, while moving hands the owned objects over unchanged. Lookup comes as
 * at, which throws std::out_of_range, or get, which returns nullptr.
 */
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace kit {

// A map that owns its values. Values stay at the same address until they are
// erased or the map is destroyed, so callers may keep references to them.
template <typename Key, typename Value, typename Compare = std::less<Key>> class ptr_map {
public:
    using map_type = std::map<Key, std::unique_ptr<Value>, Compare>;
    using iterator = typename map_type::iterator;
    using const_iterator = typename map_type::const_iterator;

    ptr_map() = default;
    ptr_map(ptr_map&&) noexcept = default;
    ptr_map& operator=(ptr_map&&) noexcept = default;
    ptr_map(const ptr_map& other) { CopyFrom(other); }
    // Clears first, so values held before the assignment are destroyed and references to them no
    // longer hold.
    ptr_map& operator=(const ptr_map& other)
    {
        if (this != &other) {
            items_.clear();
            CopyFrom(other);
        }
        return *this;
    }

    // Inserts or replaces; returns the stored value.
    Value& insert(const Key& key, std::unique_ptr<Value> value)
    {
        // operator[] makes the slot for a new key; for an existing key the old value is destroyed
        // when the new one is moved in.
        auto& slot = items_[key];
        slot = std::move(value);
        return *slot;
    }

    template <typename... Args> Value& emplace(const Key& key, Args&&... args)
    {
        return insert(key, std::make_unique<Value>(std::forward<Args>(args)...));
    }

    Value& at(const Key& key)
    {
        auto it = items_.find(key);
        // A key whose stored pointer is null counts as absent here, although contains and count
        // still report it.
        if (it == items_.end() || !it->second) {
            throw std::out_of_range("ptr_map: no such key");
        }
        return *it->second;
    }
    // Reuses the non-const lookup, which only finds and never changes the map.
    const Value& at(const Key& key) const { return const_cast<ptr_map*>(this)->at(key); }

    Value* get(const Key& key) const
    {
        auto it = items_.find(key);
        return it == items_.end() ? nullptr : it->second.get();
    }

    bool contains(const Key& key) const { return items_.find(key) != items_.end(); }
    std::size_t count(const Key& key) const { return items_.count(key); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::size_t erase(const Key& key) { return items_.erase(key); }
    void clear() { items_.clear(); }

    iterator find(const Key& key) { return items_.find(key); }
    const_iterator find(const Key& key) const { return items_.find(key); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

private:
    void CopyFrom(const ptr_map& other)
    {
        for (const auto& [key, value] : other.items_) {
            // A null slot stays null in the copy instead of being dereferenced.
            items_.emplace(key, value ? std::make_unique<Value>(*value) : nullptr);
        }
    }

    map_type items_;
};

} // namespace kit
