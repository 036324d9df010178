// Typed managed state: one value per type, the first registration of a type wins.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace orvane::framework {

class StateMap {
 public:
  StateMap() = default;
  // Moves the values; used only while the application is built, before other threads exist.
  StateMap(StateMap&& other) noexcept : values_(std::move(other.values_)) {}

  // Registers value unless a value of its type is there already; true when it was registered.
  template <typename T>
  bool manage(T value) {
    std::lock_guard lock(mutex_);
    return values_.try_emplace(std::type_index(typeid(T)), std::make_shared<T>(std::move(value))).second;
  }

  // Registers a T made from args in place (for state that cannot move), under the same rule.
  template <typename T, typename... Args>
  bool emplace(Args&&... args) {
    std::lock_guard lock(mutex_);
    const auto key = std::type_index(typeid(T));
    if (values_.contains(key)) return false;
    values_.emplace(key, std::make_shared<T>(std::forward<Args>(args)...));
    return true;
  }

  // The registered value of type T, or nullptr. Values live as long as the map.
  template <typename T>
  T* get() const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(std::type_index(typeid(T)));
    return found == values_.end() ? nullptr : static_cast<T*>(found->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace orvane::framework
