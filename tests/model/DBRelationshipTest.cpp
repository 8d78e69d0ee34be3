// Cascade deletes with the counts that remain and the sequence gaps they leave,
// in memory before saving and in a reopened store; identity of fetched objects.

#include "ModelTestSupport.h"

using namespace DBSchemaV1;

namespace {

// Device D, Write Function F, Requests R1..R3 on both; Macro M1 with steps
// 0:R1 1:R2 2:R3, Macro M2 with step 0:R2; Panel P1 with items 0:R1 1:M1 2:R2 3:M2,
// Panel P2 with item 0:R3.
void buildGraph(DBModelContext& ctx) {
    // Every Request is given both D and F, so deleting either one takes all three Requests with
    // it, as the Device and Function delete cases expect.
    auto* d = ctx.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("localhost"), 502, 1);
    auto* f = ctx.create<DBModelFunction>(true, false, QStringLiteral("F"), 6,
                                          QStringLiteral("Write"), QString(), QString());
    // r keeps creation order, so r[0], r[1] and r[2] are R1, R2 and R3 in the step and item wiring
    // below.
    QList<DBModelRequest*> r;
    for (int i = 1; i <= 3; ++i) {
        auto* req = ctx.create<DBModelRequest>(true, QStringLiteral("s%1").arg(i),
                                               QStringLiteral("R%1").arg(i));
        req->setDevice(d);
        req->setFunction(f);
        r << req;
    }
    auto* m1 = ctx.create<DBModelMacro>(QStringLiteral("M1"), QString(), QString(), true);
    auto* m2 = ctx.create<DBModelMacro>(QStringLiteral("M2"), QString(), QString(), true);
    // The arguments are the owning Macro, the Request, a delay of 10 and the step's sequence. The
    // delay argument is the one read back later through delayPeriod().
    ctx.create<DBModelMacroRequest>(m1, r[0], 10, 0);
    ctx.create<DBModelMacroRequest>(m1, r[1], 10, 1);
    ctx.create<DBModelMacroRequest>(m1, r[2], 10, 2);
    ctx.create<DBModelMacroRequest>(m2, r[1], 10, 0);
    auto* p1 = ctx.create<DBModelPanel>(QStringLiteral("P1"), true);
    auto* p2 = ctx.create<DBModelPanel>(QStringLiteral("P2"), true);
    // Each item is given either a Request or a Macro and passes nullptr for the other. P1 mixes
    // both kinds, so deletes of Requests and of Macros can leave gaps in one panel.
    ctx.create<DBModelPanelItem>(p1, r[0], nullptr, 0);
    ctx.create<DBModelPanelItem>(p1, nullptr, m1, 1);
    ctx.create<DBModelPanelItem>(p1, r[1], nullptr, 2);
    ctx.create<DBModelPanelItem>(p1, nullptr, m2, 3);
    ctx.create<DBModelPanelItem>(p2, r[2], nullptr, 0);
}

// Returns the first match, or nullptr when the fetch fails or finds nothing. observe relies on
// nullptr to skip owners that a cascade removed. With duplicate names, whichever object the fetch
// lists first wins.
template <class T> T* named(DBModelContext& ctx, const QString& name) {
    auto found = ctx.fetch<T>({.predicate = [&name](const T& o) {
        return o.name() == name;
    }});
    return found && !found.value().isEmpty() ? found.value().first() : nullptr;
}

