// Reordering by drag and drop, the same in the Macro editor's step list and
// the panel editor's item list: drops sent to a member's row as the platform
// hands them over.
#include "MemberEditorTestSupport.h"

#include "editors/DragHandle.h"
#include "editors/Macro.h"
#include "editors/MacroRequestManager.h"
#include "editors/MacroStepRow.h"
#include "editors/MemberRow.h"
#include "editors/PanelItemManager.h"
#include "editors/PanelItemRow.h"
#include "editors/WriteRequestPanel.h"
#include "widgets/Symbols.h"

#include <gtest/gtest.h>

#include <QMimeData>

#include <functional>
#include <memory>

using namespace DBSchemaV1;

namespace {

// Typed fixture: each test runs once with MacroSteps and once with PanelItems. One EditorStore per
// test gathers the records of every list built in that test.
template <class Kind> class MemberListDropTest : public ::testing::Test {
protected:
    static QString order(const Kind& kind) { return memberOrder(kind); }
    static std::vector<std::int64_t> numbers(const Kind& kind) { return memberNumbers(kind); }

    EditorStore store;
};

using Kinds = ::testing::Types<MacroSteps, PanelItems>;
TYPED_TEST_SUITE(MemberListDropTest, Kinds);

} // namespace

TYPED_TEST(MemberListDropTest, DropsOnARowMoveTheDraggedMemberOrAreRefused) {
    // How the dragged member's identifier goes into the drop: bare upper or lower case form,
    // braced form, an unrelated word, no text at all, or an identifier from the other kind of
    // list.
    enum class Text { upper, lower, braces, hello, none, foreign };
    struct Case {
        const char* what;
        std::vector<std::int64_t> initial;
        int dragged; // 0 for A
        Text text;
        int target;
        // In the target row's own coordinates. The cases take 32 as the first point of the lower
        // half, so 31.9 lands above the target and 32 below it.
        qreal y;
        const char* order; // after the drop; the initial order when refused
        bool taken;
    };
    const std::vector<std::int64_t> dense{0, 1, 2};
    const std::vector<std::int64_t> gaps{0, 2, 5};
    // Drops that leave the order as it was, such as B below A, are still taken and close the gaps
    // 0, 2, 5 to 0, 1, 2. Refused drops keep both the order and the numbers.
    const Case cases[] = {
        {"A on the lower half of C", dense, 0, Text::upper, 2, 32, "BCA", true},
        {"A just above the middle of C", dense, 0, Text::upper, 2, 31.9, "BAC", true},
        {"C on the top of A", dense, 2, Text::upper, 0, 0, "CAB", true},
        {"B on the bottom of A", gaps, 1, Text::upper, 0, 63, "ABC", true},
        {"A on the top of B", gaps, 0, Text::upper, 1, 0, "ABC", true},
        {"A in lower case on C", dense, 0, Text::lower, 2, 40, "BCA", true},
        {"A on its own row", gaps, 0, Text::upper, 0, 40, "ABC", false},
        {"hello", gaps, 0, Text::hello, 1, 40, "ABC", false},
        {"A in braces", gaps, 0, Text::braces, 2, 40, "ABC", false},
        {"no text", gaps, 0, Text::none, 2, 40, "ABC", false},
        {"a member of the other kind of list", gaps, 0, Text::foreign, 2, 40, "ABC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Macro or panel for each case, so each case starts from its own A, B and C; the
        // shared store only gathers more records.
        TypeParam kind(this->store, c.initial);
        const auto* dragged = kind.members[c.dragged];
        std::optional<QString> text;
        switch (c.text) {
        case Text::upper:
            text = TypeParam::idText(dragged);
            break;
        case Text::lower:
            text = TypeParam::idText(dragged).toLower();
            break;
        case Text::braces:
            // Only the bare form is taken, in either case; the braced upper case form is refused.
            text = TypeParam::id(dragged).toString(QUuid::WithBraces).toUpper();
            break;
        case Text::hello:
            text = QStringLiteral("hello");
            break;
        case Text::none:
            break;
        case Text::foreign:
            text = kind.foreignText();
            break;
        }
        MemberRow* row = kind.rowOf(kind.members[c.target]);
        ASSERT_NE(row, nullptr);
        // The y values of the cases assume the row stands at its full height; a shorter row would
        // put the drop points elsewhere.
        ASSERT_EQ(row->height(), MemberRow::rowHeight);

        EXPECT_EQ(sendDrop(row, text, QPointF(100, c.y)), c.taken);
        EXPECT_EQ(this->order(kind), QString::fromLatin1(c.order));
        // A taken drop renumbers the whole list densely from 0, even when the order is unchanged.
        EXPECT_EQ(this->numbers(kind), c.taken ? dense : c.initial);
        // The rows follow the new order.
        EXPECT_TRUE(waitUntil([&] { return rowsStandInOrder(kind); }));
    }
}

TYPED_TEST(MemberListDropTest, TheHandleCarriesTheUpperCaseIdentifierAndNothingElse) {
    TypeParam kind(this->store, {0, 1, 2});
    const auto* member = kind.members[1];
    MemberRow* row = kind.rowOf(member);
    DragHandle* handle = row->dragHandle();
    EXPECT_EQ(handle->size(), QSize(32, 48));
    EXPECT_EQ(handle->toolTip(), QStringLiteral("Drag to reorder"));
    EXPECT_EQ(Symbols::tagOf(handle), QStringLiteral("line.3.horizontal"));
    // The test owns and deletes the data that row->mimeData() returns.
    std::unique_ptr<QMimeData> data(row->mimeData());
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(data->text(), TypeParam::idText(member));
    EXPECT_EQ(data->text(), data->text().toUpper());
    // 36 characters is the hyphenated identifier without braces.
    EXPECT_EQ(data->text().size(), 36);
    // What one row carries, another row takes.
    EXPECT_TRUE(sendDrop(kind.rowOf(kind.members[0]), data->text(), QPointF(10, 0)));
    // y 0 is in the upper half of A's row, so B goes above A.
    EXPECT_EQ(this->order(kind), QStringLiteral("BAC"));
}

TYPED_TEST(MemberListDropTest, AMoveShowsAtOnceWhateverMadeIt) {
    // A drop takes the list's own move, as Alt+Up and Alt+Down do: the rows
    // tell their new places ("1 of 3") as soon as the move is made, not a
    // turn of the event loop later.
    struct Way {
        const char* what;
        std::function<bool(TypeParam&, const QString& text, int target, bool below)> move;
    };
    const Way ways[] = {
        {"a drop on a row",
         [](TypeParam& kind, const QString& text, int target, bool below) {
             // y 40 falls in the lower half and 10 in the upper half of a row, so both ways ask
             // for the same move.
             return sendDrop(kind.rowOf(kind.members[target]), text, QPointF(100, below ? 40 : 10));
         }},
        {"the list's own move",
         [](TypeParam& kind, const QString& text, int target, bool below) {
             return kind.move(text, kind.members[target], below);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        TypeParam kind(this->store, {0, 1, 2});
        // Waits for the first layout, so the place texts read later reflect only the moves.
        ASSERT_TRUE(waitUntil([&] { return rowsStandInOrder(kind); }));
        // A below C, then a refused move of C onto itself.
        ASSERT_TRUE(way.move(kind, TypeParam::idText(kind.members[0]), 2, true));
        // A member moved onto its own row is refused, as in the drop cases, and BCA stays as it
        // was.
        EXPECT_FALSE(way.move(kind, TypeParam::idText(kind.members[2]), 2, false));
        EXPECT_EQ(this->order(kind), QStringLiteral("BCA"));
        const auto sorted = kind.sorted();
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            // Checked with no waitUntil: each row's place text must already match its index
            // counted from 1, such as "1 of 3".
            EXPECT_EQ(kind.rowOf(sorted[i])->place(), MemberRow::placeText(int(i + 1), 3))
                << TypeParam::name(sorted[i]).toStdString();
        }
    }
}
