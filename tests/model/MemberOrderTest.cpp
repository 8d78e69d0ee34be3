// The ordered-member mechanics both editors share: the order of a Macro's
// steps and a panel's items, the numbers of new members, moves and removals.
#include "ModelTestSupport.h"

#include "model/MemberOrder.h"
#include "model/UuidText.h"

#include <QRegularExpression>

using namespace DBSchemaV1;

namespace {

// Lists the numbers in list order, so one comparison checks both which members are where and how
// they were renumbered.
std::vector<std::int64_t> sequences(const QList<DBModelMacroRequest*>& steps) {
    std::vector<std::int64_t> out;
    for (const auto* step : steps) {
        out.push_back(step->sequence());
    }
    return out;
}

class MemberOrderTest : public StoreFixture {
protected:
    void SetUp() override {
        container = open();
        ASSERT_NE(container, nullptr);
        ctx = &container->mainContext();
        // With autosave off, only the tests' own save calls write to the store.
        ctx->setAutosaveEnabled(false);
        macro =
            ctx->create<DBModelMacro>(QStringLiteral("M"), QStringLiteral("M"), QString(), true);
        panel = ctx->create<DBModelPanel>(QStringLiteral("P"), true);
    }

    DBModelRequest* request(const QString& name) {
        return ctx->create<DBModelRequest>(true, name, name);
    }
    // Steps with these numbers, one Request each, made in this order.
    QList<DBModelMacroRequest*> steps(const std::vector<std::int64_t>& numbers) {
        QList<DBModelMacroRequest*> made;
        for (std::int64_t n : numbers) {
            // Each step gets its own Request, named R0, R1, and so on from the list size before
            // the append.
            made.append(ctx->create<DBModelMacroRequest>(
                macro, request(QStringLiteral("R%1").arg(made.size())), 0, n));
        }
        return made;
    }

    std::unique_ptr<DBModelContainer> container;
    DBModelContext* ctx = nullptr;
    DBModelMacro* macro = nullptr;
    DBModelPanel* panel = nullptr;
};

} // namespace

