/*
 * Checks that a Builder holds one service per name, the latest registered.
 */
#include "gtk/application.hpp"

#include <gtest/gtest.h>

namespace {

class NamedService : public pelto::Service {
 public:
  NamedService(std::string name, int gen) : name_(std::move(name)), generation(gen) {}
  std::string_view name() const override { return name_; }
  std::string name_;
  int generation;
};

}  // namespace

TEST(Builder, ARegisteredServiceReplacesAnEarlierOneOfTheSameName) {
  pelto::Builder builder;
  builder.service(std::make_unique<NamedService>("opener", 1))
      .service(std::make_unique<NamedService>("store", 1))
      .service(std::make_unique<NamedService>("opener", 2));

  const auto& services = builder.services();
  ASSERT_EQ(services.size(), 2u);
  EXPECT_EQ(services[0]->name(), "store");
  // The replacement takes the last place, not the one its predecessor had, so "store" moves to the
  // front.
  EXPECT_EQ(services[1]->name(), "opener");
  // Both "opener" services have the same name; the generation tells which survived.
  EXPECT_EQ(static_cast<NamedService&>(*services[1]).generation, 2);
}
