/*
 * Checks a registry that maps class names to a superclass name and, for concrete classes, a
 * factory. Every test starts from a registry filled by SetUp with a chain of three classes and one
 * outside it. Tests then create objects by name, ask about the chain, or change entries and put
 * them back from a snapshot. Registration answers with a bool, and creation with a null pointer
 * when it cannot deliver.
 */
#include "platform/runtime/ClassRegistry.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace qf::platform {
namespace {

// The virtual name() tells which type a factory really built when the object is held by its base.
struct RegisteredPage {
  virtual ~RegisteredPage() = default;
  virtual std::string name() const { return "RegisteredPage"; }
};
struct ListPage : RegisteredPage {
  std::string name() const override { return "ListPage"; }
};
struct DetailPage : ListPage {
  std::string name() const override { return "DetailPage"; }
};
// Shares no base with the pages, so asking for it as a RegisteredPage has to fail.
struct Unrelated {};

class ClassRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registry.registerAbstract("ZQRBaseViewController", ""));
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    ASSERT_TRUE((registry.registerType<ListPage, RegisteredPage>("ZQRListViewController", "ZQRBaseViewController")));
    ASSERT_TRUE((registry.registerType<DetailPage, RegisteredPage>("ZQRDetailViewController", "ZQRListViewController")));
    ASSERT_TRUE((registry.registerType<Unrelated>("ZQRModel", "")));
  }
  ClassRegistry registry;
};

TEST_F(ClassRegistryTest, CreatesOnlyRegisteredConcreteClassesForTheirBase) {
  auto detail = registry.create<RegisteredPage>("ZQRDetailViewController");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->name(), "DetailPage");

  EXPECT_EQ(registry.create<RegisteredPage>("ZQRBaseViewController"), nullptr);  // abstract
  EXPECT_EQ(registry.create<RegisteredPage>("NSFileManager"), nullptr);          // unknown
  // The name is known, but its factory was registered for Unrelated. The base type asked for must
  // match the registered one, or the result is null; the last line gets the same name with the
  // right type.
  EXPECT_EQ(registry.create<RegisteredPage>("ZQRModel"), nullptr);               // another base type
  EXPECT_EQ(registry.create<RegisteredPage>(""), nullptr);
  EXPECT_NE(registry.create<Unrelated>("ZQRModel"), nullptr);
}

// Kind climbs the superclass names, member compares the class itself. Detail is thus a kind of
// Base through List but a member of Detail alone, and climbing never goes down from List to
// Detail. An unregistered name is not even a kind of itself.
TEST_F(ClassRegistryTest, KindAndMemberTests) {
  struct Case {
    const char* name;
    const char* other;
    bool kind;
    bool member;
  };
  for (const auto& c : {
           Case{"ZQRDetailViewController", "ZQRDetailViewController", true, true},
           Case{"ZQRDetailViewController", "ZQRListViewController", true, false},
           Case{"ZQRDetailViewController", "ZQRBaseViewController", true, false},
           Case{"ZQRListViewController", "ZQRDetailViewController", false, false},
           Case{"ZQRModel", "ZQRBaseViewController", false, false},
           Case{"Unknown", "Unknown", false, false},
           Case{"", "", false, false},
       }) {
    EXPECT_EQ(registry.isKindOf(c.name, c.other), c.kind) << c.name << " / " << c.other;
    EXPECT_EQ(registry.isMemberOf(c.name, c.other), c.member) << c.name << " / " << c.other;
  }
  EXPECT_EQ(registry.superclassOf("ZQRDetailViewController"), "ZQRListViewController");
  EXPECT_FALSE(registry.superclassOf("Unknown").has_value());
}

TEST_F(ClassRegistryTest, RefusesConflictsAndCycles) {
  // Same superclass: the factory is replaced.
  EXPECT_TRUE((registry.registerType<DetailPage, RegisteredPage>("ZQRListViewController", "ZQRBaseViewController")));
  // The object made under the list name is now a DetailPage, which shows that the second factory
  // took over.
  EXPECT_EQ(registry.create<RegisteredPage>("ZQRListViewController")->name(), "DetailPage");
  // Another superclass, an empty name, or a class below itself: refused.
  EXPECT_FALSE(registry.registerAbstract("ZQRListViewController", ""));
  EXPECT_FALSE(registry.registerAbstract("", "ZQRBaseViewController"));
  EXPECT_FALSE(registry.registerAbstract("Loop", "Loop"));
  // A superclass need not be registered yet: "B" is unknown here. Registering "B" under "A" next
  // would close the loop A, B, A, so that call is the one refused.
  EXPECT_TRUE(registry.registerAbstract("A", "B"));
  EXPECT_FALSE(registry.registerAbstract("B", "A"));
}

TEST_F(ClassRegistryTest, ARestoredSnapshotUndoesEveryChangeSinceIt) {
  auto saved = registry.snapshot();
  ASSERT_TRUE((registry.registerType<DetailPage, RegisteredPage>("ZQRListViewController", "ZQRBaseViewController")));
  ASSERT_TRUE(registry.registerAbstract("Added", "ZQRListViewController"));
  // Taken after both changes, so it holds the replaced list factory and "Added"; the first
  // snapshot must hold neither.
  auto changed = registry.snapshot();
  // Emptying the registry first means that whatever is found after the restore came from the
  // snapshot.
  registry.clear();
  EXPECT_FALSE(registry.isRegistered("ZQRListViewController"));

  registry.restore(saved);
  EXPECT_EQ(registry.create<RegisteredPage>("ZQRListViewController")->name(), "ListPage") << "the old factory";
  EXPECT_EQ(registry.create<RegisteredPage>("ZQRDetailViewController")->name(), "DetailPage");
  EXPECT_TRUE(registry.isKindOf("ZQRDetailViewController", "ZQRBaseViewController"));
  EXPECT_FALSE(registry.isRegistered("Added"));
  // A snapshot is a copy: it can be put back again, and later ones hold their own moment.
  registry.clear();
  registry.restore(saved);
  EXPECT_TRUE(registry.isRegistered("ZQRModel"));
  // No clear this time: the snapshot goes over a filled registry, and its list factory must win
  // over the one already there.
  registry.restore(changed);
  // Two steps up, through the list class, so the links between classes are restored along with the
  // names.
  EXPECT_TRUE(registry.isKindOf("Added", "ZQRBaseViewController"));
  EXPECT_EQ(registry.create<RegisteredPage>("ZQRListViewController")->name(), "DetailPage");
}

TEST_F(ClassRegistryTest, FailingFactoryGivesNull) {
  // Throws an int, which a handler for std::exception would let through. The return type is
  // written out because a body that only throws would otherwise be deduced as void.
  ASSERT_TRUE(registry.registerClass<RegisteredPage>("Broken", "", []() -> std::shared_ptr<RegisteredPage> { throw 1; }));
  EXPECT_EQ(registry.create<RegisteredPage>("Broken"), nullptr);
}

}  // namespace
}  // namespace qf::platform