TEST(UuidTextTest, WritesTheUpperCaseFormWithoutBraces) {
    const QUuid id = QUuid::fromString(u"{0f8fad5b-d9cb-469f-a165-70867728950e}");
    EXPECT_EQ(UuidText::format(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    const QString made = UuidText::format(QUuid::createUuid());
    // A newly made identifier must have the same 8-4-4-4-12 shape in upper-case hexadecimal.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(made)
                    .hasMatch())
        << made.toStdString();
}

TEST(UuidTextTest, ReadsOnlyThe36CharacterFormInEitherCase) {
    const QUuid id = QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e");
    struct Case {
        const char* text;
        bool read;
    };
    // Only the 36-character hyphenated form is read, in upper, lower or mixed case; braces,
    // missing hyphens, 35 or 37 characters, a leading space, a non-hex letter, a misplaced hyphen,
    // a prefix, other words and the empty string are all refused.
    const Case cases[] = {
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"0f8fad5b-D9CB-469f-A165-70867728950e", true},
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}", false},
        {"0F8FAD5BD9CB469FA16570867728950E", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950EE", false},
        {" 0F8FAD5B-D9CB-469F-A165-70867728950E", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950G", false},
        {"0F8FAD5BD-9CB-469F-A165-70867728950E", false},
        {"urn:uuid:0F8FAD5B-D9CB-469F-A165-70867728950E", false},
        {"hello", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto read = UuidText::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(read.has_value(), c.read) << c.text;
        // The value is compared only when both the parse and the case say it was read.
        if (read && c.read) {
            EXPECT_EQ(*read, id) << c.text;
        }
    }
    // Digits of other scripts are no hexadecimal digits.
    EXPECT_FALSE(UuidText::parse(u"\u0660F8FAD5B-D9CB-469F-A165-70867728950E"));
}

TEST(MemberOrderMoveTest, MovesBeforeOrAfterTheTarget) {
    struct Member {
        QUuid id = QUuid::createUuid();
        QString name;
    };
    Member a{.name = "A"}, b{.name = "B"}, c{.name = "C"};
    const QList<Member*> abc{&a, &b, &c};
    // Joins the member names, and gives "" for no result, so "" in the table means the move was
    // refused.
    const auto names = [](const std::optional<QList<Member*>>& order) {
        QString out;
        if (order) {
            for (const Member* m : *order) {
                out += m->name;
            }
        }
        return out;
    };
    const QUuid stranger = QUuid::createUuid();
    struct Case {
        Member* dragged;
        QUuid target;
        bool below;
        const char* order; // "" when refused
    };
    // Dragging A below C gives BCA, and dropping it above C gives BAC. Moves that land where the
    // member already sits (B below A, A above B, C below B) return ABC unchanged rather than a
    // refusal. Dropping a member on itself or on an unknown target is refused.
    const Case cases[] = {
        {&a, c.id, true, "BCA"}, {&a, c.id, false, "BAC"}, {&c, a.id, false, "CAB"},
        {&b, a.id, true, "ABC"}, {&a, b.id, false, "ABC"}, {&c, b.id, true, "ABC"},
        {&a, a.id, true, ""},    {&a, a.id, false, ""},    {&a, stranger, true, ""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(names(MemberOrder::moved(abc, &Member::id, k.dragged->id, k.target, k.below)),
                  QString::fromLatin1(k.order))
            << k.dragged->name.toStdString() << " below " << k.below;
    }
    // An unknown dragged identifier is refused as well.
    EXPECT_FALSE(MemberOrder::moved(abc, &Member::id, stranger, a.id, true));
}

TEST(MemberOrderMoveTest, DropsFromHalfTheRowDownGoBelow) {
    // With a row 64 high, y 32 (exactly half) counts as below, 31.9 and 0 as above, and 63 as
    // below.
    EXPECT_TRUE(MemberOrder::isDropBelow(32, 64));
    EXPECT_FALSE(MemberOrder::isDropBelow(31.9, 64));
    EXPECT_FALSE(MemberOrder::isDropBelow(0, 64));
    EXPECT_TRUE(MemberOrder::isDropBelow(63, 64));
}

TEST_F(MemberOrderTest, ANewStepFollowsTheLargestNumberAndANewItemCountsTheItems) {
    struct Case {
        std::vector<std::int64_t> numbers;
        std::int64_t step;
        std::int64_t item;
    };
    // For numbers {0, 2, 3} a new step takes 3 + 1 = 4 while a new item takes the count 3, so gaps
    // matter only to steps; {5} gives 6 and 1, and an empty list gives 0 for both.
    const Case cases[] = {
        {{}, 0, 0}, {{0, 1, 2}, 3, 3}, {{0, 2, 3}, 4, 3}, {{0, 2}, 3, 2}, {{5}, 6, 1},
    };
    for (const Case& c : cases) {
        QList<DBModelMacroRequest*> made;
        for (std::int64_t n : c.numbers) {
            made.append(
                ctx->create<DBModelMacroRequest>(macro, request(QStringLiteral("R")), 0, n));
        }
        EXPECT_EQ(MemberOrder::afterLargest(made), c.step);
        EXPECT_EQ(MemberOrder::countOf(made), c.item);
    }
}

TEST_F(MemberOrderTest, EqualNumbersKeepTheOrderTheMembersWereMadeInAcrossSavesAndRuns) {
    // Two saved items numbered 2, then an unsaved one numbered 2, as after a
    // cascade delete left 0 and 2 and a new item took the count.
    auto* first = ctx->create<DBModelPanelItem>(panel, request(QStringLiteral("A")), nullptr, 2);
    auto* zero = ctx->create<DBModelPanelItem>(panel, request(QStringLiteral("B")), nullptr, 0);
    auto* second = ctx->create<DBModelPanelItem>(panel, request(QStringLiteral("C")), nullptr, 2);
    ASSERT_TRUE(ctx->save());
    auto* unsaved = ctx->create<DBModelPanelItem>(panel, request(QStringLiteral("D")), nullptr, 2);
    // zero comes first on its lower number, and the three members numbered 2 keep the order they
    // were made in, with the unsaved one last.
    const QList<DBModelPanelItem*> expected{zero, first, second, unsaved};

    // A list handed in reversed still comes back in that order.
    EXPECT_EQ(MemberOrder::sorted(QList<DBModelPanelItem*>{unsaved, second, first, zero}),
              expected);
    EXPECT_EQ(MemberOrder::sorted(panel->items()), expected);

    // Another run reads the same order from the store.
    ASSERT_TRUE(ctx->save());
    const QUuid panelID = panel->panelID();
    container.reset();
    container = open();
    ASSERT_NE(container, nullptr);
    // Fetches every panel; the fixture made only one, so its id must match.
    auto panels = container->mainContext().fetch<DBModelPanel>();
    ASSERT_TRUE(succeeded(panels));
    ASSERT_EQ(panels.value().size(), 1);
    ASSERT_EQ(panels.value().first()->panelID(), panelID);
    QStringList names;
    for (const auto* item : MemberOrder::sorted(panels.value().first()->items())) {
        names.append(item->request()->name());
    }
    // D was saved only just before the reopening, yet it still sorts after A and C, the members
    // with its number that were saved before it.
    EXPECT_EQ(names, (QStringList{"B", "A", "C", "D"}));
}

TEST_F(MemberOrderTest, RemovingRenumbersTheRestAndClosesGaps) {
    const auto made = steps({0, 2, 3, 7});
    auto sorted = MemberOrder::sorted(macro->macrosRequests());
    // Removing the step numbered 2 deletes it and renumbers the remaining 0, 3, 7 as 0, 1, 2.
    ASSERT_TRUE(MemberOrder::remove(*ctx, sorted, made[1]));
    EXPECT_TRUE(made[1]->isDeleted());
    sorted = MemberOrder::sorted(macro->macrosRequests());
    EXPECT_EQ(sorted, (QList<DBModelMacroRequest*>{made[0], made[2], made[3]}));
    EXPECT_EQ(sequences(sorted), (std::vector<std::int64_t>{0, 1, 2}));

    // A member of another list is neither deleted nor counted.
    auto* other =
        ctx->create<DBModelMacro>(QStringLiteral("O"), QStringLiteral("O"), QString(), true);
    auto* foreign = ctx->create<DBModelMacroRequest>(other, request(QStringLiteral("F")), 0, 5);
    // The foreign step is not in the sorted list, so remove returns false and leaves it undeleted
    // with its number 5.
    EXPECT_FALSE(MemberOrder::remove(*ctx, sorted, foreign));
    EXPECT_FALSE(foreign->isDeleted());
    EXPECT_EQ(foreign->sequence(), 5);
}

TEST_F(MemberOrderTest, AMoveRenumbersEveryMemberAndARefusedOneChangesNothing) {
    const auto made = steps({0, 2, 3});
    const auto sorted = MemberOrder::sorted(macro->macrosRequests());
    const QString first = UuidText::format(made[0]->macroRequestID());

    // Refused: not an identifier, braces, the target itself, a stranger.
    const QString refused[] = {QStringLiteral("hello"), QString(),
                               made[0]->macroRequestID().toString(), first,
                               UuidText::format(QUuid::createUuid())};
    // Refused texts are one that is no identifier, an empty one, the braced form that toString
    // gives, the target's own id and an unknown id; after each one the numbers are still 0, 2, 3.
    for (const QString& text : refused) {
        EXPECT_FALSE(MemberOrder::move(sorted, &DBModelMacroRequest::macroRequestID, text,
                                       made[0]->macroRequestID(), true))
            << text.toStdString();
        EXPECT_EQ(sequences(made), (std::vector<std::int64_t>{0, 2, 3}));
    }

    // Above the next row: the order stays, the gaps close.
    ASSERT_TRUE(MemberOrder::move(sorted, &DBModelMacroRequest::macroRequestID, first,
                                  made[1]->macroRequestID(), false));
    // The drop leaves the order as it was, but because it succeeded every member is rewritten as
    // 0, 1, 2.
    EXPECT_EQ(sequences(made), (std::vector<std::int64_t>{0, 1, 2}));

    // A lower-case identifier is read too.
    ASSERT_TRUE(MemberOrder::move(MemberOrder::sorted(macro->macrosRequests()),
                                  &DBModelMacroRequest::macroRequestID, first.toLower(),
                                  made[2]->macroRequestID(), true));
    // made[0] dropped below made[2] gives made[1], made[2], made[0]; read in made order, the
    // numbers become 2, 0, 1.
    EXPECT_EQ(MemberOrder::sorted(macro->macrosRequests()),
              (QList<DBModelMacroRequest*>{made[1], made[2], made[0]}));
    EXPECT_EQ(sequences(made), (std::vector<std::int64_t>{2, 0, 1}));
}

TEST_F(MemberOrderTest, ADropMovesItsFirstTextOnly) {
    const auto made = steps({0, 1, 2});
    const auto sorted = MemberOrder::sorted(macro->macrosRequests());
    const auto id = &DBModelMacroRequest::macroRequestID;
    const QSizeF row(400, 64);
    int moves = 0;
    // Counts the calls, so the test can see that a drop calls move at most once.
    const auto move = [&](const QString& text, const QUuid& target, bool below) {
        ++moves;
        return MemberOrder::move(sorted, id, text, target, below);
    };
    // With no texts there is nothing to move: drop returns false and never calls move.
    EXPECT_FALSE(MemberOrder::drop({}, QPointF(10, 40), row, made[2]->macroRequestID(), move));
    EXPECT_EQ(moves, 0);
    // Only the first of the two texts is used. y 32 in a row 64 high is in the lower half, so
    // made[0] goes below made[2].
    ASSERT_TRUE(
        MemberOrder::drop({UuidText::format(made[0]->macroRequestID()), QStringLiteral("x")},
                          QPointF(10, 32), row, made[2]->macroRequestID(), move));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(MemberOrder::sorted(macro->macrosRequests()),
              (QList<DBModelMacroRequest*>{made[1], made[2], made[0]}));
}

TEST_F(MemberOrderTest, AKeyboardMoveGoesOnePlaceAndRenumbersAsADropDoes) {
    const auto id = &DBModelMacroRequest::macroRequestID;
    // Reads the order again at every call, so each case starts from the state the previous case
    // left.
    const auto order = [this] {
        return MemberOrder::sorted(macro->macrosRequests());
    };
    // The move one place is handed on as the drop that makes it.
    const auto moveAsDropped = [&](const QString& text, const QUuid& target, bool below) {
        return MemberOrder::move(order(), id, text, target, below);
    };
    // Gaps from a deleted Request close with the first move, as after a drop.
    const auto made = steps({1, 4, 6});
    struct Case {
        int member;
        bool up;
        bool moved;
        QList<int> after; // indexes into `made`, top to bottom
    };
    // Starting from 0, 1, 2 (numbered 1, 4, 6): made[2] up gives 0, 2, 1, and up again gives 2, 0,
    // 1; a third up is refused at the top. made[2] down gives 0, 2, 1; made[1] down is refused at
    // the bottom; made[0] down gives 2, 0, 1.
    const Case cases[] = {
        {2, true, true, {0, 2, 1}},  {2, true, true, {2, 0, 1}},   {2, true, false, {2, 0, 1}},
        {2, false, true, {0, 2, 1}}, {1, false, false, {0, 2, 1}}, {0, false, true, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "member " << c.member << (c.up ? " up" : " down"));
        // Records the numbers before the call, to show that a refused move writes nothing.
        const auto before = sequences(order());
        EXPECT_EQ(MemberOrder::moveOnePlace(order(), id, made[c.member]->macroRequestID(), c.up,
                                            moveAsDropped),
                  c.moved);
        QList<DBModelMacroRequest*> expected;
        for (int index : c.after) {
            expected.append(made[index]);
        }
        EXPECT_EQ(order(), expected);
        if (c.moved) {
            // The first successful move already closes the gaps 1, 4, 6 into 0, 1, 2.
            EXPECT_EQ(sequences(order()), (std::vector<std::int64_t>{0, 1, 2}));
        } else {
            EXPECT_EQ(sequences(order()), before) << "a refused move writes nothing";
        }
    }
    // An identifier of no member is refused.
    EXPECT_FALSE(MemberOrder::moveOnePlace(order(), id, QUuid::createUuid(), true, moveAsDropped));
}