// Sorting makes the result independent of relationship order, so only the surviving numbers
// matter. For example, M1 reads {0,2} after its step 1 goes: the gap stays and nothing is
// renumbered.
template <class List> QList<qint64> sequences(const List& members) {
    QList<qint64> out;
    for (auto* m : members) {
        out << m->sequence();
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The defaulted == compares the counts and all four sequence lists, so any difference in a count
// or a surviving number fails EXPECT_EQ.
struct Observed {
    std::vector<qsizetype> counts;
    QList<qint64> m1Steps, m2Steps, p1Items, p2Items;
    friend bool operator==(const Observed&, const Observed&) = default;
};

// What a context sees, through counts and through the relationships of the owners
// that remain (an owner that is gone reads as an empty list).
Observed observe(DBModelContext& ctx) {
    // The same function serves before saving, after saving and after reopening, so the three
    // stages are compared against one expected value.
    Observed o;
    o.counts = entityCounts(ctx);
    if (auto* m1 = named<DBModelMacro>(ctx, QStringLiteral("M1"))) {
        o.m1Steps = sequences(m1->macrosRequests());
    }
    if (auto* m2 = named<DBModelMacro>(ctx, QStringLiteral("M2"))) {
        o.m2Steps = sequences(m2->macrosRequests());
    }
    if (auto* p1 = named<DBModelPanel>(ctx, QStringLiteral("P1"))) {
        o.p1Items = sequences(p1->items());
    }
    if (auto* p2 = named<DBModelPanel>(ctx, QStringLiteral("P2"))) {
        o.p2Items = sequences(p2->items());
    }
    return o;
}

// Lets gtest print an Observed when a comparison fails, for example "counts 0 1 1 2 3 4 2 5
// M1{0,1,2,} M2{0,} P1{0,1,2,3,} P2{0,}". Each value is followed by a comma.
std::ostream& operator<<(std::ostream& os, const Observed& o) {
    os << "counts";
    for (auto c : o.counts) {
        os << ' ' << c;
    }
    auto list = [&os](const char* n, const QList<qint64>& l) {
        os << ' ' << n << '{';
        for (auto v : l) {
            os << v << ',';
        }
        os << '}';
    };
    list("M1", o.m1Steps);
    list("M2", o.m2Steps);
    list("P1", o.p1Items);
    list("P2", o.p2Items);
    return os;
}

// One scenario: target picks the object to delete in a fresh context, or returns nullptr to delete
// nothing. expected is what observe must report at every stage.
struct DeleteCase {
    const char* name;
    std::function<DBEntity*(DBModelContext&)> target;
    Observed expected; // counts: App Device Function Macro Request MacroRequest Panel PanelItem
};

// Finds the step of the named Macro that has the given sequence, or nullptr if none has it. The
// Macro must exist, because its lookup result is used without a check.
DBEntity* stepOf(DBModelContext& ctx, const char* macro, qint64 sequence) {
    for (auto* s : named<DBModelMacro>(ctx, QString::fromLatin1(macro))->macrosRequests()) {
        if (s->sequence() == sequence) {
            return s;
        }
    }
    return nullptr;
}
// Same search as stepOf, over a Panel's items.
DBEntity* itemOf(DBModelContext& ctx, const char* panel, qint64 sequence) {
    for (auto* i : named<DBModelPanel>(ctx, QString::fromLatin1(panel))->items()) {
        if (i->sequence() == sequence) {
            return i;
        }
    }
    return nullptr;
}

// The baseline follows from buildGraph: 0 Apps, 1 Device, 1 Function, 2 Macros, 3 Requests, 4
// steps, 2 Panels and 5 items. Tracing R2: it is M1 step 1 and M2 step 0, so steps fall from 4 to
// 2, and it is P1 item 2, so items fall from 5 to 4. M1 reads {0,2}, M2 {}, and P1 {0,1,3}.
// Deleting Device D removes R1, R2 and R3, their 4 steps and their 3 items. That leaves P1's Macro
// items 1 and 3 and both Macros, whose step lists are now empty.
const std::vector<DeleteCase> deleteCases = {
    {"nothing",
     [](DBModelContext&) -> DBEntity* { return nullptr; },
     {{0, 1, 1, 2, 3, 4, 2, 5}, {0, 1, 2}, {0}, {0, 1, 2, 3}, {0}}},
    {"Request used by a step and an item: step and item go, gaps stay",
     [](DBModelContext& c) -> DBEntity* { return named<DBModelRequest>(c, "R2"); },
     {{0, 1, 1, 2, 2, 2, 2, 4}, {0, 2}, {}, {0, 1, 3}, {0}}},
    {"Macro on a panel: its steps and items go, other items keep their numbers",
     [](DBModelContext& c) -> DBEntity* { return named<DBModelMacro>(c, "M1"); },
     {{0, 1, 1, 1, 3, 1, 2, 4}, {}, {0}, {0, 2, 3}, {0}}},
    {"Panel: its items go",
     [](DBModelContext& c) -> DBEntity* { return named<DBModelPanel>(c, "P1"); },
     {{0, 1, 1, 2, 3, 4, 1, 1}, {0, 1, 2}, {0}, {}, {0}}},
    {"Macro step: only the step",
     [](DBModelContext& c) { return stepOf(c, "M1", 1); },
     {{0, 1, 1, 2, 3, 3, 2, 5}, {0, 2}, {0}, {0, 1, 2, 3}, {0}}},
    {"Panel item: only the item",
     [](DBModelContext& c) { return itemOf(c, "P1", 1); },
     {{0, 1, 1, 2, 3, 4, 2, 4}, {0, 1, 2}, {0}, {0, 2, 3}, {0}}},
    {"Device: its Requests and everything using them",
     [](DBModelContext& c) -> DBEntity* { return named<DBModelDevice>(c, "D"); },
     {{0, 0, 1, 2, 0, 0, 2, 2}, {}, {}, {1, 3}, {}}},
    {"Function: its Requests and everything using them",
     [](DBModelContext& c) -> DBEntity* { return named<DBModelFunction>(c, "F"); },
     {{0, 1, 0, 2, 0, 0, 2, 2}, {}, {}, {1, 3}, {}}},
};

} // namespace

// Supplies open(), storePath(), rawExec() and entityCounts(), which the tests below use.
class DBRelationshipTest : public StoreFixture {};

TEST_F(DBRelationshipTest, CascadeDeletesLeaveTheseRowsAndGaps) {
    // Each case rebuilds the graph from an empty store, so no case sees another case's deletion.
    for (const DeleteCase& c : deleteCases) {
        SCOPED_TRACE(c.name);
        // Removes the store file and its -shm and -wal companions. Without this, the rows from the
        // previous case would remain and every count would grow.
        for (const QString& suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
            QFile::remove(storePath() + suffix);
        }
        {
            // The build happens in a container that is released at the end of the block, so the
            // delete below starts from stored rows only.
            auto container = open();
            ASSERT_TRUE(container);
            auto ctx = container->makeContext();
            buildGraph(*ctx);
            ASSERT_TRUE(succeeded(ctx->save()));
        }
        {
            // Deleted in a context that has read nothing yet: the cascade must find
            // members that were never loaded.
            auto container = open();
            auto ctx = container->makeContext();
            // The "nothing" case returns nullptr and skips the delete, so this checks that the
            // baseline survives all three stages unchanged.
            if (DBEntity* target = c.target(*ctx)) {
                ctx->deleteObject(target);
                EXPECT_TRUE(target->isDeleted());
            }
            // The cascade must already be visible before saving, through both fetch counts and the
            // owners' relationship lists.
            EXPECT_EQ(observe(*ctx), c.expected) << "in memory, before saving";
            ASSERT_TRUE(succeeded(ctx->save()));
            EXPECT_EQ(observe(*ctx), c.expected) << "in memory, after saving";
        }
        // A new container reads only what the save wrote, which shows the store's rows match what
        // memory showed.
        auto reopened = open();
        auto ctx = reopened->makeContext();
        EXPECT_EQ(observe(*ctx), c.expected) << "after reopening";
    }
}

TEST_F(DBRelationshipTest, RelationshipsHaveInversesInMemoryAndInTheStore) {
    auto container = open();
    auto& ctx = container->mainContext();
    buildGraph(ctx);
    auto* r2 = named<DBModelRequest>(ctx, QStringLiteral("R2"));
    auto* d = named<DBModelDevice>(ctx, QStringLiteral("D"));
    EXPECT_EQ(r2->device(), d);
    // All three Requests name D, and R2 appears as M1 step 1, M2 step 0 and P1 item 2. Hence the
    // counts 3, 2 and 1 right after creation, without a save.
    EXPECT_EQ(d->requests().size(), 3);
    EXPECT_EQ(r2->macrosRequests().size(), 2);
    EXPECT_EQ(r2->panelItems().size(), 1);

    // Moving a Request to another Device moves it between the two inverse lists.
    auto* d2 = ctx.create<DBModelDevice>(QStringLiteral("D2"), QStringLiteral("h"), 502, 1);
    // Setting one side must update both inverse lists at once: D drops from 3 to 2, and D2 lists
    // only R2.
    r2->setDevice(d2);
    EXPECT_EQ(d->requests().size(), 2);
    EXPECT_EQ(d2->requests(), QList<DBModelRequest*>{r2});
    ASSERT_TRUE(succeeded(ctx.save()));

    // Releases the first container before reopening, so the check reads the saved rows.
    container.reset();
    auto reopened = open();
    auto other = reopened->makeContext();
    auto* d2again = named<DBModelDevice>(*other, QStringLiteral("D2"));
    ASSERT_EQ(d2again->requests().size(), 1);
    EXPECT_EQ(d2again->requests().first()->name(), QStringLiteral("R2"));
    EXPECT_EQ(d2again->requests().first()->device(), d2again);
    // P1's 4 items are untouched by moving R2 to another Device.
    EXPECT_EQ(named<DBModelPanel>(*other, QStringLiteral("P1"))->items().size(), 4);
}

TEST_F(DBRelationshipTest, OneObjectPerStoredRowAcrossFetches) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        buildGraph(*ctx);
        // A second Request named like the first: still a different object.
        ctx->create<DBModelRequest>(true, QString(), QStringLiteral("R1"));
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    auto container = open();
    auto ctx = container->makeContext();
    // A predicate fetch and a sorted fetch over the same rows. If each produced new objects,
    // contains() below would fail on pointer comparison.
    auto byName = ctx->fetch<DBModelRequest>({.predicate = [](const DBModelRequest& r) {
        return r.name() == QStringLiteral("R2");
    }});
    auto sorted = ctx->fetch<DBModelRequest>({.sortBy = {dbSortBy(&DBModelRequest::name)}});
    ASSERT_TRUE(byName && sorted);
    ASSERT_EQ(byName.value().size(), 1);
    DBModelRequest* r2 = byName.value().first();
    EXPECT_TRUE(sorted.value().contains(r2));
    // Exactly once: the sorted list holds one object per row, even though the row was already
    // loaded by the first fetch.
    EXPECT_EQ(sorted.value().count(r2), 1);
    // Reached through a relationship: the same object again.
    auto* m2 = named<DBModelMacro>(*ctx, QStringLiteral("M2"));
    // M2's only step is R2 (step 0), so following the relationship must yield the pointer already
    // fetched.
    EXPECT_EQ(m2->macrosRequests().first()->request(), r2);

    auto twins = ctx->fetch<DBModelRequest>({.predicate = [](const DBModelRequest& r) {
        return r.name() == QStringLiteral("R1");
    }});
    // Both R1 rows match, and they must differ as objects and as stored identities.
    ASSERT_EQ(twins.value().size(), 2);
    EXPECT_NE(twins.value()[0], twins.value()[1]);
    EXPECT_NE(twins.value()[0]->persistentId(), twins.value()[1]->persistentId());

    // Another context has its own object for the row, with the same persistent identity.
    auto other = container->makeContext();
    auto* r2other = named<DBModelRequest>(*other, QStringLiteral("R2"));
    EXPECT_NE(r2other, r2);
    EXPECT_EQ(r2other->persistentId(), r2->persistentId());
    // Stored rows carry a non-temporary identity, unlike the unsaved objects in the next test.
    EXPECT_FALSE(r2->persistentId().isTemporary());
}

