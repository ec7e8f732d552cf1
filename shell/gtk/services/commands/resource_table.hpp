#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/bridge/command_args.hpp"

namespace pelto {

// Something a page made through a command and names by id afterwards (an image, a menu).
struct Resource {
  virtual ~Resource() = default;
};

using ResourceId = std::uint32_t;

// The resources pages made, by id, until a page closes them. Used from the main thread only,
// where every command runs.
class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource) {
    const ResourceId id = next_id_++;
    resources_.emplace(id, std::move(resource));
    return id;
  }

  // The resource of type T under `id`, or nullptr.
  template <typename T>
  T* find(ResourceId id) const {
    auto it = resources_.find(id);
    return it == resources_.end() ? nullptr : dynamic_cast<T*>(it->second.get());
  }

  // Closing an id that is not there is not an error: a page may close twice.
  void close(ResourceId id) { resources_.erase(id); }

 private:
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
  ResourceId next_id_ = 1;
};

// The resource of type T whose id the argument `key` holds; a call naming none fails with the kind
// T::kind in its message.
template <typename T>
T& resource_arg(const ResourceTable& resources, const CommandArgs& args, std::string_view key = "rid") {
  const ResourceId id = args.unsigned32(key);
  T* found = resources.find<T>(id);
  if (!found) args.fail("there is no " + std::string(T::kind) + " with id " + std::to_string(id));
  return *found;
}

}  // namespace pelto
