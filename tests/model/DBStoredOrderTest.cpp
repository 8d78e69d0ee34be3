// The shared order of a relationship's members: the order they were made in,
// saved members first, whatever order a context hands them out in.
#include "model/DBStoredOrder.h"

#include "ModelTestSupport.h"

#include <algorithm>

using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;

namespace {

// Each test opens a fresh store and makes one panel; the panel's items are the members whose order
// is checked.
class DBStoredOrderTest : public StoreFixture {
protected:
    void SetUp() override {
        container = open();
        ASSERT_NE(container, nullptr);
        panel = context().create<DBModelPanel>(QStringLiteral("Panel"), true);
    }
    DBModelContext& context() { return container->mainContext(); }
    // Makes an item of the panel with the given sequence number and both other arguments null.
    DBModelPanelItem* item(std::int64_t sequence) {
        return context().create<DBModelPanelItem>(panel, nullptr, nullptr, sequence);
    }

    std::unique_ptr<DBModelContainer> container;
    DBModelPanel* panel = nullptr;
};

// Every order in which the members could be handed out.
template <class F> void forEachPermutation(QList<DBModelPanelItem*> members, F check) {
    // next_permutation only steps forward to the last arrangement, so starting from the sorted
    // (pointer) order is what makes it visit all 24 orders of four members before it returns
    // false.
    std::sort(members.begin(), members.end());
    do {
        check(members);
    } while (std::next_permutation(members.begin(), members.end()));
}

} // namespace

TEST_F(DBStoredOrderTest, SavedMembersComeFirstThenUnsavedOnesInTheOrderTheyWereMade) {
    auto* a = item(0);
    auto* b = item(0);
    ASSERT_TRUE(context().save());
    auto* c = item(0);
    auto* d = item(0);
    // a and b were saved and c and d were not, so the saved members have permanent ids and the
    // others temporary ones, which is the split the expected order rests on.
    ASSERT_FALSE(a->persistentId().isTemporary());
    ASSERT_TRUE(d->persistentId().isTemporary());

    const QList<DBModelPanelItem*> made{a, b, c, d};
    forEachPermutation(made, [&](const QList<DBModelPanelItem*>& handedOut) {
        EXPECT_EQ(DBStoredOrder::sorted(handedOut), made);
        EXPECT_EQ(DBStoredOrder::bySequence(handedOut), made) << "equal numbers keep that order";
    });
}

TEST_F(DBStoredOrderTest, SequenceDecidesAndMadeOrderBreaksTies) {
    auto* a = item(1);
    auto* b = item(0);
    auto* c = item(0);
    auto* d = item(-1);
    // Expected d (-1), b (0), c (0), a (1): the lower sequence comes first, negatives included,
    // and b precedes c only because it was made first.
    forEachPermutation({a, b, c, d}, [&](const QList<DBModelPanelItem*>& handedOut) {
        EXPECT_EQ(DBStoredOrder::bySequence(handedOut), (QList<DBModelPanelItem*>{d, b, c, a}));
    });

    // The same after saving, and after the store is opened again.
    ASSERT_TRUE(context().save());
    // Only identifiers, read as text, are carried across the reopening; the old objects are not
    // used after the reset.
    const QUuid panelID = panel->panelID();
    const QStringList expected{d->panelItemID().toString(), b->panelItemID().toString(),
                               c->panelItemID().toString(), a->panelItemID().toString()};
    // Reopening makes the members come from the store rather than from objects still held in
    // memory.
    container.reset();
    container = open();
    ASSERT_NE(container, nullptr);
    auto panels = context().fetch<DBModelPanel>(
        {.predicate = [&](const DBModelPanel& p) { return p.panelID() == panelID; },
         .sortBy = {},
         .fetchLimit = {}});
    // The result converts to true only on success, and exactly one panel must match the saved id.
    ASSERT_TRUE(panels && panels.value().size() == 1);
    QStringList reopened;
    for (auto* member : DBStoredOrder::bySequence(panels.value().first()->items())) {
        reopened.append(member->panelItemID().toString());
    }
    EXPECT_EQ(reopened, expected);
}