TEST_F(DBRelationshipTest, UnsavedObjectsHaveATemporaryIdentityUntilSaved) {
    auto container = open();
    auto ctx = container->makeContext();
    auto* panel = ctx->create<DBModelPanel>(QStringLiteral("P"), true);
    EXPECT_TRUE(panel->persistentId().isTemporary());
    EXPECT_TRUE(panel->hasChanges());
    ASSERT_TRUE(succeeded(ctx->save()));
    EXPECT_FALSE(panel->persistentId().isTemporary());
    EXPECT_FALSE(panel->hasChanges());
    auto fetched = ctx->fetch<DBModelPanel>();
    // After saving, a fetch returns the very object that was created, not a second copy of its
    // row.
    EXPECT_EQ(fetched.value(), QList<DBModelPanel*>{panel});
}

TEST_F(DBRelationshipTest, SaveFailuresAreValuesAndKeepEveryChange) {
    auto container = open();
    auto ctx = container->makeContext();
    auto* macro = ctx->create<DBModelMacro>(QStringLiteral("M"), QString(), QString(), true);
    // A step with a null Request makes the save fail validation. The error is returned as a value,
    // and hasChanges stays true.
    auto* step = ctx->create<DBModelMacroRequest>(macro, nullptr, 0, 0);
    const DBStatus missing = ctx->save();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, DBError::Kind::validationFailed);
    EXPECT_TRUE(
        missing.error().description.contains(QStringLiteral("request"), Qt::CaseInsensitive));
    EXPECT_TRUE(ctx->hasChanges());

    // Two Panels with one UUID: the store refuses the second; the rest of the
    // save lands, and the refused Panel stays pending.
    auto* request = ctx->create<DBModelRequest>(true, QString(), QStringLiteral("R"));
    step->setRequest(request);
    auto* a = ctx->create<DBModelPanel>(QStringLiteral("A"), true);
    auto* b = ctx->create<DBModelPanel>(QStringLiteral("B"), true);
    // b copies a's UUID, so the store's uniqueness rule rejects the second Panel.
    b->setPanelID(a->panelID());
    const DBStatus duplicate = ctx->save();
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().kind, DBError::Kind::constraintViolation);
    // The partial save committed the Macro, the step and the Request. Only b kept its temporary
    // identity and its pending changes.
    EXPECT_FALSE(macro->persistentId().isTemporary());
    EXPECT_TRUE(b->persistentId().isTemporary());
    EXPECT_TRUE(b->hasChanges());
    auto other = container->makeContext();
    // A separate context sees only the committed rows: one Macro and Panel A.
    EXPECT_EQ(other->fetchCount<DBModelMacro>().value(), 1);
    EXPECT_EQ(other->fetchCount<DBModelPanel>().value(), 1);

    // With a fresh UUID, b's pending insert succeeds on a retry of the same context.
    b->setPanelID(QUuid::createUuid());
    ASSERT_TRUE(succeeded(ctx->save()));
    auto third = container->makeContext();
    // Reading the counts in order: no Device or Function, 1 Macro, 1 Request, 1 step, Panels A and
    // B, and no items.
    EXPECT_EQ(entityCounts(*third), (std::vector<qsizetype>{0, 0, 0, 1, 1, 1, 2, 0}));
}

