#pragma once

#include <memory>
#include <string_view>

#include "core/state_store.hpp"
#include "gtk/service.hpp"

namespace pelto {

// Key-value stores persisted as JSON files in the application's config folder. Every change is
// announced as "store://change"; every open store is written once more when the application exits.
class StoreService : public Service {
 public:
  std::string_view name() const override { return "store"; }
  void on_exit(App& app) override;

  // Opens (or returns the already open) store for `file_name` in the config folder.
  static std::shared_ptr<StateStore> open(App& app, std::string_view file_name);
};

}  // namespace pelto