TEST_F(DBRelationshipTest, MovingARequestAwayAndDeletingItsOldDeviceInOneSaveKeepsTheRequest) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        auto* oldDevice =
            ctx->create<DBModelDevice>(QStringLiteral("Old"), QStringLiteral("h"), 502, 1);
        ctx->create<DBModelDevice>(QStringLiteral("New"), QStringLiteral("h"), 502, 1);
        auto* macro = ctx->create<DBModelMacro>(QStringLiteral("M"), QString(), QString(), true);
        auto* other = ctx->create<DBModelRequest>(true, QString(), QStringLiteral("Other"));
        auto* request = ctx->create<DBModelRequest>(true, QString(), QStringLiteral("R"));
        // Only R names Old. Other has no Device, and the step points at Other with a delay of 5.
        request->setDevice(oldDevice);
        ctx->create<DBModelMacroRequest>(macro, other, 5, 0);
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    {
        // The form edits (not saved yet) and the delete go to the store in one save.
        auto container = open();
        auto ctx = container->makeContext();
        auto* request = named<DBModelRequest>(*ctx, QStringLiteral("R"));
        auto* step = ctx->fetch<DBModelMacroRequest>().value().first();
        // The edits come before the deletes in memory, and the save must apply them so that R is
        // no longer linked to Old when Old's cascade runs.
        request->setDevice(named<DBModelDevice>(*ctx, QStringLiteral("New")));
        step->setRequest(request);
        ctx->deleteObject(named<DBModelDevice>(*ctx, QStringLiteral("Old")));
        ctx->deleteObject(named<DBModelRequest>(*ctx, QStringLiteral("Other")));
        // In memory, deleting Old must not reach R (now on New), and deleting Other must not reach
        // the step that was moved to R.
        EXPECT_FALSE(request->isDeleted());
        EXPECT_FALSE(step->isDeleted());
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    auto reopened = open();
    auto ctx = reopened->makeContext();
    auto* request = named<DBModelRequest>(*ctx, QStringLiteral("R"));
    ASSERT_NE(request, nullptr) << "the store's cascade took the moved Request along";
    ASSERT_NE(request->device(), nullptr);
    EXPECT_EQ(request->device()->name(), QStringLiteral("New"));
    ASSERT_EQ(request->macrosRequests().size(), 1);
    EXPECT_EQ(request->macrosRequests().first()->delayPeriod(), 5);
    // What remains: Device New, no Function, Macro M, Request R, one step, no Panels and no items.
    EXPECT_EQ(entityCounts(*ctx), (std::vector<qsizetype>{0, 1, 0, 1, 1, 1, 0, 0}));
}

// A Request that cannot be read is listed nowhere, yet deleting its Device
// would take it along (the store's cascade): a Device counts the unreadable
// Requests that name it, and only those. A name that is no link of a Request
// to a Device is refused, never taken as "none".
TEST_F(DBRelationshipTest, ADeviceCountsTheUnreadableRequestsThatNameIt) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        auto* a = ctx->create<DBModelDevice>(QStringLiteral("A"), QStringLiteral("h"), 502, 1);
        auto* b = ctx->create<DBModelDevice>(QStringLiteral("B"), QStringLiteral("h"), 502, 1);
        ctx->create<DBModelDevice>(QStringLiteral("C"), QStringLiteral("h"), 502, 1);
        // A gets one readable and two soon-hidden Requests, B gets one readable Request, and C
        // gets none.
        const std::pair<const char*, DBModelDevice*> requests[] = {
            {"A readable", a}, {"A hidden 1", a}, {"A hidden 2", a}, {"B readable", b}};
        for (const auto& [name, device] : requests) {
            ctx->create<DBModelRequest>(true, QString(), QLatin1StringView(name))
                ->setDevice(device);
        }
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    // Writes past the model, with check constraints switched off, to put a value into the two "A
    // hidden" rows. The test treats those rows as unreadable from then on.
    rawExec({QStringLiteral("PRAGMA ignore_check_constraints = ON"),
             QStringLiteral("UPDATE DBModelRequest SET modBusObjectID = 256 "
                            "WHERE name LIKE 'A hidden%'")});

    auto container = open();
    auto ctx = container->makeContext();
    // Counts stored Requests whose named link points at the given Device's row but which cannot be
    // read. The result is a value that can also be a failure.
    const auto hiddenOf = [&](const DBEntity& device, const char* link) {
        return ctx->countUnreadableLinksTo(device, DBModelRequest::kind, link);
    };
    const struct {
        const char* device;
        qsizetype hidden;
    } cases[] = {{"A", 2}, {"B", 0}, {"C", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        auto* device = named<DBModelDevice>(*ctx, QLatin1StringView(c.device));
        ASSERT_NE(device, nullptr);
        const auto hidden = hiddenOf(*device, DBModelRequest::Property::device);
        ASSERT_TRUE(succeeded(hidden));
        EXPECT_EQ(hidden.value(), c.hidden);
    }
    // A Device not stored yet has no row for a stored Request to name.
    auto* unsaved = ctx->create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
    const auto none = hiddenOf(*unsaved, DBModelRequest::Property::device);
    ASSERT_TRUE(succeeded(none));
    EXPECT_EQ(none.value(), 0);

    auto* a = named<DBModelDevice>(*ctx, QStringLiteral("A"));
    // A real link that leads to a Function, and a plain property that is no link, must both be
    // refused as failures rather than counted as 0.
    EXPECT_FALSE(hiddenOf(*a, DBModelRequest::Property::function)) << "a link to a Function";
    EXPECT_FALSE(hiddenOf(*a, DBModelRequest::Property::name)) << "no link";
}
